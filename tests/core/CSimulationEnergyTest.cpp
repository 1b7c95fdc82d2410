#include "core/CSimulation.h"

#include "core/CBodyList.h"
#include "core/CGaussRadauIntegrator.h"
#include "core/CIntegrator.h"
#include "core/CStateBuffer.h"
#include "support/DrainedEngine.h"
#include "support/RecordingSink.h"
#include "units/CTimeMeasure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A loose cluster: every pair interacts, no pass is close.
std::vector<CCelestialBody> Cluster(int count) {
    std::vector<CCelestialBody> bodies;
    for (int i = 0; i < count; ++i) {
        CCelestialBody body;
        body.SetName("C");
        body.SetMass(1e24 * (1 + i % 5));
        body.SetPosition({1e9 * (i % 7) + 3e7 * i, 1e9 * (i % 3) - 2e7 * i, 5e8 * (i % 4)});
        body.SetVelocity({100.0 * (i % 5) - 200.0, 50.0 * (i % 3), -30.0 * (i % 2)});
        bodies.push_back(body);
    }
    return bodies;
}

// The energy of bodies from a fresh evaluation, summed in list order.
double FreshEnergy(const std::vector<CCelestialBody>& bodies) {
    CBodyList list;
    for (const CCelestialBody& body : bodies) {
        EXPECT_EQ(0, list.Insert(body));
    }
    CIntegrator integrator;
    EXPECT_EQ(integrator.EvaluateList(list), 0);
    double kinetic = 0.0;
    double potential = 0.0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CCelestialBody* body = list.GetPtrAt(i);
        const CVector3 v = body->GetVelocity();
        kinetic += 0.5 * body->GetMass() * (v.x * v.x + v.y * v.y + v.z * v.z);
        potential += body->GetPotentialEnergy();
    }
    return kinetic + potential / 2.0;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CSimulationEnergy, EachStepPublishesTheEnergyAtItsStartOnAnyThreadCount) {
    for (const auto choice :
         {CSimulation::IntegratorChoice::kRungeKutta4, CSimulation::IntegratorChoice::kGaussRadau15}) {
        double figures[2] = {};
        const int threads[2] = {1, 4};
        for (int t = 0; t < 2; ++t) {
            DrainedEngine e(Cluster(40), choice, 600.0);
            e.engine.SetThreadCount(threads[t]);
            double drift = 0.0;
            EXPECT_EQ(e.engine.GetEnergyDrift(drift), -1); // nothing stepped yet
            ASSERT_EQ(e.engine.StepOnce(), 0);
            const std::vector<CCelestialBody> before = e.Working();
            ASSERT_EQ(e.engine.StepOnce(), 0);
            EXPECT_TRUE(SameBits(e.engine.GetStepEnergy(), FreshEnergy(before)))
                << static_cast<int>(choice) << " " << threads[t];
            ASSERT_EQ(e.engine.GetEnergyDrift(drift), 0);
            figures[t] = e.engine.GetStepEnergy();
        }
        EXPECT_TRUE(SameBits(figures[0], figures[1])) << static_cast<int>(choice);
    }
}

// Single steps measure their drift from the first of them, as a run does from its first step;
// an edit between them starts it afresh. A day's step of a tight cluster drifts visibly.
TEST(CSimulationEnergy, SingleStepsMeasureTheirDriftFromTheFirstUntilAnEdit) {
    DrainedEngine e(Cluster(40), CSimulation::IntegratorChoice::kRungeKutta4, 86400.0);
    ASSERT_EQ(e.engine.StepOnce(), 0);
    const double first = e.engine.GetStepEnergy();
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(e.engine.StepOnce(), 0);
    }
    double drift = 0.0;
    ASSERT_EQ(e.engine.GetEnergyDrift(drift), 0);
    EXPECT_NE(drift, 0.0);
    EXPECT_TRUE(SameBits(drift, (e.engine.GetStepEnergy() - first) / std::fabs(first)));

    CCelestialBody body;
    ASSERT_EQ(e.engine.GetBodyCopyById(e.Working()[0].GetId(), body), 0);
    body.SetVelocity(body.GetVelocity() * 2.0);
    e.engine.UpdateBody(body);
    ASSERT_EQ(e.engine.StepOnce(), 0);
    ASSERT_EQ(e.engine.GetEnergyDrift(drift), 0);
    EXPECT_EQ(drift, 0.0);
}

// An engine running on its own thread, its states drained by a display thread, as the main frame
// runs it: the slots carry over from step to step, so only a real change reloads them.
class RunningEngine : public DrainedEngine {
public:
    RunningEngine(const std::vector<CCelestialBody>& bodies, double step)
        : DrainedEngine(bodies, CSimulation::IntegratorChoice::kRungeKutta4, step) {}
    ~RunningEngine() { Finish(); }
    RunningEngine(const RunningEngine&) = delete;
    RunningEngine& operator=(const RunningEngine&) = delete;

    void Start() {
        m_display = std::thread([this] {
            CBodyList state;
            while (buffer.Get(state) == 0 && state.GetTime() >= 0.0) {
            }
        });
        m_compute = std::thread([this] { engine.Run(buffer); });
    }
    // Polls until done holds; false after a minute, which only keeps a broken engine from hanging.
    static bool WaitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Waits until the run has made steps more steps after the time it has reached now.
    bool WaitForSteps(int steps, double step) {
        const double from = engine.GetSimulatedTime();
        return WaitFor([&] { return engine.GetSimulatedTime() >= from + steps * step; });
    }
    void Finish() {
        if (m_compute.joinable()) {
            engine.RequestPause();
            m_compute.join();
        }
        if (m_display.joinable()) {
            buffer.Abort(); // a run that never started leaves the display waiting
            m_display.join();
        }
    }

private:
    std::thread m_display;
    std::thread m_compute;
};

CCelestialBody Body(int id, double mass, double radius, const CVector3& position, const CVector3& velocity) {
    CCelestialBody body;
    body.SetId(id);
    body.SetMass(mass);
    body.SetRadius(radius);
    body.SetPosition(position);
    body.SetVelocity(velocity);
    return body;
}

// An edit during a run starts the drift afresh from the edited bodies. The edit sets the star
// moving: measured against the old reference the figure would be about 3e5.
TEST(CSimulationEnergy, ARunMeasuresItsDriftFromTheBodiesAsEditedDuringIt) {
    RecordingSink sink;
    constexpr double kHour = 3600.0;
    RunningEngine run({Body(0, 2.0e30, 7.0e8, {0, 0, 0}, {0, 0, 0}),
                       Body(1, 6.0e24, 6.4e6, {1.5e11, 0, 0}, {0, 0, 3.0e4}),
                       Body(2, 6.4e23, 3.4e6, {-2.3e11, 0, 0}, {0, 0, -2.4e4})},
                      kHour);
    run.Start();
    ASSERT_TRUE(run.WaitForSteps(5, kHour));
    double drift = 1.0;
    ASSERT_EQ(run.engine.GetEnergyDrift(drift), 0);
    EXPECT_LT(std::fabs(drift), 1e-6);
    EXPECT_LT(run.engine.GetStepEnergy(), 0.0); // bound

    CCelestialBody star;
    ASSERT_EQ(run.engine.GetBodyCopyById(0, star), 0);
    star.SetVelocity(0, 3.0e4, 0);
    run.engine.UpdateBody(star);
    ASSERT_TRUE(run.WaitForSteps(3, kHour));
    ASSERT_EQ(run.engine.GetEnergyDrift(drift), 0);
    EXPECT_GT(run.engine.GetStepEnergy(), 1e38); // a step that started from the edit
    EXPECT_LT(std::fabs(drift), 1e-6);
    run.Finish();
    EXPECT_TRUE(sink.Messages().empty());
}

// A merge on contact during a run starts the drift afresh too: the one body left keeps its energy
// exactly, while against the pair's bound energy the figure would be about 1.
TEST(CSimulationEnergy, ARunMeasuresItsDriftFromTheBodiesAsAMergeLeftThem) {
    RecordingSink sink;
    constexpr double kStep = 30.0;
    const std::vector<CCelestialBody> pair = {Body(0, 7.0e22, 1.7e6, {2.0e7, 0, 0}, {-1500.0, 3.0, 0}),
                                              Body(1, 6.0e24, 6.4e6, {0, 0, 0}, {20.0, 0, -1.0})};
    EXPECT_LT(FreshEnergy(pair), -1e30); // bound
    RunningEngine run(pair, kStep);
    run.engine.SetMergeOnContact(true);
    run.Start();
    ASSERT_TRUE(RunningEngine::WaitFor([&] { return run.engine.GetMergeCount() >= 1; }));
    ASSERT_TRUE(run.WaitForSteps(3, kStep));
    double drift = 1.0;
    ASSERT_EQ(run.engine.GetEnergyDrift(drift), 0);
    EXPECT_EQ(run.engine.GetBodyCount(), 1);
    EXPECT_GT(run.engine.GetStepEnergy(), 0.0); // the merged body's kinetic energy alone
    EXPECT_LT(std::fabs(drift), 1e-9);
    run.Finish();
}

} // namespace
