#include "runner/CScenarioRun.h"

#include "core/CBodyList.h"
#include "document/CRuvo01Doc.h"
#include "runner/CCsvStateWriter.h"
#include "runner/CEnergyMeter.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

// How often the main thread looks at the interrupt flag while the run goes on.
constexpr std::chrono::milliseconds kPollInterval(50);
// After the compute thread has ended, the consumer has at most the end marker left to take;
// if it has not finished by then, the buffer is aborted rather than waited on for ever.
constexpr std::chrono::seconds kConsumerDeadline(10);

} // namespace

void CScenarioRun::SetCsv(CCsvStateWriter* csv, long long every) {
    m_csv = csv;
    m_every = every < 1 ? 1 : every;
}

void CScenarioRun::SetThreadCount(int threads) {
    m_threads = threads;
}

void CScenarioRun::SetInterruptFlag(const std::atomic<bool>* interrupted) {
    m_interrupted = interrupted;
}

void CScenarioRun::Consume(CRuvo01Doc& doc) {
    CStateBuffer& buffer = doc.GetStateBuffer();
    CBodyList state;
    std::unique_ptr<CEnergyMeter> meter;
    if (m_csv != nullptr) {
        meter = std::make_unique<CEnergyMeter>();
        meter->SetThreadCount(m_threads);
    }
    long long received = 0;
    while (buffer.Get(state) == 0) {
        if (state.GetTime() < 0.0) {
            break; // the end marker
        }
        ++received;
        // State k is the one after step k; a failed write stops writing but never the draining,
        // or the compute thread would wait for space for ever.
        if (m_csv != nullptr && received % m_every == 0 && !m_csv->HasFailed()) {
            double total = 0.0;
            // The start state, with as many bodies, was evaluated; a failed write is kept by the writer.
            static_cast<void>(meter->Evaluate(state, total));
            static_cast<void>(m_csv->WriteState(received, state));
        }
    }
    m_statesReceived = received;
}

int CScenarioRun::Execute(CRuvo01Doc& doc, long long steps) {
    CSimulation& engine = doc.GetSimulation();
    CStateBuffer& buffer = doc.GetStateBuffer();
    engine.SetThreadCount(m_threads);
    engine.SetStepBudget(steps);
    buffer.ClearAbort();
    buffer.SetTimesOnly(m_csv == nullptr); // without --csv the states are only counted
    m_statesReceived = 0;

    std::promise<void> consumerDone;
    std::future<void> consumerFinished = consumerDone.get_future();
    std::promise<void> computeDone;
    std::future<void> computeFinished = computeDone.get_future();

    const auto start = std::chrono::steady_clock::now();
    // The consumer starts first, as the view's display loop does.
    std::thread consumer([this, &doc, &consumerDone] {
        Consume(doc);
        consumerDone.set_value();
    });
    std::thread compute([&engine, &buffer, &computeDone] {
        engine.Run(buffer);
        computeDone.set_value();
    });

    bool interrupted = false;
    while (computeFinished.wait_for(kPollInterval) != std::future_status::ready) {
        // Asked again at every poll: a stop that lands before Run has set the running state
        // would otherwise be overwritten by it.
        if (m_interrupted != nullptr && m_interrupted->load()) {
            interrupted = true;
            engine.RequestStop();
        }
    }
    compute.join();
    if (consumerFinished.wait_for(kConsumerDeadline) != std::future_status::ready) {
        buffer.Abort();
    }
    consumer.join();
    const auto end = std::chrono::steady_clock::now();
    m_wallSeconds = std::chrono::duration<double>(end - start).count();
    engine.SetStepBudget(-1);
    return interrupted ? -1 : 0;
}
