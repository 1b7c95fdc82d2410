/*
 * Waits on an atomic counter by spinning, then sleeping; AwaitPhase repeats it until a phase's
 * items are all done.
 */
#include "core/CForceTeam.h"

#include "core/CSpinWait.h"

unsigned CForceTeam::AwaitChange(const std::atomic<unsigned>& value, unsigned old,
                                 std::chrono::microseconds spin) {
    const auto deadline = std::chrono::steady_clock::now() + spin;
    for (unsigned k = 1;; ++k) {
        const unsigned now = value.load(std::memory_order_acquire);
        if (now != old) {
            return now;
        }
        CSpinWait::Pause();
        if (k % 64 == 0 && std::chrono::steady_clock::now() >= deadline) {
            // Returns at once if value has already left old, so a notify sent before the sleep is
            // not missed.
            value.wait(old, std::memory_order_acquire);
        }
    }
}
