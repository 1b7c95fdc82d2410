// "Ajustar a la ventana" over the 1000-body cluster: the arithmetic alone, and the whole command
// on a shown view (reading the document's bodies, and in 2D placing every body again).
#include "bench/BenchRequire.h"
#include "views/CCameraFit3d.h"
#include "views/CPlaneFit.h"
#include "views/CViewSimulation2d.h"
#include "views/CViewSimulation3d.h"

#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times the fit at two depths on one scenario file. The arithmetic benchmarks copy the bodies out
// through ClusterBodies and convert them before the timed loop, so loading and conversion are not
// counted. FitCommand loads the file itself and times OnFitToWindow on the view class its template
// parameter names. Each benchmark builds its own document, so none depends on the order they run
// in.
const char* const kCluster = RUVO_SOURCE_DIR "/examples/cumulo-1000.rvm";

std::vector<CCelestialBody> ClusterBodies(CRuvo01Doc& doc) {
    BenchRequire(doc.LoadScenario(kCluster) == 0, "cumulo-1000.rvm");
    std::vector<CCelestialBody> bodies(size_t(doc.GetBodyCount()));
    for (int i = 0; i < doc.GetBodyCount(); ++i) {
        doc.GetBodyCopy(i, bodies[size_t(i)]);
    }
    return bodies;
}

void BM_PlaneFit1000(benchmark::State& state) {
    CRuvo01Doc doc;
    std::vector<CPlaneFit::Body> bodies;
    for (const CCelestialBody& body : ClusterBodies(doc)) {
        // The plane is x against z: a body at (3, 5, 7) enters as 3, 7.
        bodies.push_back({body.GetPosition().x, body.GetPosition().z, 0.0});
    }
    CPlaneFit::Result fit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CPlaneFit::Fit(bodies, QSize(1024, 768), 1.0, fit));
        benchmark::DoNotOptimize(fit);
    }
}
BENCHMARK(BM_PlaneFit1000)->Unit(benchmark::kMicrosecond);

void BM_CameraFit3d1000(benchmark::State& state) {
    CRuvo01Doc doc;
    const std::vector<CCelestialBody> bodies = ClusterBodies(doc);
    const float rotation[3] = {20.0f, -30.0f, 0.0f};
    std::vector<CCameraFit3d::Sphere> spheres;
    const double f = doc.GetDistanceScaleSI();
    for (const CCelestialBody& body : bodies) {
        // Scaled before the turn: a body 2f from the origin ends up at length 2. The rotation is
        // fixed, so this is done once, untimed.
        spheres.push_back({CCameraFit3d::Turn(rotation, body.GetPosition() * (1.0 / f)), 0.1});
    }
    for (auto _ : state) {
        // A new camera on every pass, so that each fit starts from the same eye and not from the
        // previous result.
        CCamera camera;
        camera.SetEye(5.0f, 0.0f, 30.0f);
        // 4/3 is the shape of the 1024 x 768 view that FitCommand uses.
        benchmark::DoNotOptimize(CCameraFit3d::Fit(camera, 4.0 / 3.0, 45.0, 1.0, spheres));
        benchmark::DoNotOptimize(camera);
    }
}
BENCHMARK(BM_CameraFit3d1000)->Unit(benchmark::kMicrosecond);

// The command as the user gives it, on a shown 1024 x 768 view of View.
template <class View> void FitCommand(benchmark::State& state) {
    CRuvo01Doc doc;
    BenchRequire(doc.LoadScenario(kCluster) == 0, "cumulo-1000.rvm");
    QWidget window;
    window.resize(1024, 768);
    auto view = std::make_unique<View>(&doc, &window);
    view->setGeometry(0, 0, 1024, 768);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        window.show();
    }
    // Handles the events still queued from showing the window, to keep them out of the first timed
    // pass.
    QApplication::processEvents();
    for (auto _ : state) {
        view->OnFitToWindow();
    }
    // The view goes before the window it was given as parent and the document it points to.
    view.reset();
}

void BM_FitToWindow2d1000(benchmark::State& state) {
    FitCommand<CViewSimulation2d>(state);
}
BENCHMARK(BM_FitToWindow2d1000)->Unit(benchmark::kMicrosecond);

void BM_FitToWindow3d1000(benchmark::State& state) {
    FitCommand<CViewSimulation3d>(state);
}
BENCHMARK(BM_FitToWindow3d1000)->Unit(benchmark::kMicrosecond);

} // namespace
