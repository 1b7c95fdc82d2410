#include "core/CClusterGenerator.h"
#include "core/CIntegrator.h"
#include "support/Energies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const CVector3& a, const CVector3& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Every field that the generator sets, bit for bit.
bool SameStar(const CCelestialBody& a, const CCelestialBody& b) {
    return a.GetId() == b.GetId() && std::strcmp(a.GetNameText(), b.GetNameText()) == 0 &&
           SameBits(a.GetMass(), b.GetMass()) && SameBits(a.GetRadius(), b.GetRadius()) &&
           a.GetColour() == b.GetColour() && SameBits(a.GetPosition(), b.GetPosition()) &&
           SameBits(a.GetVelocity(), b.GetVelocity()) && SameBits(a.GetKineticEnergy(), b.GetKineticEnergy());
}

// 2K / |U| with the potential as the integrator evaluates it: each body's share
// -G m_i sum m_j / r_ij, every pair counted from both ends.
double VirialRatio(const std::vector<CCelestialBody>& bodies) {
    const EnergySums sums = SumEnergies(bodies);
    return 2.0 * sums.kinetic / -sums.potential;
}

} // namespace

TEST(CClusterGenerator, RandomStreamFollowsThePublishedAlgorithms) {
    // splitmix64 from state 0, and xoshiro256** from the state (1, 2, 3, 4), worked by hand:
    // rotl(2 * 5, 7) * 9 = 11520; then s1 becomes 0; then rotl(262149 * 5, 7) * 9.
    std::uint64_t state = 0;
    EXPECT_EQ(CClusterGenerator::Random::SplitMix64(state), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(state, 0x9E3779B97F4A7C15ull);
    CClusterGenerator::Random random(1, 2, 3, 4);
    EXPECT_EQ(random.Next(), 11520u);
    EXPECT_EQ(random.Next(), 0u);
    EXPECT_EQ(random.Next(), 1509978240u);

    CClusterGenerator::Random unit(7);
    for (int i = 0; i < 1000; ++i) {
        const double u = unit.NextUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(CClusterGenerator, SameSeedSameBodiesOtherSeedOtherBodies) {
    std::vector<CCelestialBody> a;
    std::vector<CCelestialBody> b;
    std::vector<CCelestialBody> c;
    ASSERT_EQ(CClusterGenerator::Generate(200, 1234, a), 200);
    ASSERT_EQ(CClusterGenerator::Generate(200, 1234, b), 200);
    ASSERT_EQ(CClusterGenerator::Generate(200, 1235, c), 200);
    int differing = 0;
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(SameStar(a[i], b[i])) << i;
        differing += a[i].GetPosition() == c[i].GetPosition() ? 0 : 1;
    }
    EXPECT_EQ(differing, 200);
}

TEST(CClusterGenerator, ClustersAreBoundCentredAndAtRest) {
    struct Case {
        int count;
        std::uint64_t seed;
    };
    const Case cases[] = {{2, 1}, {3, 8}, {10, 2}, {100, 3}, {1000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<CCelestialBody> bodies;
        ASSERT_EQ(CClusterGenerator::Generate(c.count, c.seed, bodies), c.count);
        ASSERT_EQ(static_cast<int>(bodies.size()), c.count);

        const double ratio = VirialRatio(bodies);
        EXPECT_GE(ratio, 0.8);
        EXPECT_LE(ratio, 1.2);

        double mass = 0.0;
        double massSpeed = 0.0;
        double massDistance = 0.0;
        CVector3 momentum;
        CVector3 moment;
        for (const CCelestialBody& body : bodies) {
            mass += body.GetMass();
            massSpeed += body.GetMass() * body.GetVelocity().Length();
            massDistance += body.GetMass() * body.GetPosition().Length();
            momentum += body.GetVelocity() * body.GetMass();
            moment += body.GetPosition() * body.GetMass();
        }
        EXPECT_LT(momentum.Length(), 1e-12 * massSpeed);
        EXPECT_LT(moment.Length(), 1e-12 * massDistance);
        EXPECT_GT(massSpeed, 0.0);
    }
}

TEST(CClusterGenerator, StarsHaveSensibleRecords) {
    std::vector<CCelestialBody> bodies;
    ASSERT_EQ(500, CClusterGenerator::Generate(500, 21, bodies));
    std::set<int> colours;
    for (int i = 0; i < 500; ++i) {
        const CCelestialBody& star = bodies[i];
        EXPECT_EQ(star.GetId(), i);
        EXPECT_EQ(std::string(star.GetNameText()), "Estrella " + std::to_string(i + 1));
        EXPECT_GE(star.GetMass(), CClusterGenerator::kMinStarMass);
        EXPECT_LE(star.GetMass(), CClusterGenerator::kMaxStarMass);
        EXPECT_GT(star.GetRadius(), 1e7);
        EXPECT_LT(star.GetRadius(), 1e10);
        EXPECT_LT(star.GetPosition().Length(), 2.0 * CClusterGenerator::kClusterRadius);
        EXPECT_EQ(star.GetColour() & 0xFF000000, 0);
        EXPECT_EQ(star.GetOmit(), 0);
        EXPECT_EQ(star.GetVisible(), 1);
        colours.insert(star.GetColour());
        // The kinetic energy was recomputed after the velocities were last scaled.
        const double speed = star.GetVelocity().Length();
        EXPECT_DOUBLE_EQ(star.GetKineticEnergy(), speed * speed * star.GetMass() / 2.0);
    }
    EXPECT_GE(colours.size(), 4u);
    // Heavier stars are larger.
    for (int i = 1; i < 500; ++i) {
        EXPECT_EQ(bodies[i - 1].GetMass() < bodies[i].GetMass(),
                  bodies[i - 1].GetRadius() < bodies[i].GetRadius());
    }
}

TEST(CClusterGenerator, RefusesAnEmptyCluster) {
    std::vector<CCelestialBody> bodies(3);
    EXPECT_EQ(CClusterGenerator::Generate(0, 1, bodies), -1);
    EXPECT_TRUE(bodies.empty());
    EXPECT_EQ(CClusterGenerator::Generate(-5, 1, bodies), -1);
    EXPECT_EQ(CClusterGenerator::RecommendedTimeStep(bodies), 0.0);
    EXPECT_EQ(CClusterGenerator::RecommendedDistanceScale(bodies), 0.0);
}

TEST(CClusterGenerator, RecommendedTimeStepFollowsTheCrossingTime) {
    std::vector<CCelestialBody> bodies;
    ASSERT_EQ(300, CClusterGenerator::Generate(300, 9, bodies));
    const double dt = CClusterGenerator::RecommendedTimeStep(bodies);
    ASSERT_GT(dt, 0.0);

    // Twice the speed, half the crossing time.
    std::vector<CCelestialBody> faster = bodies;
    for (CCelestialBody& body : faster) {
        body.SetVelocity(body.GetVelocity() * 2.0);
    }
    EXPECT_NEAR(CClusterGenerator::RecommendedTimeStep(faster), dt / 2.0, 1e-12 * dt);

    // Twice the size at the same speeds, twice the crossing time.
    std::vector<CCelestialBody> wider = bodies;
    for (CCelestialBody& body : wider) {
        body.SetPosition(body.GetPosition() * 2.0);
    }
    EXPECT_NEAR(CClusterGenerator::RecommendedTimeStep(wider), dt * 2.0, 1e-12 * dt);

    // At rest the free-fall time takes over, so the step stays finite and positive.
    std::vector<CCelestialBody> still = bodies;
    for (CCelestialBody& body : still) {
        body.SetVelocity(CVector3());
    }
    const double stillStep = CClusterGenerator::RecommendedTimeStep(still);
    EXPECT_GT(stillStep, dt / 10.0);
    EXPECT_LT(stillStep, dt * 10.0);
}

TEST(CClusterGenerator, RecommendedTimeStepResolvesTheStartOfARun) {
    // Over the first eighth of a crossing the step keeps the energy of small clusters, whose
    // stars come closest, to a few parts in a million. (Later, close passes between point masses
    // can always outrun a fixed step.)
    CIntegrator integrator;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<CCelestialBody> bodies;
        ASSERT_EQ(30, CClusterGenerator::Generate(30, seed, bodies));
        const double dt = CClusterGenerator::RecommendedTimeStep(bodies);
        const double e0 = TotalEnergy(bodies);
        const CVector3 start = bodies[0].GetPosition();
        for (int step = 0; step < 250; ++step) {
            integrator.Clear();
            for (const CCelestialBody& body : bodies) {
                ASSERT_EQ(0, integrator.Add(body));
            }
            integrator.Step(dt);
            for (int i = 0; i < integrator.GetCount(); ++i) {
                integrator.Get(i, bodies[i]);
            }
        }
        EXPECT_LT(std::fabs((TotalEnergy(bodies) - e0) / e0), 1e-5);
        EXPECT_GT((bodies[0].GetPosition() - start).Length(), 0.0);
    }
}

TEST(CClusterGenerator, RecommendedScaleFitsTheClusterInTheView) {
    for (int count : {5, 100, 1000}) {
        SCOPED_TRACE(count);
        std::vector<CCelestialBody> bodies;
        ASSERT_EQ(count, CClusterGenerator::Generate(count, 31, bodies));
        const double scale = CClusterGenerator::RecommendedDistanceScale(bodies);
        ASSERT_GT(scale, 0.0);
        double farthest = 0.0;
        for (const CCelestialBody& body : bodies) {
            // The view's origin sits 250 px from its left edge and 300 px from its top.
            const double x = body.GetPosition().x / scale;
            const double z = body.GetPosition().z / scale;
            EXPECT_GT(x, -250.0);
            EXPECT_LT(x, 1024.0 - 250.0);
            EXPECT_LT(z, 300.0);
            EXPECT_GT(z, -(768.0 - 300.0));
            farthest = std::max({farthest, std::fabs(x), std::fabs(z)});
        }
        // And it is not needlessly small on the screen.
        EXPECT_GT(farthest, 200.0);
    }
}
