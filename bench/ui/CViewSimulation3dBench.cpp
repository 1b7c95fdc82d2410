// The 3D view's cost per picture on the display thread (draw, read-back, publish), what limits
// it, and how many pictures a 1000-body run delivers against the compute rate alone.
#include "bench/BenchRequire.h"
#include "views/CViewSimulation3d.h"

#include "View3dScenes.h"
#include "ViewRunTiming.h"
#include "core/CBodyList.h"
#include "document/CRuvo01Doc.h"
#include "views/CTrailRings3d.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int kPictures = 200;

using Scene3d = bench::TimedViewScene<CViewSimulation3d>;

void ShowAllVelocities(CRuvo01Doc& doc) {
    const int count = doc.GetBodyCount();
    for (int i = 0; i < count; ++i) {
        CCelestialBody body;
        if (doc.GetBodyCopy(i, body) == 0) {
            body.SetShowVelocity(1);
            doc.ModifyBody(body);
        }
    }
}

void LoadSolarSystem(Scene3d& scene) {
    BenchRequire(scene.doc.LoadScenario(RUVO_SOURCE_DIR "/examples/sistema-solar.rvm") == 0,
                 "sistema-solar.rvm");
    ShowAllVelocities(scene.doc);
}

// Draws the document's bodies kPictures times on a display thread of its own, as a run does, and
// reports each picture's time: the median is what a run's display can sustain.
// The seconds of each of pictures pictures of the engine's bodies as they stand, drawn on a
// display thread of its own, after five that make the framebuffer.
std::vector<double> TimePictures(Scene3d& scene, int pictures) {
    CBodyList bodies;
    bodies.CopyFrom(scene.doc.GetSimulation().GetWorkingList());
    bodies.SetTime(3600.0);
    std::vector<double> seconds;
    std::thread display([&] {
        scene.view->BeginRun();
        for (int i = 0; i < pictures + 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            BenchRequire(scene.view->DrawState(&bodies) == 0, "a picture");
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        scene.view->EndRun();
    });
    display.join();
    QApplication::processEvents();
    seconds.erase(seconds.begin(), seconds.begin() + 5);
    return seconds;
}

void DrawPictures(benchmark::State& state, Scene3d& scene) {
    std::vector<double> seconds = TimePictures(scene, kPictures);
    size_t i = 0;
    for (auto _ : state) {
        state.SetIterationTime(seconds[i++ % seconds.size()]);
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = 1000.0 * seconds[seconds.size() / 2];
    state.counters["p90_ms"] = 1000.0 * seconds[seconds.size() * 9 / 10];
}

void BM_DrawState3dSolarSystem(benchmark::State& state) {
    Scene3d scene;
    scene.Show();
    LoadSolarSystem(scene);
    DrawPictures(state, scene);
}
BENCHMARK(BM_DrawState3dSolarSystem)->Iterations(kPictures)->UseManualTime()->Unit(benchmark::kMillisecond);

// Second argument: the width in pixels below which spheres are lit points (0: every sphere 16 x 16,
// which shows what the vertex work alone costs). 0 bodies: the clear, read-back and publish alone.
void BM_DrawState3dCluster(benchmark::State& state) {
    Scene3d scene;
    scene.Show();
    if (state.range(0) > 0) {
        bench::LoadClusterInView3d(scene.doc, *scene.view, int(state.range(0)));
    }
    scene.view->SetPointBelow(double(state.range(1)));
    state.counters["eye_z"] = scene.view->GetCamera().GetEye().z;
    DrawPictures(state, scene);
}
BENCHMARK(BM_DrawState3dCluster)
    ->ArgNames({"bodies", "point_below"})
    ->Args({0, 3})
    ->Args({1000, 3})
    ->Args({1000, 0})
    ->Iterations(kPictures)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// "Rastro" on for every body, and each ring already full: a loop of one unit about the body.
void FillTrails(Scene3d& scene) {
    scene.doc.SetTrailForAll(1);
    const double f = scene.doc.GetDistanceScaleSI();
    CTrailRings3d& trails = scene.view->GetTrails();
    const int count = scene.doc.GetBodyCount();
    for (int i = 0; i < count; ++i) {
        CCelestialBody body;
        if (scene.doc.GetBodyCopy(i, body) != 0) {
            continue;
        }
        const CVector3 centre = body.GetPosition() * (1.0 / f);
        for (int k = 0; k < CTrailRings3d::kPoints; ++k) {
            const double a = 2.0 * M_PI * k / CTrailRings3d::kPoints;
            trails.Add(body.GetId(), centre + CVector3(std::cos(a), 0.0, std::sin(a)), body.GetColour(), f);
        }
    }
}

// 1000 bodies without trails (trails 0) and with every ring full (trails 1): 2000 places each.
void BM_DrawState3dClusterTrails(benchmark::State& state) {
    Scene3d scene;
    scene.Show();
    bench::LoadClusterInView3d(scene.doc, *scene.view, 1000);
    if (state.range(0) != 0) {
        FillTrails(scene);
    }
    DrawPictures(state, scene);
}
BENCHMARK(BM_DrawState3dClusterTrails)
    ->ArgName("trails")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kPictures)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 1000 bodies with "Nombres" (names 1): the hundred names written over each picture.
void BM_DrawState3dClusterNames(benchmark::State& state) {
    Scene3d scene;
    scene.Show();
    bench::LoadClusterInView3d(scene.doc, *scene.view, 1000);
    scene.doc.SetNamesOption(int(state.range(0)));
    DrawPictures(state, scene);
}
BENCHMARK(BM_DrawState3dClusterNames)
    ->ArgName("names")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kPictures)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 1000-body run shown in 3D (draw 1) against the same run with nothing drawn (draw 0).
void BM_Run3dCluster1000(benchmark::State& state) {
    Scene3d scene;
    scene.Show();
    bench::LoadClusterInView3d(scene.doc, *scene.view, 1000);
    bench::MeasureViewRuns(state, scene, 200, state.range(0) != 0);
}
BENCHMARK(BM_Run3dCluster1000)
    ->ArgName("draw")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same drawn run with "Rastro" on and every ring full from the start. The trails a run
// leaves are longer on screen than the ones it starts with, and a longer trail is drawn through
// more places, so the run's pictures are also set against pictures of the trails as the run left
// them, drawn alone: alone_ms is their median, and share the pictures the run delivered per
// second over 1 / alone_ms (the compute rate, BM_Run3dCluster1000/draw:0, is far above it).
void BM_Run3dCluster1000Trails(benchmark::State& state) {
    Scene3d scene;
    scene.Show();
    bench::LoadClusterInView3d(scene.doc, *scene.view, 1000);
    FillTrails(scene);
    bench::MeasureViewRuns(state, scene, 200, true);
    std::vector<double> seconds = TimePictures(scene, 40);
    std::sort(seconds.begin(), seconds.end());
    const double alone = seconds[seconds.size() / 2];
    state.counters["alone_ms"] = 1000.0 * alone;
    state.counters["share"] = state.counters["states_per_s"] * alone;
}
BENCHMARK(BM_Run3dCluster1000Trails)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
