#include "core/CForceTeam.h"

namespace {

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

unsigned CForceTeam::AwaitChange(const std::atomic<unsigned>& value, unsigned old,
                                 std::chrono::microseconds spin) {
    const auto deadline = std::chrono::steady_clock::now() + spin;
    for (unsigned k = 1;; ++k) {
        const unsigned now = value.load(std::memory_order_acquire);
        if (now != old) {
            return now;
        }
        CpuRelax();
        if (k % 64 == 0 && std::chrono::steady_clock::now() >= deadline) {
            value.wait(old, std::memory_order_acquire);
        }
    }
}
