#include "core/CStateBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Every body of a state carries the state's time in its position, so a body copied from the
// wrong state, or half of two states, shows up.
void Fill(CBodyList& list, double time, int bodies = 3) {
    list.RemoveAll();
    for (int i = 0; i < bodies; ++i) {
        CCelestialBody body;
        body.SetId(i);
        body.SetPosition(time * 1000.0 + i, -time, 0.0);
        EXPECT_EQ(0, list.Insert(body));
    }
    list.SetTime(time);
}

CBodyList& State(double time, int bodies = 3) {
    thread_local CBodyList list;
    Fill(list, time, bodies);
    return list;
}

// Asserts that list is exactly the state Fill made for time.
void ExpectState(const CBodyList& list, double time, int bodies = 3) {
    EXPECT_EQ(list.GetTime(), time);
    ASSERT_EQ(list.GetCount(), bodies);
    for (int i = 0; i < bodies; ++i) {
        CCelestialBody body;
        ASSERT_EQ(list.GetAt(i, body), 0);
        EXPECT_EQ(body.GetId(), i);
        EXPECT_EQ(body.GetPosition().x, time * 1000.0 + i);
        EXPECT_EQ(body.GetPosition().y, -time);
    }
}

void Sleep() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace

TEST(CStateBuffer, NewBufferIsEmptyAndNotAborted) {
    CStateBuffer buffer;
    EXPECT_EQ(buffer.GetCount(), 0);
    EXPECT_FALSE(buffer.IsAborted());
}

TEST(CStateBuffer, OrderIsKeptAcrossTheWrap) {
    CStateBuffer buffer;
    CBodyList out;
    // Seven in and out first, so the next ten wrap from slot 9 to slot 0 in the middle.
    for (int lap = 0; lap < 7; ++lap) {
        ASSERT_EQ(buffer.Put(State(lap)), 0);
        ASSERT_EQ(buffer.Get(out), 0);
        ExpectState(out, lap);
    }
    for (int t = 7; t < 17; ++t) {
        ASSERT_EQ(buffer.Put(State(t, t % 4)), 0);
    }
    EXPECT_EQ(buffer.GetCount(), CStateBuffer::kCapacity);
    for (int t = 7; t < 12; ++t) {
        ASSERT_EQ(buffer.Get(out), 0);
        ExpectState(out, t, t % 4);
    }
    for (int t = 17; t < 22; ++t) {
        ASSERT_EQ(buffer.Put(State(t, t % 4)), 0);
    }
    for (int t = 12; t < 22; ++t) {
        ASSERT_EQ(buffer.Get(out), 0);
        ExpectState(out, t, t % 4);
    }
    EXPECT_EQ(buffer.GetCount(), 0);
}

TEST(CStateBuffer, ResetDropsWhatWasWaiting) {
    CStateBuffer buffer;
    for (int t = 0; t < 6; ++t) {
        ASSERT_EQ(buffer.Put(State(t)), 0);
    }
    buffer.Reset();
    EXPECT_EQ(buffer.GetCount(), 0);
    ASSERT_EQ(buffer.Put(State(-1.0, 2)), 0);
    CBodyList out;
    ASSERT_EQ(buffer.Get(out), 0);
    ExpectState(out, -1.0, 2);
    EXPECT_EQ(buffer.GetCount(), 0);

    // A full ring resets too, and then takes ten more.
    for (int t = 0; t < CStateBuffer::kCapacity; ++t) {
        ASSERT_EQ(buffer.Put(State(t)), 0);
    }
    buffer.Reset();
    for (int t = 100; t < 100 + CStateBuffer::kCapacity; ++t) {
        ASSERT_EQ(buffer.Put(State(t)), 0);
    }
    ASSERT_EQ(buffer.Get(out), 0);
    ExpectState(out, 100);
}

TEST(CStateBuffer, TakenStateIsIndependentOfTheProducer) {
    CStateBuffer buffer;
    CBodyList producer;
    Fill(producer, 5.0);
    ASSERT_EQ(buffer.Put(producer), 0);

    // The producer changes its bodies before the consumer takes the state.
    CCelestialBody moved;
    ASSERT_EQ(producer.GetAt(0, moved), 0);
    moved.SetPosition(-99.0, -99.0, -99.0);
    producer.Update(moved);
    ASSERT_EQ(0, producer.RemoveById(2));
    producer.SetTime(6.0);

    CBodyList out;
    Fill(out, 77.0, 8); // whatever out held before is replaced
    ASSERT_EQ(buffer.Get(out), 0);
    ExpectState(out, 5.0);

    // And after the hand-off the two lists are still apart.
    Fill(producer, 8.0, 1);
    ExpectState(out, 5.0);
}

TEST(CStateBuffer, AbortFailsEveryCallUntilCleared) {
    CStateBuffer buffer;
    ASSERT_EQ(buffer.Put(State(1.0)), 0);
    ASSERT_EQ(buffer.Put(State(2.0)), 0);
    buffer.Abort();
    EXPECT_TRUE(buffer.IsAborted());

    CBodyList out;
    Fill(out, 50.0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(buffer.Put(State(3.0)), -1);
        EXPECT_EQ(buffer.Get(out), -1);
    }
    ExpectState(out, 50.0); // a failed Get leaves out alone
    EXPECT_EQ(buffer.GetCount(), 2);

    buffer.ClearAbort();
    EXPECT_FALSE(buffer.IsAborted());
    ASSERT_EQ(buffer.Get(out), 0);
    ExpectState(out, 1.0);
    ASSERT_EQ(buffer.Put(State(3.0)), 0);
    EXPECT_EQ(buffer.GetCount(), 2);
}

// The producer fills a slot in place: nothing is pending until it commits, and an abort in
// between drops the state.
TEST(CStateBuffer, PutInTwoHalves) {
    CStateBuffer buffer;
    CBodyList* slot = buffer.BeginPut();
    ASSERT_NE(slot, nullptr);
    Fill(*slot, 4.0);
    EXPECT_EQ(buffer.GetCount(), 0);
    ASSERT_EQ(buffer.CommitPut(), 0);
    ASSERT_EQ(buffer.Put(State(5.0)), 0);
    CBodyList out;
    ASSERT_EQ(buffer.Get(out), 0);
    ExpectState(out, 4.0);

    slot = buffer.BeginPut();
    ASSERT_NE(slot, nullptr);
    Fill(*slot, 6.0);
    buffer.Abort();
    EXPECT_EQ(buffer.CommitPut(), -1);
    EXPECT_EQ(buffer.BeginPut(), nullptr);
    buffer.ClearAbort();
    EXPECT_EQ(buffer.GetCount(), 1);
    ASSERT_EQ(buffer.Get(out), 0);
    ExpectState(out, 5.0);
    EXPECT_EQ(buffer.GetCount(), 0);
}

TEST(CStateBufferThreads, GetOnEmptyWaitsForAPut) {
    CStateBuffer buffer;
    std::atomic<bool> returned{false};
    std::latch started(1);
    int result = 1;
    CBodyList out;
    std::thread consumer([&] {
        started.count_down();
        result = buffer.Get(out);
        returned = true;
    });
    started.wait();
    Sleep(); // give Get time to block; a correct buffer returns only after the Put below
    EXPECT_FALSE(returned);
    ASSERT_EQ(buffer.Put(State(42.0, 4)), 0);
    consumer.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(result, 0);
    ExpectState(out, 42.0, 4);
    EXPECT_EQ(buffer.GetCount(), 0);
}

TEST(CStateBufferThreads, EleventhPutWaitsForAGet) {
    CStateBuffer buffer;
    std::atomic<int> puts{0};
    int lastResult = 1;
    std::thread producer([&] {
        for (int t = 0; t < CStateBuffer::kCapacity + 1; ++t) {
            lastResult = buffer.Put(State(t));
            puts.fetch_add(1);
            puts.notify_all();
        }
    });
    // The first ten go straight in.
    for (int seen = puts.load(); seen < CStateBuffer::kCapacity; seen = puts.load()) {
        puts.wait(seen);
    }
    Sleep(); // the eleventh has had its chance to (wrongly) get through
    EXPECT_EQ(puts.load(), CStateBuffer::kCapacity);
    EXPECT_EQ(buffer.GetCount(), CStateBuffer::kCapacity);

    CBodyList out;
    ASSERT_EQ(buffer.Get(out), 0);
    ExpectState(out, 0.0);
    producer.join();
    EXPECT_EQ(lastResult, 0);
    EXPECT_EQ(buffer.GetCount(), CStateBuffer::kCapacity);
    for (int t = 1; t <= CStateBuffer::kCapacity; ++t) {
        ASSERT_EQ(buffer.Get(out), 0);
        ExpectState(out, t);
    }
}

TEST(CStateBufferThreads, AbortWakesABlockedPut) {
    CStateBuffer buffer;
    for (int t = 0; t < CStateBuffer::kCapacity; ++t) {
        ASSERT_EQ(buffer.Put(State(t)), 0);
    }
    std::latch started(1);
    int result = 1;
    std::thread producer([&] {
        started.count_down();
        result = buffer.Put(State(99.0));
    });
    started.wait();
    Sleep();
    buffer.Abort();
    producer.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(buffer.GetCount(), CStateBuffer::kCapacity);
}

TEST(CStateBufferThreads, AbortWakesABlockedGetAndLaterCallsFailUntilCleared) {
    CStateBuffer buffer;
    std::latch started(1);
    int result = 1;
    CBodyList out;
    std::thread consumer([&] {
        started.count_down();
        result = buffer.Get(out);
    });
    started.wait();
    Sleep();
    buffer.Abort();
    consumer.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out.GetCount(), 0);

    // Later calls on any thread return at once.
    std::thread late([&] {
        EXPECT_EQ(buffer.Get(out), -1);
        EXPECT_EQ(buffer.Put(State(1.0)), -1);
    });
    late.join();
    EXPECT_EQ(buffer.GetCount(), 0);

    buffer.ClearAbort();
    std::thread next([&] { result = buffer.Get(out); });
    ASSERT_EQ(buffer.Put(State(7.0)), 0);
    next.join();
    EXPECT_EQ(result, 0);
    ExpectState(out, 7.0);
}

// A run in miniature: the producer runs ahead, then resets and sends the end marker; the
// consumer sees whole states in order and finishes on the marker.
TEST(CStateBufferThreads, RunEndsOnTheMarkerWithWholeStatesInOrder) {
    constexpr int kSteps = 3000;
    constexpr int kBodies = 17;
    CStateBuffer buffer;
    std::vector<double> times;
    bool whole = true;
    std::thread consumer([&] {
        CBodyList out;
        for (;;) {
            if (buffer.Get(out) != 0) {
                return;
            }
            const double time = out.GetTime();
            times.push_back(time);
            CCelestialBody body;
            const int count = out.GetCount();
            whole = whole && count == kBodies;
            for (int i = 0; i < count; ++i) {
                out.GetAt(i, body);
                whole = whole && body.GetPosition().x == time * 1000.0 + i;
            }
            if (time < 0.0) {
                return;
            }
        }
    });
    CBodyList working;
    for (int step = 1; step <= kSteps; ++step) {
        Fill(working, step, kBodies);
        ASSERT_EQ(buffer.Put(working), 0);
    }
    buffer.Reset();
    Fill(working, -1.0, kBodies);
    ASSERT_EQ(buffer.Put(working), 0);
    consumer.join();

    EXPECT_TRUE(whole);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.back(), -1.0);
    for (std::size_t i = 1; i + 1 < times.size(); ++i) {
        ASSERT_LT(times[i - 1], times[i]) << "at " << i;
    }
    EXPECT_EQ(buffer.GetCount(), 0);
}

// A producer whose pace keeps changing: bursts the consumer takes while it is still looking,
// and pauses long enough for it to fall asleep between them. Every state must reach it, in
// order, whichever it was doing when the state came; a lost wake-up leaves it asleep with
// states waiting (and then the producer waiting for room), which the deadline turns into a
// failure instead of a hang.
TEST(CStateBufferThreads, EveryStateWakesAConsumerThatFellAsleepWhateverThePace) {
    constexpr int kStates = 4000;
    CStateBuffer buffer;
    std::mutex lock;
    std::condition_variable changed;
    int received = 0;
    bool inOrder = true;
    std::thread consumer([&] {
        CBodyList out;
        while (buffer.Get(out) == 0) {
            std::lock_guard guard(lock);
            inOrder = inOrder && out.GetTime() == received + 1;
            ++received;
            changed.notify_all();
            if (received == kStates) {
                return;
            }
        }
    });
    std::thread producer([&] {
        CBodyList state;
        for (int k = 1; k <= kStates; ++k) {
            if (k % 40 == 0) {
                // Past the consumer's look before it sleeps.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            Fill(state, k, 2);
            if (buffer.Put(state) != 0) {
                return; // aborted below
            }
        }
    });
    bool all = false;
    {
        std::unique_lock guard(lock);
        all = changed.wait_for(guard, std::chrono::seconds(30), [&] { return received == kStates; });
    }
    if (!all) {
        buffer.Abort(); // frees both sides, so the failure below is reported
    }
    producer.join();
    consumer.join();
    EXPECT_TRUE(all) << "states taken: " << received;
    EXPECT_TRUE(inOrder);
}
