#pragma once

#include "core/CForceTeam.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// Helper threads that stay inside one parallel region from one step to the next and join the
// calling thread on every step. The runtime's own barriers at the start and end of a region
// may spin for milliseconds, which on a loaded machine (a display, a build) made a step fifty
// times slower; between steps our helpers wait with AwaitChange instead, whatever the
// runtime's wait policy. Without OpenMP the helpers are plain threads running the same loop.
// Created and used by the integrator's thread of the moment.
class CForceHelpers {
public:
    // Between steps: long enough to span the engine's own work between two steps.
    static constexpr std::chrono::microseconds kIdleSpin{100};

    // requested helper threads; with yieldToDisplay they run CForceKernel::kYieldNice below the
    // thread that creates them.
    CForceHelpers(int requested, bool yieldToDisplay);
    ~CForceHelpers();
    CForceHelpers(const CForceHelpers&) = delete;
    CForceHelpers& operator=(const CForceHelpers&) = delete;
    int Requested() const { return m_requested; }
    // Runs job(self) on the calling thread (self 0) and on every helper that joins in before the
    // calling thread is done with it (self its place, from 1); when it returns, every helper that
    // joined is done with it too. A helper the system keeps waiting thus costs a step at most one
    // wait, and none if it comes late.
    template <typename Job> void Run(Job& job) {
        m_entry = [](void* erased, int self) { (*static_cast<Job*>(erased))(self); };
        m_job = &job;
        const unsigned epoch = m_posted.load(std::memory_order_relaxed) + 1;
        m_left.store(0, std::memory_order_relaxed);
        m_gate.store(std::uint64_t{epoch} << 32, std::memory_order_release);
        m_posted.store(epoch, std::memory_order_release);
        m_posted.notify_all();
        job(0);
        const std::uint64_t gate = m_gate.fetch_or(kClosed, std::memory_order_acq_rel);
        const auto joined = static_cast<unsigned>(gate & kJoinedMask);
        for (unsigned left = m_left.load(std::memory_order_acquire); left < joined;) {
            left = CForceTeam::AwaitChange(m_left, left, CForceTeam::kSpinTime);
        }
    }

private:
    void Serve();
    // self: the helper's place in the team, 1 .. m_requested (the calling thread is 0).
    void ServeJobs(int self);
    // Counts this thread in on the job under way unless the calling thread has closed it
    // already; seen becomes that job's epoch, which may be later than the one that woke this
    // thread. One addition each, so helpers arriving together never retry.
    bool Join(unsigned& seen);

    const int m_requested;
    const bool m_yield;
    int m_nice = 0; // set by the driver before any helper starts
    void (*m_entry)(void*, int) = nullptr;
    void* m_job = nullptr;
    std::atomic<bool> m_quit{false};
    std::atomic<unsigned> m_size{0};  // threads of the team, once known
    std::atomic<unsigned> m_ready{0}; // threads of the team in place
    alignas(64) std::atomic<unsigned> m_posted{0};
    // The epoch of the job under way (high half), whether it is closed, and the helpers that
    // joined it (low bits).
    static constexpr std::uint64_t kClosed = std::uint64_t{1} << 31;
    static constexpr std::uint64_t kJoinedMask = kClosed - 1;
    alignas(64) std::atomic<std::uint64_t> m_gate{0};
    alignas(64) std::atomic<unsigned> m_left{0}; // helpers done with the job under way
    std::thread m_driver;
};
