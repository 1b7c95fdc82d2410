// The 3D view's cost per picture on the display thread (draw, read-back, publish), what limits
// it, and how many pictures a 1000-body run delivers against the compute rate alone.
#include "views/CViewSimulation3d.h"

#include "DocumentScenes.h"
#include "ViewRunTiming.h"
#include "core/CBodyList.h"
#include "document/CRuvo01Doc.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kPictures = 200;

// The 3D view, timing its own pictures so a run can tell how long each one took.
class TimedView3d : public CViewSimulation3d {
public:
    using CViewSimulation3d::CViewSimulation3d;
    int DrawState(CBodyList* state) override {
        const auto start = std::chrono::steady_clock::now();
        const int result = CViewSimulation3d::DrawState(state);
        m_drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
    double m_drawSeconds = 0.0; // display thread only, read after the join
};

// A shown 1024 x 768 window holding the 3D view, as the main pane would.
struct Scene3d {
    CRuvo01Doc doc;
    QWidget window;
    std::unique_ptr<TimedView3d> view;

    void Show() {
        window.resize(1024, 768);
        view = std::make_unique<TimedView3d>(&doc, &window);
        view->setGeometry(0, 0, 1024, 768);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            window.show();
        }
        QApplication::processEvents();
    }
    ~Scene3d() { view.reset(); }
};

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
    scene.doc.LoadScenario(RUVO_SOURCE_DIR "/examples/sistema-solar.rvm");
    ShowAllVelocities(scene.doc);
}

// The UI benchmarks' cluster at its recommended distance scale, every velocity shown (some 20
// units long), and the default camera moved back along z until the whole cluster is in view.
void LoadCluster(Scene3d& scene, int count) {
    const bench::ClusterScene cluster = bench::MakeClusterScene(count);
    double speed2 = 0.0;
    double extent = 0.0;
    bench::LoadClusterScene(scene.doc, cluster, [&](CCelestialBody& body) {
        body.SetShowVelocity(1);
        const CVector3 v = body.GetVelocity();
        speed2 += v.x * v.x + v.y * v.y + v.z * v.z;
        const CVector3 p = body.GetPosition();
        extent = std::max(extent, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    });
    CVelocityMeasure velocity;
    velocity.SetUnit(0);
    velocity.SetValue(std::sqrt(speed2 / count) / 20.0);
    scene.doc.SetVelocityScale(velocity);
    // A sphere of that radius (scene units) fills the 45 degree height from this far away.
    const double radius = extent / scene.doc.GetDistanceScaleSI();
    const double distance = radius / std::sin(22.5 * M_PI / 180.0);
    CCamera camera = scene.view->GetCamera();
    camera.MoveBack(float(std::ceil(distance - camera.GetEye().z)));
    scene.view->SetCamera(camera);
}

// Draws the document's bodies kPictures times on a display thread of its own, as a run does, and
// reports each picture's time: the median is what a run's display can sustain.
void DrawPictures(benchmark::State& state, Scene3d& scene) {
    CBodyList bodies;
    bodies.CopyFrom(scene.doc.GetSimulation().GetWorkingList());
    bodies.SetTime(3600.0);
    std::vector<double> seconds;
    std::thread display([&] {
        scene.view->BeginRun();
        for (int i = 0; i < kPictures + 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            scene.view->DrawState(&bodies);
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        scene.view->EndRun();
    });
    display.join();
    QApplication::processEvents();
    seconds.erase(seconds.begin(), seconds.begin() + 5); // the first pictures make the framebuffer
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
        LoadCluster(scene, int(state.range(0)));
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

// A 1000-body run shown in 3D (draw 1) against the same run with nothing drawn (draw 0).
void BM_Run3dCluster1000(benchmark::State& state) {
    Scene3d scene;
    scene.Show();
    LoadCluster(scene, 1000);
    const bool draw = state.range(0) != 0;
    const long long steps = 200;
    double seconds = 0.0;
    long long states = 0;
    scene.view->m_drawSeconds = 0.0;
    for (auto _ : state) {
        const long long before = scene.view->GetStatesDrawn();
        const double elapsed = bench::TimedViewRun(scene.doc, draw ? scene.view.get() : nullptr, steps);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        states += draw ? scene.view->GetStatesDrawn() - before : steps + 1;
    }
    state.counters["states_per_s"] = double(states) / seconds;
    if (draw) {
        state.counters["draw_ms"] = 1000.0 * scene.view->m_drawSeconds / double(states);
    }
}
BENCHMARK(BM_Run3dCluster1000)
    ->ArgName("draw")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
