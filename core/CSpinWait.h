#pragma once

// The hint a thread gives its core between two looks at a value another thread will change: the
// core then spends less power, and on a shared core leaves more to its sibling.
class CSpinWait {
public:
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
};
