// Time of one user step under each integrator on the same scenes, side by side: the solar
// system at a day, the 200-body cluster of seed 3 at its recommended step, the 1000-body
// cluster; on one thread and on eight. Counters give the force evaluations per user step and
// the relative energy change over the 1000 timed steps; the 200-body cluster runs once more over
// 10 000 steps, where a run on eight threads also says whether it ended on the same bits as the
// run on one thread before it.

#include "bench/BenchRequire.h"
#include "bench/BenchScenes.h"
#include "core/CGaussRadauIntegrator.h"
#include "document/CRuvo01Doc.h"
#include "tests/support/Energies.h"
#include "tests/support/SameMotion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

enum Scene { kSolarSystem, kCluster200, kCluster1000 };

struct SceneData {
    std::vector<CCelestialBody> bodies;
    double timeStep = 0.0;
};

SceneData MakeScene(int scene) {
    SceneData data;
    if (scene == kSolarSystem) {
        CRuvo01Doc doc;
        BenchRequire(doc.LoadScenario(std::string(RUVO_SOURCE_DIR) + "/examples/sistema-solar.rvm") == 0,
                     "sistema-solar.rvm");
        doc.GetSimulation().GetWorkingList().CopyBodiesTo(data.bodies);
        data.timeStep = 86400.0;
    } else {
        const bench::ClusterScene cluster = bench::MakeClusterScene(
            scene == kCluster200 ? 200 : 1000, scene == kCluster200 ? 3 : bench::kClusterSeed);
        data.bodies = cluster.bodies;
        data.timeStep = cluster.timeStep;
    }
    return data;
}

template <typename Integrator> std::vector<CCelestialBody> Read(const Integrator& integrator) {
    std::vector<CCelestialBody> out(integrator.GetCount());
    for (int i = 0; i < integrator.GetCount(); ++i) {
        integrator.Get(i, out[i]);
    }
    return out;
}

// The end states of the runs on one thread, by integrator, scene and steps, and the counters that
// report them: drift, and for a run on more threads whether its end is the one-thread run's.
using RunKey = std::tuple<int, int, long long>;
std::map<RunKey, std::vector<CCelestialBody>>& OneThreadEnds() {
    static std::map<RunKey, std::vector<CCelestialBody>> ends;
    return ends;
}

void ReportEnd(benchmark::State& state, int integrator, const std::vector<CCelestialBody>& start,
               const std::vector<CCelestialBody>& end) {
    const double e0 = TotalEnergy(start);
    state.counters["drift"] = std::fabs((TotalEnergy(end) - e0) / e0);
    const RunKey key{integrator, static_cast<int>(state.range(0)),
                     static_cast<long long>(state.iterations())};
    if (state.range(1) == 1) {
        OneThreadEnds()[key] = end;
    } else if (const auto found = OneThreadEnds().find(key); found != OneThreadEnds().end()) {
        state.counters["same_bits_as_1_thread"] = SameMotion(found->second, end) ? 1.0 : 0.0;
    }
}

// The bodies are loaded once, as a run without edits does: every timed step carries on from the
// last, so the drift is that of a run of that many steps.
void BM_Rk4UserStep(benchmark::State& state) {
    const SceneData scene = MakeScene(static_cast<int>(state.range(0)));
    CIntegrator integrator;
    integrator.SetThreadCount(static_cast<int>(state.range(1)));
    for (const CCelestialBody& body : scene.bodies) {
        BenchRequire(integrator.Add(body) == 0, "integrator slots");
    }
    for (auto _ : state) {
        integrator.Step(scene.timeStep);
    }
    ReportEnd(state, 0, scene.bodies, Read(integrator));
    state.counters["evals_per_step"] = 4.0;
}

void BM_GaussRadauUserStep(benchmark::State& state) {
    const SceneData scene = MakeScene(static_cast<int>(state.range(0)));
    CGaussRadauIntegrator integrator;
    integrator.SetThreadCount(static_cast<int>(state.range(1)));
    for (const CCelestialBody& body : scene.bodies) {
        BenchRequire(integrator.Add(body) == 0, "integrator slots");
    }
    for (auto _ : state) {
        if (integrator.Step(scene.timeStep) != 0) {
            state.SkipWithError("a step needed too small a sub-step");
            break;
        }
    }
    ReportEnd(state, 1, scene.bodies, Read(integrator));
    state.counters["evals_per_step"] =
        static_cast<double>(integrator.GetEvaluationCount()) / static_cast<double>(state.iterations());
}

// Scenes × threads, each over the same 1000 steps so that the drift figures compare like with like.
void Cases(benchmark::internal::Benchmark* b) {
    b->Args({kSolarSystem, 1})->Args({kCluster200, 1})->Args({kCluster200, 8});
    b->Args({kCluster1000, 1})->Args({kCluster1000, 8});
    b->Iterations(1000)->Unit(benchmark::kMillisecond);
}

// The 200-body cluster over a run ten times as long, where its closest passes have had time to
// happen: RK4 gains about its whole energy there.
void LongCases(benchmark::internal::Benchmark* b) {
    b->Args({kCluster200, 1})->Args({kCluster200, 8});
    b->Iterations(10000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Rk4UserStep)->Apply(Cases);
BENCHMARK(BM_GaussRadauUserStep)->Apply(Cases);
BENCHMARK(BM_Rk4UserStep)->Apply(LongCases);
BENCHMARK(BM_GaussRadauUserStep)->Apply(LongCases);

} // namespace
