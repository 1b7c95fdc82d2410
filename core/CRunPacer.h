#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The pace of a run: the steps per second asked for, and the sleep between paced steps that
// every change of the run state or of the rate cuts short.
class CRunPacer {
public:
    // One run's pace: when its next paced step is due.
    struct Pace {
        std::chrono::steady_clock::time_point due;
        bool paced = false; // due holds: the run is not going at the machine's rate
    };

    // 0 (or anything not finite and positive): as fast as the machine goes.
    void SetRate(double stepsPerSecond);
    double GetRate() const;
    // Any thread, after a change of the run state or the rate: a sleeper wakes to see it.
    void Wake();
    // Compute thread: sleeps until deadline, or less when woken or when keepWaiting says no.
    template <typename Predicate>
    void WaitUntil(std::chrono::steady_clock::time_point deadline, Predicate keepWaiting) {
        std::unique_lock lock(m_lock);
        const std::uint64_t changes = m_changes;
        m_wake.wait_until(lock, deadline, [&] { return m_changes != changes || !keepWaiting(); });
    }
    // Compute thread, before each step of a run: waits for the step's turn at the rate asked for.
    // False when keepRunning says no after a sleep: the run ends without the step.
    template <typename Predicate> bool AwaitTurn(Pace& pace, Predicate keepRunning) {
        for (;;) {
            const double rate = GetRate();
            if (!(rate > 0.0)) {
                pace.paced = false;
                return true;
            }
            const auto now = std::chrono::steady_clock::now();
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(1.0 / rate));
            // A step that took longer than its period, or a new rate, sets the pace afresh
            // from now rather than making up for lost time in a burst.
            if (!pace.paced || pace.due > now + period || pace.due + period < now) {
                pace.due = now;
                pace.paced = true;
            }
            if (pace.due > now) {
                WaitUntil(pace.due, keepRunning);
                if (!keepRunning()) {
                    return false;
                }
                if (std::chrono::steady_clock::now() < pace.due) {
                    continue; // woken by a change of rate: the pace is set again
                }
            }
            pace.due += period;
            return true;
        }
    }

private:
    std::atomic<double> m_rate{0.0};
    // The sleep waits here; taken only briefly by those who wake it.
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::uint64_t m_changes = 0; // under m_lock: raised by every wake
};
