#include "core/CRunHistory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A roster of bodies with ids 0 .. bodies - 1.
CRunRecord::Roster MakeRoster(int bodies) {
    auto roster = std::make_shared<CBodyList>();
    for (int i = 0; i < bodies; ++i) {
        CCelestialBody body;
        body.SetId(i);
        body.SetMass(1.0 + i);
        EXPECT_EQ(0, roster->Insert(body));
    }
    return roster;
}

// A record of a step over the roster: its bodies carry the step number, so a reader can tell a
// whole record of one step from anything else.
std::unique_ptr<CRunRecord> Record(int step, const CRunRecord::Roster& roster) {
    const int bodies = roster->GetCount();
    std::unique_ptr<double[]> states(
        new double[static_cast<std::size_t>(bodies) * CRunRecord::kValuesPerBody]);
    for (int i = 0; i < bodies; ++i) {
        CRunRecord::StoreState(CVector3(step, i, 0.0), CVector3(0.0, 0.0, step * 2.0), CVector3(), -step,
                               states.get() + static_cast<std::size_t>(i) * CRunRecord::kValuesPerBody);
    }
    return std::make_unique<CRunRecord>(roster, std::move(states), step * 3600.0);
}

std::unique_ptr<CRunRecord> Record(int step, int bodies = 3) {
    return Record(step, MakeRoster(bodies));
}

// True when record is exactly what Record(step, ...) built over bodies bodies.
bool IsRecord(const CRunRecord& record, int step, int bodies = 3) {
    if (record.GetTime() != step * 3600.0 || record.GetCount() != bodies) {
        return false;
    }
    for (int i = 0; i < bodies; ++i) {
        CCelestialBody body;
        if (record.GetAt(i, body) != 0 || body.GetId() != i || body.GetPosition().x != step ||
            body.GetPosition().y != i || body.GetVelocity().z != step * 2.0 ||
            body.GetPotentialEnergy() != -step) {
            return false;
        }
    }
    return true;
}

// The step a record was built for, when it is a whole record; -1 otherwise.
int StepOf(const CRunRecord& record) {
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
        bytes += CRunHistory::RecordBytes(sizes[step]) + CRunHistory::RosterBytes(sizes[step]);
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

TEST(CRunHistory, ConsecutiveRecordsCountTheirSharedRosterOnce) {
    const CRunRecord::Roster first = MakeRoster(4);
    const CRunRecord::Roster second = MakeRoster(2);
    const std::size_t record4 = CRunHistory::RecordBytes(4);
    const std::size_t roster4 = CRunHistory::RosterBytes(4);
    struct Case {
        const CRunRecord::Roster* roster;
        bool clearFirst;
        std::size_t added;
    };
    const Case cases[] = {
        {&first, false, record4 + roster4},
        {&first, false, record4},
        {&first, false, record4},
        {&second, false, CRunHistory::RecordBytes(2) + CRunHistory::RosterBytes(2)},
        {&first, false, record4 + roster4}, // back to the first roster: it is held again
        {&first, true, record4 + roster4},  // a cleared history holds no roster
        {&first, false, record4},
    };
    CRunHistory history;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        const Case& c = cases[k];
        if (c.clearFirst) {
            history.DeleteAll();
        }
        const std::size_t before = history.GetMemoryBytes();
        const int bodies = (*c.roster)->GetCount();
        EXPECT_EQ(history.BytesToAppend(*c.roster, bodies), c.added);
        ASSERT_EQ(history.Append(Record(static_cast<int>(k), *c.roster)), 0);
        EXPECT_EQ(history.GetMemoryBytes() - before, c.added);
    }
}

TEST(CRunHistory, RecordAndRosterBytesCoverWhatTheyHold) {
    EXPECT_GE(CRunHistory::RecordBytes(0), sizeof(CRunRecord));
    EXPECT_GE(CRunHistory::RosterBytes(0), sizeof(CBodyList));
    EXPECT_EQ(CRunHistory::RecordBytes(-5), CRunHistory::RecordBytes(0));
    EXPECT_EQ(CRunHistory::RosterBytes(-5), CRunHistory::RosterBytes(0));
    for (int count : {1, 10, 1000}) {
        SCOPED_TRACE(count);
        EXPECT_GE(CRunHistory::RecordBytes(count) - CRunHistory::RecordBytes(0),
                  static_cast<std::size_t>(count) * CRunRecord::kValuesPerBody * sizeof(double));
        EXPECT_GE(CRunHistory::RosterBytes(count) - CRunHistory::RosterBytes(0),
                  static_cast<std::size_t>(count) * sizeof(CCelestialBody));
    }
    // A record of many bodies holds far less than whole copies of them would.
    EXPECT_LT(4 * CRunHistory::RecordBytes(1000), CRunHistory::RosterBytes(1000));
}

// The compute thread appends while the graphs read: every record a reader sees is whole and
// sits at its own index.
TEST(CRunHistoryThreads, ReaderSeesWholeRecordsWhileAppending) {
    constexpr int kSteps = 4000;
    const CRunRecord::Roster roster = MakeRoster(3);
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
            EXPECT_EQ(0, history.Append(Record(step, roster)));
        }
        done = true;
    });
    appender.join();
    reader.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    ASSERT_EQ(history.GetCount(), kSteps);
    EXPECT_EQ(history.GetMemoryBytes(), kSteps * CRunHistory::RecordBytes(3) + CRunHistory::RosterBytes(3));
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
