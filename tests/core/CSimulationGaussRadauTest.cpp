#include "core/CSimulation.h"

#include "core/CGaussRadauIntegrator.h"
#include "core/CIntegrator.h"
#include "core/CStateBuffer.h"
#include "support/DrainedEngine.h"
#include "support/Measures.h"
#include "support/RecordingSink.h"
#include "support/SameMotion.h"
#include "units/CTimeMeasure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kStep = 60.0; // s

CCelestialBody MakeBody(const char* name, double mass, const CVector3& position,
                        const CVector3& velocity = {}) {
    CCelestialBody body;
    body.SetName(name);
    body.SetMass(mass);
    body.SetPosition(position);
    body.SetVelocity(velocity);
    return body;
}

// An engine on the Gauss-Radau integrator with the given bodies, stepping by kStep.
struct RadauEngine : DrainedEngine {
    explicit RadauEngine(const std::vector<CCelestialBody>& bodies)
        : DrainedEngine(bodies, CSimulation::IntegratorChoice::kGaussRadau15, kStep) {}
};

// Steps the bodies with the integrator itself, loading them once (carried) or before every
// step (afresh).
std::vector<CCelestialBody> Reference(std::vector<CCelestialBody> bodies, int steps, bool afresh) {
    CGaussRadauIntegrator integrator;
    for (int s = 0; s < steps; ++s) {
        if (afresh || s == 0) {
            integrator.Clear();
            for (const CCelestialBody& body : bodies) {
                EXPECT_EQ(0, integrator.Add(body));
            }
        }
        EXPECT_EQ(integrator.Step(kStep), 0);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            integrator.Get(static_cast<int>(i), bodies[i]);
        }
    }
    return bodies;
}

// A light moon on an eccentric orbit about a planet: each step needs several sub-steps.
std::vector<CCelestialBody> Moon() {
    return {MakeBody("Planeta", 6e24, {0, 0, 0}), MakeBody("Luna", 7e22, {1e7, 0, 0}, {0, 0, 8000})};
}

} // namespace

TEST(CSimulationGaussRadau, Rk4IsTheDefaultChoice) {
    CSimulation engine;
    EXPECT_EQ(engine.GetIntegratorChoice(), CSimulation::IntegratorChoice::kRungeKutta4);
}

TEST(CSimulationGaussRadau, ARunCarriesItsSubStepsOnWhileEverySingleStepStartsAfresh) {
    const std::vector<CCelestialBody> start = Moon();
    RadauEngine run(start);
    run.Run(6);
    const std::vector<CCelestialBody> carried = run.Working();
    EXPECT_TRUE(SameMotion(carried, Reference(RadauEngine(start).Working(), 6, false)));

    RadauEngine stepped(start);
    for (int s = 0; s < 6; ++s) {
        ASSERT_EQ(stepped.engine.StepOnce(), 0);
    }
    EXPECT_TRUE(SameMotion(stepped.Working(), Reference(RadauEngine(start).Working(), 6, true)));
    EXPECT_FALSE(SameMotion(stepped.Working(), carried));
}

TEST(CSimulationGaussRadau, ChangingTheIntegratorStartsTheNextStepFromTheWorkingBodies) {
    const std::vector<CCelestialBody> start = Moon();
    RadauEngine engine(start);
    engine.engine.SetIntegratorChoice(CSimulation::IntegratorChoice::kRungeKutta4);
    engine.Run(3);
    engine.engine.RequestPause();
    const std::vector<CCelestialBody> afterRk4 = engine.Working();
    engine.engine.SetIntegratorChoice(CSimulation::IntegratorChoice::kGaussRadau15);
    engine.Run(3);
    EXPECT_TRUE(SameMotion(engine.Working(), Reference(afterRk4, 3, false)));
}

TEST(CSimulationGaussRadau, AHeadOnCollisionPausesAtTheLastGoodStateWithOneMessage) {
    const std::vector<CCelestialBody> start = {MakeBody("Lejano", 1e12, {1e12, 0, 0}),
                                               MakeBody("Tierra", 6e24, {0, 0, 0}),
                                               MakeBody("Gemela", 6e24, {1e7, 0, 0})};
    // The last good state, one single step at a time.
    RadauEngine reference(start);
    int good = 0;
    {
        RecordingSink quiet;
        while (good < 100 && reference.engine.StepOnce() == 0) {
            ++good;
        }
    }
    ASSERT_LT(good, 100);

    RecordingSink sink;
    RadauEngine run(start);
    run.engine.SetRecording(1);
    run.Run(100);
    EXPECT_EQ(run.engine.GetRunState(), CSimulation::kPaused);
    EXPECT_TRUE(run.engine.EndedOnNonFiniteState());
    EXPECT_EQ(sink.Messages(),
              std::vector<std::string>{"El cálculo se ha detenido: el encuentro entre Tierra y "
                                       "Gemela necesita un paso demasiado pequeño."});
    EXPECT_DOUBLE_EQ(run.engine.GetSimulatedTime(), good * kStep);
    EXPECT_EQ(run.engine.GetHistoryCount(), good);
    // Far from each other until the fall, both runs hold the same places to within the bits a
    // carried predictor changes.
    const std::vector<CCelestialBody> end = run.Working();
    const std::vector<CCelestialBody> expected = reference.Working();
    for (std::size_t i = 0; i < end.size(); ++i) {
        EXPECT_LT((end[i].GetPosition() - expected[i].GetPosition()).Length(), 1.0) << i;
    }
}
