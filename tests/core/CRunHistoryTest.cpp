#include "core/CRunHistory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A record of a step: its bodies carry the step number, so a reader can tell a whole record of
// one step from anything else.
std::unique_ptr<CBodyList> Record(int step, int bodies = 3) {
    auto record = std::make_unique<CBodyList>();
    for (int i = 0; i < bodies; ++i) {
        CCelestialBody body;
        body.SetId(i);
        body.SetPosition(step, i, 0.0);
        body.SetVelocity(0.0, 0.0, step * 2.0);
        record->Insert(body);
    }
    record->SetTime(step * 3600.0);
    return record;
}

// True when record is exactly what Record(step, bodies) built.
bool IsRecord(const CBodyList& record, int step, int bodies = 3) {
    if (record.GetTime() != step * 3600.0 || record.GetCount() != bodies) {
        return false;
    }
    for (int i = 0; i < bodies; ++i) {
        CCelestialBody body;
        if (record.GetAt(i, body) != 0 || body.GetId() != i || body.GetPosition().x != step ||
            body.GetPosition().y != i || body.GetVelocity().z != step * 2.0) {
            return false;
        }
    }
    return true;
}

// The step a record was built for, when it is a whole record; -1 otherwise.
int StepOf(const CBodyList& record) {
    const int step = static_cast<int>(record.GetTime() / 3600.0);
    return IsRecord(record, step) ? step : -1;
}

} // namespace

TEST(CRunHistory, AppendedRecordsComeBackOldestFirst) {
    CRunHistory history;
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_EQ(history.GetMemoryBytes(), 0u);
    const int sizes[] = {3, 1, 5, 0};
    std::size_t bytes = 0;
    for (int step = 0; step < 4; ++step) {
        ASSERT_EQ(history.Append(Record(step + 1, sizes[step])), 0);
        bytes += CRunHistory::RecordBytes(sizes[step]);
        EXPECT_EQ(history.GetCount(), step + 1);
        EXPECT_EQ(history.GetMemoryBytes(), bytes);
    }
    for (int index = 0; index < 4; ++index) {
        const auto record = history.GetRecord(index);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(IsRecord(*record, index + 1, sizes[index])) << "record " << index;
    }
    // The same record each time it is asked for, not a copy.
    EXPECT_EQ(history.GetRecord(2), history.GetRecord(2));
}

TEST(CRunHistory, NoRecordChangesNothing) {
    CRunHistory history;
    ASSERT_EQ(history.Append(Record(1)), 0);
    const std::size_t bytes = history.GetMemoryBytes();
    EXPECT_EQ(history.Append(nullptr), 0);
    EXPECT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetMemoryBytes(), bytes);
}

TEST(CRunHistory, IndexOutsideTheHistoryGivesNone) {
    CRunHistory history;
    EXPECT_EQ(history.GetRecord(0), nullptr);
    for (int step = 0; step < 3; ++step) {
        ASSERT_EQ(history.Append(Record(step)), 0);
    }
    for (int index : {-1, 3, 4, 1 << 30}) {
        EXPECT_EQ(history.GetRecord(index), nullptr) << "index " << index;
    }
    EXPECT_NE(history.GetRecord(2), nullptr);
}

TEST(CRunHistory, HeldRecordOutlivesDeleteAll) {
    CRunHistory history;
    for (int step = 0; step < 5; ++step) {
        ASSERT_EQ(history.Append(Record(step)), 0);
    }
    const CRunHistory::Record held = history.GetRecord(3);
    ASSERT_NE(held, nullptr);

    history.DeleteAll();
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_EQ(history.GetMemoryBytes(), 0u);
    EXPECT_EQ(history.GetRecord(0), nullptr);
    EXPECT_TRUE(IsRecord(*held, 3));

    // A new recording neither reuses nor disturbs it.
    ASSERT_EQ(history.Append(Record(10)), 0);
    EXPECT_NE(history.GetRecord(0), held);
    EXPECT_TRUE(IsRecord(*history.GetRecord(0), 10));
    EXPECT_TRUE(IsRecord(*held, 3));
}

TEST(CRunHistory, RecordBytesCoverTheBodies) {
    EXPECT_GE(CRunHistory::RecordBytes(0), sizeof(CBodyList));
    EXPECT_EQ(CRunHistory::RecordBytes(-5), CRunHistory::RecordBytes(0));
    for (int count : {1, 10, 1000}) {
        EXPECT_GE(CRunHistory::RecordBytes(count) - CRunHistory::RecordBytes(0),
                  static_cast<std::size_t>(count) * sizeof(CCelestialBody))
            << count << " bodies";
    }
    EXPECT_LT(CRunHistory::RecordBytes(10), CRunHistory::RecordBytes(11));
}

// The compute thread appends while the graphs read: every record a reader sees is whole and
// sits at its own index.
TEST(CRunHistoryThreads, ReaderSeesWholeRecordsWhileAppending) {
    constexpr int kSteps = 4000;
    CRunHistory history;
    std::atomic<bool> done{false};
    int bad = 0;
    int reads = 0;
    std::thread reader([&] {
        while (!done.load()) {
            const int count = history.GetCount();
            if (count == 0) {
                continue;
            }
            for (int index : {0, count / 2, count - 1}) {
                const auto record = history.GetRecord(index);
                if (!record || StepOf(*record) != index) {
                    ++bad;
                }
                ++reads;
            }
        }
    });
    std::thread appender([&] {
        for (int step = 0; step < kSteps; ++step) {
            history.Append(Record(step));
        }
        done = true;
    });
    appender.join();
    reader.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    ASSERT_EQ(history.GetCount(), kSteps);
    EXPECT_EQ(history.GetMemoryBytes(), kSteps * CRunHistory::RecordBytes(3));
    for (int index = 0; index < kSteps; ++index) {
        ASSERT_EQ(StepOf(*history.GetRecord(index)), index);
    }
}

// Recording switched on again from the user-interface thread clears the history under a
// running recording; the records a reader still holds stay whole.
TEST(CRunHistoryThreads, ClearsDuringAppendsLeaveHeldRecordsWhole) {
    constexpr int kSteps = 4000;
    CRunHistory history;
    std::atomic<bool> done{false};
    std::vector<CRunHistory::Record> held;
    std::thread reader([&] {
        while (!done.load()) {
            const int count = history.GetCount();
            if (auto record = history.GetRecord(count - 1)) {
                if (held.size() < 200) {
                    held.push_back(std::move(record));
                }
            }
        }
    });
    std::thread clearer([&] {
        while (!done.load()) {
            history.DeleteAll();
            std::this_thread::yield();
        }
    });
    int refused = 0;
    for (int step = 0; step < kSteps; ++step) {
        refused += history.Append(Record(step)) != 0;
    }
    done = true;
    reader.join();
    clearer.join();
    EXPECT_EQ(refused, 0);

    history.DeleteAll();
    EXPECT_EQ(history.GetMemoryBytes(), 0u);
    for (const auto& record : held) {
        EXPECT_GE(StepOf(*record), 0);
    }
}
