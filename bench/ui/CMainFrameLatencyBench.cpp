// How long the user-interface thread takes to handle a posted event while a run is in progress
// in the main window: from the post to the handler, with the display thread publishing pictures
// and the refresh timer of the status bar going as in the program.
#include "bench/BenchRequire.h"
#include "shell/CMainFrame.h"

#include "DocumentScenes.h"
#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "views/CRuvo01View.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

void LoadSolarSystem(CRuvo01Doc& doc) {
    BenchRequire(doc.LoadScenario(RUVO_SOURCE_DIR "/examples/sistema-solar.rvm") == 0, "sistema-solar.rvm");
}

void LoadCluster(CRuvo01Doc& doc, int count) {
    bench::LoadClusterScene(doc, bench::MakeClusterScene(count));
}

// Lets the event loop run for ms milliseconds.
void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void MeasureLatency(benchmark::State& state, void (*load)(CRuvo01Doc&),
                    int viewCommand = CMainFrame::kViewSimulation2d) {
    // The frame keeps a recent-file list; keep it out of the user's settings.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    auto doc = std::make_unique<CRuvo01Doc>();
    load(*doc);
    doc->SetTrailForAll(1);
    doc->SetTrailOption(1);
    auto frame = std::make_unique<CMainFrame>(doc.get());
    frame->resize(1024, 768);
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame.get())) {
        state.SkipWithError("the main window was never shown");
        return;
    }
    if (frame->SwitchMainView(viewCommand) != 0) {
        state.SkipWithError("the view was not shown");
        return;
    }
    // The program's 100 ms refresh of the panes while the run goes on.
    QTimer refresh;
    refresh.setInterval(100);
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        frame->RefreshTimePane();
        frame->RefreshStatusBar();
        frame->UpdateCommandStates();
    });
    refresh.start();

    frame->OnRun();
    CRuvo01View* view = frame->GetSimulationView();
    while (view->GetStatesDrawn() < 10) {
        Spin(5);
    }
    const long long drawnBefore = view->GetStatesDrawn();
    QElapsedTimer wall;
    wall.start();

    std::vector<double> latencies;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 handled = 0;
        QEventLoop loop;
        clock.start();
        QMetaObject::invokeMethod(
            frame.get(),
            [&] {
                handled = clock.nsecsElapsed();
                loop.quit();
            },
            Qt::QueuedConnection);
        loop.exec();
        const double seconds = double(handled) * 1e-9;
        state.SetIterationTime(seconds);
        latencies.push_back(seconds);
        // Posts land at any point of the loop's work, not right after the last one.
        Spin(3);
    }
    const double wallSeconds = double(wall.nsecsElapsed()) * 1e-9;
    const long long drawn = view->GetStatesDrawn() - drawnBefore;
    frame->OnStop();

    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        const auto at = [&](double q) { return latencies[std::size_t(q * double(latencies.size() - 1))]; };
        state.counters["p50_ms"] = at(0.5) * 1e3;
        state.counters["p99_ms"] = at(0.99) * 1e3;
        state.counters["max_ms"] = latencies.back() * 1e3;
    }
    state.counters["states_per_s"] = double(drawn) / wallSeconds;
    frame.reset();
    doc.reset();
}

void BM_EventLatencyDuringRunSolarSystem(benchmark::State& state) {
    MeasureLatency(state, LoadSolarSystem);
}
BENCHMARK(BM_EventLatencyDuringRunSolarSystem)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_EventLatencyDuringRunCluster1000(benchmark::State& state) {
    MeasureLatency(state, [](CRuvo01Doc& doc) { LoadCluster(doc, 1000); });
}
BENCHMARK(BM_EventLatencyDuringRunCluster1000)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The same run drawn in 3D, each picture rendered by the display thread's own OpenGL context.
void BM_EventLatencyDuringRun3dCluster1000(benchmark::State& state) {
    MeasureLatency(
        state, [](CRuvo01Doc& doc) { LoadCluster(doc, 1000); }, CMainFrame::kViewSimulation3d);
}
BENCHMARK(BM_EventLatencyDuringRun3dCluster1000)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
