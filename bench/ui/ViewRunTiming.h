#pragma once

#include "core/CBodyList.h"
#include "core/CStateBuffer.h"
#include "document/CRuvo01Doc.h"
#include "views/CRuvo01View.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTest>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace bench {

// One run of steps steps on a compute thread of doc's engine. With a view, a display thread runs
// its display loop, drawing every state, and this (the user-interface) thread paints the pictures
// it publishes; without one, a consumer only takes the states, which measures the compute rate
// the display has to keep up with. Seconds from start to the end of the display side.
inline double TimedViewRun(CRuvo01Doc& doc, CRuvo01View* view, long long steps) {
    CSimulation& engine = doc.GetSimulation();
    CStateBuffer& buffer = doc.GetStateBuffer();
    buffer.ClearAbort();
    engine.SetStepBudget(steps);
    QEventLoop loop;
    const auto finish = [&loop] {
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    const auto start = std::chrono::steady_clock::now();
    std::thread display([&] {
        if (view) {
            view->DisplayLoop(buffer);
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

// A view of type View, timing its own pictures so a run can tell how long each one took.
template <class View> class TimedView : public View {
public:
    using View::View;
    int DrawState(CBodyList* state) override {
        const auto start = std::chrono::steady_clock::now();
        const int result = View::DrawState(state);
        m_drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
    double m_drawSeconds = 0.0; // display thread only, read after the join
};

// A shown 1024 x 768 window holding a timed View, as the main pane would.
template <class View> struct TimedViewScene {
    CRuvo01Doc doc;
    QWidget window;
    std::unique_ptr<TimedView<View>> view;

    void Show() {
        window.resize(1024, 768);
        view = std::make_unique<TimedView<View>>(&doc, &window);
        view->setGeometry(0, 0, 1024, 768);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            window.show();
        }
        QApplication::processEvents();
    }
    ~TimedViewScene() { view.reset(); }
};

// Times a run of steps steps each iteration on a shown scene, drawn or only taken (draw), and
// reports the states delivered per second and, drawn, the display thread's own cost per picture
// during the run, to set against 1 / DrawState.
template <class View>
void MeasureViewRuns(benchmark::State& state, TimedViewScene<View>& scene, long long steps, bool draw) {
    double seconds = 0.0;
    long long states = 0;
    scene.view->m_drawSeconds = 0.0;
    for (auto _ : state) {
        const long long before = scene.view->GetStatesDrawn();
        const double elapsed = TimedViewRun(scene.doc, draw ? scene.view.get() : nullptr, steps);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        states += draw ? scene.view->GetStatesDrawn() - before : steps + 1;
    }
    state.counters["states_per_s"] = double(states) / seconds;
    if (draw) {
        state.counters["draw_ms"] = 1000.0 * scene.view->m_drawSeconds / double(states);
    }
}

} // namespace bench
