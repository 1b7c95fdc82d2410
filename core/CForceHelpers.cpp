#include "core/CForceHelpers.h"

#include "core/CForceKernel.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#ifdef RUVO_HAVE_OPENMP
#include <omp.h>
#define RUVO_PRAGMA(text) _Pragma(#text)
#define RUVO_OMP(text) RUVO_PRAGMA(omp text)
#endif

CForceHelpers::CForceHelpers(int requested, bool yieldToDisplay)
    : m_requested(requested), m_yield(yieldToDisplay) {
    m_driver = std::thread([this] { Serve(); });
    // Every helper is in place, at its priority, before the first job: a job never waits for
    // one that has not come yet, and none starts one at the wrong priority.
    for (;;) {
        const unsigned size = m_size.load(std::memory_order_acquire);
        if (size != 0 && m_ready.load(std::memory_order_acquire) >= size) {
            break;
        }
        std::this_thread::yield();
    }
}

CForceHelpers::~CForceHelpers() {
    m_quit.store(true, std::memory_order_relaxed);
    m_posted.fetch_add(1, std::memory_order_release);
    m_posted.notify_all();
    m_driver.join();
}

void CForceHelpers::Serve() {
    // The driver starts at its creator's priority; every helper goes the same step below it.
    errno = 0;
    const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    m_nice = errno == 0 ? std::min(own + CForceKernel::kYieldNice, 19) : CForceKernel::kYieldNice;
#ifdef RUVO_HAVE_OPENMP
    RUVO_OMP(parallel num_threads(m_requested)) {
        // The runtime may give fewer threads than asked for.
        RUVO_OMP(master) {
            m_size.store(static_cast<unsigned>(omp_get_num_threads()), std::memory_order_release);
        }
        ServeJobs(omp_get_thread_num() + 1);
    }
#else
    std::vector<std::thread> others;
    for (int k = 1; k < m_requested; ++k) {
        others.emplace_back([this, k] { ServeJobs(k + 1); });
    }
    m_size.store(static_cast<unsigned>(m_requested), std::memory_order_release);
    ServeJobs(1);
    for (std::thread& other : others) {
        other.join();
    }
#endif
}

void CForceHelpers::ServeJobs(int self) {
    if (m_yield) {
        // Only ever lowered, which needs no privilege; the thread ends with this team.
        static_cast<void>(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), m_nice));
    }
    m_ready.fetch_add(1, std::memory_order_release);
    unsigned seen = 0;
    for (;;) {
        seen = CForceTeam::CForceTeam::AwaitChange(m_posted, seen, kIdleSpin);
        if (m_quit.load(std::memory_order_relaxed)) {
            return;
        }
        if (Join(seen)) {
            m_entry(m_job, self);
            m_left.fetch_add(1, std::memory_order_release);
            m_left.notify_all();
        }
    }
}

bool CForceHelpers::Join(unsigned& seen) {
    const std::uint64_t gate = m_gate.fetch_add(1, std::memory_order_acq_rel);
    if ((gate & kClosed) != 0) {
        return false;
    }
    seen = static_cast<unsigned>(gate >> 32);
    return true;
}
