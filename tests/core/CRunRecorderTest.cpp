#include "core/CRunRecorder.h"

#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kMemoryLimitMessage = "Grabación detenida: se alcanzó el límite de memoria.";

std::vector<CCelestialBody> MakeBodies(int count) {
    std::vector<CCelestialBody> bodies;
    for (int i = 0; i < count; ++i) {
        CCelestialBody body;
        body.SetId(i);
        body.SetName("Cuerpo " + std::to_string(i));
        body.SetMass(1.0 + i);
        body.SetPosition(CVector3(i, 2.0 * i, 0.0));
        bodies.push_back(body);
    }
    return bodies;
}

// One step's record as the engine makes it: a ticket first, then the storage, then the append.
class CRunRecorderTest : public ::testing::Test {
protected:
    void RecordStep(double time, const CRunRecorder::Ticket& ticket) {
        CRunRecorder::States states = m_recorder.Allocate(m_roster, m_bodies, Count());
        ASSERT_NE(states, nullptr);
        for (int i = 0; i < Count(); ++i) {
            CRunRecord::StoreState(m_bodies[static_cast<std::size_t>(i)],
                                   states.get() + static_cast<std::size_t>(i) * CRunRecord::kValuesPerBody);
        }
        m_recorder.Append(m_roster, std::move(states), time, ticket);
    }
    int Count() const { return static_cast<int>(m_bodies.size()); }

    RecordingSink m_sink;
    CRunRecorder m_recorder;
    std::vector<CCelestialBody> m_bodies = MakeBodies(2);
    CRunRecord::Roster m_roster;
};

} // namespace

// A step reads the switch when it starts and appends when it ends: whatever SetRecording did in
// between decides whether its record still belongs to the history.
TEST_F(CRunRecorderTest, ARecordLandsOnlyInTheRecordingItsStepStartedIn) {
    struct Case {
        const char* name;
        std::function<void(CRunRecorder&)> duringStep;
        int expectedCount; // after one earlier record and the step's
        int expectedRecording;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](CRunRecorder&) {}, 2, 1},
        {"switched off", [](CRunRecorder& r) { static_cast<void>(r.SetRecording(0)); }, 1, 0},
        {"switched on again", [](CRunRecorder& r) { static_cast<void>(r.SetRecording(1)); }, 0, 1},
        {"switched off and on",
         [](CRunRecorder& r) {
             static_cast<void>(r.SetRecording(0));
             static_cast<void>(r.SetRecording(1));
         },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_recorder.SetRecording(1), 0);
        RecordStep(1.0, m_recorder.BeginStep());
        ASSERT_EQ(m_recorder.GetHistoryCount(), 1);

        const CRunRecorder::Ticket ticket = m_recorder.BeginStep();
        EXPECT_TRUE(ticket.on);
        c.duringStep(m_recorder);
        RecordStep(2.0, ticket);
        EXPECT_EQ(m_recorder.GetHistoryCount(), c.expectedCount);
        EXPECT_EQ(m_recorder.GetRecording(), c.expectedRecording);
        if (c.expectedCount > 0) {
            EXPECT_EQ(m_recorder.GetHistoryState(0)->GetTime(), 1.0);
        }
    }
}

TEST_F(CRunRecorderTest, TheRosterIsMadeOfTheBodiesOnceAndTheirStatesReadBack) {
    ASSERT_EQ(m_recorder.SetRecording(1), 0);
    RecordStep(1.0, m_recorder.BeginStep());
    ASSERT_NE(m_roster, nullptr);
    const CRunRecord::Roster first = m_roster;
    EXPECT_EQ(first->GetCount(), Count());
    RecordStep(2.0, m_recorder.BeginStep());
    EXPECT_EQ(m_roster, first) << "a roster that is there is shared, not made again";

    ASSERT_EQ(m_recorder.GetHistoryCount(), 2);
    CCelestialBody body;
    ASSERT_EQ(m_recorder.GetHistoryBody(1, 1, body), 0);
    EXPECT_STREQ(body.GetNameText(), "Cuerpo 1");
    EXPECT_EQ(body.GetPosition(), CVector3(1.0, 2.0, 0.0));
    EXPECT_EQ(m_recorder.GetHistoryBody(1, 7, body), -1) << "no body of that id";
    EXPECT_EQ(m_recorder.GetHistoryBody(2, 1, body), -1) << "no record of that index";
}

TEST_F(CRunRecorderTest, ABudgetWithoutRoomSwitchesRecordingOffOnceAndKeepsTheRecords) {
    ASSERT_EQ(m_recorder.SetRecording(1), 0);
    RecordStep(1.0, m_recorder.BeginStep());
    m_recorder.SetMemoryBudget(0);
    EXPECT_EQ(m_recorder.Allocate(m_roster, m_bodies, Count()), nullptr);
    EXPECT_EQ(m_recorder.GetRecording(), 0);
    EXPECT_EQ(m_recorder.Allocate(m_roster, m_bodies, Count()), nullptr);
    EXPECT_EQ(m_sink.Messages(), std::vector<std::string>{kMemoryLimitMessage});
    EXPECT_EQ(m_recorder.GetHistoryCount(), 1);
}
