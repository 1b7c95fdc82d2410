#include "core/CIntegrator.h"
#include "core/CBodyList.h"
#include "core/CClusterGenerator.h"
#include "support/Bodies.h"
#include "support/IntegratorLoads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double kG = 6.67e-11;

// Steps the bodies steps times through a fresh load each step, as the engine does.
std::vector<CCelestialBody> Integrate(std::vector<CCelestialBody> bodies, double dt, int steps,
                                      int threads = 0) {
    CIntegrator integrator;
    integrator.SetThreadCount(threads);
    for (int s = 0; s < steps; ++s) {
        Load(integrator, bodies);
        integrator.Step(dt);
        bodies = Read(integrator);
    }
    return bodies;
}

double Distance(const CCelestialBody& a, const CCelestialBody& b) {
    return (a.GetPosition() - b.GetPosition()).Length();
}

// Kinetic plus potential energy of the bodies in their current state (J).
double TotalEnergy(const std::vector<CCelestialBody>& bodies) {
    CIntegrator integrator;
    Load(integrator, bodies);
    integrator.Evaluate();
    double kinetic = 0.0;
    double potential = 0.0;
    for (const CCelestialBody& body : Read(integrator)) {
        kinetic += body.GetKineticEnergy();
        potential += body.GetPotentialEnergy();
    }
    return kinetic + potential / 2.0; // each pair is counted once for each of its bodies
}

CVector3 Momentum(const std::vector<CCelestialBody>& bodies) {
    CVector3 p;
    for (const CCelestialBody& body : bodies) {
        p += body.GetVelocity() * body.GetMass();
    }
    return p;
}

// The acceleration of the textbook algorithm, written with the vector type: sources skipped by
// id and by the omit option, Normalize's threshold, r^2 as a power.
CVector3 TextbookAcceleration(const std::vector<CCelestialBody>& bodies, const std::vector<CVector3>& points,
                              int self) {
    CVector3 s;
    for (std::size_t j = 0; j < bodies.size(); ++j) {
        if (bodies[j].GetId() == bodies[self].GetId() || bodies[j].GetOmit()) {
            continue;
        }
        CVector3 q = points[self] - points[j];
        const double r = q.Length();
        q.Normalize();
        if (q == CVector3()) {
            continue;
        }
        s += q * (bodies[j].GetMass() / std::pow(r, 2));
    }
    return s * -kG;
}

// One coupled Runge-Kutta step of the textbook algorithm: every body through each stage first.
std::vector<CCelestialBody> TextbookStep(std::vector<CCelestialBody> bodies, double dt) {
    const std::size_t n = bodies.size();
    const double h = dt / 2.0;
    std::vector<CVector3> x0(n), v0(n), k[4], v[4], x(n);
    for (std::size_t i = 0; i < n; ++i) {
        x0[i] = bodies[i].GetPosition();
        v0[i] = bodies[i].GetVelocity();
    }
    const double stepOf[3] = {h, h, dt};
    std::vector<CVector3> points = x0;
    v[0] = v0;
    for (int stage = 0; stage < 4; ++stage) {
        k[stage].resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            k[stage][i] = TextbookAcceleration(bodies, points, static_cast<int>(i));
        }
        if (stage < 3) {
            v[stage + 1].resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = x0[i] + v[stage][i] * stepOf[stage];
                v[stage + 1][i] = v0[i] + k[stage][i] * stepOf[stage];
            }
            points = x;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        CVector3 dv = (k[0][i] + (k[1][i] + k[2][i]) * 2) + k[3][i];
        dv /= 6.0;
        CVector3 dx = (v[0][i] + (v[1][i] + v[2][i]) * 2) + v[3][i];
        dx /= 6.0;
        bodies[i].SetPosition(x0[i] + dx * dt);
        bodies[i].SetVelocity(v0[i] + dv * dt);
        bodies[i].SetAcceleration(k[0][i]);
    }
    return bodies;
}

void ExpectNearVector(const CVector3& actual, const CVector3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const CVector3& a, const CVector3& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

} // namespace

TEST(CIntegrator, PullOfTwoBodiesPointsAtEachOther) {
    CIntegrator integrator;
    Load(integrator, {MakeBody(0, 1e24, {0, 0, 0}), MakeBody(1, 1e24, {1e7, 0, 0})});
    ASSERT_EQ(integrator.Evaluate(), 0);
    const std::vector<CCelestialBody> bodies = Read(integrator);
    ExpectNearVector(bodies[0].GetAcceleration(), {0.667, 0, 0}, 1e-15);
    ExpectNearVector(bodies[1].GetAcceleration(), {-0.667, 0, 0}, 1e-15);
    // Evaluating moves nothing.
    EXPECT_EQ(bodies[1].GetPosition(), CVector3(1e7, 0, 0));
}

TEST(CIntegrator, SourcesThatDoNotPull) {
    // The second body is at rest and must stay so; the first is the would-be source.
    struct Case {
        const char* what;
        CCelestialBody source;
        CVector3 target;
        int targetId;
    };
    const Case cases[] = {
        {"omitted source", MakeBody(0, 1e30, {0, 0, 0}, {}, 1), {1e7, 0, 0}, 1},
        {"coincident source", MakeBody(0, 1e24, {5, 6, 7}), {5, 6, 7}, 1},
        {"source at exactly 0.005 m", MakeBody(0, 1e24, {0, 0, 0}), {0.005, 0, 0}, 1},
        {"source at 0.005 m off-axis", MakeBody(0, 1e24, {0, 0, 0}), {0, 0.003, 0.004}, 1},
        {"source with the same id", MakeBody(7, 1e24, {0, 0, 0}), {1e7, 0, 0}, 7},
        {"neither has an id yet", MakeBody(-1, 1e24, {0, 0, 0}), {1e7, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CIntegrator integrator;
        Load(integrator, {c.source, MakeBody(c.targetId, 1e20, c.target)});
        ASSERT_EQ(integrator.Step(3600.0), 0);
        CCelestialBody target;
        ASSERT_EQ(integrator.Get(1, target), 0);
        EXPECT_EQ(target.GetPosition(), c.target);
        EXPECT_EQ(target.GetVelocity(), CVector3());
        EXPECT_EQ(target.GetAcceleration(), CVector3());
        EXPECT_EQ(target.GetPotentialEnergy(), 0.0);
    }

    // Just beyond the threshold the source pulls.
    CIntegrator integrator;
    Load(integrator, {MakeBody(0, 1e3, {0, 0, 0}), MakeBody(1, 1.0, {0.0051, 0, 0})});
    integrator.Evaluate();
    CCelestialBody target;
    integrator.Get(1, target);
    EXPECT_NEAR(target.GetAcceleration().x, -kG * 1e3 / (0.0051 * 0.0051), 1e-15);
}

TEST(CIntegrator, OmittedBodyIsStillMovedByTheOthers) {
    CIntegrator integrator;
    Load(integrator, {MakeBody(0, 1e30, {0, 0, 0}, {}, 1), MakeBody(1, 1e24, {1e7, 0, 0})});
    integrator.Step(10.0);
    CCelestialBody omitted;
    integrator.Get(0, omitted);
    EXPECT_GT(omitted.GetPosition().x, 0.0);
    EXPECT_NEAR(omitted.GetAcceleration().x, 0.667, 1e-15);
}

TEST(CIntegrator, LoneBodyMovesInAStraightLine) {
    CIntegrator integrator;
    CCelestialBody body = MakeBody(3, 5.0, {0, 0, 0}, {1000, 0, 0});
    body.SetName("Sonda");
    body.SetColour(0x123456);
    body.SetRadius(2.5);
    body.SetTrail(1);
    Load(integrator, {body});
    ASSERT_EQ(integrator.Step(3600.0), 0);
    CCelestialBody moved;
    ASSERT_EQ(integrator.Get(0, moved), 0);
    EXPECT_EQ(moved.GetPosition(), CVector3(3600000, 0, 0));
    EXPECT_EQ(moved.GetVelocity(), CVector3(1000, 0, 0));
    EXPECT_EQ(moved.GetAcceleration(), CVector3());
    EXPECT_DOUBLE_EQ(moved.GetKineticEnergy(), 0.5 * 5.0 * 1000 * 1000);
    // Everything that is not state is carried through.
    EXPECT_EQ(moved.GetId(), 3);
    EXPECT_STREQ(moved.GetNameText(), "Sonda");
    EXPECT_EQ(moved.GetColour(), 0x123456);
    EXPECT_EQ(moved.GetRadius(), 2.5);
    EXPECT_EQ(moved.GetTrail(), 1);
    EXPECT_EQ(moved.GetMass(), 5.0);
}

TEST(CIntegrator, SlotsAddClearAndGet) {
    CIntegrator integrator;
    EXPECT_EQ(integrator.GetCount(), 0);
    EXPECT_EQ(integrator.Step(3600.0), 0); // nothing loaded: nothing to do
    CCelestialBody out = MakeBody(42, 1.0, {1, 2, 3});
    EXPECT_EQ(integrator.Get(0, out), -1);
    EXPECT_EQ(out.GetId(), 42); // left alone

    for (int i = 0; i < CIntegrator::kCapacity; ++i) {
        ASSERT_EQ(integrator.Add(MakeBody(i, 1e20, {i * 1e6, 0, 0})), 0);
    }
    EXPECT_EQ(integrator.Add(MakeBody(1000, 1e20, {0, 0, 0})), -1);
    EXPECT_EQ(integrator.GetCount(), 1000);
    EXPECT_EQ(integrator.Get(1000, out), -1);
    EXPECT_EQ(integrator.Get(-1, out), -1);
    ASSERT_EQ(integrator.Get(999, out), 0);
    EXPECT_EQ(out.GetId(), 999);

    integrator.Clear();
    EXPECT_EQ(integrator.GetCount(), 0);
    EXPECT_EQ(integrator.Get(0, out), -1);
    ASSERT_EQ(integrator.Add(MakeBody(5, 2.0, {9, 9, 9})), 0);
    ASSERT_EQ(integrator.Get(0, out), 0);
    EXPECT_EQ(out.GetId(), 5);
    EXPECT_EQ(out.GetPosition(), CVector3(9, 9, 9));
}

TEST(CIntegrator, PotentialEnergyOfEachBody) {
    const double r = 1e7;
    struct Case {
        const char* what;
        std::vector<CCelestialBody> bodies;
        std::vector<double> expected; // J, per body
    };
    const double m1 = 1e24;
    const double m2 = 2e24;
    const double m3 = 3e22;
    const Case cases[] = {
        {"pair",
         {MakeBody(0, m1, {0, 0, 0}), MakeBody(1, m2, {r, 0, 0})},
         {-kG * m1 * m2 / r, -kG * m1 * m2 / r}},
        {"first omitted: it attracts nobody but is attracted",
         {MakeBody(0, m1, {0, 0, 0}, {}, 1), MakeBody(1, m2, {r, 0, 0})},
         {-kG * m1 * m2 / r, 0.0}},
        {"three bodies",
         {MakeBody(0, m1, {0, 0, 0}), MakeBody(1, m2, {r, 0, 0}), MakeBody(2, m3, {0, 0, 2 * r})},
         {-kG * m1 * (m2 / r + m3 / (2 * r)), -kG * m2 * (m1 / r + m3 / (r * std::sqrt(5.0))),
          -kG * m3 * (m1 / (2 * r) + m2 / (r * std::sqrt(5.0)))}},
        {"coincident", {MakeBody(0, m1, {1, 1, 1}), MakeBody(1, m2, {1, 1, 1})}, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CIntegrator integrator;
        Load(integrator, c.bodies);
        integrator.Step(60.0);
        const std::vector<CCelestialBody> after = Read(integrator);
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i].GetPotentialEnergy(), c.expected[i], 1e-13 * std::fabs(c.expected[i]));
            // The total is the new kinetic energy plus the start-of-step potential.
            EXPECT_DOUBLE_EQ(after[i].GetTotalEnergy(),
                             after[i].GetKineticEnergy() + after[i].GetPotentialEnergy());
        }
    }
}

TEST(CIntegrator, StepAgreesWithTheTextbookAlgorithm) {
    // A few bodies with very different masses, a large step so that every stage matters, an
    // omitted body and two that share an id (which therefore do not pull each other).
    std::vector<CCelestialBody> bodies;
    ASSERT_EQ(6, CClusterGenerator::Generate(6, 99, bodies));
    bodies[2].SetOmit(1);
    bodies[5].SetId(bodies[4].GetId());
    const double dt = 50.0 * CClusterGenerator::RecommendedTimeStep(bodies);

    CIntegrator integrator;
    Load(integrator, bodies);
    integrator.Step(dt);
    const std::vector<CCelestialBody> actual = Read(integrator);
    const std::vector<CCelestialBody> expected = TextbookStep(bodies, dt);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        const CVector3 moved = expected[i].GetPosition() - bodies[i].GetPosition();
        ASSERT_GT(moved.Length(), 1e-6 * bodies[i].GetPosition().Length());
        // Sums taken in another order differ in the last bits only.
        ExpectNearVector(actual[i].GetPosition(), expected[i].GetPosition(),
                         1e-13 * expected[i].GetPosition().Length());
        ExpectNearVector(actual[i].GetVelocity(), expected[i].GetVelocity(),
                         1e-12 * expected[i].GetVelocity().Length());
        ExpectNearVector(actual[i].GetAcceleration(), expected[i].GetAcceleration(),
                         1e-13 * expected[i].GetAcceleration().Length());
    }
}

TEST(CIntegrator, StoredAccelerationIsTheStartOfStepEvaluation) {
    std::vector<CCelestialBody> bodies;
    ASSERT_EQ(40, CClusterGenerator::Generate(40, 5, bodies));
    CIntegrator evaluator;
    Load(evaluator, bodies);
    evaluator.Evaluate();
    const std::vector<CCelestialBody> start = Read(evaluator);

    CIntegrator stepper;
    Load(stepper, bodies);
    stepper.Step(CClusterGenerator::RecommendedTimeStep(bodies));
    const std::vector<CCelestialBody> after = Read(stepper);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_TRUE(SameBits(after[i].GetAcceleration(), start[i].GetAcceleration())) << i;
        EXPECT_TRUE(SameBits(after[i].GetPotentialEnergy(), start[i].GetPotentialEnergy())) << i;
        EXPECT_FALSE(after[i].GetPosition() == bodies[i].GetPosition()) << i;
    }
}

TEST(CIntegrator, SunEarthMoonAfterThirtyDays) {
    std::vector<CCelestialBody> bodies = {
        MakeBody(0, 1.989e30, {0, 0, 0}),
        MakeBody(1, 5.97e24, {1.496e11, 0, 0}, {0, 0, 29790}),
        MakeBody(2, 7.345e22, {1.496e11, 0, 3.844e8}, {-1022, 0, 29790}),
    };
    bodies = Integrate(bodies, 3600.0, 720);
    EXPECT_NEAR(Distance(bodies[1], bodies[2]) / 1e3, 385063.0, 385.063);
    // The Earth has gone about a twelfth of the way round the Sun.
    const double angle = std::atan2(bodies[1].GetPosition().z, bodies[1].GetPosition().x);
    EXPECT_NEAR(angle, 2 * std::numbers::pi * 30 / 365.25, 0.02);
}

TEST(CIntegrator, CircularOrbitConvergesAtFourthOrder) {
    // A light body on a circular orbit about a heavy one, whose own motion is negligible.
    const double mass = 1.989e30;
    const double radius = 1.496e11;
    const double speed = std::sqrt(kG * mass / radius);
    const double omega = speed / radius;
    const double quarter = std::numbers::pi / 2 / omega;
    const std::vector<CCelestialBody> start = {MakeBody(0, mass, {0, 0, 0}),
                                               MakeBody(1, 1.0, {radius, 0, 0}, {0, 0, speed})};
    auto errorWith = [&](int steps) {
        const std::vector<CCelestialBody> end = Integrate(start, quarter / steps, steps);
        const CVector3 exact(radius * std::cos(omega * quarter), 0, radius * std::sin(omega * quarter));
        return (end[1].GetPosition() - exact).Length();
    };
    const double coarse = errorWith(16);
    const double fine = errorWith(32);
    const double finer = errorWith(64);
    EXPECT_LT(coarse, 1e-3 * radius);
    EXPECT_NEAR(coarse / fine, 16.0, 3.0);
    EXPECT_NEAR(fine / finer, 16.0, 3.0);
}

TEST(CIntegrator, EnergyDriftOfACircularOrbitStaysSmall) {
    const double mass = 1.989e30;
    const double radius = 1.496e11;
    const double speed = std::sqrt(kG * mass / radius);
    const std::vector<CCelestialBody> start = {MakeBody(0, mass, {0, 0, 0}),
                                               MakeBody(1, 5.97e24, {radius, 0, 0}, {0, 0, speed})};
    const double e0 = TotalEnergy(start);
    ASSERT_LT(e0, 0.0);
    // Ten orbits in steps of a day. The method's error makes the energy drift steadily, by a few
    // parts in 1e10 per orbit: bounded overall, and growing no faster than the number of orbits.
    const double period = 2 * std::numbers::pi * radius / speed;
    std::vector<CCelestialBody> bodies = start;
    double first = 0.0;
    double worst = 0.0;
    for (int orbit = 0; orbit < 10; ++orbit) {
        bodies = Integrate(bodies, period / 365, 365);
        const double drift = std::fabs((TotalEnergy(bodies) - e0) / e0);
        if (orbit == 0) {
            first = drift;
        }
        worst = std::max(worst, drift);
        EXPECT_NEAR(Distance(bodies[0], bodies[1]), radius, 1e-6 * radius);
    }
    EXPECT_GT(first, 0.0); // the measure sees the method's error, so it is not blind
    EXPECT_LT(worst, 1e-8);
    EXPECT_LT(worst, 12.0 * first);
}

TEST(CIntegrator, MomentumIsConserved) {
    // Every stage pulls bodies at one common set of points, so the forces of each stage cancel in
    // pairs and the total momentum changes by rounding only.
    std::vector<CCelestialBody> bodies;
    ASSERT_EQ(64, CClusterGenerator::Generate(64, 11, bodies));
    bodies[3].SetVelocity(bodies[3].GetVelocity() * 3.0); // some net momentum to keep
    bodies[10].SetVelocity(CVector3(1e4, -2e4, 5e3));
    const CVector3 before = Momentum(bodies);
    double scale = 0.0;
    for (const CCelestialBody& body : bodies) {
        scale += body.GetMass() * body.GetVelocity().Length();
    }
    const std::vector<CCelestialBody> after =
        Integrate(bodies, CClusterGenerator::RecommendedTimeStep(bodies) * 10, 100);
    ExpectNearVector(Momentum(after), before, 1e-13 * scale);
    EXPECT_FALSE(after[0].GetVelocity() == bodies[0].GetVelocity());
}

TEST(CIntegrator, EvaluateListWritesBackByIndex) {
    CBodyList list;
    ASSERT_EQ(0, list.Insert(MakeBody(4, 1e24, {0, 0, 0})));
    ASSERT_EQ(0, list.Insert(MakeBody(9, 1e24, {1e7, 0, 0})));
    ASSERT_EQ(0, list.Insert(MakeBody(2, 2e24, {0, 0, 1e7}, {}, 1)));
    CIntegrator integrator;
    ASSERT_EQ(integrator.EvaluateList(list), 0);
    CCelestialBody body;
    list.GetAt(0, body);
    ExpectNearVector(body.GetAcceleration(), {0.667, 0, 0}, 1e-15);
    EXPECT_NEAR(body.GetPotentialEnergy(), -kG * 1e48 / 1e7, 1e-13 * kG * 1e48 / 1e7);
    list.GetAt(2, body);
    EXPECT_EQ(body.GetId(), 2);
    // Pulled by the body below it and by the one at 45 degrees, sqrt(2) times as far.
    EXPECT_NEAR(body.GetAcceleration().z, -0.667 * (1 + 1 / (2 * std::sqrt(2.0))), 1e-15);
    EXPECT_EQ(body.GetPosition(), CVector3(0, 0, 1e7));

    // Beyond the capacity the first thousand are evaluated and the call reports the rest.
    CBodyList big;
    for (int i = 0; i <= CIntegrator::kCapacity; ++i) {
        CCelestialBody b = MakeBody(i, 1e20, {i * 1e5, 0, 0});
        b.SetAcceleration(CVector3(7, 7, 7));
        ASSERT_EQ(0, big.Insert(b));
    }
    EXPECT_EQ(integrator.EvaluateList(big), -1);
    big.GetAt(999, body);
    EXPECT_LT(body.GetAcceleration().x, 0.0); // the last in the row is pulled back along it
    EXPECT_LT(body.GetPotentialEnergy(), 0.0);
    big.GetAt(1000, body);
    EXPECT_EQ(body.GetAcceleration(), CVector3(7, 7, 7));
}

TEST(CIntegrator, ThreadCountSetting) {
    CIntegrator integrator;
    EXPECT_EQ(integrator.GetThreadCount(), 0);
    integrator.SetThreadCount(6);
    EXPECT_EQ(integrator.GetThreadCount(), 6);
    integrator.SetThreadCount(-2);
    EXPECT_EQ(integrator.GetThreadCount(), 0);
}

TEST(CIntegratorThreads, ResultsDoNotDependOnTheThreadCount) {
    std::vector<CCelestialBody> bodies;
    ASSERT_EQ(300, CClusterGenerator::Generate(300, 77, bodies));
    bodies[17].SetOmit(1);
    bodies[40].SetId(bodies[41].GetId()); // namesakes take the other path of the force loop
    const double dt = CClusterGenerator::RecommendedTimeStep(bodies) * 5;
    const std::vector<CCelestialBody> reference = Integrate(bodies, dt, 4, 1);
    for (int threads : {2, 3, 8, 0}) {
        SCOPED_TRACE(threads);
        const std::vector<CCelestialBody> other = Integrate(bodies, dt, 4, threads);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            ASSERT_TRUE(SameBits(other[i].GetPosition(), reference[i].GetPosition())) << i;
            ASSERT_TRUE(SameBits(other[i].GetVelocity(), reference[i].GetVelocity())) << i;
            ASSERT_TRUE(SameBits(other[i].GetAcceleration(), reference[i].GetAcceleration())) << i;
            ASSERT_TRUE(SameBits(other[i].GetPotentialEnergy(), reference[i].GetPotentialEnergy())) << i;
        }
    }

    // One integrator whose thread count changes from step to step, as a user may change it
    // between runs, and which evaluates in between.
    CIntegrator integrator;
    std::vector<CCelestialBody> state = bodies;
    const int counts[] = {8, 3, 1, 8};
    for (int threads : counts) {
        integrator.SetThreadCount(threads);
        Load(integrator, state);
        integrator.Evaluate();
        integrator.Step(dt);
        state = Read(integrator);
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        ASSERT_TRUE(SameBits(state[i].GetPosition(), reference[i].GetPosition())) << i;
        ASSERT_TRUE(SameBits(state[i].GetVelocity(), reference[i].GetVelocity())) << i;
    }
}

namespace {

// Keeps what a step reports of each slot. Slots are reported on the team's threads, each once,
// so every slot has an entry of its own.
class RecordingObserver final : public CIntegrator::StepObserver {
public:
    explicit RecordingObserver(int count) : starts(count), ends(count), calls(count, 0) {}

    void BodyStepped(int slot, const CIntegrator::StartState& start, const CCelestialBody& end) override {
        starts[slot] = start;
        ends[slot] = end;
        ++calls[slot];
    }

    std::vector<CIntegrator::StartState> starts;
    std::vector<CCelestialBody> ends;
    std::vector<int> calls;
};

} // namespace

// An observed step reports each body once, from whichever thread finished it: the start of the
// step with its own acceleration and potential energy, and the slot as the step left it. The
// step itself is the same with and without an observer.
TEST(CIntegratorThreads, ObserverSeesEachBodyOnceAtBothEndsOfTheStep) {
    std::vector<CCelestialBody> bodies;
    ASSERT_EQ(300, CClusterGenerator::Generate(300, 5, bodies));
    const double dt = CClusterGenerator::RecommendedTimeStep(bodies) * 5;
    const std::vector<CCelestialBody> plain = Integrate(bodies, dt, 1, 1);
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        CIntegrator integrator;
        integrator.SetThreadCount(threads);
        Load(integrator, bodies);
        RecordingObserver observer(static_cast<int>(bodies.size()));
        ASSERT_EQ(integrator.Step(dt, &observer), 0);
        const std::vector<CCelestialBody> stepped = Read(integrator);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            ASSERT_EQ(observer.calls[i], 1) << i;
            ASSERT_TRUE(SameBits(stepped[i].GetPosition(), plain[i].GetPosition())) << i;
            ASSERT_TRUE(SameBits(stepped[i].GetVelocity(), plain[i].GetVelocity())) << i;
            ASSERT_TRUE(SameBits(observer.ends[i].GetPosition(), stepped[i].GetPosition())) << i;
            ASSERT_TRUE(SameBits(observer.ends[i].GetVelocity(), stepped[i].GetVelocity())) << i;
            const CIntegrator::StartState& start = observer.starts[i];
            ASSERT_TRUE(SameBits(start.position, bodies[i].GetPosition())) << i;
            ASSERT_TRUE(SameBits(start.velocity, bodies[i].GetVelocity())) << i;
            // The acceleration and potential stored with the result are those of the start.
            ASSERT_TRUE(SameBits(start.acceleration, stepped[i].GetAcceleration())) << i;
            ASSERT_TRUE(SameBits(start.potentialEnergy, stepped[i].GetPotentialEnergy())) << i;
        }
    }
}
