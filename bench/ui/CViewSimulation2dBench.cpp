// The 2D view's cost per picture, and how many pictures a run delivers against the two rates
// that bound it: the compute rate (steps per second with nothing drawn) and 1 / DrawState.
#include "views/CViewSimulation2d.h"

#include "DocumentScenes.h"
#include "core/CBodyList.h"
#include "core/CStateBuffer.h"
#include "document/CRuvo01Doc.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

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
    velocity.SetUnit(0);
    velocity.SetValue(std::sqrt(speed2 / count) / 20.0);
    doc.SetVelocityScale(velocity);
}

void LoadSolarSystem(CRuvo01Doc& doc) {
    doc.LoadScenario(RUVO_SOURCE_DIR "/examples/sistema-solar.rvm");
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

// The 2D view, timing its own pictures so a run can tell how long each one took.
class TimedView : public CViewSimulation2d {
public:
    using CViewSimulation2d::CViewSimulation2d;
    int DrawState(CBodyList* state) override {
        const auto start = std::chrono::steady_clock::now();
        const int result = CViewSimulation2d::DrawState(state);
        m_drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
    double m_drawSeconds = 0.0; // display thread only, read after the join
};

// A shown 1024 x 768 window holding the 2D view, as the main pane would.
struct Scene {
    CRuvo01Doc doc;
    QWidget window;
    std::unique_ptr<TimedView> view;

    void Show() {
        window.resize(1024, 768);
        view = std::make_unique<TimedView>(&doc, &window);
        view->setGeometry(0, 0, 1024, 768);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            window.show();
        }
        QApplication::processEvents();
    }
    ~Scene() { view.reset(); }
};

void BM_DrawState2d(benchmark::State& state) {
    const int count = int(state.range(0));
    Scene scene;
    LoadCluster(scene.doc, count);
    scene.Show();
    CBodyList bodies;
    bodies.CopyFrom(scene.doc.GetSimulation().GetWorkingList());
    bodies.SetTime(3600.0);
    for (auto _ : state) {
        scene.view->DrawState(&bodies);
    }
    state.counters["pictures_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawState2d)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// One run of steps steps on the compute thread. With a view, the display thread draws every
// state and the user-interface thread paints the published pictures; without one, a consumer
// only takes the states, which measures the compute rate the display has to keep up with.
double TimedRun(Scene& scene, long long steps, bool draw) {
    CSimulation& engine = scene.doc.GetSimulation();
    CStateBuffer& buffer = scene.doc.GetStateBuffer();
    buffer.ClearAbort();
    engine.SetStepBudget(steps);
    // The user-interface thread waits in its event loop, as in the program, painting the
    // pictures the display thread publishes, until the display side is done.
    QEventLoop loop;
    const auto finish = [&loop] {
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    const auto start = std::chrono::steady_clock::now();
    std::thread display([&] {
        if (draw) {
            scene.view->DisplayLoop(buffer);
        } else {
            CBodyList state;
            while (buffer.Get(state) == 0 && state.GetTime() >= 0.0) {
            }
        }
        finish();
    });
    std::thread compute([&] { engine.Run(buffer); });
    loop.exec();
    compute.join();
    display.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QApplication::processEvents();
    return seconds;
}

void RunBenchmark(benchmark::State& state, Scene& scene, long long steps, bool draw) {
    scene.Show();
    double seconds = 0.0;
    long long states = 0;
    scene.view->m_drawSeconds = 0.0;
    for (auto _ : state) {
        const long long before = scene.view->GetStatesDrawn();
        const double elapsed = TimedRun(scene, steps, draw);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        states += draw ? scene.view->GetStatesDrawn() - before : steps + 1;
    }
    state.counters["states_per_s"] = double(states) / seconds;
    if (draw) {
        // The display thread's own cost per picture during the run, to set against 1 / DrawState.
        state.counters["draw_ms"] = 1000.0 * scene.view->m_drawSeconds / double(states);
    }
}

void BM_Run2dSolarSystem(benchmark::State& state) {
    Scene scene;
    LoadSolarSystem(scene.doc);
    RunBenchmark(state, scene, 3000, state.range(0) != 0);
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
    RunBenchmark(state, scene, 200, state.range(0) != 0);
}
BENCHMARK(BM_Run2dCluster1000)
    ->ArgNames({"draw", "threads"})
    ->ArgsProduct({{0, 1}, {0, 12, 10, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
