#pragma once

#include "core/CBodyList.h"
#include "core/CContactMerging.h"
#include "core/CReferenceFrame.h"
#include "core/CRunHistory.h"
#include "core/CRunPacer.h"
#include "core/CRunRecorder.h"
#include "core/CRunSettings.h"
#include "core/CStepEnergy.h"
#include "core/CVector3.h"
#include "units/CDistanceMeasure.h"
#include "units/CTimeMeasure.h"
#include "units/CVelocityMeasure.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGaussRadauIntegrator;
class CIntegrator;
class CStateBuffer;
class CStepTargets;

// The simulation engine: the initial and the working bodies, the compute loop, single steps,
// the time step and display scales and the simulated time, with the reference frame
// (CReferenceFrame) and the recording of a run (CRunRecorder) it keeps. Run runs on the compute
// thread; everything else on the user-interface thread, except where a comment says any thread.
// Body lists lock themselves; the settings (CRunSettings: time step, scales, integrator, threads),
// the frame and the recording sit behind their own locks, and are read as copies.
class CSimulation {
public:
    enum class RunState : int {
        kStopped = 0,
        kRunning = 1,
        kPaused = 2,
        // Between PrepareRun and the first test of Run's loop: a stop or pause asked for then
        // ends that run before its first step, as it would end it running.
        kStarting = 3,
    };
    static constexpr RunState kStopped = RunState::kStopped;
    static constexpr RunState kRunning = RunState::kRunning;
    static constexpr RunState kPaused = RunState::kPaused;
    static constexpr RunState kStarting = RunState::kStarting;
    using FrameMode = CReferenceFrame::Mode;
    static constexpr int kMaxBodies = 1000;

    // How a step moves the bodies: the classical Runge-Kutta method at the fixed step, or the
    // adaptive Gauss-Radau one, which divides each step into as many sub-steps as it needs.
    using IntegratorChoice = CRunSettings::IntegratorChoice;

    CSimulation();
    virtual ~CSimulation();
    CSimulation(const CSimulation&) = delete;
    CSimulation& operator=(const CSimulation&) = delete;

    // ---- Bodies (the working list unless said otherwise).
    int GetBodyCount() const;                          // any thread
    int GetBody(int index, CCelestialBody& out) const; // any thread: 0, or -1 when none
    // Any thread: 0, or -1 when none.
    [[nodiscard]] int GetBodyCopyById(int id, CCelestialBody& out) const;
    CCelestialBody* GetBodyPtr(int index); // valid only while no run is in progress
    CCelestialBody* GetBodyById(int id);   // valid only while no run is in progress
    // Stops a run in progress, gives the body id (NextFreeId when id is -1), writes it into
    // body and inserts copies into the working and the initial lists. Returns the id, or -1
    // (nothing changed, no run stopped) when either list already holds kMaxBodies.
    int InsertBody(CCelestialBody& body, int id);
    // Stopped: initial and working list; running or paused: the working list only. During a
    // run the next step starts from the change, and a step under way when it lands is made
    // again, so no step's results overwrite it.
    void UpdateBody(const CCelestialBody& body);
    void RemoveBody(int id);
    // The smallest id that neither the working nor the initial list holds.
    int NextFreeId() const;
    void SetInitialFromWorking();
    // No run in progress: makes the body of this id in each list exactly as given, at the given
    // index, or absent where the entry is null; the run state stays as it is. An undo puts a
    // scenario back with it. 0, or -1 (nothing changed) when a list would pass kMaxBodies.
    [[nodiscard]] int RestoreBody(int id, const CCelestialBody* working, int workingIndex,
                                  const CCelestialBody* initial, int initialIndex);
    // No run in progress: the initial bodies become these, in this order.
    void RestoreInitialBodies(const std::vector<CCelestialBody>& bodies);
    // Empties the history, the initial and the working bodies.
    void ClearAll();
    CBodyList& GetWorkingList();
    const CBodyList& GetWorkingList() const;
    const CBodyList& GetInitialList() const;

    // ---- Run control.
    // Compute thread. Runs steps while the run state is running; see the notes in the source.
    // A fresh start (run state stopped) begins at time 0 with an empty history. Ends with the
    // end marker (time -1) put into out; a stop restores the initial bodies. When out is
    // aborted the run ends as a pause does. A step whose results are not all finite is
    // discarded, the run ends as a pause at the last finite state, and the message sink is told
    // which body (the first of the list) failed.
    void Run(CStateBuffer& out);
    // User-interface thread, no run in progress, just before starting the thread that calls Run:
    // from here on a stop or pause is one for that run, even while its thread has not reached
    // the loop yet. Whether the run starts afresh or resumes is decided now (run state kStarting).
    void PrepareRun();
    // User-interface thread, no run in progress: one step without hand-off. 0, or -1 when the
    // step was discarded for results that are not finite (the sink has been told, as in Run).
    int StepOnce();
    void RequestStop();    // any thread
    void RequestPause();   // any thread
    int IsRunning() const; // any thread: 1 while running
    // Any thread; kStarting while a prepared run is starting.
    RunState GetRunState() const;
    // Any thread: whether the last Run or StepOnce ended on a step whose results were not finite.
    bool EndedOnNonFiniteState() const;
    double GetSimulatedTime() const; // any thread; seconds
    // The total energy (J, kinetic plus half the potentials) at the start of the last step made.
    // Any thread.
    double GetStepEnergy() const;
    // (E - E0) / |E0| of the last step's start against the run's reference: the first step of
    // the run or after the bodies, integrator or time step last changed. 0 with it in drift, or
    // -1 when no step has been made since the run or scenario started. Any thread.
    [[nodiscard]] int GetEnergyDrift(double& drift) const;
    // User-interface thread: the clock back to 0 s, and the recording emptied, for a scenario that
    // starts afresh (a stop keeps the time reached, and a pause while stopped goes on from it). 0,
    // or -1 (nothing changed) while a run is in progress.
    [[nodiscard]] int ResetSimulatedTime();
    // The next Run ends, as a pause does, after exactly steps steps; steps < 0 removes the limit.
    // That Run consumes the budget, and hands every state it made to the display before the end
    // marker (a stop or pause drops the undrawn ones).
    void SetStepBudget(long long steps);
    // Any thread: at most this many steps per second of wall-clock time, the compute thread
    // sleeping between steps; 0 (the default) steps as fast as the machine allows. A value that
    // is not finite or not above 0 means 0. A change reaches a run in progress at once.
    void SetStepRate(double stepsPerSecond);
    double GetStepRate() const;

    // ---- Settings (any thread; copies under the settings lock).
    CTimeMeasure GetTimeStep() const;
    // 0, or -1 (the old step kept) when the step in seconds is not finite or not above 0.
    [[nodiscard]] int SetTimeStep(const CTimeMeasure& step);
    CVelocityMeasure GetVelocityScale() const;
    // 0, or -1 (the old scale kept) when the scale fails CMeasure::CheckScale.
    [[nodiscard]] int SetVelocityScale(const CVelocityMeasure& scale);
    CDistanceMeasure GetDistanceScale() const;
    // 0, or -1 (the old scale kept) when the scale fails CMeasure::CheckScale.
    [[nodiscard]] int SetDistanceScale(const CDistanceMeasure& scale);
    double GetDistanceScaleSI() const;           // metres
    void SetIntegrator(CIntegrator* integrator); // not owned
    CIntegrator* GetIntegrator() const;
    // The integrator of the next runs and single steps (Runge-Kutta 4 unless chosen). Changing it
    // starts the next step afresh from the working bodies.
    void SetIntegratorChoice(IntegratorChoice choice);
    IntegratorChoice GetIntegratorChoice() const;
    // Force-loop threads for the next runs and single steps (0 = automatic).
    void SetThreadCount(int threads);
    int GetThreadCount() const;

    // ---- Merging on contact (any thread).
    // One merge: the body absorbed as it was just before, the survivor as it was just before,
    // and the simulated time (s) of the state the merge changed.
    using MergeEvent = CContactMerging::Event;
    // On: after every step, bodies whose centres are closer than the sum of their radii merge
    // (CContactMerger), the lighter one leaving the working bodies as a removal during a run
    // does. Off (the default) leaves every step as it was. Read at the start of each step.
    void SetMergeOnContact(bool on);
    bool GetMergeOnContact() const;
    // The merges made since the last call, in the order they were made.
    std::vector<MergeEvent> TakeMerges();
    // Raised by every merge: a reader of the energies tells from it that the bodies' energy
    // changed by a merge rather than by the integration.
    std::uint64_t GetMergeCount() const;
    // The simulated time (s) of the state the last merge changed; 0 before any.
    double GetLastMergeTime() const;
    // "Fusión: <survivor> absorbe a <absorbed>".
    static std::string MergeMessage(const MergeEvent& merge);

    // ---- Reference frame (any thread).
    void SetFrameMode(FrameMode mode, int chosenId);
    // The integer form the document and its dialog carry (a FrameMode's value); a value that
    // names no mode leaves the frame where it is at the next recomputation.
    void SetFrameMode(int mode, int chosenId);
    int GetFrameMode() const; // the integer form
    int GetChosenBodyId() const;
    CVector3 GetFrameOrigin() const;
    CVector3 GetFrameVelocity() const;
    const CReferenceFrame& GetReferenceFrame() const;
    // Absolute: zero; centre of mass: that of the working bodies; chosen body: the chosen body of
    // list (or of the working list when list is null), the absolute origin when it is missing.
    void RecomputeFrame(const CBodyList* list);
    // The frame as RecomputeFrame(nullptr) will find it once the working body of this id is gone:
    // told before a removal, the views already see the frame it leaves.
    void RecomputeFrameWithout(int id);
    // Whether the frame moves with the working body of this id: in the centre-of-mass mode every
    // body counts, in the chosen-body mode the chosen one.
    bool FrameDependsOn(int id) const;
    CVector3 GetCentreOfMass() const;
    CVector3 GetCentreOfMassVelocity() const;
    int AbsoluteToFramePosition(const CVector3& in, CVector3& out) const;
    int FrameToAbsolutePosition(const CVector3& in, CVector3& out) const;
    int AbsoluteToFrameVelocity(const CVector3& in, CVector3& out) const;
    int FrameToAbsoluteVelocity(const CVector3& in, CVector3& out) const;

    // ---- Recording (any thread).
    // On deletes the records first; off keeps them.
    int SetRecording(int on);
    int GetRecording() const;
    int GetHistoryCount() const;
    CRunHistory::Record GetHistoryState(int index) const;
    // Copies the body with this id from record index: 0, or -1 when there is none.
    int GetHistoryBody(int index, int id, CCelestialBody& out) const;
    // Recording switches itself off before the records would pass this many bytes.
    void SetRecordingMemoryBudget(std::size_t bytes);
    std::size_t GetRecordingMemoryBudget() const;
    // The budget an engine starts with: CRunRecorder::DefaultBudget.
    static std::size_t DefaultRecordingBudget(const std::string& selfCgroup, const std::string& cgroupRoot);

private:
    struct StepStart;

    static constexpr int kStepRepeated = 1;
    static constexpr int kStepNotFinite = 2;

    // One step of dt seconds; hands the state to out when given. 0; -1 when out was aborted;
    // kStepRepeated when the working bodies changed during the step, which then changed nothing
    // and is to be made again; or kStepNotFinite when a body's results were not finite, which
    // discards the step (the sink is told).
    [[nodiscard]] int DoStep(double dt, CStateBuffer* out);
    // Under one lock of the working list: the bodies the step starts from, into the integrator's
    // slots when they are not there already, and the version, count and loaded count of start.
    void LoadStep(StepStart& start, CBodyList* handOff, CStepTargets& targets);
    // Makes the step into the results: 0; or, the step discarded, kStepRepeated or kStepNotFinite
    // (the sink is told) as DoStep gives them.
    [[nodiscard]] int Integrate(double dt, const StepStart& start, CStepTargets& targets);
    // Under one lock of the working list: the results become the working bodies, the clock moves
    // on to time, and the hand-off slot gets the state. 0, or kStepRepeated (nothing changed) when
    // the bodies changed during the step.
    [[nodiscard]] int CommitStep(double dt, const StepStart& start, const CStepTargets& targets,
                                 CBodyList* handOff, double& time);
    // The merges a committed step's state of this time calls for, under one lock of the working
    // list; a merge refills the hand-off slot from the merged bodies. Whether any was made.
    bool MergeContacts(double time, CBodyList* handOff);
    // Loads the first loaded of the count step bodies into the integrator's slots.
    template <typename Integrator> void LoadSlots(Integrator& integrator, int count, int loaded);
    // Any thread, after a change of the run state or the rate: a run asleep between steps
    // wakes to see it.
    void WakePacer();
    // Any thread: every change of the run state goes through here, so no sleep outlasts it.
    void StoreRunState(RunState state);

    CRunSettings m_settings;
    CBodyList m_initial;
    CBodyList m_working;
    std::atomic<RunState> m_runState{kStopped};
    // Set by PrepareRun, taken by the Run it was for: the state that run starts from.
    std::atomic<bool> m_runPrepared{false};
    RunState m_preparedFrom = kStopped;
    std::atomic<double> m_simulatedTime{0.0};
    std::atomic<long long> m_stepBudget{-1};
    CRunPacer m_pacer;
    std::atomic<bool> m_endedNotFinite{false};
    CReferenceFrame m_frame;
    CRunRecorder m_recorder;
    CContactMerging m_merging;

    // Step scratch, touched by the one thread that steps (the compute thread during a run).
    // Reused by every step, so a step allocates nothing per body.
    std::vector<CCelestialBody> m_stepBodies; // the working bodies as last loaded
    std::vector<int> m_stepIds;               // id of each loaded integrator slot
    // Each slot after the step: whole records from the load, the team writing only their motion.
    std::vector<CCelestialBody> m_results;
    // The loaded bodies, shared by their records until something other than a step changes them.
    CRunRecord::Roster m_roster;
    bool m_slotsInOrder = false; // slot i is the working list's body i, and no id is there twice
    // The integrator's slots hold the working bodies as the last step left them, and nothing has
    // changed the list since (its version): the next step carries on from the slots.
    bool m_slotsCurrent = false;
    const void* m_slotsOwner = nullptr;
    // The Gauss-Radau integrator when it steps the current run or single step; null for RK4.
    CGaussRadauIntegrator* m_stepGaussRadau = nullptr;
    std::uint64_t m_slotsVersion = 0;
    std::vector<double> m_stepKinetic;   // per slot, filled by the team
    std::vector<double> m_stepPotential; // per slot, filled by the team
    CStepEnergy m_energy;                // the step's energy with its drift reference, published as one pair
};
