// One force evaluation, the pair loop alone: every pair of a seeded cluster and the read-out of
// every body's sum, on each instruction set the processor has, and on a few thread counts with
// the kernel's own choice of instructions.

#include "bench/BenchScenes.h"

#include "core/CForceKernel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_ForceEvaluation(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const bench::ClusterScene scene = bench::MakeClusterScene(count);
    CForceKernel kernel;
    // -1: the kernel's own choice.
    if (state.range(2) >= 0 &&
        !kernel.SetInstructions(static_cast<CForceKernel::Instructions>(state.range(2)))) {
        state.SkipWithError("instructions not available");
        return;
    }
    std::vector<double> x, y, z, weight, id;
    for (const CCelestialBody& body : scene.bodies) {
        x.push_back(body.GetPosition().x);
        y.push_back(body.GetPosition().y);
        z.push_back(body.GetPosition().z);
        weight.push_back(body.GetMass());
        id.push_back(body.GetId());
    }
    const CForceKernel::Sources sources{x.data(), y.data(), z.data(), weight.data(), id.data(), count};
    std::vector<double> ax(count);
    kernel.FindNamesakes(scene.bodies.data(), count);
    const int team = kernel.ThreadsFor(count, threads);
    for (auto _ : state) {
        const auto read = [&](int i) { ax[i] = kernel.Pulled(i, false).x; };
        kernel.RunPhases(team, count, kernel.Pairs(sources, false, read));
        benchmark::DoNotOptimize(ax.data());
    }
    state.counters["threads"] = team;
    state.SetItemsProcessed(state.iterations() * count);
}

void ForceSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"", "threads", "instructions"});
    for (int count : {10, 1000}) {
        for (int instructions : {0, 1, 2}) {
            b->Args({count, 1, instructions});
        }
    }
    // The automatic count (0) beside every fixed count it could have chosen.
    for (int count : {50, 100, 150, 300, 450, 600, 1000}) {
        for (int threads : {1, 2, 3, 4, 6, 8, 12, bench::AllThreads(), 0}) {
            b->Args({count, threads, -1});
        }
    }
}

} // namespace

BENCHMARK(BM_ForceEvaluation)->Apply(ForceSizes)->UseRealTime()->Unit(benchmark::kMicrosecond);
