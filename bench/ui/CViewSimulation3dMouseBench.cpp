// What one mouse move costs the 3D view with 1000 bodies: the ray pick that every hover makes
// through the last picture, and the hover's whole move (pick and cursor).
#include "views/CViewSimulation3d.h"

#include "View3dScenes.h"
#include "document/CRuvo01Doc.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A shown 1024 x 768 window holding the 3D view on the UI benchmarks' cluster, every velocity
// shown (some 20 units long), the camera moved back until the whole cluster is in view.
struct Scene3d {
    CRuvo01Doc doc;
    QWidget window;
    std::unique_ptr<CViewSimulation3d> view;

    bool Open(int count) {
        window.resize(1024, 768);
        view = std::make_unique<CViewSimulation3d>(&doc, &window);
        view->setGeometry(0, 0, 1024, 768);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            return false;
        }
        bench::LoadClusterInView3d(doc, *view, count);
        view->RedrawNow();
        QApplication::processEvents();
        return view->GetPictureGeometry().m_valid;
    }
    ~Scene3d() { view.reset(); }
};

// The client point of a body's centre, where a hover finds something (or the picture's corner).
QPoint BodyPoint(const Scene3d& scene) {
    const CPictureGeometry3d geometry = scene.view->GetPictureGeometry();
    for (const CViewSimulation3d::DrawnSphere& sphere : scene.view->GetDrawnSpheres()) {
        CVector3 window;
        if (sphere.part == 1 && geometry.Project(sphere.centre, window)) {
            const QPoint p(int(window.x), int(geometry.m_viewport[3] - window.y));
            if (QRect(60, 60, 900, 650).contains(p)) {
                return p;
            }
        }
    }
    return QPoint(2, 2);
}

// Arg 0: over empty space; 1: over a body.
void BM_HoverPick3d(benchmark::State& state) {
    Scene3d scene;
    if (!scene.Open(int(state.range(0)))) {
        state.SkipWithError("the window was never shown");
        return;
    }
    const QPoint p = state.range(1) != 0 ? BodyPoint(scene) : QPoint(2, 2);
    int id = -1;
    double depth = 0.0;
    state.counters["hit"] = scene.view->PickAt(p, id, depth) >= 0 ? 1 : 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.view->PickAt(p, id, depth));
    }
}
BENCHMARK(BM_HoverPick3d)
    ->ArgNames({"bodies", "over_body"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

// The hover's whole mouse move: the pick, the cursor.
void BM_HoverMove3d(benchmark::State& state) {
    Scene3d scene;
    if (!scene.Open(int(state.range(0)))) {
        state.SkipWithError("the window was never shown");
        return;
    }
    const QPoint p = BodyPoint(scene);
    for (auto _ : state) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), scene.view->mapToGlobal(QPointF(p)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(scene.view.get(), &event);
    }
}
BENCHMARK(BM_HoverMove3d)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
