// Saving and loading a scenario: the exact number forms and the safe replace of the file.

#include "BenchScenes.h"
#include "bench/BenchRequire.h"
#include "document/CScenarioFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

CScenarioFile::Contents MakeContents(int count) {
    CScenarioFile::Contents contents;
    contents.timeStep.SetUnit(CTimeMeasure::kSeconds);
    contents.timeStep.SetValue(bench::MakeClusterScene(count).timeStep);
    contents.distanceScale.SetUnit(CDistanceMeasure::kMetres);
    contents.distanceScale.SetValue(1.0);
    contents.velocityScale.SetUnit(CVelocityMeasure::kKmPerSecond);
    contents.velocityScale.SetValue(1.0);
    contents.bodies = bench::MakeClusterScene(count).bodies;
    return contents;
}

std::string BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ruvo-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// The text alone: every number written in its exact form (cluster values are never round).
void BM_ScenarioFormat(benchmark::State& state) {
    const CScenarioFile::Contents contents = MakeContents(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CScenarioFile::Format(contents));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScenarioFormat)->Arg(20)->Arg(1000);

// A whole save: temporary file, sync, rename.
void BM_ScenarioWrite(benchmark::State& state) {
    const CScenarioFile::Contents contents = MakeContents(static_cast<int>(state.range(0)));
    const std::string folder = BenchFolder();
    const std::string path = folder + "/bench.rvm";
    for (auto _ : state) {
        CScenarioFile::WriteResult result;
        benchmark::DoNotOptimize(CScenarioFile::Write(path, contents, result));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ScenarioWrite)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ScenarioRead(benchmark::State& state) {
    const CScenarioFile::Contents contents = MakeContents(static_cast<int>(state.range(0)));
    const std::string folder = BenchFolder();
    const std::string path = folder + "/bench.rvm";
    CScenarioFile::WriteResult result;
    BenchRequire(CScenarioFile::Write(path, contents, result) == 0, "bench.rvm");
    for (auto _ : state) {
        CScenarioFile::Contents back;
        benchmark::DoNotOptimize(CScenarioFile::Read(path, back));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ScenarioRead)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
