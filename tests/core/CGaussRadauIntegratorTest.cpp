#include "core/CGaussRadauIntegrator.h"

#include "core/CBodyList.h"
#include "core/CClusterGenerator.h"
#include "core/CIntegrator.h"
#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "support/Bodies.h"
#include "support/Energies.h"
#include "support/IntegratorLoads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kG = CIntegrator::kG;

// Loads the bodies once and steps them steps times, as a run does between edits.
std::vector<CCelestialBody> Integrate(const std::vector<CCelestialBody>& bodies, double dt, long long steps,
                                      int threads = 0, double* evaluationsPerStep = nullptr) {
    CGaussRadauIntegrator integrator;
    integrator.SetThreadCount(threads);
    Load(integrator, bodies);
    for (long long s = 0; s < steps; ++s) {
        if (integrator.Step(dt) != 0) {
            ADD_FAILURE() << "step " << s << " gave up";
            break;
        }
    }
    if (evaluationsPerStep != nullptr) {
        *evaluationsPerStep =
            static_cast<double>(integrator.GetEvaluationCount()) / static_cast<double>(steps);
    }
    return Read(integrator);
}

// Energies from the RK4 integrator's own evaluation.
double Drift(const std::vector<CCelestialBody>& start, const std::vector<CCelestialBody>& end) {
    const double e0 = TotalEnergy(start);
    return std::fabs((TotalEnergy(end) - e0) / e0);
}

double Dot(const CVector3& a, const CVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

CVector3 Cross(const CVector3& a, const CVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool SameBits(const CVector3& a, const CVector3& b) {
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
}

bool SameStates(const std::vector<CCelestialBody>& a, const std::vector<CCelestialBody>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameBits(a[i].GetPosition(), b[i].GetPosition()) ||
            !SameBits(a[i].GetVelocity(), b[i].GetVelocity())) {
            return false;
        }
    }
    return true;
}

std::vector<CCelestialBody> ExampleBodies(const std::string& name) {
    CRuvo01Doc doc;
    EXPECT_EQ(doc.LoadScenario(std::string(RUVO_SOURCE_DIR) + "/examples/" + name), 0);
    std::vector<CCelestialBody> bodies;
    doc.GetSimulation().GetWorkingList().CopyBodiesTo(bodies);
    return bodies;
}

// Two bodies of 1e30 and 1e20 kg on a Kepler orbit of semi-major axis 1.5e11 m and eccentricity
// e, starting at the pericentre along x, moving along z; with its period (s).
struct KeplerOrbit {
    std::vector<CCelestialBody> bodies;
    double period = 0.0;
    double pericentre = 0.0;
    double mu = 0.0;
};

KeplerOrbit MakeKeplerOrbit(double e) {
    const double m1 = 1e30;
    const double m2 = 1e20;
    const double a = 1.5e11;
    KeplerOrbit orbit;
    orbit.mu = kG * (m1 + m2);
    orbit.pericentre = a * (1.0 - e);
    orbit.period = 2.0 * std::numbers::pi * std::sqrt(a * a * a / orbit.mu);
    const double speed = std::sqrt(orbit.mu * (1.0 + e) / orbit.pericentre); // relative, at pericentre
    // Centre of mass at rest at the origin.
    const double f1 = m2 / (m1 + m2);
    const double f2 = m1 / (m1 + m2);
    orbit.bodies = {MakeBody(0, m1, {-f1 * orbit.pericentre, 0, 0}, {0, 0, -f1 * speed}),
                    MakeBody(1, m2, {f2 * orbit.pericentre, 0, 0}, {0, 0, f2 * speed})};
    return orbit;
}

} // namespace

TEST(CGaussRadauIntegrator, EccentricOrbitKeepsItsPeriodPericentreAndEnergy) {
    // e = 0.99 at 400 steps per orbit: the pericentre passage lasts a small part of one step.
    const KeplerOrbit orbit = MakeKeplerOrbit(0.99);
    double perStep = 0.0;
    const std::vector<CCelestialBody> end = Integrate(orbit.bodies, orbit.period / 400.0, 40000, 0, &perStep);
    EXPECT_LT(Drift(orbit.bodies, end), 1e-11);
    // The osculating orbit at the end: period from the energy, pericentre from the angular
    // momentum, and the direction of the pericentre from the eccentricity vector.
    const CVector3 r = end[1].GetPosition() - end[0].GetPosition();
    const CVector3 v = end[1].GetVelocity() - end[0].GetVelocity();
    const double energy = Dot(v, v) / 2.0 - orbit.mu / r.Length();
    const double a = -orbit.mu / (2.0 * energy);
    const double period = 2.0 * std::numbers::pi * std::sqrt(a * a * a / orbit.mu);
    const CVector3 h = Cross(r, v);
    const CVector3 ecc = Cross(v, h) * (1.0 / orbit.mu) - r * (1.0 / r.Length());
    const double pericentre = a * (1.0 - ecc.Length());
    EXPECT_NEAR(period / orbit.period, 1.0, 1e-8);
    EXPECT_NEAR(pericentre / orbit.pericentre, 1.0, 1e-8);
    EXPECT_NEAR(std::atan2(ecc.z, ecc.x), 0.0, 1e-8);
    // And it is back at the pericentre after the hundred orbits.
    EXPECT_NEAR(r.Length() / orbit.pericentre, 1.0, 1e-6);
    EXPECT_GT(perStep, 15.0); // adaptive: the pericentre passages cost extra sub-steps
}

TEST(CGaussRadauIntegrator, SolarSystemTenYearsInDaysKeepsItsEnergy) {
    const std::vector<CCelestialBody> start = ExampleBodies("sistema-solar.rvm");
    ASSERT_EQ(start.size(), 10u);
    double perStep = 0.0;
    const std::vector<CCelestialBody> end = Integrate(start, 86400.0, 3652, 0, &perStep);
    EXPECT_LT(Drift(start, end), 1e-14);
    EXPECT_LT(perStep, 20.0); // about one sub-step a day: Mercury needs no more
}

TEST(CGaussRadauIntegrator, SunEarthMoonConvergesOnItself) {
    // A year in hours against the same year in steps of 225 s.
    const std::vector<CCelestialBody> start = {
        MakeBody(0, 1.989e30, {0, 0, 0}),
        MakeBody(1, 5.97e24, {1.496e11, 0, 0}, {0, 0, 29790}),
        MakeBody(2, 7.345e22, {1.496e11, 0, 3.844e8}, {-1022, 0, 29790}),
    };
    const std::vector<CCelestialBody> coarse = Integrate(start, 3600.0, 8766);
    const std::vector<CCelestialBody> fine = Integrate(start, 225.0, 8766 * 16);
    EXPECT_LT((coarse[2].GetPosition() - fine[2].GetPosition()).Length(), 0.01);
    EXPECT_LT(Drift(start, coarse), 1e-14);
}

TEST(CGaussRadauIntegrator, CloseHyperbolicPassFarFromTheOriginIsCrossedAsAtTheOrigin) {
    // Two stars of a cluster's outskirts, 590 AU out, pass within 5.8e6 km of each other. There a
    // position's last bit is 1.6 cm, and the round-off of the expansion's last term alone would
    // shrink the sub-step until the step gave up. The same pass at the origin is the reference.
    const CVector3 far(-3.94e13, 1.81e12, -7.81e13);
    const CVector3 apart(-1.651e10, -5.522e10, 2.765e10);
    const CVector3 closing(5.358e4, 8.374e4, -6.167e4);
    const double m1 = 3.44e30, m2 = 1.39e30;
    const auto pass = [&](const CVector3& centre) {
        const double f1 = m2 / (m1 + m2), f2 = m1 / (m1 + m2);
        return std::vector<CCelestialBody>{MakeBody(0, m1, centre + apart * f1, closing * f1),
                                           MakeBody(1, m2, centre - apart * f2, closing * (-f2))};
    };
    const std::vector<CCelestialBody> start = pass(far);
    const std::vector<CCelestialBody> end = Integrate(start, 36000.0, 68);
    const std::vector<CCelestialBody> atOrigin = Integrate(pass(CVector3()), 36000.0, 68);
    ASSERT_EQ(end.size(), 2u);
    const CVector3 r = end[1].GetPosition() - end[0].GetPosition();
    const CVector3 reference = atOrigin[1].GetPosition() - atOrigin[0].GetPosition();
    EXPECT_LT((r - reference).Length() / reference.Length(), 1e-9);
    EXPECT_GT(r.Length(), apart.Length()); // well past the pericentre and on its way out
    // Out there the energy itself is known to a few parts in 1e12 only.
    EXPECT_LT(Drift(start, end), 1e-10);
    EXPECT_LT(Drift(pass(CVector3()), atOrigin), 1e-13);
}

TEST(CGaussRadauIntegrator, FigureEightReturnsAfterTenPeriods) {
    // Three equal masses on the figure-eight orbit (Chenciner & Montgomery 2000), in units where
    // G m = 1 m^3 s^-2.
    const double m = 1.0 / kG;
    const CVector3 p1(0.97000436, -0.24308753, 0.0);
    const CVector3 v3(-0.93240737, -0.86473146, 0.0);
    const std::vector<CCelestialBody> start = {
        MakeBody(0, m, p1, v3 * -0.5), MakeBody(1, m, p1 * -1.0, v3 * -0.5), MakeBody(2, m, {0, 0, 0}, v3)};
    const double period = 6.32591398;
    const std::vector<CCelestialBody> end = Integrate(start, period / 100.0, 1000);
    const std::vector<CCelestialBody> finer = Integrate(start, period / 400.0, 4000);
    for (std::size_t i = 0; i < start.size(); ++i) {
        // The published eight digits of the start and the period leave the orbit a few parts in
        // 1e8 from closing per period; the integration itself agrees with a finer one far better.
        EXPECT_LT((end[i].GetPosition() - start[i].GetPosition()).Length() / p1.Length(), 1e-6) << i;
        EXPECT_LT((end[i].GetPosition() - finer[i].GetPosition()).Length() / p1.Length(), 1e-10) << i;
    }
    EXPECT_LT(Drift(start, end), 1e-13);
}

TEST(CGaussRadauIntegrator, FigureEightFromTenDigitConditionsClosesWithinOnePartIn1e8AfterTenPeriods) {
    // The figure eight as Li & Liao give it to ten digits (Sci. China Phys. Mech. Astron. 60,
    // 129511, 2017; arXiv:1705.00527): three equal masses with G m = 1, at (-1, 0), (1, 0) and the
    // origin, the outer two moving with (v1, v2) and the middle one with -2 (v1, v2).
    const double m = 1.0 / kG;
    const CVector3 v(0.3471168881, 0.5327249454, 0.0);
    const double period = 6.3259139829;
    const std::vector<CCelestialBody> start = {MakeBody(0, m, {-1, 0, 0}, v), MakeBody(1, m, {1, 0, 0}, v),
                                               MakeBody(2, m, {0, 0, 0}, v * -2.0)};
    const std::vector<CCelestialBody> end = Integrate(start, period / 100.0, 1000);
    const double speed = (v * 2.0).Length();
    for (std::size_t i = 0; i < start.size(); ++i) {
        EXPECT_LT((end[i].GetPosition() - start[i].GetPosition()).Length(), 1e-8) << i;
        EXPECT_LT((end[i].GetVelocity() - start[i].GetVelocity()).Length() / speed, 1e-8) << i;
    }
    EXPECT_LT(Drift(start, end), 1e-13);
}

TEST(CGaussRadauIntegrator, ClusterKeepsItsEnergyAndIsTheSameForAnyThreadCount) {
    std::vector<CCelestialBody> start;
    ASSERT_EQ(200, CClusterGenerator::Generate(200, 3, start));
    const double dt = CClusterGenerator::RecommendedTimeStep(start);
    const std::vector<CCelestialBody> one = Integrate(start, dt, 300, 1);
    EXPECT_LT(Drift(start, one), 1e-13);
    for (int threads : {3, 8}) {
        EXPECT_TRUE(SameStates(one, Integrate(start, dt, 300, threads))) << threads << " threads";
    }
}

TEST(CGaussRadauIntegrator, HeadOnCollisionGivesUpAtTheLastGoodStateNamingTheClosestPair) {
    // Two Earths falling straight at each other, and a third body far away.
    const std::vector<CCelestialBody> start = {MakeBody(4, 1e12, {1e12, 0, 0}), MakeBody(5, 6e24, {0, 0, 0}),
                                               MakeBody(7, 6e24, {1e7, 0, 0})};
    CGaussRadauIntegrator integrator;
    Load(integrator, start);
    std::vector<CCelestialBody> before = Read(integrator);
    int status = 0;
    int steps = 0;
    // They meet after about 1250 s.
    while (steps < 100 && (status = integrator.Step(60.0)) == 0) {
        before = Read(integrator);
        ++steps;
    }
    ASSERT_EQ(status, CGaussRadauIntegrator::kStepTooSmall);
    EXPECT_GT(steps, 15);
    EXPECT_TRUE(SameStates(Read(integrator), before));
    int first = -1;
    int second = -1;
    ASSERT_EQ(integrator.GetClosestPair(first, second), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // A reload starts afresh and fails again at the same place.
    Load(integrator, before);
    EXPECT_EQ(integrator.GetClosestPair(first, second), -1);
    EXPECT_EQ(integrator.Step(60.0), CGaussRadauIntegrator::kStepTooSmall);
}

TEST(CGaussRadauIntegrator, ReloadForgetsTheSubStepAndThePredictor) {
    const KeplerOrbit orbit = MakeKeplerOrbit(0.9);
    const double dt = orbit.period / 50.0;
    CGaussRadauIntegrator carried;
    Load(carried, orbit.bodies);
    for (int s = 0; s < 7; ++s) {
        ASSERT_EQ(carried.Step(dt), 0);
    }
    const std::vector<CCelestialBody> mid = Read(carried);
    // The same bodies loaded again behave as in an integrator that never saw them.
    Load(carried, mid);
    CGaussRadauIntegrator fresh;
    Load(fresh, mid);
    for (int s = 0; s < 3; ++s) {
        ASSERT_EQ(carried.Step(dt), 0);
        ASSERT_EQ(fresh.Step(dt), 0);
    }
    EXPECT_TRUE(SameStates(Read(carried), Read(fresh)));
    // Without a reload the hidden state carries on, which makes a difference in the last bits.
    CGaussRadauIntegrator straight;
    Load(straight, orbit.bodies);
    for (int s = 0; s < 10; ++s) {
        ASSERT_EQ(straight.Step(dt), 0);
    }
    EXPECT_FALSE(SameStates(Read(straight), Read(fresh)));
}

TEST(CGaussRadauIntegrator, StoresTheStartOfStepAccelerationAndPotentialLikeRk4) {
    const KeplerOrbit orbit = MakeKeplerOrbit(0.5);
    CIntegrator rk4;
    CGaussRadauIntegrator radau;
    Load(radau, orbit.bodies);
    for (const CCelestialBody& body : orbit.bodies) {
        ASSERT_EQ(0, rk4.Add(body));
    }
    rk4.Evaluate();
    ASSERT_EQ(radau.Step(orbit.period / 10.0), 0);
    for (int i = 0; i < 2; ++i) {
        CCelestialBody expected;
        CCelestialBody actual;
        rk4.Get(i, expected);
        radau.Get(i, actual);
        EXPECT_TRUE(SameBits(actual.GetAcceleration(), expected.GetAcceleration())) << i;
        EXPECT_EQ(actual.GetPotentialEnergy(), expected.GetPotentialEnergy()) << i;
        EXPECT_FALSE(SameBits(actual.GetPosition(), expected.GetPosition())) << i;
    }
}
