#include "core/CSimulation.h"

#include "core/CIntegrator.h"
#include "core/CStateBuffer.h"
#include "support/RecordingSink.h"
#include "support/StateReads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kHour = 3600.0;
// Only keeps a broken engine from hanging the suite; no test depends on how long anything takes.
constexpr auto kHangGuard = std::chrono::seconds(60);

// What the display thread does with a run: takes every state until the end marker.
class StateConsumer {
public:
    struct Seen {
        double time;
        int count;
        std::vector<CVector3> positions; // only when asked for
    };

    explicit StateConsumer(CStateBuffer& buffer, bool keepPositions = false)
        : m_buffer(buffer), m_keepPositions(keepPositions) {
        m_thread = std::thread([this] { Loop(); });
    }
    ~StateConsumer() { Join(); }
    StateConsumer(const StateConsumer&) = delete;
    StateConsumer& operator=(const StateConsumer&) = delete;

    // Waits until a state taken so far satisfies done (or the consumer has ended); true when one did.
    bool WaitUntil(const std::function<bool(const Seen&)>& done) {
        std::unique_lock lock(m_lock);
        std::size_t checked = 0;
        bool found = false;
        m_changed.wait_for(lock, kHangGuard, [&] {
            for (; checked < m_seen.size() && !found; ++checked) {
                found = done(m_seen[checked]);
            }
            return found || m_ended;
        });
        return found;
    }
    bool WaitForStates(int states) {
        int taken = 0;
        return WaitUntil([&](const Seen& s) { return s.time >= 0.0 && ++taken >= states; });
    }
    bool WaitForTime(double time) {
        return WaitUntil([&](const Seen& s) { return s.time >= time; });
    }

    void Join() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // Call after Join.
    std::vector<double> Times() const {
        std::vector<double> out;
        for (const Seen& s : m_seen) {
            out.push_back(s.time);
        }
        return out;
    }
    const std::vector<Seen>& AllSeen() const { return m_seen; }
    bool Aborted() const { return m_aborted; }

private:
    void Loop() {
        CBodyList state;
        for (;;) {
            const int result = m_buffer.Get(state);
            std::lock_guard guard(m_lock);
            if (result != 0) {
                m_aborted = true;
                m_ended = true;
            } else {
                m_seen.push_back({state.GetTime(), state.GetCount(), {}});
                CCelestialBody body;
                for (int i = 0; m_keepPositions && state.GetAt(i, body) == 0; ++i) {
                    m_seen.back().positions.push_back(body.GetPosition());
                }
                m_ended = state.GetTime() < 0.0;
            }
            m_changed.notify_all();
            if (m_ended) {
                return;
            }
        }
    }

    CStateBuffer& m_buffer;
    const bool m_keepPositions;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
    bool m_ended = false;
    bool m_aborted = false;
    std::thread m_thread; // last: starts once everything above exists
};

// Whole steps of an hour in a time reached by a run.
int StepsIn(double time) {
    const int steps = static_cast<int>(std::lround(time / kHour));
    EXPECT_DOUBLE_EQ(steps * kHour, time);
    return steps;
}

void ExpectConsecutiveSteps(const std::vector<double>& times, int first, int last) {
    ASSERT_EQ(static_cast<int>(times.size()), last - first + 1);
    for (int k = first; k <= last; ++k) {
        EXPECT_DOUBLE_EQ(times[k - first], k * kHour) << "step " << k;
    }
}

class CSimulationThreads : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine.SetIntegrator(m_integrator.get());
        // A small system in orbit-like motion: every step moves every body.
        AddBody(2.0e30, {0, 0, 0}, {0, 0, 0});
        AddBody(6.0e24, {1.5e11, 0, 0}, {0, 0, 3.0e4});
        AddBody(6.4e23, {-2.3e11, 0, 0}, {0, 0, -2.4e4});
    }

    int AddBody(double mass, const CVector3& position, const CVector3& velocity) {
        CCelestialBody body;
        body.SetMass(mass);
        body.SetPosition(position);
        body.SetVelocity(velocity);
        return m_engine.InsertBody(body, -1);
    }

    // Light bodies far out, enough to make the records large.
    void AddLightBodies(int count) {
        for (int i = 0; i < count; ++i) {
            AddBody(1.0e18, {3.0e12 + 1.0e9 * (i % 16), 1.0e9 * (i / 16), 0}, {0, 0, 1.0e3});
        }
    }

    // Starts a run the way the main frame does: the display side first, then the compute thread.
    void Start(bool keepPositions = false) {
        m_buffer.ClearAbort();
        m_consumer = std::make_unique<StateConsumer>(m_buffer, keepPositions);
        m_compute = std::thread([this] { m_engine.Run(m_buffer); });
    }
    void Finish() {
        if (m_compute.joinable()) {
            m_compute.join();
        }
        if (m_consumer) {
            m_consumer->Join();
        }
    }
    void SwitchRecordingDuringARun() {
        Start();
        ASSERT_TRUE(m_consumer->WaitForStates(3));
        const double before = m_engine.GetSimulatedTime();
        m_engine.SetRecording(1);
        const double on = m_engine.GetSimulatedTime();
        // The step in progress here may have started unrecorded; the one after it records, and
        // the state of the step after that is handed over only once that record is in.
        ASSERT_TRUE(m_consumer->WaitForTime(on + 3 * kHour));
        m_engine.SetRecording(0);
        const int kept = m_engine.GetHistoryCount();
        const double off = m_engine.GetSimulatedTime();
        ASSERT_TRUE(m_consumer->WaitForTime(off + 3 * kHour));
        m_engine.RequestPause();
        Finish();

        ASSERT_GE(kept, 1);
        EXPECT_EQ(m_engine.GetHistoryCount(), kept) << "nothing recorded after switching off";
        const std::vector<double> times = HistoryTimes(m_engine);
        EXPECT_GE(times.front(), before);
        EXPECT_LE(times.back(), off);
        const int first = StepsIn(times.front());
        ExpectConsecutiveSteps(times, first, first + kept - 1);
        EXPECT_GE(m_engine.GetSimulatedTime(), off + 3 * kHour);
    }

    void TearDown() override {
        // A failed assertion must not leave a thread running against a destroyed engine.
        if (m_compute.joinable()) {
            m_engine.RequestStop();
            m_buffer.Abort();
        }
        Finish();
    }

    RecordingSink m_sink;
    std::unique_ptr<CIntegrator> m_integrator = std::make_unique<CIntegrator>();
    CSimulation m_engine;
    CStateBuffer m_buffer;
    std::unique_ptr<StateConsumer> m_consumer;
    std::thread m_compute;
};

// The same runs with enough bodies that the integrator's team shares out each step, with its
// write-back, its record and the state handed to the display.
class CSimulationThreadsBySize : public CSimulationThreads, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        CSimulationThreads::SetUp();
        AddLightBodies(GetParam());
    }
};

std::string SizeName(const ::testing::TestParamInfo<int>& info) {
    return info.param == 0 ? "Small" : "Large";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Sizes, CSimulationThreadsBySize, ::testing::Values(0, 260), SizeName);

TEST_P(CSimulationThreadsBySize, PauseResumeAndSingleStep) {
    m_engine.SetRecording(1);
    Start();
    ASSERT_TRUE(m_consumer->WaitForStates(5));
    EXPECT_EQ(m_engine.IsRunning(), 1);
    m_engine.RequestPause();
    Finish();

    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kPaused);
    const int paused = StepsIn(m_engine.GetSimulatedTime());
    EXPECT_GE(paused, 5);
    ExpectConsecutiveSteps(HistoryTimes(m_engine), 1, paused);
    // The display saw the states in order (undrawn ones dropped at the pause), then the marker.
    const std::vector<double> seen = m_consumer->Times();
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen.back(), -1.0);
    ExpectConsecutiveSteps(std::vector<double>(seen.begin(), seen.end() - 1), 1,
                           static_cast<int>(seen.size()) - 1);
    EXPECT_NE(Positions(m_engine.GetWorkingList()), Positions(m_engine.GetInitialList()));

    m_engine.StepOnce();
    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kPaused);
    EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), (paused + 1) * kHour);
    EXPECT_EQ(m_engine.GetHistoryCount(), paused + 1);

    Start();
    ASSERT_TRUE(m_consumer->WaitForTime((paused + 4) * kHour));
    m_engine.RequestPause();
    Finish();
    EXPECT_EQ(m_consumer->Times().front(), (paused + 2) * kHour) << "time carries on after a pause";
    const int resumed = StepsIn(m_engine.GetSimulatedTime());
    EXPECT_GE(resumed, paused + 4);
    ExpectConsecutiveSteps(HistoryTimes(m_engine), 1, resumed);
}

TEST_P(CSimulationThreadsBySize, StopRestoresTheInitialBodies) {
    m_engine.SetRecording(1);
    Start();
    ASSERT_TRUE(m_consumer->WaitForStates(5));
    m_engine.RequestStop();
    Finish();

    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kStopped);
    EXPECT_EQ(Positions(m_engine.GetWorkingList()), Positions(m_engine.GetInitialList()));
    const int steps = StepsIn(m_engine.GetSimulatedTime());
    EXPECT_GE(steps, 5) << "the time reached is kept";
    ExpectConsecutiveSteps(HistoryTimes(m_engine), 1, steps);
    EXPECT_EQ(m_consumer->Times().back(), -1.0);
}

TEST_P(CSimulationThreadsBySize, ChangesMadeWhilePausedAreGoneAfterAStop) {
    Start();
    ASSERT_TRUE(m_consumer->WaitForStates(3));
    m_engine.RequestPause();
    Finish();

    CCelestialBody changed;
    ASSERT_EQ(m_engine.GetBodyCopyById(1, changed), 0);
    changed.SetPosition(9.0e11, 9.0e11, 9.0e11);
    changed.SetMass(1.0);
    m_engine.UpdateBody(changed);
    CCelestialBody initial;
    ASSERT_EQ(m_engine.GetInitialList().GetById(1, initial), 0);
    EXPECT_EQ(initial.GetMass(), 6.0e24) << "paused: the initial bodies are left alone";

    Start();
    ASSERT_TRUE(m_consumer->WaitForStates(3));
    m_engine.RequestStop();
    Finish();
    EXPECT_EQ(Positions(m_engine.GetWorkingList()), Positions(m_engine.GetInitialList()));
    CCelestialBody restored;
    ASSERT_EQ(m_engine.GetBodyCopyById(1, restored), 0);
    EXPECT_EQ(restored.GetMass(), 6.0e24);
}

TEST_P(CSimulationThreadsBySize, StepBudgetHandsOverExactlyThoseStates) {
    // More states than the ring holds, so the compute thread has to wait for the display.
    const int budget = CStateBuffer::kCapacity * 2 + 5;
    m_engine.SetRecording(1);
    m_engine.SetStepBudget(budget);
    Start();
    Finish(); // ends by itself

    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kPaused);
    EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), budget * kHour);
    const std::vector<double> seen = m_consumer->Times();
    ASSERT_EQ(static_cast<int>(seen.size()), budget + 1);
    EXPECT_EQ(seen.back(), -1.0);
    ExpectConsecutiveSteps(std::vector<double>(seen.begin(), seen.end() - 1), 1, budget);
    ExpectConsecutiveSteps(HistoryTimes(m_engine), 1, budget);

    // The budget belonged to that run: the next one goes on until it is stopped.
    Start();
    ASSERT_TRUE(m_consumer->WaitForTime((2 * budget + 1) * kHour));
    m_engine.RequestStop();
    Finish();
    EXPECT_GT(m_engine.GetSimulatedTime(), 2 * budget * kHour);
}

// A consumer that reads only the times (a run counted, not drawn) still gets one state per step,
// in order, and an end marker that holds the bodies as the run left them.
TEST_P(CSimulationThreadsBySize, AConsumerOfTimesAloneGetsEveryStepAndAWholeEndMarker) {
    const int budget = CStateBuffer::kCapacity * 2 + 5;
    m_buffer.SetTimesOnly(true);
    m_engine.SetStepBudget(budget);
    Start(true);
    Finish(); // ends by itself

    const std::vector<double> seen = m_consumer->Times();
    ASSERT_EQ(static_cast<int>(seen.size()), budget + 1);
    EXPECT_EQ(seen.back(), -1.0);
    ExpectConsecutiveSteps(std::vector<double>(seen.begin(), seen.end() - 1), 1, budget);
    const StateConsumer::Seen& marker = m_consumer->AllSeen().back();
    ASSERT_EQ(marker.count, m_engine.GetBodyCount());
    for (int i = 0; i < marker.count; ++i) {
        CCelestialBody body;
        ASSERT_EQ(m_engine.GetBody(i, body), 0);
        EXPECT_EQ(marker.positions[static_cast<std::size_t>(i)].x, body.GetPosition().x) << i;
    }
}

TEST_P(CSimulationThreadsBySize, RecordingSwitchedOnAndOffDuringARun) {
    SwitchRecordingDuringARun();
}

TEST_F(CSimulationThreads, LargeRecordsHoldTheStartOfTheirStepInStepOrder) {
    AddLightBodies(260);
    const std::vector<CVector3> initial = Positions(m_engine.GetWorkingList());
    const int budget = 12;
    m_engine.SetRecording(1);
    m_engine.SetStepBudget(budget);
    Start(true);
    Finish();

    ASSERT_EQ(m_engine.GetHistoryCount(), budget) << "every record is stored when Run returns";
    ExpectConsecutiveSteps(HistoryTimes(m_engine), 1, budget);
    const std::vector<StateConsumer::Seen>& seen = m_consumer->AllSeen();
    ASSERT_EQ(static_cast<int>(seen.size()), budget + 1);
    EXPECT_EQ(Positions(*m_engine.GetHistoryState(0)), initial);
    for (int k = 1; k < budget; ++k) {
        // The state handed over after step k is where step k + 1 started.
        EXPECT_EQ(Positions(*m_engine.GetHistoryState(k)), seen[k - 1].positions) << "record " << k;
    }
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CSimulationThreads, LargeRecordsStopAtTheMemoryBudget) {
    AddLightBodies(260);
    const int fit = 4;
    const int count = m_engine.GetBodyCount();
    m_engine.SetRecordingMemoryBudget(CRunHistory::RosterBytes(count) +
                                      fit * CRunHistory::RecordBytes(count));
    m_engine.SetRecording(1);
    m_engine.SetStepBudget(fit + 6);
    Start();
    Finish();

    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kPaused);
    EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), (fit + 6) * kHour);
    ExpectConsecutiveSteps(HistoryTimes(m_engine), 1, fit);
    EXPECT_EQ(m_engine.GetRecording(), 0);
    EXPECT_EQ(m_sink.Messages(),
              std::vector<std::string>{"Grabación detenida: se alcanzó el límite de memoria."});
}

TEST_P(CSimulationThreadsBySize, AbortEndsARunWhoseDisplayIsGone) {
    m_engine.SetRecording(1);
    m_buffer.ClearAbort();
    m_compute = std::thread([this] { m_engine.Run(m_buffer); });
    // With nobody taking states, the ring fills and the next hand-off waits.
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (m_buffer.GetCount() < CStateBuffer::kCapacity && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(m_buffer.GetCount(), CStateBuffer::kCapacity);
    m_buffer.Abort();
    m_compute.join();

    // Ten states went in; the eleventh step was made and its hand-off refused.
    const int steps = CStateBuffer::kCapacity + 1;
    EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), steps * kHour);
    EXPECT_EQ(m_engine.IsRunning(), 0);
    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kPaused);
    ExpectConsecutiveSteps(HistoryTimes(m_engine), 1, steps);

    // The next run clears the abort and carries on.
    m_engine.SetStepBudget(2);
    Start();
    Finish();
    EXPECT_EQ(m_consumer->Times(), (std::vector<double>{(steps + 1) * kHour, (steps + 2) * kHour, -1.0}));
}

TEST_P(CSimulationThreadsBySize, AnEditBetweenTwoStepsReachesTheNextStep) {
    const int after = 5;
    m_engine.SetStepBudget(CStateBuffer::kCapacity + 1 + after);
    m_buffer.ClearAbort();
    m_compute = std::thread([this] { m_engine.Run(m_buffer); });
    // With nobody taking states, step 11 is written back and then waits to be handed over, so
    // an edit made now lands between two steps.
    const double written = (CStateBuffer::kCapacity + 1) * kHour;
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (m_engine.GetSimulatedTime() < written && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(m_engine.GetSimulatedTime(), written);
    CCelestialBody moved;
    ASSERT_EQ(m_engine.GetBodyCopyById(1, moved), 0);
    const CVector3 far(0, 5.0e12, 0);
    moved.SetPosition(far);
    moved.SetVelocity(0, 0, 0);
    m_engine.UpdateBody(moved);

    m_consumer = std::make_unique<StateConsumer>(m_buffer);
    Finish(); // the budget ends the run
    EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), written + after * kHour);
    CCelestialBody last;
    ASSERT_EQ(m_engine.GetBodyCopyById(1, last), 0);
    // Five hours of the weak pull out there move it by about a kilometre; had the steps missed
    // the edit, it would still be circling at a tenth of that distance from the star.
    EXPECT_LT((last.GetPosition() - far).Length(), 1.0e4);
    EXPECT_GT((last.GetPosition() - far).Length(), 0.0);
}

// The working list rearranged behind the engine's back during a run, not through the engine's
// operations: the run carries on from the list as it now is, every body with its own results.
// (The order of the sums changes with the order of the bodies, hence the last digits.)
TEST_F(CSimulationThreads, BodiesRearrangedBehindTheEnginesBackGetTheirOwnResults) {
    AddLightBodies(260);
    const int steps = 12;
    CSimulation reference;
    CIntegrator referenceIntegrator;
    reference.SetIntegrator(&referenceIntegrator);
    ASSERT_EQ(0, reference.SetTimeStep(m_engine.GetTimeStep()));
    for (int i = 0; i < m_engine.GetBodyCount(); ++i) {
        CCelestialBody body;
        ASSERT_EQ(m_engine.GetBody(i, body), 0);
        ASSERT_EQ(reference.InsertBody(body, body.GetId()), body.GetId());
    }
    for (int k = 0; k < steps; ++k) {
        reference.StepOnce();
    }

    std::vector<int> reversed = Ids(m_engine.GetWorkingList());
    std::reverse(reversed.begin(), reversed.end());
    m_engine.SetStepBudget(steps);
    Start();
    ASSERT_TRUE(m_consumer->WaitForStates(4));
    {
        CBodyList& working = m_engine.GetWorkingList();
        auto lock = working.Lock();
        std::vector<CCelestialBody> bodies;
        working.CopyBodiesTo(bodies);
        working.RemoveAll();
        for (auto body = bodies.rbegin(); body != bodies.rend(); ++body) {
            EXPECT_EQ(0, working.Insert(*body));
        }
    }
    Finish();

    ASSERT_DOUBLE_EQ(m_engine.GetSimulatedTime(), steps * kHour);
    EXPECT_EQ(Ids(m_engine.GetWorkingList()), reversed) << "the list keeps the order it was given";
    for (int i = 0; i < reference.GetBodyCount(); ++i) {
        CCelestialBody expected;
        CCelestialBody actual;
        ASSERT_EQ(reference.GetBody(i, expected), 0);
        ASSERT_EQ(m_engine.GetBodyCopyById(expected.GetId(), actual), 0);
        SCOPED_TRACE(testing::Message() << "id " << expected.GetId());
        const CVector3 dx = actual.GetPosition() - expected.GetPosition();
        const CVector3 dv = actual.GetVelocity() - expected.GetVelocity();
        ASSERT_LE(dx.Length(), 1e-12 * expected.GetPosition().Length());
        ASSERT_LE(dv.Length(), 1e-9 * expected.GetVelocity().Length());
    }
    // The last state handed over is whole.
    const StateConsumer::Seen& last = m_consumer->AllSeen()[m_consumer->AllSeen().size() - 2];
    EXPECT_DOUBLE_EQ(last.time, steps * kHour);
    EXPECT_EQ(last.count, reference.GetBodyCount());
}

// Edits made through the engine while a step is being computed are never undone by that step's
// results: the step is made again from the edited bodies.
TEST_P(CSimulationThreadsBySize, EditsDuringARunAreNeverLost) {
    Start();
    ASSERT_TRUE(m_consumer->WaitForStates(2));
    for (int k = 1; k <= 30; ++k) {
        CCelestialBody body;
        ASSERT_EQ(m_engine.GetBodyCopyById(1, body), 0);
        body.SetColour(k);
        m_engine.UpdateBody(body);
        ASSERT_TRUE(m_consumer->WaitForTime(m_engine.GetSimulatedTime() + 2 * kHour));
        ASSERT_EQ(m_engine.GetBodyCopyById(1, body), 0);
        ASSERT_EQ(body.GetColour(), k) << "edit " << k;
    }
    m_engine.RequestPause();
    Finish();
}

TEST_F(CSimulationThreads, BodyRemovedDuringARun) {
    AddBody(1.0e22, {0, 0, 4.0e10}, {1.0e3, 0, 0}); // id 3
    Start();
    ASSERT_TRUE(m_consumer->WaitForStates(3));
    m_engine.RemoveBody(2);
    ASSERT_TRUE(m_consumer->WaitUntil([](const StateConsumer::Seen& s) { return s.count == 3; }));
    const double removedBy = m_engine.GetSimulatedTime();
    ASSERT_TRUE(m_consumer->WaitForTime(removedBy + 3 * kHour));
    m_engine.RequestPause();
    Finish();

    EXPECT_EQ(m_engine.GetBodyCount(), 3);
    EXPECT_EQ(m_engine.GetWorkingList().ContainsId(2), 0);
    EXPECT_EQ(m_engine.GetInitialList().GetCount(), 4) << "running: the initial bodies are left alone";
    // Once gone it stays gone, and the others go on moving.
    bool gone = false;
    for (const StateConsumer::Seen& s : m_consumer->AllSeen()) {
        if (s.time < 0.0) {
            break;
        }
        gone = gone || s.count == 3;
        EXPECT_EQ(s.count, gone ? 3 : 4);
    }
    CCelestialBody last;
    ASSERT_EQ(m_engine.GetBodyCopyById(3, last), 0);
    EXPECT_NE(last.GetPosition(), CVector3(0, 0, 4.0e10));
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_P(CSimulationThreadsBySize, InsertBodyDuringARunEndsIt) {
    Start();
    ASSERT_TRUE(m_consumer->WaitForStates(3));
    const int bodies = m_engine.GetBodyCount();
    EXPECT_EQ(AddBody(1.0, {1.0e12, 0, 0}, {0, 0, 0}), bodies);
    Finish(); // the run ends by itself, as a stop

    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kStopped);
    EXPECT_EQ(m_consumer->Times().back(), -1.0);
    EXPECT_EQ(m_engine.GetBodyCount(), bodies + 1);
    EXPECT_EQ(Positions(m_engine.GetWorkingList()), Positions(m_engine.GetInitialList()));
    EXPECT_GE(StepsIn(m_engine.GetSimulatedTime()), 3);
}

TEST_F(CSimulationThreads, ARequestBeforeAPreparedRunReachesItsLoopEndsTheRunAsThatRequest) {
    // The compute thread may reach its loop long after the run was asked for. Here it is held
    // at the working list's lock, which its first look at the bodies takes, until the request
    // has been made.
    struct Case {
        const char* label;
        bool fromPause; // a resume after two single steps rather than a fresh start
        std::function<void(CSimulation&)> request;
        CSimulation::RunState endState;
        bool restored; // the working bodies are the initial ones again
    };
    const std::vector<Case> cases = {
        {"stop of a fresh start", false, [](CSimulation& e) { e.RequestStop(); }, CSimulation::kStopped,
         true},
        {"pause of a fresh start", false, [](CSimulation& e) { e.RequestPause(); }, CSimulation::kPaused,
         true},
        {"stop of a resume", true, [](CSimulation& e) { e.RequestStop(); }, CSimulation::kStopped, true},
        {"pause of a resume", true, [](CSimulation& e) { e.RequestPause(); }, CSimulation::kPaused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_engine.RequestStop();
        m_engine.SetInitialFromWorking();
        if (c.fromPause) {
            m_engine.RequestPause();
            m_engine.StepOnce();
            m_engine.StepOnce();
        }
        const double time = m_engine.GetSimulatedTime();
        const std::vector<CVector3> before = Positions(m_engine.GetWorkingList());

        m_engine.PrepareRun();
        EXPECT_EQ(m_engine.GetRunState(), CSimulation::kStarting);
        EXPECT_EQ(m_engine.IsRunning(), 0);
        {
            const auto hold = m_engine.GetWorkingList().Lock();
            Start();
            c.request(m_engine);
        }
        double first = 0.0;
        ASSERT_TRUE(m_consumer->WaitUntil([&](const StateConsumer::Seen& s) {
            first = s.time;
            return true;
        }));
        ASSERT_EQ(first, -1.0) << "the run made a step";
        Finish();
        EXPECT_EQ(m_engine.GetRunState(), c.endState);
        EXPECT_EQ(m_consumer->Times(), std::vector<double>{-1.0});
        EXPECT_DOUBLE_EQ(m_engine.GetSimulatedTime(), c.fromPause ? time : 0.0);
        if (c.restored) {
            EXPECT_EQ(Positions(m_engine.GetWorkingList()), Positions(m_engine.GetInitialList()));
        } else {
            EXPECT_EQ(Positions(m_engine.GetWorkingList()), before);
        }
        if (c.fromPause) {
            EXPECT_NE(before, Positions(m_engine.GetInitialList())) << "the steps moved the bodies";
        }
    }
}

TEST_F(CSimulationThreads, ABodyInsertedBeforeAPreparedRunReachesItsLoopEndsItAsAStop) {
    m_engine.PrepareRun();
    {
        const auto hold = m_engine.GetWorkingList().Lock();
        Start();
        CCelestialBody comet;
        comet.SetMass(1.0e12);
        comet.SetPosition(3.0e11, 0.0, 0.0);
        ASSERT_GE(m_engine.InsertBody(comet, -1), 0);
    }
    double first = 0.0;
    ASSERT_TRUE(m_consumer->WaitUntil([&](const StateConsumer::Seen& s) {
        first = s.time;
        return true;
    }));
    ASSERT_EQ(first, -1.0) << "the run made a step";
    Finish();
    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kStopped);
    EXPECT_EQ(m_engine.GetBodyCount(), 4);
    EXPECT_EQ(Positions(m_engine.GetWorkingList()), Positions(m_engine.GetInitialList()));
}

TEST_F(CSimulationThreads, APreparedRunWithoutRequestRunsAndOneWithoutBodiesLeavesTheStateAsItWas) {
    m_engine.PrepareRun();
    Start();
    ASSERT_TRUE(m_consumer->WaitForStates(3));
    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kRunning);
    m_engine.RequestPause();
    Finish();
    EXPECT_EQ(m_engine.GetRunState(), CSimulation::kPaused);

    m_engine.ClearAll();
    for (const CSimulation::RunState from : {CSimulation::kPaused, CSimulation::kStopped}) {
        SCOPED_TRACE(static_cast<int>(from));
        if (from == CSimulation::kStopped) {
            m_engine.RequestStop();
        }
        m_engine.PrepareRun();
        Start();
        Finish();
        EXPECT_EQ(m_engine.GetRunState(), from);
        EXPECT_EQ(m_consumer->Times(), std::vector<double>{-1.0});
    }
}

namespace {

// Resident memory of this process, in bytes.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGE_SIZE));
}

} // namespace

// A long recording made on the compute thread, then cleared as a new scenario clears it: most of
// what it held goes back to the system instead of staying with the process.
TEST_F(CSimulationThreads, ClearingALongRecordingGivesItsMemoryBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers keep freed memory for themselves";
#endif
    AddLightBodies(37); // 40 bodies: records of a few kilobytes, as the allocator keeps them
    m_engine.SetThreadCount(1);
    m_engine.SetRecordingMemoryBudget(std::size_t{1} << 40);
    m_engine.SetRecording(1);
    m_engine.SetStepBudget(90000);
    const std::size_t before = ResidentBytes();
    Start();
    Finish();
    ASSERT_EQ(m_engine.GetHistoryCount(), 90000);
    const std::size_t recorded = ResidentBytes();
    ASSERT_GT(recorded, before + (std::size_t{200} << 20)) << "the recording is not as large as meant";

    m_engine.RequestStop();
    m_engine.ClearAll();
    const std::size_t cleared = ResidentBytes();
    EXPECT_LT(cleared, before + (recorded - before) / 2)
        << "MB before " << (before >> 20) << ", recorded " << (recorded >> 20) << ", cleared "
        << (cleared >> 20);
}
