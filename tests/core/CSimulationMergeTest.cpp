#include "core/CSimulation.h"

#include "core/CClusterGenerator.h"
#include "core/CIntegrator.h"
#include "core/CStateBuffer.h"
#include "support/DrainedEngine.h"
#include "support/Measures.h"
#include "support/RecordingSink.h"
#include "units/CTimeMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Choice = CSimulation::IntegratorChoice;

CCelestialBody Sphere(const char* name, double mass, double radius, const CVector3& position,
                      const CVector3& velocity = {}) {
    CCelestialBody body;
    body.SetName(name);
    body.SetMass(mass);
    body.SetRadius(radius);
    body.SetPosition(position);
    body.SetVelocity(velocity);
    return body;
}

using MergeEngine = DrainedEngine;

// A planet and a moon falling onto each other along x, the moon listed first.
std::vector<CCelestialBody> HeadOn() {
    return {Sphere("Pequeño", 7.0e22, 1.7e6, {2.0e7, 0, 0}, {-1500.0, 3.0, 0}),
            Sphere("Grande", 6.0e24, 6.4e6, {0, 0, 0}, {20.0, 0, -1.0})};
}

const char* ChoiceName(Choice choice) {
    return choice == Choice::kRungeKutta4 ? "RK4" : "Gauss-Radau";
}

struct Integrator {
    const char* name;
    Choice choice;
};

void PrintTo(const Integrator& integrator, std::ostream* os) {
    *os << integrator.name;
}

class CSimulationMerge : public ::testing::TestWithParam<Integrator> {
protected:
    RecordingSink m_sink;
};

INSTANTIATE_TEST_SUITE_P(Integrators, CSimulationMerge,
                         ::testing::Values(Integrator{"Rk4", Choice::kRungeKutta4},
                                           Integrator{"GaussRadau", Choice::kGaussRadau15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CSimulationMerge, AHeadOnCourseEndsInOneBodyWithThePairsMomentum) {
    MergeEngine run(HeadOn(), GetParam().choice, 30.0);
    EXPECT_FALSE(run.engine.GetMergeOnContact()); // off unless chosen
    run.engine.SetMergeOnContact(true);
    run.Run(400);
    EXPECT_EQ(m_sink.Messages(), std::vector<std::string>{});
    EXPECT_EQ(run.engine.GetRunState(), CSimulation::kPaused); // the budget, not a failure
    const std::vector<CCelestialBody> left = run.Working();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(run.lastShownCount, 1); // the display saw the merged state

    const std::vector<CSimulation::MergeEvent> merges = run.engine.TakeMerges();
    ASSERT_EQ(merges.size(), 1u);
    EXPECT_TRUE(run.engine.TakeMerges().empty());
    EXPECT_EQ(run.engine.GetMergeCount(), 1u);
    const CSimulation::MergeEvent& merge = merges.front();
    EXPECT_EQ(CSimulation::MergeMessage(merge), "Fusión: Grande absorbe a Pequeño");
    EXPECT_EQ(merge.absorbed.GetId(), 0);
    EXPECT_EQ(merge.survivor.GetId(), 1);
    EXPECT_EQ(run.engine.GetLastMergeTime(), merge.time);
    EXPECT_GT(merge.time, 0.0);
    EXPECT_LT(merge.time, run.engine.GetSimulatedTime());
    // They did touch when they merged.
    const CVector3 gap = merge.absorbed.GetPosition() - merge.survivor.GetPosition();
    EXPECT_LT(std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z), 1.7e6 + 6.4e6);

    const CCelestialBody& body = left.front();
    EXPECT_EQ(body.GetId(), 1);
    EXPECT_STREQ(body.GetNameText(), "Grande");
    EXPECT_EQ(body.GetMass(), 6.0e24 + 7.0e22);
    EXPECT_DOUBLE_EQ(body.GetRadius(), std::cbrt(std::pow(1.7e6, 3) + std::pow(6.4e6, 3)));
    // Alone, the body keeps the velocity the merge gave it: the pair's momentum, to the last bits.
    const CVector3 before = merge.absorbed.GetVelocity() * merge.absorbed.GetMass() +
                            merge.survivor.GetVelocity() * merge.survivor.GetMass();
    const CVector3 after = body.GetVelocity() * body.GetMass();
    const double scale = 7.0e22 * 1500.0;
    EXPECT_LE(std::fabs(after.x - before.x) / scale, 1e-15);
    EXPECT_LE(std::fabs(after.y - before.y) / scale, 1e-15);
    EXPECT_LE(std::fabs(after.z - before.z) / scale, 1e-15);

    // As a removal during a run: the initial bodies, which a stop puts back, are both there.
    EXPECT_EQ(run.engine.GetInitialList().GetCount(), 2);
}

// The same course, merging left as it starts: the bodies pass through each other.
TEST(CSimulationMergeOff, TheBodiesOfAHeadOnCourseStayTwo) {
    RecordingSink sink;
    MergeEngine run(HeadOn(), Choice::kRungeKutta4, 30.0);
    run.Run(400);
    EXPECT_EQ(run.engine.GetBodyCount(), 2);
    EXPECT_EQ(run.lastShownCount, 2);
    EXPECT_EQ(run.engine.GetMergeCount(), 0u);
    EXPECT_TRUE(run.engine.TakeMerges().empty());
}

// Three bodies in a row, each touching the next: the lowest ids merge first, and the body they
// make then takes the third, within the one step.
TEST(CSimulationMergeOrder, AChainMergesPairByPairInTheOrderOfTheIds) {
    RecordingSink sink;
    MergeEngine run({Sphere("A", 1.0e20, 1.0e6, {0, 0, 0}), Sphere("B", 3.0e20, 1.0e6, {1.5e6, 0, 0}),
                     Sphere("C", 2.0e20, 1.0e6, {3.0e6, 0, 0})},
                    Choice::kRungeKutta4, 1.0);
    run.engine.SetMergeOnContact(true);
    ASSERT_EQ(run.engine.StepOnce(), 0);
    ASSERT_EQ(run.engine.GetBodyCount(), 1);
    const std::vector<CSimulation::MergeEvent> merges = run.engine.TakeMerges();
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(CSimulation::MergeMessage(merges[0]), "Fusión: B absorbe a A");
    EXPECT_EQ(CSimulation::MergeMessage(merges[1]), "Fusión: B absorbe a C");
    EXPECT_EQ(merges[1].survivor.GetMass(), 4.0e20); // B as the first merge left it
    EXPECT_EQ(run.Working().front().GetMass(), 6.0e20);
    EXPECT_EQ(run.Working().front().GetId(), 1);
}

// A record names the bodies its step started from: after a merge, one fewer.
TEST(CSimulationMergeRecording, TheRecordsAfterAMergeNameTheBodiesLeft) {
    RecordingSink sink;
    MergeEngine run(HeadOn(), Choice::kRungeKutta4, 30.0);
    run.engine.SetMergeOnContact(true);
    ASSERT_EQ(run.engine.SetRecording(1), 0);
    run.Run(400);
    ASSERT_EQ(run.engine.GetMergeCount(), 1u);
    const double mergeTime = run.engine.GetLastMergeTime();
    ASSERT_EQ(run.engine.GetHistoryCount(), 400);
    for (int i = 0; i < run.engine.GetHistoryCount(); ++i) {
        const CRunHistory::Record record = run.engine.GetHistoryState(i);
        // A record stamped t holds the state at t - dt, where the step started.
        const int expected = record->GetTime() - 30.0 < mergeTime ? 2 : 1;
        ASSERT_EQ(record->GetCount(), expected) << "record " << i;
    }
    CCelestialBody body;
    EXPECT_EQ(run.engine.GetHistoryBody(399, 0, body), -1);
    EXPECT_EQ(run.engine.GetHistoryBody(399, 1, body), 0);
    EXPECT_EQ(body.GetMass(), 6.0e24 + 7.0e22);
}

// Large stars in a cluster, many of them touching: the merges and every state after them are
// the same, bit for bit, on one thread or several.
TEST(CSimulationMergeThreads, ACrowdedClusterMergesAlikeOnOneAndOnSeveralThreads) {
    RecordingSink sink;
    std::vector<CCelestialBody> stars;
    ASSERT_EQ(CClusterGenerator::Generate(240, 3, stars), 240);
    for (CCelestialBody& star : stars) {
        star.SetRadius(4.0e12);
    }
    const double step = CClusterGenerator::RecommendedTimeStep(stars);
    std::vector<std::vector<CCelestialBody>> ends;
    std::vector<std::vector<std::string>> texts;
    for (const int threads : {1, 4}) {
        for (const Choice choice : {Choice::kRungeKutta4, Choice::kGaussRadau15}) {
            MergeEngine run(stars, choice, step);
            run.engine.SetThreadCount(threads);
            run.engine.SetMergeOnContact(true);
            run.Run(40);
            std::vector<std::string> said;
            for (const CSimulation::MergeEvent& merge : run.engine.TakeMerges()) {
                said.push_back(CSimulation::MergeMessage(merge) + " @" + std::to_string(merge.time));
            }
            EXPECT_GT(said.size(), 3u) << ChoiceName(choice);
            ends.push_back(run.Working());
            texts.push_back(said);
        }
    }
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "RK4" : "Gauss-Radau");
        EXPECT_EQ(texts[k], texts[k + 2]);
        const std::vector<CCelestialBody>& one = ends[k];
        const std::vector<CCelestialBody>& several = ends[k + 2];
        ASSERT_EQ(one.size(), several.size());
        for (std::size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(one[i].GetId(), several[i].GetId());
            const CVector3 pa = one[i].GetPosition();
            const CVector3 pb = several[i].GetPosition();
            const CVector3 va = one[i].GetVelocity();
            const CVector3 vb = several[i].GetVelocity();
            EXPECT_EQ(std::memcmp(&pa, &pb, sizeof pa), 0) << one[i].GetNameText();
            EXPECT_EQ(std::memcmp(&va, &vb, sizeof va), 0) << one[i].GetNameText();
            EXPECT_EQ(one[i].GetMass(), several[i].GetMass());
            EXPECT_EQ(one[i].GetRadius(), several[i].GetRadius());
        }
    }
}

} // namespace
