#pragma once

#include <functional>
#include <future>
#include <thread>

class CStateBuffer;

// The two worker threads of one run (display and compute) and the signals with which each
// reports that it has finished. A thread is never ended by force: when a wait passes its
// deadline the state buffer is aborted, which makes both workers return, and then they are
// joined. Owned by the main frame; user-interface thread only (the workers signal themselves).
class CRunThreads {
public:
    // How long stop and pause wait for the workers before aborting the buffer (milliseconds).
    static constexpr int kWaitMilliseconds = 10000;

    CRunThreads() = default;
    // Joins workers still there; whoever owns this must have asked them to end first.
    ~CRunThreads();
    CRunThreads(const CRunThreads&) = delete;
    CRunThreads& operator=(const CRunThreads&) = delete;

    // Starts display, then compute, each on its own thread. 0, or -1 (nothing started) while the
    // threads of an earlier run have not been joined yet.
    [[nodiscard]] int Start(std::function<void()> display, std::function<void()> compute);
    // True from Start until the workers have been joined.
    bool IsActive() const;
    // True once both workers have returned from their functions (they may not be joined yet).
    bool HasFinished() const;
    // Waits until both workers have finished or timeoutMs (milliseconds) have passed; past the
    // deadline aborts buffer so that they return. Then joins both. 0 when they ended in time,
    // 1 when the buffer had to be aborted, -1 when there were no threads.
    int WaitAndJoin(CStateBuffer& buffer, int timeoutMs = kWaitMilliseconds);

private:
    std::thread m_display;
    std::thread m_compute;
    std::future<void> m_displayDone;
    std::future<void> m_computeDone;
};
