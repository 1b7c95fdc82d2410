// Resident memory around a long recording: before it, with it, and once the history has been
// cleared as loading another scenario clears it. The figures are the counters (MB); the time is
// that of recording the steps on the compute thread, as a run does.

#include "BenchScenes.h"
#include "core/CSimulation.h"
#include "core/CStateBuffer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGE_SIZE)) / (1024.0 * 1024.0);
}

void BM_ClearedRecordingResidentMemory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const long long steps = state.range(1);
    const bench::ClusterScene scene = bench::MakeClusterScene(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto integrator = std::make_unique<CIntegrator>();
        auto engine = std::make_unique<CSimulation>();
        auto buffer = std::make_unique<CStateBuffer>();
        bench::LoadEngine(*engine, *integrator, scene, 1);
        engine->SetRecording(1);
        engine->SetStepBudget(steps);
        const double before = ResidentMegabytes();
        state.ResumeTiming();

        std::thread display([&buffer] {
            CBodyList drawn;
            while (buffer->Get(drawn) == 0 && drawn.GetTime() >= 0.0) {
            }
        });
        std::thread compute([&engine, &buffer] { engine->Run(*buffer); });
        compute.join();
        display.join();

        state.PauseTiming();
        const double recorded = ResidentMegabytes();
        const int records = engine->GetHistoryCount();
        // What loading another scenario does to the engine.
        engine->RequestStop();
        const auto clearStart = std::chrono::steady_clock::now();
        engine->ClearAll();
        const double clearSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - clearStart).count();
        const double cleared = ResidentMegabytes();
        state.counters["clear_ms"] = clearSeconds * 1000.0;
        state.counters["records"] = records;
        state.counters["rss_before_MB"] = before;
        state.counters["rss_recorded_MB"] = recorded;
        state.counters["rss_cleared_MB"] = cleared;
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ClearedRecordingResidentMemory)
    ->ArgNames({"bodies", "steps"})
    ->Args({40, 200000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
