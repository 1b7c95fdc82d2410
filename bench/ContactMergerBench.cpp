// What merging on contact adds to every step when nothing touches: the search for the first
// touching pair over a cluster's bodies, which a run with "Colisiones: fusionar" makes after
// each step. Beside BM_EngineStep's figures it is the share the option costs.

#include "bench/BenchRequire.h"
#include "bench/BenchScenes.h"
#include "core/CBodyList.h"
#include "core/CContactMerger.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_ContactSearch(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bench::ClusterScene scene = bench::MakeClusterScene(count);
    CBodyList list;
    for (const CCelestialBody& body : scene.bodies) {
        BenchRequire(list.Insert(body) == 0,
                     "cluster list"); // stars of a few solar radii, far apart: none touch
    }
    std::vector<CContactMerger::Extent> scratch;
    int lower = 0;
    int higher = 0;
    const auto lock = list.Lock();
    if (CContactMerger::FindFirstContact(list, scratch, lower, higher) == 0) {
        state.SkipWithError("two of the cluster's bodies touch: this is no longer the search alone");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(CContactMerger::FindFirstContact(list, scratch, lower, higher));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_ContactSearch)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
