// What one undo and one redo cost the user-interface thread in the main window with the 2D view
// at 1000 bodies: the document's restore, every hint to the views and panels, the status bar and
// the availability of the commands. "Rastro" rewrites every body, so its step is the largest.
#include "bench/BenchRequire.h"
#include "shell/CMainFrame.h"

#include "DocumentScenes.h"
#include "document/CRuvo01Doc.h"
#include "document/CScenarioEditor.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

void MeasureUndoRedo(benchmark::State& state, const std::function<void(CRuvo01Doc&)>& edit) {
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    auto doc = std::make_unique<CRuvo01Doc>();
    bench::LoadClusterScene(*doc, bench::MakeClusterScene(static_cast<int>(state.range(0))));
    auto frame = std::make_unique<CMainFrame>(doc.get());
    frame->resize(1024, 768);
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame.get())) {
        state.SkipWithError("the main window was never shown");
        return;
    }
    edit(*doc);
    if (frame->GetUndoStack().count() != 1) {
        state.SkipWithError("the edit was not recorded");
        return;
    }
    for (auto _ : state) {
        frame->OnUndo();
        frame->OnRedo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_UndoRedoTrail(benchmark::State& state) {
    MeasureUndoRedo(state, [](CRuvo01Doc& doc) { doc.GetEditor().SetTrailForAll(1); });
}

void BM_UndoRedoDeleteFirstBody(benchmark::State& state) {
    MeasureUndoRedo(state, [](CRuvo01Doc& doc) {
        CCelestialBody first;
        doc.GetBodyCopy(0, first);
        BenchRequire(doc.GetEditor().DeleteBody(first.GetId()) == 0, "the first body to delete");
    });
}

} // namespace

BENCHMARK(BM_UndoRedoTrail)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoDeleteFirstBody)->Arg(1000)->Unit(benchmark::kMillisecond);
