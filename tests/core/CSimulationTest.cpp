#include "core/CSimulation.h"

#include "core/CIntegrator.h"
#include "core/CStateBuffer.h"
#include "support/Bodies.h"
#include "support/Measures.h"
#include "support/RecordingSink.h"
#include "support/StateReads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr double kHour = 3600.0;
constexpr double kG = CIntegrator::kG;
constexpr double kMass = 1.0e24;    // kg
constexpr double kSeparation = 1e9; // m: an hour's step moves these bodies a few hundred metres

const std::string kMemoryLimitMessage = "Grabación detenida: se alcanzó el límite de memoria.";

std::vector<double> Multiples(double step, int first, int last) {
    std::vector<double> out;
    for (int k = first; k <= last; ++k) {
        out.push_back(step * k);
    }
    return out;
}

class CSimulationTest : public ::testing::Test {
protected:
    void SetUp() override { m_engine.SetIntegrator(m_integrator.get()); }

    // Two bodies at rest on the x axis: they fall towards each other along x only.
    void AddPair() {
        AddBody(kMass, {0, 0, 0});
        AddBody(kMass, {kSeparation, 0, 0});
    }
    int AddBody(double mass, const CVector3& position, const CVector3& velocity = {}) {
        CCelestialBody body = MakeBody(-1, mass, position, velocity);
        return m_engine.InsertBody(body, -1);
    }
    // Takes every pending state without waiting; the times in order.
    std::vector<double> Drain() {
        std::vector<double> times;
        CBodyList state;
        while (m_buffer.GetCount() > 0) {
            EXPECT_EQ(m_buffer.Get(state), 0);
            times.push_back(state.GetTime());
        }
        return times;
    }
    void RunSteps(long long steps) {
        m_engine.SetStepBudget(steps);
        m_engine.Run(m_buffer);
    }

    RecordingSink m_sink;
    std::unique_ptr<CIntegrator> m_integrator = std::make_unique<CIntegrator>();
    CSimulation m_engine;
    CStateBuffer m_buffer;
};

} // namespace

// ---- Construction and settings.

TEST(CSimulation, StartsStoppedWithTheDefaultSettings) {
    CSimulation engine;
    const CTimeMeasure step = engine.GetTimeStep();
    EXPECT_EQ(step.GetUnit(), 2);
    EXPECT_EQ(step.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(step.GetValueSI(), 3600.0);
    const CVelocityMeasure velocity = engine.GetVelocityScale();
    EXPECT_EQ(velocity.GetUnit(), 1);
    EXPECT_EQ(velocity.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(velocity.GetValueSI(), 1000.0);
    const CDistanceMeasure distance = engine.GetDistanceScale();
    EXPECT_EQ(distance.GetUnit(), 1);
    EXPECT_EQ(distance.GetValue(), 100.0);
    EXPECT_DOUBLE_EQ(engine.GetDistanceScaleSI(), 1.0e5);

    EXPECT_EQ(engine.GetRunState(), CSimulation::kStopped);
    EXPECT_EQ(engine.IsRunning(), 0);
    EXPECT_EQ(engine.GetSimulatedTime(), 0.0);
    EXPECT_EQ(engine.GetRecording(), 0);
    EXPECT_EQ(engine.GetHistoryCount(), 0);
    EXPECT_EQ(engine.GetFrameMode(), 0);
    EXPECT_EQ(engine.GetChosenBodyId(), -1);
    EXPECT_EQ(engine.GetFrameOrigin(), CVector3());
    EXPECT_EQ(engine.GetFrameVelocity(), CVector3());
    EXPECT_EQ(engine.GetIntegrator(), nullptr);
    EXPECT_EQ(engine.GetThreadCount(), 0);
    EXPECT_EQ(engine.GetBodyCount(), 0);

    // The process's own groups; a quarter of the machine at most.
    const std::size_t quarter = static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) *
                                static_cast<std::size_t>(sysconf(_SC_PAGE_SIZE)) / 4;
    EXPECT_EQ(engine.GetRecordingMemoryBudget(),
              CSimulation::DefaultRecordingBudget("/proc/self/cgroup", "/sys/fs/cgroup"));
    EXPECT_LE(engine.GetRecordingMemoryBudget(), quarter);
}

TEST(CSimulation, KeepsEachSettingApart) {
    CSimulation engine;
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kDays);
    step.SetValue(2.0);
    CVelocityMeasure velocity;
    velocity.SetUnit(CVelocityMeasure::kTenThousandKmPerHour);
    velocity.SetValue(1.5);
    CDistanceMeasure distance;
    distance.SetUnit(CDistanceMeasure::kAstronomicalUnits);
    distance.SetValue(0.005);
    EXPECT_EQ(engine.SetTimeStep(step), 0);
    EXPECT_EQ(engine.SetVelocityScale(velocity), 0);
    EXPECT_EQ(engine.SetDistanceScale(distance), 0);

    EXPECT_EQ(engine.GetTimeStep().GetUnit(), 3);
    EXPECT_DOUBLE_EQ(engine.GetTimeStep().GetValueSI(), 2 * 86400.0);
    EXPECT_EQ(engine.GetVelocityScale().GetUnit(), 7);
    EXPECT_EQ(engine.GetVelocityScale().GetValue(), 1.5);
    EXPECT_EQ(engine.GetDistanceScale().GetUnit(), 4);
    EXPECT_DOUBLE_EQ(engine.GetDistanceScaleSI(), distance.GetValueSI());

    // The engine keeps its own copy.
    step.SetValue(9.0);
    EXPECT_EQ(engine.GetTimeStep().GetValue(), 2.0);
}

TEST(CSimulation, RefusesATimeStepThatIsNotFiniteOrNotAboveZero) {
    struct Case {
        const char* name;
        int unit; // 0 s, 2 hora, 4 año
        double value;
        bool accepted;
    };
    const Case cases[] = {
        {"zero", 0, 0.0, false},
        {"negative zero", 2, -0.0, false},
        {"an hour backwards", 2, -1.0, false},
        {"not a number", 0, std::nan(""), false},
        {"infinite", 0, HUGE_VAL, false},
        {"finite in years, infinite in seconds", 4, 1e302, false},
        {"the smallest positive double", 0, 5e-324, true},
        {"a thousand years", 4, 1000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimulation engine;
        CTimeMeasure old;
        old.SetUnit(CTimeMeasure::kDays);
        old.SetValue(2.0);
        ASSERT_EQ(engine.SetTimeStep(old), 0);
        CTimeMeasure step;
        step.SetUnit(c.unit);
        step.SetValue(c.value);
        EXPECT_EQ(engine.SetTimeStep(step), c.accepted ? 0 : -1);
        const CTimeMeasure kept = engine.GetTimeStep();
        EXPECT_EQ(kept.GetUnit(), c.accepted ? c.unit : 3);
        EXPECT_EQ(kept.GetValue(), c.accepted ? c.value : 2.0);
    }
}

// The engine holds to the same scale rule as the document, whoever calls it: a refused scale
// leaves the old one, unit and value, in place.
TEST(CSimulation, RefusesAScaleTheScaleRuleRefuses) {
    struct Case {
        const char* name;
        int unit; // distance 0 m, 4 UA; velocity 0 m/s, 4 UA/s, 5 m/h
        double value;
        bool accepted;
    };
    const Case cases[] = {
        {"zero", 0, 0.0, false},
        {"negative zero", 0, -0.0, false},
        {"below zero", 4, -1.0, false},
        {"not a number", 0, std::nan(""), false},
        {"infinite", 0, HUGE_VAL, false},
        {"a denormal", 0, 1e-310, false},
        {"finite in its unit, infinite in SI", 4, 1e302, false},
        {"the smallest normal number", 0, 2.2250738585072014e-308, true},
        {"one in the largest unit", 4, 1.0, true},
    };
    struct Setter {
        const char* name;
        std::function<int(CSimulation&, int, double)> set;
        std::function<std::pair<int, double>(const CSimulation&)> get;
    };
    const Setter setters[] = {
        {"SetDistanceScale",
         [](CSimulation& engine, int unit, double value) {
             return engine.SetDistanceScale(MeasureIn<CDistanceMeasure>(unit, value));
         },
         [](const CSimulation& engine) {
             const CDistanceMeasure scale = engine.GetDistanceScale();
             return std::make_pair(scale.GetUnit(), scale.GetValue());
         }},
        {"SetVelocityScale",
         [](CSimulation& engine, int unit, double value) {
             return engine.SetVelocityScale(MeasureIn<CVelocityMeasure>(unit, value));
         },
         [](const CSimulation& engine) {
             const CVelocityMeasure scale = engine.GetVelocityScale();
             return std::make_pair(scale.GetUnit(), scale.GetValue());
         }},
    };
    for (const Setter& setter : setters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(setter.name) + ": " + c.name);
            CSimulation engine;
            ASSERT_EQ(setter.set(engine, 1, 2.0), 0);
            EXPECT_EQ(setter.set(engine, c.unit, c.value), c.accepted ? 0 : -1);
            const std::pair<int, double> kept = setter.get(engine);
            EXPECT_EQ(kept.first, c.accepted ? c.unit : 1);
            EXPECT_EQ(kept.second, c.accepted ? c.value : 2.0);
        }
    }
}

TEST_F(CSimulationTest, AppliesTheThreadCountToTheIntegrator) {
    m_engine.SetThreadCount(3);
    EXPECT_EQ(m_engine.GetThreadCount(), 3);
    EXPECT_EQ(m_integrator->GetThreadCount(), 3);

    auto other = std::make_unique<CIntegrator>();
    m_engine.SetIntegrator(other.get());
    EXPECT_EQ(other->GetThreadCount(), 3);

    // Whatever was done to the integrator meanwhile, a step runs with the engine's setting.
    AddPair();
    other->SetThreadCount(7);
    m_engine.StepOnce();
    EXPECT_EQ(other->GetThreadCount(), 3);
    other->SetThreadCount(5);
    RunSteps(1);
    EXPECT_EQ(other->GetThreadCount(), 3);

    m_engine.SetThreadCount(-4);
    EXPECT_EQ(m_engine.GetThreadCount(), 0);
    EXPECT_EQ(other->GetThreadCount(), 0);
}

// ---- Bodies.

TEST_F(CSimulationTest, InsertBodyGivesTheSmallestFreeId) {
    struct Case {
        std::vector<int> ids;
        int expected;
    };
    const Case cases[] = {{{0, 1, 3}, 2}, {{1, 2}, 0}, {{}, 0}, {{0, 1, 2}, 3}, {{5, 0}, 1}};
    for (const Case& c : cases) {
        m_engine.ClearAll();
        for (int id : c.ids) {
            CCelestialBody body = MakeBody(-1, 1.0, {});
            ASSERT_EQ(m_engine.InsertBody(body, id), id);
            EXPECT_EQ(body.GetId(), id);
        }
        EXPECT_EQ(m_engine.NextFreeId(), c.expected);
        CCelestialBody body = MakeBody(-1, 2.0, {1, 2, 3});
        EXPECT_EQ(m_engine.InsertBody(body, -1), c.expected);
        EXPECT_EQ(body.GetId(), c.expected) << "the caller sees the id given";

        std::vector<int> ids = c.ids;
        ids.push_back(c.expected);
        EXPECT_EQ(Ids(m_engine.GetWorkingList()), ids);
        EXPECT_EQ(Ids(m_engine.GetInitialList()), ids);
        CCelestialBody stored;
        ASSERT_EQ(m_engine.GetBodyCopyById(c.expected, stored), 0);
        EXPECT_EQ(stored.GetMass(), 2.0);
    }
}

TEST_F(CSimulationTest, InsertBodyStopsAPausedEngine) {
    AddPair();
    m_engine.RequestPause();
    ASSERT_EQ(m_engine.GetRunState(), CSimulation::kPaused);
    EXPECT_EQ(AddBody(1.0, {5, 5, 5}), 2);
    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kStopped);
}

TEST_F(CSimulationTest, InsertBodyRefusesAFullScenarioAndChangesNothing) {
    for (int i = 0; i < CSimulation::kMaxBodies; ++i) {
        CCelestialBody body = MakeBody(-1, 1.0, {static_cast<double>(i), 0, 0});
        ASSERT_EQ(m_engine.InsertBody(body, i), i);
    }
    struct Case {
        const char* name;
        bool trimWorking; // leave one place free in the working list only
    };
    for (const Case& c : {Case{"both full", false}, Case{"initial full", true}}) {
        SCOPED_TRACE(c.name);
        m_engine.RequestPause();
        if (c.trimWorking) {
            m_engine.RemoveBody(5);
        }
        const int working = m_engine.GetBodyCount();
        CCelestialBody body = MakeBody(-1, 1.0, {});
        EXPECT_EQ(m_engine.InsertBody(body, -1), -1);
        EXPECT_EQ(body.GetId(), -1);
        EXPECT_EQ(m_engine.GetBodyCount(), working);
        EXPECT_EQ(m_engine.GetInitialList().GetCount(), CSimulation::kMaxBodies);
        EXPECT_EQ(m_engine.GetRunState(), CSimulation::kPaused) << "a refused insertion stops nothing";
    }
}

TEST_F(CSimulationTest, UpdateAndRemoveTouchTheInitialBodiesOnlyWhenStopped) {
    struct Case {
        const char* name;
        bool paused;
    };
    for (const Case& c : {Case{"stopped", false}, Case{"paused", true}}) {
        SCOPED_TRACE(c.name);
        m_engine.ClearAll();
        m_engine.RequestStop();
        AddBody(1.0, {1, 0, 0});
        AddBody(2.0, {2, 0, 0});
        AddBody(3.0, {3, 0, 0});
        if (c.paused) {
            m_engine.RequestPause();
        }

        CCelestialBody changed = MakeBody(1, 20.0, {200, 0, 0});
        m_engine.UpdateBody(changed);
        CCelestialBody working;
        ASSERT_EQ(m_engine.GetBodyCopyById(1, working), 0);
        EXPECT_EQ(working.GetMass(), 20.0);
        CCelestialBody initial;
        ASSERT_EQ(m_engine.GetInitialList().GetById(1, initial), 0);
        EXPECT_EQ(initial.GetMass(), c.paused ? 2.0 : 20.0);

        m_engine.RemoveBody(0);
        EXPECT_EQ(Ids(m_engine.GetWorkingList()), (std::vector<int>{1, 2}));
        EXPECT_EQ(Ids(m_engine.GetInitialList()),
                  c.paused ? (std::vector<int>{0, 1, 2}) : (std::vector<int>{1, 2}));
    }
}

TEST_F(CSimulationTest, LookupsHandOutCopiesAndReportMisses) {
    AddBody(4.0, {1, 2, 3});
    CCelestialBody out = MakeBody(77, 0.0, {});
    EXPECT_EQ(m_engine.GetBody(1, out), -1);
    EXPECT_EQ(m_engine.GetBody(-1, out), -1);
    EXPECT_EQ(m_engine.GetBodyCopyById(1, out), -1);
    EXPECT_EQ(out.GetId(), 77);
    EXPECT_EQ(m_engine.GetBodyPtr(1), nullptr);
    EXPECT_EQ(m_engine.GetBodyById(1), nullptr);

    ASSERT_EQ(m_engine.GetBody(0, out), 0);
    EXPECT_EQ(out.GetPosition(), CVector3(1, 2, 3));
    out.SetMass(99.0);
    EXPECT_EQ(m_engine.GetBodyPtr(0)->GetMass(), 4.0);
    EXPECT_EQ(m_engine.GetBodyById(0), m_engine.GetBodyPtr(0));
}

TEST_F(CSimulationTest, SetInitialFromWorkingAndClearAll) {
    AddPair();
    m_engine.SetRecording(1);
    m_engine.StepOnce();
    m_engine.SetInitialFromWorking();
    EXPECT_EQ(Positions(m_engine.GetInitialList()), Positions(m_engine.GetWorkingList()));
    EXPECT_NE(Positions(m_engine.GetInitialList())[0], CVector3());

    m_engine.ClearAll();
    EXPECT_EQ(m_engine.GetBodyCount(), 0);
    EXPECT_EQ(m_engine.GetInitialList().GetCount(), 0);
    EXPECT_EQ(m_engine.GetHistoryCount(), 0);
}

// ---- Steps and recording.

TEST_F(CSimulationTest, ThreeRecordedStepsOfAnHour) {
    AddPair();
    const std::vector<CVector3> initial = Positions(m_engine.GetWorkingList());
    m_engine.SetRecording(1);
    std::vector<std::vector<CVector3>> before;
    for (int k = 0; k < 3; ++k) {
        before.push_back(Positions(m_engine.GetWorkingList()));
        m_engine.StepOnce();
    }
    EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), 10800.0);
    EXPECT_DOUBLE_EQ(m_engine.GetWorkingList().GetTime(), 10800.0);
    ASSERT_EQ(m_engine.GetHistoryCount(), 3);
    EXPECT_EQ(HistoryTimes(m_engine), (std::vector<double>{3600.0, 7200.0, 10800.0}));
    EXPECT_EQ(Positions(*m_engine.GetHistoryState(0)), initial);

    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const CRunHistory::Record record = m_engine.GetHistoryState(k);
        ASSERT_EQ(Positions(*record), before[k]) << "each record holds the start of its step";
        // Acceleration and potential energy belong to the record's own positions.
        CCelestialBody left;
        CCelestialBody right;
        ASSERT_EQ(record->GetAt(0, left), 0);
        ASSERT_EQ(record->GetAt(1, right), 0);
        const double d = right.GetPosition().x - left.GetPosition().x;
        const double pull = kG * kMass / (d * d);
        EXPECT_NEAR(left.GetAcceleration().x, pull, pull * 1e-12);
        EXPECT_NEAR(right.GetAcceleration().x, -pull, pull * 1e-12);
        const double potential = -kG * kMass * kMass / d;
        EXPECT_NEAR(left.GetPotentialEnergy(), potential, std::abs(potential) * 1e-12);
        EXPECT_NEAR(left.GetTotalEnergy(), left.GetKineticEnergy() + potential, std::abs(potential) * 1e-12);
    }
    // The pair falls together, so every record saw a stronger pull than the one before.
    CCelestialBody first;
    CCelestialBody last;
    m_engine.GetHistoryBody(0, 0, first);
    m_engine.GetHistoryBody(2, 0, last);
    EXPECT_GT(last.GetAcceleration().x, first.GetAcceleration().x);
}

// A record is the whole of every body at the start of its step, the fields a step leaves alone
// included, and an edit between steps shows from the next record on, never in earlier ones.
TEST_F(CSimulationTest, RecordsHoldEveryFieldOfTheirStepThroughAnEdit) {
    AddPair();
    CCelestialBody named;
    ASSERT_EQ(m_engine.GetBody(1, named), 0);
    named.SetName("Compañera");
    named.SetColour(0x00AA00);
    m_engine.UpdateBody(named);
    m_engine.SetRecording(1);

    std::vector<std::vector<CCelestialBody>> starts;
    auto stepAndKeepStart = [&] {
        std::vector<CCelestialBody> start;
        m_engine.GetWorkingList().CopyBodiesTo(start);
        starts.push_back(start);
        m_engine.StepOnce();
    };
    stepAndKeepStart();
    stepAndKeepStart();
    ASSERT_EQ(m_engine.GetBody(1, named), 0);
    named.SetName("Renombrada");
    named.SetMass(2 * kMass);
    named.SetRadius(7.0e6);
    named.SetTrail(1);
    m_engine.UpdateBody(named);
    stepAndKeepStart();
    stepAndKeepStart();

    ASSERT_EQ(m_engine.GetHistoryCount(), 4);
    for (int k = 0; k < 4; ++k) {
        const CRunHistory::Record record = m_engine.GetHistoryState(k);
        ASSERT_EQ(record->GetCount(), 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "record " << k << ", body " << i);
            const CCelestialBody& start = starts[k][i];
            CCelestialBody recorded;
            ASSERT_EQ(record->GetAt(i, recorded), 0);
            char startName[CCelestialBody::kNameBufferSize];
            char recordedName[CCelestialBody::kNameBufferSize];
            start.GetName(startName);
            recorded.GetName(recordedName);
            EXPECT_STREQ(recordedName, startName);
            EXPECT_EQ(recorded.GetId(), start.GetId());
            EXPECT_EQ(recorded.GetMass(), start.GetMass());
            EXPECT_EQ(recorded.GetRadius(), start.GetRadius());
            EXPECT_EQ(recorded.GetColour(), start.GetColour());
            EXPECT_EQ(recorded.GetTrail(), start.GetTrail());
            EXPECT_EQ(recorded.GetPosition(), start.GetPosition());
            EXPECT_EQ(recorded.GetVelocity(), start.GetVelocity());
            const double speed = start.GetVelocity().Length();
            EXPECT_EQ(recorded.GetKineticEnergy(), speed * speed * start.GetMass() / 2.0);
        }
    }
    CCelestialBody before;
    CCelestialBody after;
    ASSERT_EQ(m_engine.GetHistoryBody(1, 1, before), 0);
    ASSERT_EQ(m_engine.GetHistoryBody(2, 1, after), 0);
    EXPECT_STREQ(before.GetNameText(), "Compañera");
    EXPECT_STREQ(after.GetNameText(), "Renombrada");
    EXPECT_EQ(after.GetMass(), 2 * kMass);
}

TEST_F(CSimulationTest, StepOnceWithoutBodiesDoesNothing) {
    m_engine.SetRecording(1);
    m_engine.StepOnce();
    EXPECT_EQ(m_engine.GetSimulatedTime(), 0.0);
    EXPECT_EQ(m_engine.GetHistoryCount(), 0);
}

TEST_F(CSimulationTest, RecordingSwitchedOnAfterTwoSteps) {
    AddPair();
    m_engine.StepOnce();
    m_engine.StepOnce();
    EXPECT_EQ(m_engine.GetHistoryCount(), 0);
    const std::vector<CVector3> afterTwo = Positions(m_engine.GetWorkingList());
    m_engine.SetRecording(1);
    m_engine.StepOnce();
    ASSERT_EQ(m_engine.GetHistoryCount(), 1);
    EXPECT_EQ(Positions(*m_engine.GetHistoryState(0)), afterTwo);
    EXPECT_DOUBLE_EQ(m_engine.GetHistoryState(0)->GetTime(), 3 * kHour);
}

TEST_F(CSimulationTest, RecordingOffKeepsAndOnAgainClears) {
    AddPair();
    m_engine.SetRecording(1);
    m_engine.StepOnce();
    m_engine.StepOnce();
    m_engine.SetRecording(0);
    m_engine.StepOnce();
    EXPECT_EQ(m_engine.GetRecording(), 0);
    EXPECT_EQ(HistoryTimes(m_engine), (std::vector<double>{kHour, 2 * kHour}));
    m_engine.SetRecording(1);
    EXPECT_EQ(m_engine.GetHistoryCount(), 0);
    m_engine.StepOnce();
    EXPECT_EQ(HistoryTimes(m_engine), (std::vector<double>{4 * kHour}));
}

TEST_F(CSimulationTest, HistoryLookupsMiss) {
    AddPair();
    m_engine.SetRecording(1);
    m_engine.StepOnce();
    m_engine.StepOnce();
    EXPECT_EQ(AddBody(1.0, {7, 7, 7}), 2); // inserted after the recording

    CCelestialBody out;
    ASSERT_EQ(m_engine.GetHistoryBody(0, 1, out), 0);
    EXPECT_EQ(out.GetPosition(), CVector3(kSeparation, 0, 0));

    struct Case {
        int index;
        int id;
    };
    for (const Case& c : {Case{0, 2}, Case{0, 9}, Case{2, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.index << "," << c.id);
        CCelestialBody untouched = MakeBody(55, 0.0, {});
        EXPECT_EQ(m_engine.GetHistoryBody(c.index, c.id, untouched), -1);
        EXPECT_EQ(untouched.GetId(), 55);
    }
    EXPECT_EQ(m_engine.GetHistoryState(2), nullptr);
    EXPECT_EQ(m_engine.GetHistoryState(-1), nullptr);
    ASSERT_NE(m_engine.GetHistoryState(1), nullptr);
    EXPECT_EQ(m_engine.GetHistoryState(1)->GetCount(), 2);
}

TEST_F(CSimulationTest, RecordsSurviveAClearInTheirReaders) {
    AddPair();
    m_engine.SetRecording(1);
    m_engine.StepOnce();
    const CRunHistory::Record held = m_engine.GetHistoryState(0);
    m_engine.SetRecording(1);
    EXPECT_EQ(m_engine.GetHistoryCount(), 0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetCount(), 2);
    EXPECT_DOUBLE_EQ(held->GetTime(), kHour);
}

TEST_F(CSimulationTest, RecordingStopsAtTheMemoryBudget) {
    // The first record brings the roster of the bodies, which the later ones share.
    const std::size_t record = CRunHistory::RecordBytes(2);
    const std::size_t first = CRunHistory::RosterBytes(2) + record;
    struct Case {
        std::size_t budget;
        int records;
    };
    const Case cases[] = {
        {0, 0}, {first - 1, 0}, {first, 1}, {first + 2 * record, 3}, {first + 3 * record - 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        m_engine.ClearAll();
        m_engine.RequestStop();
        m_sink.Clear();
        AddPair();
        m_engine.SetRecordingMemoryBudget(c.budget);
        m_engine.SetRecording(1);
        RunSteps(c.records + 3);
        EXPECT_EQ(m_engine.GetHistoryCount(), c.records);
        EXPECT_EQ(m_engine.GetRecording(), 0);
        EXPECT_EQ(m_sink.Messages(), std::vector<std::string>{kMemoryLimitMessage});
        EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), (c.records + 3) * kHour) << "the run goes on";
        EXPECT_EQ(HistoryTimes(m_engine), Multiples(kHour, 1, c.records));
        Drain();
    }
}

TEST_F(CSimulationTest, StepsAndRunsOverUnchangedBodiesShareOneRoster) {
    AddPair();
    // Room for one roster and seven records: another roster would not fit.
    m_engine.SetRecordingMemoryBudget(CRunHistory::RosterBytes(2) + 7 * CRunHistory::RecordBytes(2));
    m_engine.SetRecording(1);
    m_engine.RequestPause(); // the run resumes after the steps, keeping their records
    // Single steps, a run paused after them, and single steps again after the pause.
    m_engine.StepOnce();
    m_engine.StepOnce();
    m_engine.StepOnce();
    RunSteps(2);
    Drain();
    m_engine.StepOnce();
    m_engine.StepOnce();
    ASSERT_EQ(m_engine.GetHistoryCount(), 7);
    EXPECT_EQ(m_engine.GetRecording(), 1);
    const CRunRecord::Roster roster = m_engine.GetHistoryState(0)->GetRoster();
    for (int i = 1; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_engine.GetHistoryState(i)->GetRoster().get(), roster.get());
    }
    m_engine.StepOnce();
    EXPECT_EQ(m_engine.GetHistoryCount(), 7);
    EXPECT_EQ(m_engine.GetRecording(), 0) << "the budget is spent by records alone";
}

TEST_F(CSimulationTest, AnEditInsertOrDeleteBetweenStepsGivesTheNextRecordItsOwnRoster) {
    const auto add = [this](const char* name, double mass, const CVector3& position) {
        CCelestialBody body = MakeBody(-1, mass, position);
        body.SetName(name);
        return m_engine.InsertBody(body, -1);
    };
    const int sun = add("Sol", kMass, {0, 0, 0});
    const int moon = add("Luna", kMass, {kSeparation, 0, 0});
    m_engine.SetRecording(1);
    m_engine.StepOnce();
    m_engine.StepOnce();
    // Between records 1 and 2 the moon is renamed and made heavier; a comet is inserted between
    // records 2 and 3, and the sun deleted between 3 and 4.
    CCelestialBody body;
    ASSERT_EQ(m_engine.GetBodyCopyById(moon, body), 0);
    body.SetName("Selene");
    body.SetMass(3 * kMass);
    m_engine.UpdateBody(body);
    m_engine.StepOnce();
    const int comet = add("Cometa", 1.0, {0, kSeparation, 0});
    m_engine.StepOnce();
    m_engine.RemoveBody(sun);
    m_engine.StepOnce();
    ASSERT_EQ(m_engine.GetHistoryCount(), 5);

    EXPECT_EQ(m_engine.GetHistoryState(1)->GetRoster().get(), m_engine.GetHistoryState(0)->GetRoster().get());
    for (int i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(m_engine.GetHistoryState(i)->GetRoster().get(),
                  m_engine.GetHistoryState(i - 1)->GetRoster().get());
    }
    EXPECT_EQ(m_engine.GetHistoryState(3)->GetCount(), 3);
    EXPECT_EQ(m_engine.GetHistoryState(4)->GetCount(), 2);

    struct Expected {
        int record;
        int id;
        const char* name; // null: the record holds no body of this id
        double mass;
    };
    const Expected expected[] = {
        {0, sun, "Sol", kMass},   {0, moon, "Luna", kMass},       {0, comet, nullptr, 0},
        {1, moon, "Luna", kMass}, {2, sun, "Sol", kMass},         {2, moon, "Selene", 3 * kMass},
        {2, comet, nullptr, 0},   {3, moon, "Selene", 3 * kMass}, {3, comet, "Cometa", 1.0},
        {4, sun, nullptr, 0},     {4, moon, "Selene", 3 * kMass}, {4, comet, "Cometa", 1.0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << "record " << e.record << ", id " << e.id);
        CCelestialBody out;
        if (e.name == nullptr) {
            EXPECT_EQ(m_engine.GetHistoryBody(e.record, e.id, out), -1);
            continue;
        }
        ASSERT_EQ(m_engine.GetHistoryBody(e.record, e.id, out), 0);
        EXPECT_STREQ(out.GetNameText(), e.name);
        EXPECT_EQ(out.GetMass(), e.mass);
    }
}

// A write through a body's pointer raises no version of the list, yet it reaches the next record
// all the same: what a record names comes from a roster of its own, while a body that was only
// moved still shares the roster, its new place being part of the record's state.
TEST_F(CSimulationTest, AWriteThroughABodysPointerBetweenStepsReachesTheNextRecord) {
    AddBody(kMass, {0, 0, 0});
    const int moon = AddBody(kMass, {kSeparation, 0, 0});
    struct Case {
        const char* label;
        std::function<void(CCelestialBody&)> write;
        bool run; // a run resumed from the pause, else a single step
        bool ownRoster;
    };
    const Case cases[] = {
        {"renamed, then a single step", [](CCelestialBody& b) { b.SetName("Selene"); }, false, true},
        {"made heavier, then a run", [](CCelestialBody& b) { b.SetMass(3 * kMass); }, true, true},
        {"recoloured, then a single step", [](CCelestialBody& b) { b.SetColour(255); }, false, true},
        {"given a trail, then a run", [](CCelestialBody& b) { b.SetTrail(1); }, true, true},
        {"moved, then a single step", [](CCelestialBody& b) { b.SetPosition(2 * kSeparation, 0, 0); }, false,
         false},
        {"moved, then a run", [](CCelestialBody& b) { b.SetPosition(3 * kSeparation, 0, 0); }, true, false},
    };
    m_engine.SetRecording(1);
    m_engine.RequestPause(); // each run resumes from here, keeping the records
    m_engine.StepOnce();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CCelestialBody* stored = m_engine.GetBodyById(moon);
        ASSERT_NE(stored, nullptr);
        c.write(*stored);
        const CCelestialBody written = *stored;
        const int before = m_engine.GetHistoryCount();
        if (c.run) {
            RunSteps(1);
            Drain();
        } else {
            m_engine.StepOnce();
        }
        ASSERT_EQ(m_engine.GetHistoryCount(), before + 1);
        const bool ownRoster = m_engine.GetHistoryState(before)->GetRoster() !=
                               m_engine.GetHistoryState(before - 1)->GetRoster();
        EXPECT_EQ(ownRoster, c.ownRoster);
        CCelestialBody recorded;
        ASSERT_EQ(m_engine.GetHistoryBody(before, moon, recorded), 0);
        EXPECT_STREQ(recorded.GetNameText(), written.GetNameText());
        EXPECT_EQ(recorded.GetMass(), written.GetMass());
        EXPECT_EQ(recorded.GetColour(), written.GetColour());
        EXPECT_EQ(recorded.GetTrail(), written.GetTrail());
        EXPECT_EQ(recorded.GetPosition(), written.GetPosition()) << "the record holds the step's start";
    }
}

TEST_F(CSimulationTest, BodiesBeyondTheIntegratorsCapacityStayPut) {
    CBodyList& working = m_engine.GetWorkingList();
    const int total = CIntegrator::kCapacity + 1;
    for (int i = 0; i < total; ++i) {
        ASSERT_EQ(working.Insert(MakeBody(i, 1.0, {i * 1.0e3, 0, 0}, {1.0, 0, 0})), 0);
    }
    m_engine.SetRecording(1);
    m_engine.StepOnce();
    CCelestialBody first;
    CCelestialBody beyond;
    ASSERT_EQ(m_engine.GetBody(0, first), 0);
    ASSERT_EQ(m_engine.GetBody(total - 1, beyond), 0);
    EXPECT_NE(first.GetPosition().x, 0.0);
    EXPECT_EQ(beyond.GetPosition(), CVector3((total - 1) * 1.0e3, 0, 0));
    EXPECT_EQ(m_engine.GetHistoryState(0)->GetCount(), total);
}

// ---- Run on the calling thread: the step budget makes it end by itself.

TEST_F(CSimulationTest, RunWithoutBodiesOnlyHandsOverTheEndMarker) {
    for (CSimulation::RunState state : {CSimulation::kStopped, CSimulation::kPaused}) {
        SCOPED_TRACE(static_cast<int>(state));
        if (state == CSimulation::kPaused) {
            m_engine.RequestPause();
        }
        m_engine.Run(m_buffer);
        EXPECT_EQ(Drain(), std::vector<double>{-1.0});
        EXPECT_EQ(m_engine.GetRunState(), state);
        EXPECT_EQ(m_engine.GetSimulatedTime(), 0.0);
    }
}

TEST_F(CSimulationTest, StepBudgetPausesAfterExactlyThatManySteps) {
    AddPair();
    for (long long budget : {0LL, 1LL, 4LL}) {
        SCOPED_TRACE(budget);
        m_engine.RequestStop();
        m_engine.SetRecording(1);
        const std::vector<CVector3> start = Positions(m_engine.GetWorkingList());
        RunSteps(budget);
        EXPECT_EQ(m_engine.GetRunState(), CSimulation::kPaused);
        EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), budget * kHour);
        EXPECT_EQ(m_engine.GetHistoryCount(), budget);
        std::vector<double> expected = Multiples(kHour, 1, static_cast<int>(budget));
        expected.push_back(-1.0);
        EXPECT_EQ(Drain(), expected) << "every state, then the end marker";
        // Paused: the working bodies keep the state reached.
        if (budget > 0) {
            EXPECT_NE(Positions(m_engine.GetWorkingList()), start);
        }
    }
}

TEST_F(CSimulationTest, ResumeAfterAPauseContinuesTimeAndHistory) {
    AddPair();
    m_engine.SetRecording(1);
    RunSteps(2);
    const std::vector<CVector3> paused = Positions(m_engine.GetWorkingList());
    RunSteps(3);
    EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), 5 * kHour);
    EXPECT_EQ(HistoryTimes(m_engine), Multiples(kHour, 1, 5));
    EXPECT_EQ(Positions(*m_engine.GetHistoryState(2)), paused);
}

TEST_F(CSimulationTest, FreshStartClearsTimeAndHistory) {
    AddPair();
    m_engine.SetRecording(1);
    m_engine.StepOnce();
    m_engine.StepOnce();
    ASSERT_EQ(m_engine.GetRunState(), CSimulation::kStopped);
    RunSteps(1);
    EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), kHour);
    EXPECT_EQ(HistoryTimes(m_engine), Multiples(kHour, 1, 1));
}

TEST_F(CSimulationTest, StopWhilePausedRestoresNothing) {
    AddPair();
    const std::vector<CVector3> initial = Positions(m_engine.GetInitialList());
    m_engine.SetRecording(1);
    RunSteps(3);
    const std::vector<CVector3> paused = Positions(m_engine.GetWorkingList());
    ASSERT_NE(paused, initial);

    m_engine.RequestStop();
    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kStopped);
    EXPECT_EQ(Positions(m_engine.GetWorkingList()), paused);
    EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), 3 * kHour);
    EXPECT_EQ(Positions(m_engine.GetInitialList()), initial);

    // The next run starts afresh from the paused bodies.
    Drain();
    RunSteps(1);
    EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), kHour);
    ASSERT_EQ(m_engine.GetHistoryCount(), 1);
    EXPECT_EQ(Positions(*m_engine.GetHistoryState(0)), paused);
}

TEST_F(CSimulationTest, StepOnceWhilePausedIsRecordedLikeARunStep) {
    AddPair();
    m_engine.SetRecording(1);
    RunSteps(2);
    Drain();
    m_engine.StepOnce();
    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kPaused);
    EXPECT_EQ(m_buffer.GetCount(), 0) << "a single step hands nothing over";
    EXPECT_EQ(HistoryTimes(m_engine), Multiples(kHour, 1, 3));
}

// ---- States that stop being finite.

namespace {

CCelestialBody Named(const char* name, double mass, const CVector3& position, const CVector3& velocity = {}) {
    CCelestialBody body = MakeBody(-1, mass, position, velocity);
    body.SetName(name);
    return body;
}

struct NotFiniteCase {
    const char* name;
    std::vector<CCelestialBody> bodies;
    int finiteSteps;   // steps made before the one whose results are not finite; -1 when none is
    const char* named; // the body the message names: the first of the list that is not finite
};

std::vector<NotFiniteCase> NotFiniteCases() {
    const CCelestialBody sun = Named("Sol", 1.989e30, {0, 0, 0});
    const CCelestialBody earth = Named("Tierra", 5.97e24, {1.496e11, 0, 0}, {0, 0, 29790});
    // Its own step overflows, and its infinite distance times the zero pull it then exerts makes
    // every other body NaN within the same step.
    const CCelestialBody runaway = Named("Fugitivo", 1.0, {1e308, 0, 0}, {1e308, 0, 0});
    // Finite for four hourly steps; the fifth carries it past the largest double.
    const CCelestialBody late = Named("Tardio", 1.0, {1e300, 0, 0}, {1e304, 0, 0});
    std::vector<CCelestialBody> crowd = {sun};
    for (int i = 0; i < 299; ++i) {
        crowd.push_back(
            Named("Luz", 1.0e18, {3.0e12 + 1.0e9 * (i % 16), 1.0e9 * (i / 16), 0}, {0, 0, 1.0e3}));
    }
    crowd.push_back(runaway);
    return {
        {"runaway after the sun", {sun, earth, runaway}, 0, "Sol"},
        {"runaway first", {runaway, sun, earth}, 0, "Fugitivo"},
        {"runaway after four finite steps", {sun, earth, late}, 4, "Sol"},
        {"runaway among 301 bodies shared out", crowd, 0, "Sol"},
        // 1e-300 m is inside the distance at which bodies stop pulling: nothing overflows.
        {"two bodies 1e-300 m apart",
         {Named("A", 1e24, {0, 0, 0}), Named("B", 1e24, {1e-300, 0, 0})},
         -1,
         ""},
    };
}

struct EngineUnderTest {
    explicit EngineUnderTest(const std::vector<CCelestialBody>& bodies) {
        engine.SetIntegrator(integrator.get());
        engine.SetThreadCount(4);
        for (CCelestialBody body : bodies) {
            engine.InsertBody(body, -1);
        }
    }
    std::unique_ptr<CIntegrator> integrator = std::make_unique<CIntegrator>();
    CSimulation engine;
    CStateBuffer buffer;
};

bool AllFinite(const CBodyList& list) {
    CCelestialBody body;
    for (int i = 0; list.GetAt(i, body) == 0; ++i) {
        const CVector3 p = body.GetPosition();
        const CVector3 v = body.GetVelocity();
        for (double value : {p.x, p.y, p.z, v.x, v.y, v.z}) {
            if (!std::isfinite(value)) {
                return false;
            }
        }
    }
    return true;
}

std::vector<CVector3> Velocities(const CBodyList& list) {
    std::vector<CVector3> out;
    CCelestialBody body;
    for (int i = 0; list.GetAt(i, body) == 0; ++i) {
        out.push_back(body.GetVelocity());
    }
    return out;
}

std::string NotFiniteMessage(const char* name) {
    return std::string("El cálculo se ha detenido: el estado de ") + name + " ya no es un número finito.";
}

} // namespace

TEST(CSimulationNotFinite, ARunEndsAsAPauseAtTheLastFiniteStateAndSaysWhichBodyOnce) {
    constexpr int kBudget = 8; // states and end marker fit the ring: nobody drains it here
    for (const NotFiniteCase& c : NotFiniteCases()) {
        SCOPED_TRACE(c.name);
        const bool fails = c.finiteSteps >= 0;
        const int steps = fails ? c.finiteSteps : kBudget;
        EngineUnderTest reference(c.bodies);
        for (int k = 0; k < steps; ++k) {
            ASSERT_EQ(reference.engine.StepOnce(), 0);
        }

        RecordingSink sink;
        EngineUnderTest run(c.bodies);
        run.engine.SetRecording(1);
        run.engine.SetStepBudget(kBudget);
        run.engine.Run(run.buffer);

        EXPECT_EQ(run.engine.GetRunState(), CSimulation::kPaused);
        EXPECT_EQ(run.engine.EndedOnNonFiniteState(), fails);
        EXPECT_EQ(sink.Messages(),
                  fails ? std::vector<std::string>{NotFiniteMessage(c.named)} : std::vector<std::string>{});
        EXPECT_DOUBLE_EQ(run.engine.GetSimulatedTime(), steps * kHour);
        EXPECT_EQ(run.engine.GetHistoryCount(), steps) << "the failed step is not recorded";
        const std::vector<CVector3> expected = Positions(reference.engine.GetWorkingList());
        EXPECT_EQ(Positions(run.engine.GetWorkingList()), expected);
        EXPECT_EQ(Velocities(run.engine.GetWorkingList()), Velocities(reference.engine.GetWorkingList()));
        // Nothing that is not finite reaches the display; the end marker shows the last finite state.
        CBodyList state;
        std::vector<double> times;
        while (run.buffer.GetCount() > 0 && run.buffer.Get(state) == 0) {
            EXPECT_TRUE(AllFinite(state)) << "state at " << state.GetTime();
            times.push_back(state.GetTime());
        }
        ASSERT_FALSE(times.empty());
        EXPECT_EQ(times.back(), -1.0);
        EXPECT_EQ(Positions(state), expected);
        if (fails) {
            EXPECT_EQ(times.size(), 1u) << "a pause drops the undrawn states";
        }
    }
}

TEST(CSimulationNotFinite, ASingleStepIsDiscardedTheSameWay) {
    for (const NotFiniteCase& c : NotFiniteCases()) {
        SCOPED_TRACE(c.name);
        const bool fails = c.finiteSteps >= 0;
        RecordingSink sink;
        EngineUnderTest paused(c.bodies);
        paused.engine.RequestPause();
        paused.engine.SetRecording(1);
        int made = 0;
        while (made < 8 && paused.engine.StepOnce() == 0) {
            ++made;
        }
        EXPECT_EQ(made, fails ? c.finiteSteps : 8);
        EXPECT_EQ(paused.engine.EndedOnNonFiniteState(), fails);
        EXPECT_TRUE(AllFinite(paused.engine.GetWorkingList()));
        EXPECT_DOUBLE_EQ(paused.engine.GetSimulatedTime(), made * kHour);
        EXPECT_EQ(paused.engine.GetHistoryCount(), made);
        EXPECT_EQ(paused.engine.GetRunState(), CSimulation::kPaused);
        if (!fails) {
            EXPECT_TRUE(sink.Messages().empty());
            continue;
        }
        EXPECT_EQ(sink.Messages(), std::vector<std::string>{NotFiniteMessage(c.named)});
        // The next attempt starts again from the kept state, not from the failed results.
        const std::vector<CVector3> kept = Positions(paused.engine.GetWorkingList());
        EXPECT_EQ(paused.engine.StepOnce(), -1);
        EXPECT_EQ(Positions(paused.engine.GetWorkingList()), kept);
        EXPECT_EQ(sink.Messages().size(), 2u);
        EXPECT_EQ(sink.Messages().back(), NotFiniteMessage(c.named));
    }
}
