#include "core/CRunRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

CCelestialBody MakeBody(int id, const char* name, double mass, const CVector3& position,
                        const CVector3& velocity) {
    CCelestialBody body;
    body.SetId(id);
    body.SetName(name);
    body.SetMass(mass);
    body.SetRadius(1.0e3 * (id + 1));
    body.SetColour(0x102030 + id);
    body.SetTrail(id % 2);
    body.SetVolume(1);
    body.SetOmit(id == 2 ? 1 : 0);
    body.SetVisible(id == 1 ? 0 : 1);
    body.SetShowVelocity(1);
    body.SetPosition(position);
    body.SetVelocity(velocity);
    body.SetAcceleration(CVector3(-position.x * 1e-9, 0.5, id));
    body.SetPotentialEnergy(-1.5e20 * (id + 1));
    return body;
}

// Every field a body holds, bit for bit.
void ExpectSameBody(const CCelestialBody& actual, const CCelestialBody& expected) {
    char actualName[CCelestialBody::kNameBufferSize];
    char expectedName[CCelestialBody::kNameBufferSize];
    actual.GetName(actualName);
    expected.GetName(expectedName);
    EXPECT_STREQ(actualName, expectedName);
    EXPECT_EQ(actual.GetId(), expected.GetId());
    EXPECT_EQ(actual.GetPosition(), expected.GetPosition());
    EXPECT_EQ(actual.GetVelocity(), expected.GetVelocity());
    EXPECT_EQ(actual.GetAcceleration(), expected.GetAcceleration());
    EXPECT_EQ(actual.GetMass(), expected.GetMass());
    EXPECT_EQ(actual.GetRadius(), expected.GetRadius());
    EXPECT_EQ(actual.GetColour(), expected.GetColour());
    EXPECT_EQ(actual.GetTrail(), expected.GetTrail());
    EXPECT_EQ(actual.GetVolume(), expected.GetVolume());
    EXPECT_EQ(actual.GetOmit(), expected.GetOmit());
    EXPECT_EQ(actual.GetVisible(), expected.GetVisible());
    EXPECT_EQ(actual.GetShowVelocity(), expected.GetShowVelocity());
    EXPECT_EQ(actual.GetKineticEnergy(), expected.GetKineticEnergy());
    EXPECT_EQ(actual.GetPotentialEnergy(), expected.GetPotentialEnergy());
    EXPECT_EQ(actual.GetTotalEnergy(), expected.GetTotalEnergy());
}

// The bodies of a step, and a record of them over a roster taken earlier: the roster's
// positions and velocities are long out of date, as they are in a run.
class CRunRecordTest : public testing::Test {
protected:
    CRunRecordTest() {
        m_bodies = {MakeBody(4, "Sol", 1.989e30, {1.0, 2.0, 3.0}, {0.1, 0.2, 0.3}),
                    MakeBody(0, "Tierra ñandú", 5.97e24, {1.496e11, -7.0, 0.0}, {0.0, 29790.0, -1.0}),
                    MakeBody(2, "Luna", 7.345e22, {1.5e11, 3.8e8, 2.0}, {-1022.0, 29790.0, 0.0})};
        auto roster = std::make_shared<CBodyList>();
        for (CCelestialBody body : m_bodies) {
            body.SetPosition(9.0, 9.0, 9.0);
            body.SetVelocity(CVector3(8.0, 8.0, 8.0));
            body.SetAcceleration(CVector3());
            body.SetPotentialEnergy(0.0);
            EXPECT_EQ(0, roster->Insert(body));
        }
        m_roster = roster;
        std::unique_ptr<double[]> states(new double[m_bodies.size() * CRunRecord::kValuesPerBody]);
        for (std::size_t i = 0; i < m_bodies.size(); ++i) {
            CRunRecord::StoreState(m_bodies[i], states.get() + i * CRunRecord::kValuesPerBody);
        }
        m_record = std::make_unique<CRunRecord>(m_roster, std::move(states), 7200.0);
    }

    std::vector<CCelestialBody> m_bodies;
    CRunRecord::Roster m_roster;
    std::unique_ptr<CRunRecord> m_record;
};

} // namespace

TEST_F(CRunRecordTest, GivesBackEveryBodyAsItWas) {
    EXPECT_EQ(m_record->GetCount(), 3);
    EXPECT_EQ(m_record->GetTime(), 7200.0);
    EXPECT_EQ(m_record->GetRoster(), m_roster);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CCelestialBody byIndex;
        CCelestialBody byId;
        ASSERT_EQ(m_record->GetAt(i, byIndex), 0);
        ASSERT_EQ(m_record->GetById(m_bodies[i].GetId(), byId), 0);
        ExpectSameBody(byIndex, m_bodies[i]);
        ExpectSameBody(byId, m_bodies[i]);
    }

    CBodyList list;
    ASSERT_EQ(0, list.Insert(MakeBody(99, "otro", 1.0, {}, {})));
    m_record->CopyTo(list);
    EXPECT_EQ(list.GetTime(), 7200.0);
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CCelestialBody body;
        ASSERT_EQ(list.GetAt(i, body), 0);
        ExpectSameBody(body, m_bodies[i]);
    }
    EXPECT_EQ(list.ContainsId(99), 0);
}

TEST_F(CRunRecordTest, MissesLeaveTheBodyAlone) {
    const CCelestialBody untouched = MakeBody(55, "intacto", 3.0, {5, 5, 5}, {1, 1, 1});
    for (int index : {-1, 3, 1 << 30}) {
        CCelestialBody out = untouched;
        EXPECT_EQ(m_record->GetAt(index, out), -1) << index;
        ExpectSameBody(out, untouched);
    }
    for (int id : {1, 3, -1, 55}) {
        CCelestialBody out = untouched;
        EXPECT_EQ(m_record->GetById(id, out), -1) << id;
        ExpectSameBody(out, untouched);
    }

    const CRunRecord empty(nullptr, nullptr, 1.0);
    CCelestialBody out = untouched;
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetAt(0, out), -1);
    EXPECT_EQ(empty.GetById(4, out), -1);
    ExpectSameBody(out, untouched);
}

// The roster outlives the list it was made from, and the record outlives every other holder.
TEST_F(CRunRecordTest, HoldsItsRosterAlive) {
    std::weak_ptr<const CBodyList> watch = m_roster;
    m_roster.reset();
    ASSERT_FALSE(watch.expired());
    CCelestialBody body;
    ASSERT_EQ(m_record->GetById(2, body), 0);
    ExpectSameBody(body, m_bodies[2]);
    m_record.reset();
    EXPECT_TRUE(watch.expired());
}
