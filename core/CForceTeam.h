#pragma once

#include "core/CForceKernel.h"

#include <algorithm>
#include <atomic>
#include <chrono>

// The synchronisation of one parallel step: per phase a dispenser of chunks for every thread
// of the team and a count of the items done. Chunk c of a phase belongs to thread c % size, so a
// thread takes the same tiles every evaluation and finds the partial sums it wrote last time still
// in its core's cache; a thread out of chunks of its own takes the next thread's that are left.
// A thread moves on to the next phase once every item of its phase is done, by whichever
// threads: one the system has set aside holds nobody up unless it holds a chunk (its own are
// taken by the others), and a late one finds its phases done and passes through.
class CForceTeam {
public:
    static constexpr int kMaxPhases = CForceKernel::kMaxPhases;
    // Dispensers per phase: a larger team's threads beyond this many share them.
    static constexpr int kMaxThreads = 64;
    // Long enough to cover the spread of the ends of a phase on an idle machine.
    static constexpr std::chrono::microseconds kSpinTime{20};

    // Called before any thread starts on a job of phaseCount phases for size threads.
    void Begin(int phaseCount, int size) {
        m_size = std::clamp(size, 1, kMaxThreads);
        for (int k = 0; k < phaseCount; ++k) {
            for (int t = 0; t < m_size; ++t) {
                m_next[k][t].value.store(0, std::memory_order_relaxed);
            }
            m_done[k].value.store(0, std::memory_order_relaxed);
        }
    }

    // The index of the next chunk of phase (of chunks) for the thread in place self: its own
    // while they last, then those left of the threads after it, one thread at a time (from is
    // where the thread has got to, initially 0). chunks or beyond when none is left. Relaxed: the
    // count of items done publishes the work itself.
    unsigned Claim(int phase, int self, int& from, unsigned chunks) {
        const auto size = static_cast<unsigned>(m_size);
        for (; from < m_size; ++from) {
            const unsigned owner = (static_cast<unsigned>(self) + static_cast<unsigned>(from)) % size;
            // Fewer chunks than threads: the threads past them own none.
            if (owner >= chunks) {
                continue;
            }
            std::atomic<unsigned>& next = m_next[phase][owner].value;
            // Another thread's dispenser is read before it is taken from: at the end of a phase
            // most are empty, and a read of one leaves its line shared where an addition would
            // pull it away from the thread still taking from it.
            if (from > 0 && owner + next.load(std::memory_order_relaxed) * size >= chunks) {
                continue;
            }
            // Each thread takes from an empty dispenser once at most, so turn cannot wrap.
            const unsigned turn = next.fetch_add(1, std::memory_order_relaxed);
            const unsigned chunk = owner + turn * size;
            if (chunk < chunks) {
                return chunk;
            }
        }
        return chunks;
    }

    void Done(int phase, int items, int count) {
        std::atomic<unsigned>& done = m_done[phase].value;
        if (done.fetch_add(static_cast<unsigned>(items), std::memory_order_acq_rel) + items ==
            static_cast<unsigned>(count)) {
            done.notify_all();
        }
    }

    // Runs each phase for its items, taking chunks of them as they come free, and waits for the
    // phase to be done before the next. Every team thread runs it, self being its place in the
    // team; every item runs the same code, so the results do not depend on how the work was
    // shared. Nobody waits for the last phase here: the job ends when every thread that joined it
    // has left, which covers every chunk.
    template <typename Phase> void RunPhases(int self, const Phase* phases, int phaseCount) {
        for (int k = 0; k < phaseCount; ++k) {
            const Phase& phase = phases[k];
            const auto chunks = static_cast<unsigned>((phase.count + phase.chunk - 1) / phase.chunk);
            const bool awaited = k + 1 < phaseCount;
            int from = 0;
            for (unsigned c = Claim(k, self, from, chunks); c < chunks; c = Claim(k, self, from, chunks)) {
                const int first = static_cast<int>(c) * phase.chunk;
                const int last = std::min(first + phase.chunk, phase.count);
                phase.run(phase, first, last);
                if (awaited) {
                    Done(k, last - first, phase.count);
                }
            }
            if (awaited) {
                AwaitPhase(k, phase.count);
            }
        }
    }

    // Waits until value differs from old, spinning for up to spin and then sleeping. Returns the
    // new value. Spinning catches the quick hand-offs of an idle machine; sleeping gives the core
    // away on a busy one, where a spinning thread would hold up the very thread it waits for.
    static unsigned AwaitChange(const std::atomic<unsigned>& value, unsigned old,
                                std::chrono::microseconds spin);

    void AwaitPhase(int phase, int count) {
        const std::atomic<unsigned>& done = m_done[phase].value;
        for (unsigned now = done.load(std::memory_order_acquire); now < static_cast<unsigned>(count);) {
            now = AwaitChange(done, now, kSpinTime);
        }
    }

private:
    struct alignas(64) Counter {
        std::atomic<unsigned> value{0};
    };
    int m_size = 1;
    Counter m_next[kMaxPhases][kMaxThreads];
    Counter m_done[kMaxPhases];
};
