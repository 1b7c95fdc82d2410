// What one mouse move costs the 2D view with 1000 bodies: the hit test that every hover makes,
// and a drag's whole move in the main window — the handler, its hint to every view and panel,
// and the 2D view repainted at once.
#include "bench/BenchRequire.h"
#include "views/CViewSimulation2d.h"

#include "DocumentScenes.h"
#include "core/CBodyList.h"
#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "shell/CMainFrame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Every body of the cluster shows its arrow, some 20 pixels long, as the hit test then tests
// both the tip and the body of each.
void LoadCluster(CRuvo01Doc& doc, int count) {
    const bench::ClusterScene scene = bench::MakeClusterScene(count);
    bench::LoadClusterScene(doc, scene, [](CCelestialBody& body) { body.SetShowVelocity(1); });
    CVelocityMeasure velocity;
    velocity.SetUnit(CVelocityMeasure::kMetresPerSecond);
    velocity.SetValue(scene.bodies.front().GetVelocity().Length() / 20.0 + 1.0);
    BenchRequire(doc.SetVelocityScale(velocity) == 0, "the velocity scale");
}

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& p, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(p), widget->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The main window of 1024 x 768 with the 2D view in its main pane and the data page below it,
// on a document holding a cluster of count bodies.
struct Window {
    QTemporaryDir settings; // the frame's recent-file list stays out of the user's settings
    std::unique_ptr<CRuvo01Doc> doc;
    std::unique_ptr<CMainFrame> frame;
    CViewSimulation2d* view = nullptr;

    bool Open(int count, int frameMode = 0) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        doc = std::make_unique<CRuvo01Doc>();
        LoadCluster(*doc, count);
        if (frameMode != 0) {
            doc->SetReferenceFrame(frameMode, -1);
        }
        frame = std::make_unique<CMainFrame>(doc.get());
        frame->resize(1024, 768);
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame.get())) {
            return false;
        }
        if (frame->SwitchMainView(CMainFrame::kViewSimulation2d) != 0) {
            return false;
        }
        view = qobject_cast<CViewSimulation2d*>(frame->GetSimulationView());
        QApplication::processEvents();
        return view != nullptr;
    }
    // The client point of a body well inside the view that a press there picks (body or tip as
    // wanted), or (-1, -1).
    QPoint PickablePoint(bool tip) const {
        const int count = doc->GetBodyCount();
        const QRect inner = view->rect().adjusted(60, 60, -60, -60);
        for (int i = 0; i < count; ++i) {
            CCelestialBody body;
            CBody2d object;
            if (doc->GetBodyCopy(i, body) != 0 || !view->GetObjectCopy(body.GetId(), object)) {
                continue;
            }
            const CVector2 plane = tip ? object.m_position + object.m_velocity : object.m_position;
            const QPoint p = view->PlaneToScreen(plane);
            CBody2d* hit = nullptr;
            if (inner.contains(p) && view->HitTest(view->MouseToPlane(p), hit) == (tip ? 0 : 1) &&
                hit->m_bodyId == body.GetId()) {
                return p;
            }
        }
        return QPoint(-1, -1);
    }
    ~Window() {
        frame.reset();
        doc.reset();
    }
};

// A point no body or tip lies under: the hit test walks every object.
QPoint EmptyPoint(const Window& window) {
    for (int y = 5; y < 760; y += 7) {
        for (int x = 5; x < 1020; x += 7) {
            CBody2d* hit = nullptr;
            if (window.view->HitTest(window.view->MouseToPlane(QPoint(x, y)), hit) == -1) {
                return QPoint(x, y);
            }
        }
    }
    return QPoint(0, 0);
}

void BM_HitTest2d(benchmark::State& state) {
    Window window;
    if (!window.Open(int(state.range(0)))) {
        state.SkipWithError("the main window was never shown");
        return;
    }
    const CVector2 p = window.view->MouseToPlane(EmptyPoint(window));
    for (auto _ : state) {
        CBody2d* hit = nullptr;
        benchmark::DoNotOptimize(window.view->HitTest(p, hit));
    }
}
BENCHMARK(BM_HitTest2d)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The hover of a mouse move over empty space: the hit test, the selection and the cursor.
void BM_HoverMove2d(benchmark::State& state) {
    Window window;
    if (!window.Open(int(state.range(0)))) {
        state.SkipWithError("the main window was never shown");
        return;
    }
    const QPoint p = EmptyPoint(window);
    for (auto _ : state) {
        SendMouse(window.view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    }
}
BENCHMARK(BM_HoverMove2d)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One move of a drag: the handler writes the body, the hint (7 for a body, after which the 2D
// view rebuilds every object; 6 for a velocity, after which it redraws the one arrow, or every
// arrow when the frame moves with the velocity) goes to every view and panel, and the 2D view is
// repainted at once, as the user sees each move.
void DragMoves(benchmark::State& state, bool tip, int frameMode = 0) {
    Window window;
    if (!window.Open(int(state.range(0)), frameMode)) {
        state.SkipWithError("the main window was never shown");
        return;
    }
    const QPoint start = window.PickablePoint(tip);
    if (start.x() < 0) {
        state.SkipWithError("no body to pick");
        return;
    }
    SendMouse(window.view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    if (window.view->GetToolMode() != (tip ? CRuvo01View::kToolDragVelocity : CRuvo01View::kToolDragBody)) {
        state.SkipWithError("the press did not start the drag");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // Back and forth over a few pixels, so that every move changes the body.
        const QPoint p = start + QPoint(1 + step % 8, step % 3);
        ++step;
        SendMouse(window.view, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        window.view->repaint();
    }
    SendMouse(window.view, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}

void BM_DragBodyMove2d(benchmark::State& state) {
    DragMoves(state, false);
}
BENCHMARK(BM_DragBodyMove2d)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DragVelocityMove2d(benchmark::State& state) {
    DragMoves(state, true);
}
BENCHMARK(BM_DragVelocityMove2d)->Arg(1000)->Unit(benchmark::kMillisecond);

// Seen from the centre of mass, which every dragged body moves.
void BM_DragBodyMove2dCentreOfMass(benchmark::State& state) {
    DragMoves(state, false, 1);
}
BENCHMARK(BM_DragBodyMove2dCentreOfMass)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same seen from the centre of mass, which every dragged velocity moves.
void BM_DragVelocityMove2dCentreOfMass(benchmark::State& state) {
    DragMoves(state, true, 1);
}
BENCHMARK(BM_DragVelocityMove2dCentreOfMass)->Arg(1000)->Unit(benchmark::kMillisecond);

// A dragged velocity's hint alone, as every view and panel takes it, without the repaint: seen
// from the centre of mass the 2D view recomputes the frame and redraws every arrow.
void BM_VelocityHint2dCentreOfMass(benchmark::State& state) {
    Window window;
    if (!window.Open(int(state.range(0)), 1)) {
        state.SkipWithError("the main window was never shown");
        return;
    }
    CCelestialBody body;
    window.doc->GetBodyCopy(0, body);
    const CVector3 velocity = body.GetVelocity();
    int step = 0;
    for (auto _ : state) {
        body.SetVelocity(velocity + CVector3(double(step++ % 8), 0.0, 0.0));
        window.doc->GetSimulation().GetWorkingList().Update(body);
        window.doc->UpdateAllViews(CDocumentObserver::kHintVelocityDragged, &body);
    }
}
BENCHMARK(BM_VelocityHint2dCentreOfMass)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
