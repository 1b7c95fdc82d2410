// The per-step cost of handing a state to the display and of recording it.

#include "BenchRequire.h"
#include "BenchScenes.h"
#include "core/CBodyList.h"
#include "core/CRunHistory.h"
#include "core/CStateBuffer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

namespace {

void LoadList(CBodyList& list, int count) {
    const bench::ClusterScene scene = bench::MakeClusterScene(count);
    for (const CCelestialBody& body : scene.bodies) {
        BenchRequire(list.Insert(body) == 0, "state list");
    }
}

// One Put and one Get on the same thread: the two copies of a state through a warmed-up ring.
void BM_StateBufferPutGet(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CBodyList working;
    LoadList(working, count);
    CBodyList out;
    CStateBuffer buffer;
    for (auto _ : state) {
        buffer.Put(working);
        buffer.Get(out);
        benchmark::DoNotOptimize(out.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StateBufferPutGet)->Name("BM_StateBufferPutGet/bodies")->Arg(10)->Arg(100)->Arg(1000);

// A producer and a consumer on two threads, as in a run; the time is per state handed over.
void BM_StateBufferTwoThreads(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CBodyList working;
    LoadList(working, count);
    CStateBuffer buffer;
    std::thread consumer([&buffer] {
        CBodyList out;
        while (buffer.Get(out) == 0 && out.GetTime() >= 0.0) {
        }
    });
    double time = 0.0;
    for (auto _ : state) {
        working.SetTime(time);
        time += 1.0;
        buffer.Put(working);
    }
    working.SetTime(-1.0);
    buffer.Put(working);
    consumer.join();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StateBufferTwoThreads)
    ->Name("BM_StateBufferTwoThreads/bodies")
    ->Arg(100)
    ->Arg(1000)
    ->UseRealTime();

// Building and appending one record of a step while recording, on one thread: the states of
// the bodies against a roster the records share.
void BM_RunHistoryAppend(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto roster = std::make_shared<CBodyList>();
    LoadList(*roster, count);
    const CRunRecord::Roster shared = roster;
    CRunHistory history;
    CCelestialBody body;
    for (auto _ : state) {
        std::unique_ptr<double[]> states(
            new double[static_cast<std::size_t>(count) * CRunRecord::kValuesPerBody]);
        for (int i = 0; i < count; ++i) {
            shared->GetAt(i, body);
            CRunRecord::StoreState(body,
                                   states.get() + static_cast<std::size_t>(i) * CRunRecord::kValuesPerBody);
        }
        if (history.Append(std::make_unique<CRunRecord>(shared, std::move(states), 1.0)) != 0) {
            state.SkipWithError("the record was not stored");
            break;
        }
        if (history.GetCount() >= 2000) {
            state.PauseTiming();
            history.DeleteAll();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RunHistoryAppend)->Name("BM_RunHistoryAppend/bodies")->Arg(100)->Arg(1000);

} // namespace
