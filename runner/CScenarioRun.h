#pragma once

#include <atomic>

class CCsvStateWriter;
class CRuvo01Doc;

// One headless run of a loaded document: the engine's Run on a compute thread, exactly as the
// application starts it, and a consumer thread in the place of the view that drains the state
// buffer and, when asked, evaluates and writes the states. The engine's step budget ends the
// run as a pause, so the working bodies keep the final state. Main thread.
class CScenarioRun {
public:
    CScenarioRun() = default;
    virtual ~CScenarioRun() = default;
    CScenarioRun(const CScenarioRun&) = delete;
    CScenarioRun& operator=(const CScenarioRun&) = delete;

    // Where to write states (not owned; null for none) and every how many steps.
    void SetCsv(CCsvStateWriter* csv, long long every);
    void SetThreadCount(int threads); // 0 = automatic
    // Checked while the run goes on; when it becomes true the run is stopped.
    void SetInterruptFlag(const std::atomic<bool>* interrupted);

    // Takes steps steps (steps > 0). 0 when the run took them all, -1 when it was interrupted.
    [[nodiscard]] int Execute(CRuvo01Doc& doc, long long steps);

    long long GetStatesReceived() const { return m_statesReceived; }
    double GetWallSeconds() const { return m_wallSeconds; }

private:
    void Consume(CRuvo01Doc& doc);

    CCsvStateWriter* m_csv = nullptr;
    long long m_every = 1;
    int m_threads = 0;
    const std::atomic<bool>* m_interrupted = nullptr;
    long long m_statesReceived = 0; // written by the consumer, read after its join
    double m_wallSeconds = 0.0;
};
