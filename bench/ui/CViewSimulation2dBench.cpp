// The 2D view's cost per picture, and how many pictures a run delivers against the two rates
// that bound it: the compute rate (steps per second with nothing drawn) and 1 / DrawState.
#include "bench/BenchRequire.h"
#include "views/CViewSimulation2d.h"

#include "DocumentScenes.h"
#include "ViewRunTiming.h"
#include "core/CBodyList.h"
#include "document/CRuvo01Doc.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A document holding a seeded cluster of count bodies, every one with a trail and an arrow,
// scaled so that the cluster fills a 1024 x 768 view and arrows are some 20 pixels long.
void LoadCluster(CRuvo01Doc& doc, int count) {
    const bench::ClusterScene scene = bench::MakeClusterScene(count);
    double speed2 = 0.0;
    bench::LoadClusterScene(doc, scene, [&speed2](CCelestialBody& body) {
        body.SetTrail(1);
        body.SetShowVelocity(1);
        const CVector3 v = body.GetVelocity();
        speed2 += v.x * v.x + v.z * v.z;
    });
    CVelocityMeasure velocity;
    velocity.SetUnit(CVelocityMeasure::kMetresPerSecond);
    velocity.SetValue(std::sqrt(speed2 / count) / 20.0);
    BenchRequire(doc.SetVelocityScale(velocity) == 0, "the velocity scale");
}

void LoadSolarSystem(CRuvo01Doc& doc) {
    BenchRequire(doc.LoadScenario(RUVO_SOURCE_DIR "/examples/sistema-solar.rvm") == 0, "sistema-solar.rvm");
    doc.SetTrailForAll(1);
    const int count = doc.GetBodyCount();
    for (int i = 0; i < count; ++i) {
        CCelestialBody body;
        if (doc.GetBodyCopy(i, body) == 0) {
            body.SetShowVelocity(1);
            doc.ModifyBody(body);
        }
    }
}

using Scene = bench::TimedViewScene<CViewSimulation2d>;

// One picture of a shown view's cluster of count bodies, drawn as the display thread draws it.
void MeasureDrawState(benchmark::State& state, int count, bool names) {
    Scene scene;
    LoadCluster(scene.doc, count);
    scene.doc.SetNamesOption(names ? 1 : 0);
    scene.Show();
    CBodyList bodies;
    bodies.CopyFrom(scene.doc.GetSimulation().GetWorkingList());
    bodies.SetTime(3600.0);
    for (auto _ : state) {
        if (scene.view->DrawState(&bodies) != 0) {
            state.SkipWithError("a picture was not drawn");
            break;
        }
    }
    state.counters["pictures_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DrawState2d(benchmark::State& state) {
    MeasureDrawState(state, int(state.range(0)), false);
}
BENCHMARK(BM_DrawState2d)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same 1000-body picture with "Nombres": the hundred largest bodies named.
void BM_DrawState2dNames1000(benchmark::State& state) {
    MeasureDrawState(state, 1000, true);
}
BENCHMARK(BM_DrawState2dNames1000)->Unit(benchmark::kMillisecond);

void BM_Run2dSolarSystem(benchmark::State& state) {
    Scene scene;
    LoadSolarSystem(scene.doc);
    scene.Show();
    bench::MeasureViewRuns(state, scene, 3000, state.range(0) != 0);
}
BENCHMARK(BM_Run2dSolarSystem)
    ->ArgName("draw")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Second argument: the force loop's threads (0 = the engine's automatic choice), since the
// display, the user-interface thread and the X server need cores of their own.
void BM_Run2dCluster1000(benchmark::State& state) {
    Scene scene;
    LoadCluster(scene.doc, 1000);
    scene.doc.GetSimulation().SetThreadCount(int(state.range(1)));
    scene.Show();
    bench::MeasureViewRuns(state, scene, 200, state.range(0) != 0);
}
BENCHMARK(BM_Run2dCluster1000)
    ->ArgNames({"draw", "threads"})
    ->ArgsProduct({{0, 1}, {0, 12, 10, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
