// The graph panels: "Generar" of the total energy of ten bodies over a long recording, read
// record by record once for all series (and, for comparison, as whole body copies), and the
// plot's painting of ten series across a wide plot.
#include "bench/BenchRequire.h"
#include "graphs/CGraphicEnergyView.h"

#include "core/CBodyList.h"
#include "core/CCelestialBody.h"
#include "core/CSimulation.h"
#include "core/CStateBuffer.h"
#include "document/CRuvo01Doc.h"
#include "graphs/CGraphWnd.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBodies = 10;
constexpr int kRecords = 100000;

// Ten bodies on orbits about a heavy one, recorded over kRecords steps of a run or of single
// steps (the records of either share one roster); made once.
std::unique_ptr<CRuvo01Doc> MakeRecording(bool singleSteps) {
    auto doc = std::make_unique<CRuvo01Doc>();
    for (int i = 0; i < kBodies; ++i) {
        CCelestialBody body;
        body.SetName("Cuerpo" + std::to_string(i));
        const double r = 1.0e11 * (i + 1);
        body.SetMass(i == 0 ? 2.0e30 : 1.0e24);
        body.SetPosition(CVector3(i == 0 ? 0.0 : r, 0.0, 0.0));
        body.SetVelocity(CVector3(0.0, 0.0, i == 0 ? 0.0 : std::sqrt(6.67e-11 * 2.0e30 / r)));
        BenchRequire(doc->InsertBody(body) >= 0, "a body");
    }
    CSimulation& engine = doc->GetSimulation();
    engine.SetRecordingMemoryBudget(std::size_t{4} << 30);
    engine.SetRecording(1);
    if (singleSteps) {
        for (int k = 0; k < kRecords; ++k) {
            engine.StepOnce();
        }
        return doc;
    }
    engine.SetStepBudget(kRecords);
    CStateBuffer& buffer = doc->GetStateBuffer();
    std::thread display([&buffer] {
        CBodyList drawn;
        while (buffer.Get(drawn) == 0 && drawn.GetTime() >= 0.0) {
        }
    });
    engine.PrepareRun();
    engine.Run(buffer);
    display.join();
    return doc;
}

CRuvo01Doc& Recording(bool singleSteps) {
    static std::unique_ptr<CRuvo01Doc> run = MakeRecording(false);
    static std::unique_ptr<CRuvo01Doc> steps;
    if (singleSteps && !steps) {
        steps = MakeRecording(true);
    }
    return singleSteps ? *steps : *run;
}

void GenerateTotal(benchmark::State& state, bool singleSteps) {
    CRuvo01Doc& doc = Recording(singleSteps);
    if (doc.GetSimulation().GetHistoryCount() != kRecords) {
        state.SkipWithError("the recording is incomplete");
        return;
    }
    CGraphicEnergyView view(&doc);
    view.GetKindList()->setCurrentIndex(CGraphicEnergyView::kTotal);
    for (int row = 0; row < view.GetBodyList()->count(); ++row) {
        view.GetBodyList()->item(row)->setSelected(true);
    }
    for (auto _ : state) {
        view.OnGenerate();
        benchmark::DoNotOptimize(view.GetPlot(0)->GetData(9));
    }
}

void BM_EnergyGenerateTotal_10Bodies_100000Records_OfARun(benchmark::State& state) {
    GenerateTotal(state, false);
}

void BM_EnergyGenerateTotal_10Bodies_100000Records_OfSingleSteps(benchmark::State& state) {
    GenerateTotal(state, true);
}

// What reading every body of every record as a whole copy costs, for comparison.
void BM_EnergyTotalByWholeCopies_10Bodies_100000Records(benchmark::State& state) {
    CRuvo01Doc& doc = Recording(false);
    std::vector<double> values(static_cast<std::size_t>(kRecords) * kBodies);
    for (auto _ : state) {
        CCelestialBody body;
        for (int i = 0; i < kRecords; ++i) {
            for (int id = 0; id < kBodies; ++id) {
                if (doc.GetHistoryBody(i, id, body) == 0) {
                    values[static_cast<std::size_t>(id) * kRecords + i] = body.GetTotalEnergy();
                }
            }
        }
        benchmark::DoNotOptimize(values.data());
    }
}

void BM_PlotPaint_10Series_1005Pixels(benchmark::State& state) {
    std::vector<std::vector<double>> series(CGraphWnd::kSlotCount, std::vector<double>(kRecords));
    for (int s = 0; s < CGraphWnd::kSlotCount; ++s) {
        for (int i = 0; i < kRecords; ++i) {
            series[s][i] = 100.0 * std::sin(0.01 * i + s);
        }
    }
    CGraphWnd plot;
    plot.resize(1005, 400);
    for (int s = 0; s < CGraphWnd::kSlotCount; ++s) {
        BenchRequire(plot.SetSeries(s, series[s].data(), kRecords, 0x10101 * (s * 20 + 40)) == 0, "a series");
    }
    plot.show();
    if (!QTest::qWaitForWindowExposed(&plot)) {
        state.SkipWithError("the plot was never shown");
        return;
    }
    int offset = 0;
    for (auto _ : state) {
        // A scroll: the picture is drawn again and shown.
        plot.SetHorizontalOffset(++offset % 1000);
        plot.repaint();
    }
}

} // namespace

BENCHMARK(BM_EnergyGenerateTotal_10Bodies_100000Records_OfARun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnergyGenerateTotal_10Bodies_100000Records_OfSingleSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnergyTotalByWholeCopies_10Bodies_100000Records)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotPaint_10Series_1005Pixels)->Unit(benchmark::kMillisecond);
