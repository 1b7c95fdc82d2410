// Time of one full engine step on seeded clusters: the integrator's step with the write-back of
// its results, the step record and the hand-off to a display that drains the ring on its own
// thread. The integrator alone is timed right after each run on the same bodies; the ratio of
// the two is the engine's bookkeeping.

#include "bench/BenchScenes.h"
#include "core/CSimulation.h"
#include "core/CStateBuffer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace {

// As in the integrator's benchmark: now and then the cluster starts again from its initial
// bodies, so long runs time the same kind of cluster.
constexpr long long kStepsPerLoad = 1000;

// Steps per timed run: enough that starting and ending a run is a small share of its time.
int StepsPerRun(int count) {
    if (count >= 1000) {
        return 100;
    }
    return count >= 100 ? 200 : 2000;
}

void BM_EngineStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool recording = state.range(1) != 0;
    const bench::ClusterScene scene = bench::MakeClusterScene(count);

    auto integrator = std::make_unique<CIntegrator>();
    auto engine = std::make_unique<CSimulation>();
    auto buffer = std::make_unique<CStateBuffer>();
    bench::LoadEngine(*engine, *integrator, scene, static_cast<int>(state.range(2)));

    const int steps = StepsPerRun(count);
    long long done = kStepsPerLoad;
    double engineSeconds = 0.0;
    double integratorSeconds = 0.0;
    for (auto _ : state) {
        if (done >= kStepsPerLoad) {
            // Outside the timed part: a fresh start, and a recording begun afresh. In between, the
            // history grows as in a real recording, and nothing is freed.
            engine->RequestStop();
            engine->GetWorkingList().CopyFrom(engine->GetInitialList());
            engine->SetRecording(recording ? 1 : 0);
            done = 0;
        }
        engine->SetStepBudget(steps);
        buffer->ClearAbort();
        std::thread display([&buffer] {
            CBodyList drawn;
            while (buffer->Get(drawn) == 0 && drawn.GetTime() >= 0.0) {
            }
        });
        const auto start = std::chrono::steady_clock::now();
        engine->Run(*buffer);
        const auto end = std::chrono::steady_clock::now();
        display.join();
        done += steps;
        const double run = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(run);
        engineSeconds += run;

        // The integrator alone, as many steps on the state the run reached, right after it: the
        // two figures see the same machine, so their ratio holds even when the machine's speed
        // drifts between runs.
        const auto alone = std::chrono::steady_clock::now();
        for (int k = 0; k < steps; ++k) {
            integrator->Step(scene.timeStep);
        }
        integratorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - alone).count();
    }
    CCelestialBody first;
    engine->GetBody(0, first);
    benchmark::DoNotOptimize(first);
    // One iteration is a run of several steps; per_step is the time of one engine step (s),
    // integrator_step that of the integrator's Step alone, and ratio the first over the second.
    state.counters["per_step"] = benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
    const double totalSteps = static_cast<double>(state.iterations()) * steps;
    if (totalSteps > 0 && integratorSeconds > 0.0) {
        state.counters["integrator_step"] = integratorSeconds / totalSteps;
        state.counters["ratio"] = engineSeconds / integratorSeconds;
    }
    state.SetItemsProcessed(state.iterations() * steps);
}

void EngineSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"", "recording", "threads"});
    for (int count : {10, 100, 1000}) {
        for (int recording : {0, 1}) {
            b->Args({count, recording, 1});
            if (bench::AllThreads() > 1) {
                b->Args({count, recording, bench::AllThreads()});
            }
        }
    }
}

} // namespace

// Time is per run; per_step is the figure to set beside BM_IntegratorStep.
BENCHMARK(BM_EngineStep)->Apply(EngineSizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
