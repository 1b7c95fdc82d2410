// The data page's refresh, as the frame's timer calls it during a run: the active body read
// again, its eight numbers written and checked against the room their fields have.
#include "graphs/CPageDataObject.h"

#include "core/CCelestialBody.h"
#include "document/CRuvo01Doc.h"

#include <QTest>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_DataPageRefresh(benchmark::State& state) {
    CRuvo01Doc doc;
    CCelestialBody earth;
    earth.SetName("Tierra");
    earth.SetMass(5.97e24);
    earth.SetPosition(CVector3(1.496e11, 0.0, 0.0));
    earth.SetVelocity(CVector3(0.0, 0.0, 29790.0));
    const int id = doc.InsertBody(earth);
    doc.SetActiveBodyById(id);
    CPageDataObject page(&doc);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page)) {
        state.SkipWithError("the page was never shown");
        return;
    }
    double angle = 0.0;
    for (auto _ : state) {
        // The body moves between refreshes, so every number changes.
        angle += 0.001;
        const double r = 1.496e11 * (1.0 + angle);
        earth.SetPosition(CVector3(r * std::cos(angle), -r * angle, r * std::sin(angle)));
        earth.SetVelocity(CVector3(-29790.0 * std::sin(angle), angle, (29790.0 + angle) * std::cos(angle)));
        doc.GetSimulation().UpdateBody(earth);
        page.Refresh();
    }
}

} // namespace

BENCHMARK(BM_DataPageRefresh)->Unit(benchmark::kMicrosecond);
