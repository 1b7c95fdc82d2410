#include "core/CSimulation.h"

#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kAbsolute = 0;
constexpr int kCentreOfMass = 1;
constexpr int kChosenBody = 2;

CCelestialBody MakeBody(double mass, const CVector3& position, const CVector3& velocity = {}) {
    CCelestialBody body;
    body.SetMass(mass);
    body.SetPosition(position);
    body.SetVelocity(velocity);
    return body;
}

bool IsFinite(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ExpectNear(const CVector3& actual, const CVector3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CReferenceFrameTest : public ::testing::Test {
protected:
    int Add(double mass, const CVector3& position, const CVector3& velocity = {}) {
        CCelestialBody body = MakeBody(mass, position, velocity);
        return m_engine.InsertBody(body, -1);
    }
    void Choose(int mode, int id = -1) {
        m_engine.SetFrameMode(mode, id);
        m_engine.RecomputeFrame(nullptr);
    }
    CVector3 ToFramePosition(const CVector3& p) const {
        CVector3 out;
        EXPECT_EQ(m_engine.AbsoluteToFramePosition(p, out), 0);
        return out;
    }
    CVector3 ToAbsolutePosition(const CVector3& p) const {
        CVector3 out;
        EXPECT_EQ(m_engine.FrameToAbsolutePosition(p, out), 0);
        return out;
    }
    CVector3 ToFrameVelocity(const CVector3& v) const {
        CVector3 out;
        EXPECT_EQ(m_engine.AbsoluteToFrameVelocity(v, out), 0);
        return out;
    }
    CVector3 ToAbsoluteVelocity(const CVector3& v) const {
        CVector3 out;
        EXPECT_EQ(m_engine.FrameToAbsoluteVelocity(v, out), 0);
        return out;
    }

    RecordingSink m_sink;
    CSimulation m_engine;
};

const std::vector<CVector3> kSamplePoints = {
    {0, 0, 0}, {4, 0, 0}, {-1.5e11, 2.0e10, 7.0e9}, {1e-3, -2e-3, 3e-3}, {1e11, 0, 0},
};

} // namespace

TEST_F(CReferenceFrameTest, AbsoluteFrameLeavesEverythingAsItIs) {
    Add(5.0, {10, 20, 30}, {1, 2, 3});
    Choose(kAbsolute);
    EXPECT_EQ(m_engine.GetFrameOrigin(), CVector3());
    EXPECT_EQ(m_engine.GetFrameVelocity(), CVector3());
    for (const CVector3& p : kSamplePoints) {
        EXPECT_EQ(ToFramePosition(p), p);
        EXPECT_EQ(ToAbsolutePosition(p), p);
        EXPECT_EQ(ToFrameVelocity(p), p);
        EXPECT_EQ(ToAbsoluteVelocity(p), p);
    }
}

TEST_F(CReferenceFrameTest, CentreOfMassOfTwoBodies) {
    Add(1.0, {0, 0, 0}, {0, 0, 0});
    Add(3.0, {4, 0, 0}, {0, 0, 8});
    EXPECT_EQ(m_engine.GetCentreOfMass(), CVector3(3, 0, 0));
    EXPECT_EQ(m_engine.GetCentreOfMassVelocity(), CVector3(0, 0, 6));

    Choose(kCentreOfMass);
    EXPECT_EQ(m_engine.GetFrameOrigin(), CVector3(3, 0, 0));
    EXPECT_EQ(m_engine.GetFrameVelocity(), CVector3(0, 0, 6));
    EXPECT_EQ(ToFramePosition({4, 0, 0}), CVector3(1, 0, 0));
    EXPECT_EQ(ToFrameVelocity({0, 0, 8}), CVector3(0, 0, 2));
    EXPECT_EQ(ToAbsolutePosition({1, 0, 0}), CVector3(4, 0, 0));
    EXPECT_EQ(ToAbsoluteVelocity({0, 0, 2}), CVector3(0, 0, 8));
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CReferenceFrameTest, CentreOfMassDividesByTheMassInSinglePrecision) {
    // 2^24 + 1 kg has no float: it rounds to 2^24, and the centre moves off 1 m accordingly.
    const double heavy = 16777216.0;
    Add(heavy, {0, 0, 0}, {0, 0, 0});
    Add(1.0, {heavy + 1.0, 0, 0}, {0, heavy + 1.0, 0});
    const double expected = (heavy + 1.0) / heavy;
    EXPECT_DOUBLE_EQ(m_engine.GetCentreOfMass().x, expected);
    EXPECT_NE(m_engine.GetCentreOfMass().x, 1.0);
    EXPECT_DOUBLE_EQ(m_engine.GetCentreOfMassVelocity().y, expected);
}

TEST_F(CReferenceFrameTest, CentreOfMassFrameIgnoresTheGivenList) {
    Add(1.0, {0, 0, 0});
    Add(1.0, {2, 0, 0});
    CBodyList other;
    CCelestialBody far = MakeBody(1.0, {100, 100, 100});
    far.SetId(0);
    ASSERT_EQ(0, other.Insert(far));
    m_engine.SetFrameMode(kCentreOfMass, -1);
    m_engine.RecomputeFrame(&other);
    EXPECT_EQ(m_engine.GetFrameOrigin(), CVector3(1, 0, 0));
}

TEST_F(CReferenceFrameTest, MasslessBodiesGiveTheirPlainMean) {
    struct Case {
        const char* name;
        std::vector<CCelestialBody> bodies;
        CVector3 position;
        CVector3 velocity;
    };
    const std::vector<Case> cases = {
        {"no bodies", {}, {0, 0, 0}, {0, 0, 0}},
        {"massless",
         {MakeBody(0.0, {2, 0, 0}, {0, 1, 0}), MakeBody(0.0, {4, 2, 0}, {0, 3, 0})},
         {3, 1, 0},
         {0, 2, 0}},
        {"masses cancel", {MakeBody(1.0, {1, 0, 0}), MakeBody(-1.0, {3, 0, 6})}, {2, 0, 3}, {0, 0, 0}},
        // Too light for a float: rounds to zero.
        {"below float range", {MakeBody(1e-50, {0, 0, 0}), MakeBody(1e-50, {0, 0, 8})}, {0, 0, 4}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_engine.ClearAll();
        for (const CCelestialBody& body : c.bodies) {
            CCelestialBody copy = body;
            m_engine.InsertBody(copy, -1);
        }
        Choose(kCentreOfMass);
        EXPECT_TRUE(IsFinite(m_engine.GetFrameOrigin()));
        EXPECT_TRUE(IsFinite(m_engine.GetFrameVelocity()));
        EXPECT_EQ(m_engine.GetFrameOrigin(), c.position);
        EXPECT_EQ(m_engine.GetFrameVelocity(), c.velocity);
    }
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CReferenceFrameTest, HeavierThanAFloatStillFindsTheCentre) {
    Add(3.0e38, {0, 0, 0});
    Add(3.0e38, {10, 0, 0});
    EXPECT_NEAR(m_engine.GetCentreOfMass().x, 5.0, 1e-12);
}

TEST_F(CReferenceFrameTest, ChosenBodyIsTheOrigin) {
    Add(1.0e24, {0, 0, 0});
    const int chosen = Add(1.0, {1e11, 0, 0}, {0, 0, 3e4});
    Choose(kChosenBody, chosen);
    EXPECT_EQ(m_engine.GetFrameMode(), kChosenBody);
    EXPECT_EQ(m_engine.GetChosenBodyId(), chosen);
    EXPECT_EQ(ToFramePosition({1e11, 0, 0}), CVector3());
    EXPECT_EQ(ToFrameVelocity({0, 0, 3e4}), CVector3());
    EXPECT_EQ(ToAbsolutePosition({0, 0, 0}), CVector3(1e11, 0, 0));
    EXPECT_EQ(ToAbsoluteVelocity({0, 0, 0}), CVector3(0, 0, 3e4));
    EXPECT_EQ(ToFramePosition({0, 0, 0}), CVector3(-1e11, 0, 0));
}

TEST_F(CReferenceFrameTest, ChosenBodyIsTakenFromTheGivenList) {
    const int chosen = Add(1.0, {1, 0, 0}, {2, 0, 0});
    CBodyList drawn;
    CCelestialBody later = MakeBody(1.0, {50, 0, 0}, {0, 7, 0});
    later.SetId(chosen);
    ASSERT_EQ(0, drawn.Insert(later));
    m_engine.SetFrameMode(kChosenBody, chosen);
    m_engine.RecomputeFrame(&drawn);
    EXPECT_EQ(m_engine.GetFrameOrigin(), CVector3(50, 0, 0));
    EXPECT_EQ(m_engine.GetFrameVelocity(), CVector3(0, 7, 0));
    m_engine.RecomputeFrame(nullptr);
    EXPECT_EQ(m_engine.GetFrameOrigin(), CVector3(1, 0, 0));
    EXPECT_EQ(m_engine.GetFrameVelocity(), CVector3(2, 0, 0));
}

TEST_F(CReferenceFrameTest, DeletedChosenBodyFallsBackToTheAbsoluteOrigin) {
    Add(1.0, {0, 0, 0});
    const int chosen = Add(1.0, {1e11, 0, 0}, {0, 0, 3e4});
    Choose(kChosenBody, chosen);
    ASSERT_EQ(m_engine.GetFrameOrigin(), CVector3(1e11, 0, 0));
    m_engine.RemoveBody(chosen);
    m_engine.RecomputeFrame(nullptr);
    EXPECT_EQ(m_engine.GetFrameOrigin(), CVector3());
    EXPECT_EQ(m_engine.GetFrameVelocity(), CVector3());
    EXPECT_EQ(ToFramePosition({4, 5, 6}), CVector3(4, 5, 6));
}

TEST_F(CReferenceFrameTest, UnknownModeLeavesTheFrameAsItWas) {
    Add(1.0, {6, 0, 0}, {0, 1, 0});
    Choose(kCentreOfMass);
    m_engine.SetFrameMode(7, -1);
    Add(1.0, {0, 0, 0});
    m_engine.RecomputeFrame(nullptr);
    EXPECT_EQ(m_engine.GetFrameOrigin(), CVector3(6, 0, 0));
    EXPECT_EQ(m_engine.GetFrameVelocity(), CVector3(0, 1, 0));
}

TEST_F(CReferenceFrameTest, RoundTripsGiveTheInputBackInEveryMode) {
    Add(2.0e30, {-3.0e10, 1.0e9, 4.0e10}, {100, -200, 300});
    const int chosen = Add(6.0e24, {1.5e11, -2.0e9, 0}, {0, 0, 3e4});
    for (int mode : {kAbsolute, kCentreOfMass, kChosenBody}) {
        SCOPED_TRACE(mode);
        Choose(mode, mode == kChosenBody ? chosen : -1);
        if (mode != kAbsolute) {
            EXPECT_NE(m_engine.GetFrameOrigin(), CVector3());
        }
        for (const CVector3& p : kSamplePoints) {
            // Exact up to the rounding of one subtraction and one addition of the origin.
            const double tolerance = 1e-15 * (std::abs(p.x) + std::abs(p.y) + std::abs(p.z) + 4.0e11);
            ExpectNear(ToAbsolutePosition(ToFramePosition(p)), p, tolerance);
            ExpectNear(ToFramePosition(ToAbsolutePosition(p)), p, tolerance);
            ExpectNear(ToAbsoluteVelocity(ToFrameVelocity(p)), p, tolerance);
        }
    }
}

namespace {

struct RemovalCase {
    const char* name;
    int mode;
    int chosen;  // index among the three bodies, in mode 2
    int removed; // index among the three bodies
};

} // namespace

// Told before a removal, the frame must already be the one the removal leaves: the same, bit for
// bit, as a recomputation once the body is gone.
TEST_F(CReferenceFrameTest, TheFrameWithoutABodyIsTheOneItsRemovalLeaves) {
    for (const RemovalCase& c : {RemovalCase{"centre of mass, a light body", kCentreOfMass, -1, 2},
                                 RemovalCase{"centre of mass, the heaviest", kCentreOfMass, -1, 0},
                                 RemovalCase{"the chosen body itself", kChosenBody, 1, 1},
                                 RemovalCase{"another than the chosen", kChosenBody, 1, 2},
                                 RemovalCase{"absolute", kAbsolute, -1, 0}}) {
        SCOPED_TRACE(c.name);
        CSimulation engine;
        const std::vector<CCelestialBody> bodies = {
            MakeBody(3.0e24, {1.0e9, 2.0e8, -3.0e9}, {10, 20, 30}),
            MakeBody(7.0e22, {-4.0e8, 0, 5.0e8}, {-1e3, 0, 2e3}),
            MakeBody(1.0e20, {6.0e7, -7.0e7, 8.0e7}, {4e2, 5e2, -6e2})};
        std::vector<int> ids;
        for (CCelestialBody body : bodies) {
            ids.push_back(engine.InsertBody(body, -1));
        }
        engine.SetFrameMode(c.mode, c.chosen >= 0 ? ids[size_t(c.chosen)] : -1);
        engine.RecomputeFrame(nullptr);
        const CVector3 before = engine.GetFrameOrigin();
        const int removed = ids[size_t(c.removed)];

        engine.RecomputeFrameWithout(removed);
        const CVector3 origin = engine.GetFrameOrigin();
        const CVector3 velocity = engine.GetFrameVelocity();
        EXPECT_EQ(engine.GetBodyCount(), 3) << "no body is removed";
        if (engine.FrameDependsOn(removed)) {
            EXPECT_NE(origin, before);
        }
        engine.RemoveBody(removed);
        engine.RecomputeFrame(nullptr);
        EXPECT_EQ(origin, engine.GetFrameOrigin());
        EXPECT_EQ(velocity, engine.GetFrameVelocity());
    }
}

TEST_F(CReferenceFrameTest, TheFrameDependsOnEveryBodyInTheCentreOfMassAndOnTheChosenOneOnly) {
    const int first = Add(1.0, {0, 0, 0});
    const int second = Add(1.0, {1, 0, 0});
    struct Case {
        int mode;
        int chosen;
        bool first;
        bool second;
    };
    for (const Case& c : {Case{kAbsolute, -1, false, false}, Case{kCentreOfMass, -1, true, true},
                          Case{kChosenBody, second, false, true}, Case{kChosenBody, 99, false, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", chosen " << c.chosen);
        m_engine.SetFrameMode(c.mode, c.chosen);
        EXPECT_EQ(m_engine.FrameDependsOn(first), c.first);
        EXPECT_EQ(m_engine.FrameDependsOn(second), c.second);
    }
}
