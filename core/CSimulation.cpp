#include "core/CSimulation.h"

#include "core/CGaussRadauIntegrator.h"
#include "core/CIntegrator.h"
#include "core/CMessageSink.h"
#include "core/CStateBuffer.h"
#include "core/CStepTargets.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr const char* kEncounterMessageStart = "El cálculo se ha detenido: el encuentro entre ";
constexpr const char* kEncounterMessageMiddle = " y ";
constexpr const char* kEncounterMessageEnd = " necesita un paso demasiado pequeño.";

// Whether roster holds these bodies, in this order, but for their state of motion: what a record
// made with it names is then what they are.
bool RosterNames(const CBodyList& roster, const std::vector<CCelestialBody>& bodies) {
    const auto lock = roster.Lock();
    if (roster.GetCount() != static_cast<int>(bodies.size())) {
        return false;
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (!roster.GetPtrAt(static_cast<int>(i))->SameApartFromMotion(bodies[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

CSimulation::CSimulation() = default;

CSimulation::~CSimulation() = default;

// ---- Bodies.

int CSimulation::GetBodyCount() const {
    return m_working.GetCount();
}

int CSimulation::GetBody(int index, CCelestialBody& out) const {
    return m_working.GetAt(index, out);
}

int CSimulation::GetBodyCopyById(int id, CCelestialBody& out) const {
    return m_working.GetById(id, out);
}

CCelestialBody* CSimulation::GetBodyPtr(int index) {
    return m_working.GetPtrAt(index);
}

CCelestialBody* CSimulation::GetBodyById(int id) {
    return m_working.FindById(id);
}

int CSimulation::InsertBody(CCelestialBody& body, int id) {
    // A full scenario refuses the body before anything changes, so a run in progress goes on.
    if (m_working.GetCount() >= kMaxBodies || m_initial.GetCount() >= kMaxBodies) {
        return -1;
    }
    if (id == -1) {
        id = NextFreeId();
    }
    body.SetId(id);
    const int inserted = m_working.Insert(body);
    if (inserted == 0) {
        // A refusal has shown its message; the body then lives in the working list alone.
        static_cast<void>(m_initial.Insert(body));
    }
    // Stopped only once both lists hold the body: a run that sees the stop restores the working
    // bodies from the initial ones at once, and must find the new body there.
    StoreRunState(kStopped);
    return inserted == 0 ? id : -1;
}

void CSimulation::UpdateBody(const CCelestialBody& body) {
    if (m_runState.load() == kStopped) {
        m_initial.Update(body);
    }
    m_working.Update(body);
}

void CSimulation::RemoveBody(int id) {
    const bool stopped = m_runState.load() == kStopped;
    // A list that has no body with the id has nothing to remove.
    static_cast<void>(m_working.RemoveById(id));
    if (stopped) {
        static_cast<void>(m_initial.RemoveById(id));
    }
}

int CSimulation::NextFreeId() const {
    // The initial list counts too: after a removal during a run or a pause the removed body is
    // still there, and the stop that restores it must not find a newcomer with its id.
    int id = 0;
    while (m_working.ContainsId(id) || m_initial.ContainsId(id)) {
        ++id;
    }
    return id;
}

void CSimulation::SetInitialFromWorking() {
    m_initial.CopyFrom(m_working);
}

namespace {

// The body of id in list at index, or nowhere when body is null. The caller has checked for room.
int PlaceBody(CBodyList& list, int id, const CCelestialBody* body, int index) {
    const bool present = list.ContainsId(id) != 0;
    if (!body) {
        if (present) {
            static_cast<void>(list.RemoveById(id)); // present: it is there to remove
        }
        return 0;
    }
    if (present && list.IndexOfId(id) == index) {
        return list.Update(*body);
    }
    if (present) {
        static_cast<void>(list.RemoveById(id)); // present: it is there to remove
    }
    CCelestialBody placed = *body;
    placed.SetId(id);
    return list.InsertAt(index, placed);
}

} // namespace

int CSimulation::RestoreBody(int id, const CCelestialBody* working, int workingIndex,
                             const CCelestialBody* initial, int initialIndex) {
    const auto full = [id](const CBodyList& list) {
        return !list.ContainsId(id) && list.GetCount() >= kMaxBodies;
    };
    if ((working && full(m_working)) || (initial && full(m_initial))) {
        return -1;
    }
    if (PlaceBody(m_working, id, working, workingIndex) != 0) {
        return -1;
    }
    return PlaceBody(m_initial, id, initial, initialIndex);
}

void CSimulation::RestoreInitialBodies(const std::vector<CCelestialBody>& bodies) {
    m_initial.RemoveAll();
    for (const CCelestialBody& body : bodies) {
        // A refusal has shown its message; the list goes on without that body.
        static_cast<void>(m_initial.Insert(body));
    }
}

void CSimulation::ClearAll() {
    m_recorder.Clear();
    m_energy.Forget();
    m_initial.RemoveAll();
    m_working.RemoveAll();
}

CBodyList& CSimulation::GetWorkingList() {
    return m_working;
}

const CBodyList& CSimulation::GetWorkingList() const {
    return m_working;
}

const CBodyList& CSimulation::GetInitialList() const {
    return m_initial;
}

// ---- Run control.

// What a step works on: the integrator that makes it and what the working list held when it
// started.
struct CSimulation::StepStart {
    CIntegrator* integrator = nullptr;
    CGaussRadauIntegrator* gaussRadau = nullptr; // when it, not integrator, makes the step
    const void* owner = nullptr;                 // whichever of the two makes the step
    bool stepper = false;                        // either is there
    std::uint64_t version = 0;                   // the working list's
    int count = 0;                               // bodies in the step
    int loaded = 0;                              // of which in the integrator's slots
    bool changed = false;                        // other bodies or another integrator than last step
};

int CSimulation::DoStep(double dt, CStateBuffer* out) {
    StepStart start;
    start.integrator = m_settings.GetIntegrator();
    start.gaussRadau = m_stepGaussRadau;
    // Whichever integrator steps: a change of integrator reloads its slots, which starts it afresh.
    start.stepper = start.integrator != nullptr || start.gaussRadau != nullptr;
    start.owner = start.gaussRadau != nullptr ? static_cast<const void*>(start.gaussRadau) : start.integrator;
    // When the display has room, the slot the state goes into is taken first, so the team can
    // fill it with the results; otherwise the state is handed off after the step, as it waits.
    // A consumer of times alone gets the slot with its time and nothing else; its slot is taken
    // before the step too, which made `ruvo-run` a sixth faster than taking it after.
    const bool timesOnly = out != nullptr && out->IsTimesOnly();
    CBodyList* slot = out != nullptr ? out->TryBeginPut() : nullptr;
    CBodyList* handOff = timesOnly ? nullptr : slot;
    // The recording flag is read once, at the start of the step, with the recording it belongs to.
    const CRunRecorder::Ticket ticket = m_recorder.BeginStep();

    CStepTargets targets;
    LoadStep(start, handOff, targets);
    CRunRecorder::States states =
        ticket.on ? m_recorder.Allocate(m_roster, m_stepBodies, start.count) : nullptr;
    targets.states = states.get();
    const int integrated = Integrate(dt, start, targets);
    if (integrated != 0) {
        return integrated;
    }
    if (states) {
        // Bodies the integrator has no slot for are recorded as they stand.
        for (int i = start.loaded; i < start.count; ++i) {
            CRunRecord::StoreState(m_stepBodies[i],
                                   states.get() + static_cast<std::size_t>(i) * CRunRecord::kValuesPerBody);
        }
    }

    double time = 0.0;
    if (CommitStep(dt, start, targets, handOff, time) != 0) {
        return kStepRepeated;
    }
    if (m_merging.IsOn()) {
        static_cast<void>(MergeContacts(time, handOff)); // the merges speak for themselves
    }
    int result = 0;
    if (out != nullptr && timesOnly) {
        slot = slot != nullptr ? slot : out->BeginPut();
        if (slot != nullptr) {
            slot->SetTime(time);
        }
        result = slot != nullptr ? out->CommitPut() : -1;
    } else if (handOff != nullptr) {
        result = out->CommitPut();
    } else if (out != nullptr) {
        result = out->Put(m_working);
    }
    if (states) {
        m_recorder.Append(m_roster, std::move(states), time, ticket);
    }
    return result;
}

void CSimulation::LoadStep(StepStart& start, CBodyList* handOff, CStepTargets& targets) {
    // One lock for the start: the step starts from one consistent state, and the count is
    // whatever the list holds now, so a body removed during a run is simply not there.
    auto lock = m_working.Lock();
    start.version = m_working.GetVersion();
    // Changed by something other than the last step (an edit, an insert or delete, a stop's
    // restore)? If not, these are the same bodies, moved, and the roster still names them
    // however the slots are loaded: single steps and runs go on sharing it.
    const bool bodiesChanged = start.version != m_slotsVersion;
    const bool reload = !m_slotsCurrent || start.owner != m_slotsOwner || bodiesChanged;
    bool rosterStale = bodiesChanged;
    if (reload || !start.stepper) {
        m_working.CopyBodiesTo(m_stepBodies);
        // A write through a body's pointer (allowed between runs) raises no version: the
        // bodies just loaded are checked against the roster instead.
        rosterStale = rosterStale || (m_roster && !RosterNames(*m_roster, m_stepBodies));
    }
    if (rosterStale) {
        m_roster.reset(); // the next record describes these bodies
    }
    start.count = static_cast<int>(m_stepBodies.size());
    start.loaded = start.stepper ? std::min(start.count, CIntegrator::kCapacity) : 0;
    start.changed = rosterStale || start.owner != m_slotsOwner;
    if (start.gaussRadau != nullptr && reload) {
        LoadSlots(*start.gaussRadau, start.count, start.loaded);
    } else if (start.integrator != nullptr && reload) {
        LoadSlots(*start.integrator, start.count, start.loaded);
    }
    if (start.stepper && handOff != nullptr && m_slotsInOrder) {
        targets.handOff = handOff->ShapeLike(m_working);
    }
}

int CSimulation::Integrate(double dt, const StepStart& start, CStepTargets& targets) {
    int gaveUp = 0;
    if (start.stepper) {
        targets.results = m_results.data();
        m_stepKinetic.resize(static_cast<std::size_t>(start.loaded));
        m_stepPotential.resize(static_cast<std::size_t>(start.loaded));
        targets.kinetic = m_stepKinetic.data();
        targets.potential = m_stepPotential.data();
        if (start.gaussRadau != nullptr) {
            gaveUp = start.gaussRadau->Step(dt, &targets);
        } else {
            start.integrator->Step(dt, &targets);
        }
    }
    const int notFinite = targets.firstNotFinite.load(std::memory_order_relaxed);
    if (gaveUp == 0 && notFinite == CStepTargets::kAllFinite) {
        return 0;
    }
    // Nothing of the step is kept: the working bodies, the time, the hand-off slot (never
    // committed) and the record stay as they were. The integrator's slots hold the failed
    // results, so whatever step comes next loads the working bodies again.
    m_slotsCurrent = false;
    if (m_working.GetVersion() != start.version) {
        return kStepRepeated; // an edit landed during the step: the step is made again from it
    }
    if (gaveUp != 0) {
        // The sub-steps a close pass asks for would take for ever: the run ends on the last good
        // state, as it does on a state that is not finite.
        int first = 0;
        int second = 0;
        if (start.gaussRadau->GetClosestPair(first, second) == 0) {
            CMessageSink::ShowMessage(
                std::string(kEncounterMessageStart) +
                m_stepBodies[static_cast<std::size_t>(first)].GetNameText() + kEncounterMessageMiddle +
                m_stepBodies[static_cast<std::size_t>(second)].GetNameText() + kEncounterMessageEnd);
        }
        return kStepNotFinite;
    }
    const std::string message = std::string("El cálculo se ha detenido: el estado de ") +
                                m_stepBodies[static_cast<std::size_t>(notFinite)].GetNameText() +
                                " ya no es un número finito.";
    CMessageSink::ShowMessage(message);
    return kStepNotFinite;
}

int CSimulation::CommitStep(double dt, const StepStart& start, const CStepTargets& targets,
                            CBodyList* handOff, double& time) {
    auto lock = m_working.Lock();
    if (start.stepper && m_working.GetVersion() != start.version) {
        // The bodies changed during the step (an edit, a removal): its results would undo the
        // change, so they are dropped and the step is made again from the changed bodies.
        return kStepRepeated;
    }
    if (start.stepper) {
        if (m_slotsInOrder) {
            // The results hold the working bodies' ids in their order: no copy is needed.
            m_working.ExchangeBodies(m_results);
        } else {
            // By id; bodies that share an id are written one after another into the first
            // body with that id.
            for (int i = 0; i < start.loaded; ++i) {
                if (CCelestialBody* body = m_working.FindById(m_stepIds[i])) {
                    *body = m_results[i];
                }
            }
        }
    }
    if (start.stepper) {
        // Summed in slot order after the team is done, so the figure is the same on any thread
        // count. Changed bodies (an edit, a merge, a stop's restore), another integrator or a new
        // time step start the reference again: those changes are no fault of the integration. A
        // mere reload of the same bodies, as every single step does, keeps it.
        double kinetic = 0.0;
        double potential = 0.0;
        for (int i = 0; i < start.loaded; ++i) {
            kinetic += m_stepKinetic[static_cast<std::size_t>(i)];
            potential += m_stepPotential[static_cast<std::size_t>(i)];
        }
        const double energy = kinetic + potential / 2.0;
        m_energy.Publish(energy, dt, start.changed);
    }
    time = m_simulatedTime.load() + dt;
    m_simulatedTime.store(time);
    m_working.SetTime(time);
    m_slotsCurrent = start.stepper;
    m_slotsOwner = start.owner;
    m_slotsVersion = m_working.GetVersion();
    if (handOff != nullptr) {
        if (targets.handOff != nullptr) {
            handOff->SetTime(time);
        } else {
            handOff->CopyFrom(m_working);
        }
    }
    return 0;
}

bool CSimulation::MergeContacts(double time, CBodyList* handOff) {
    return m_merging.Merge(m_working, time, handOff);
}

template <typename Integrator> void CSimulation::LoadSlots(Integrator& integrator, int count, int loaded) {
    integrator.Clear();
    m_stepIds.resize(static_cast<std::size_t>(loaded));
    for (int i = 0; i < loaded; ++i) {
        static_cast<void>(integrator.Add(m_stepBodies[i])); // loaded is within the capacity
        m_stepIds[i] = m_stepBodies[i].GetId();
    }
    // Whole records once per load: from here on the team writes only what a step changes.
    m_results.assign(m_stepBodies.begin(), m_stepBodies.begin() + loaded);
    std::vector<int> ids = m_stepIds;
    std::sort(ids.begin(), ids.end());
    const bool distinct = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
    // The slots were loaded in list order: with every body loaded and no id twice, slot i's
    // results are the list's body i.
    m_slotsInOrder = distinct && loaded == count;
}

void CSimulation::PrepareRun() {
    const RunState state = m_runState.load();
    if (state == kStarting || state == kRunning) {
        return;
    }
    m_preparedFrom = state;
    m_runPrepared.store(true);
    StoreRunState(kStarting);
}

void CSimulation::Run(CStateBuffer& out) {
    // A prepared run starts from the state it was prepared in; a stop or pause asked for since
    // has replaced kStarting, and the loop below is then never entered.
    const bool prepared = m_runPrepared.exchange(false);
    const RunState startState = prepared ? m_preparedFrom : m_runState.load();
    if (startState == kStopped) {
        m_simulatedTime.store(0.0);
        m_recorder.Clear();
    }
    m_energy.Forget(); // each run measures its drift from its own first step
    const long long budget = m_stepBudget.exchange(-1);
    m_slotsCurrent = false; // the integrator may have served others since the last step
    const CRunSettings::StepSettings taken = m_settings.TakeStepSettings(true);
    m_stepGaussRadau = taken.gaussRadau;
    const double dt = taken.dt;

    bool aborted = false;
    bool budgetSpent = false;
    m_endedNotFinite.store(false);
    RunState expected = prepared ? kStarting : startState;
    // A stop or pause asked for between the start of Run (or PrepareRun) and here is honoured:
    // no step is made.
    if (m_working.GetCount() > 0 && m_runState.compare_exchange_strong(expected, kRunning)) {
        long long steps = 0;
        CRunPacer::Pace pace;
        while (m_runState.load() == kRunning) {
            if (budget >= 0 && steps >= budget) {
                RunState running = kRunning;
                m_runState.compare_exchange_strong(running, kPaused);
                budgetSpent = true;
                break;
            }
            if (!m_pacer.AwaitTurn(pace, [this] { return m_runState.load() == kRunning; })) {
                break;
            }
            const int stepped = DoStep(dt, &out);
            if (stepped < 0) {
                aborted = true;
                break;
            }
            if (stepped == kStepNotFinite) {
                // The bodies keep their last finite state, as a pause leaves them.
                RunState running = kRunning;
                m_runState.compare_exchange_strong(running, kPaused);
                m_endedNotFinite.store(true);
                break;
            }
            if (stepped == 0) {
                ++steps;
            }
        }
    }
    if (prepared) {
        // No bodies and no request: the engine is left as the run found it.
        RunState starting = kStarting;
        m_runState.compare_exchange_strong(starting, startState);
    }
    if (aborted) {
        // Nobody is drawing any more: keep what was reached, as a pause would.
        RunState running = kRunning;
        m_runState.compare_exchange_strong(running, kPaused);
    }

    // A stop or pause should show at once, so undrawn states are dropped; a run that used up
    // its step budget was planned that way, and the display still gets every state it made.
    if (!budgetSpent) {
        out.Reset();
    }
    m_working.SetTime(-1.0);
    out.Put(m_working);
    if (m_runState.load() == kStopped) {
        m_working.CopyFrom(m_initial);
    }

    m_settings.EndRun();
}

int CSimulation::StepOnce() {
    const CRunSettings::StepSettings taken = m_settings.TakeStepSettings(false);
    m_stepGaussRadau = taken.gaussRadau;
    const double dt = taken.dt;
    m_endedNotFinite.store(false);
    if (m_working.GetCount() > 0) {
        m_slotsCurrent = false;
        int stepped = kStepRepeated;
        while (stepped == kStepRepeated) {
            stepped = DoStep(dt, nullptr);
        }
        if (stepped == kStepNotFinite) {
            m_endedNotFinite.store(true);
            return -1;
        }
    }
    return 0;
}

void CSimulation::RequestStop() {
    StoreRunState(kStopped);
}

void CSimulation::RequestPause() {
    StoreRunState(kPaused);
}

void CSimulation::StoreRunState(RunState state) {
    m_runState.store(state);
    WakePacer();
}

void CSimulation::WakePacer() {
    m_pacer.Wake();
}

void CSimulation::SetStepRate(double stepsPerSecond) {
    m_pacer.SetRate(stepsPerSecond);
}

double CSimulation::GetStepRate() const {
    return m_pacer.GetRate();
}

int CSimulation::IsRunning() const {
    return m_runState.load() == kRunning ? 1 : 0;
}

double CSimulation::GetStepEnergy() const {
    return m_energy.GetStepEnergy();
}

int CSimulation::GetEnergyDrift(double& drift) const {
    return m_energy.GetDrift(drift);
}

CSimulation::RunState CSimulation::GetRunState() const {
    return m_runState.load();
}

bool CSimulation::EndedOnNonFiniteState() const {
    return m_endedNotFinite.load();
}

double CSimulation::GetSimulatedTime() const {
    return m_simulatedTime.load();
}

int CSimulation::ResetSimulatedTime() {
    if (m_settings.IsInRun()) {
        return -1;
    }
    m_simulatedTime.store(0.0);
    m_working.SetTime(0.0);
    // The recording belongs to the old clock: kept, its records would stand before the new ones.
    m_recorder.Clear();
    return 0;
}

void CSimulation::SetStepBudget(long long steps) {
    m_stepBudget.store(steps < 0 ? -1 : steps);
}

// ---- Settings.

CTimeMeasure CSimulation::GetTimeStep() const {
    return m_settings.GetTimeStep();
}

int CSimulation::SetTimeStep(const CTimeMeasure& step) {
    return m_settings.SetTimeStep(step);
}

CVelocityMeasure CSimulation::GetVelocityScale() const {
    return m_settings.GetVelocityScale();
}

int CSimulation::SetVelocityScale(const CVelocityMeasure& scale) {
    return m_settings.SetVelocityScale(scale);
}

CDistanceMeasure CSimulation::GetDistanceScale() const {
    return m_settings.GetDistanceScale();
}

int CSimulation::SetDistanceScale(const CDistanceMeasure& scale) {
    return m_settings.SetDistanceScale(scale);
}

double CSimulation::GetDistanceScaleSI() const {
    return m_settings.GetDistanceScaleSI();
}

void CSimulation::SetIntegrator(CIntegrator* integrator) {
    m_settings.SetIntegrator(integrator);
}

CIntegrator* CSimulation::GetIntegrator() const {
    return m_settings.GetIntegrator();
}

void CSimulation::SetThreadCount(int threads) {
    m_settings.SetThreadCount(threads);
}

void CSimulation::SetIntegratorChoice(IntegratorChoice choice) {
    m_settings.SetIntegratorChoice(choice);
}

CSimulation::IntegratorChoice CSimulation::GetIntegratorChoice() const {
    return m_settings.GetIntegratorChoice();
}

int CSimulation::GetThreadCount() const {
    return m_settings.GetThreadCount();
}

// ---- Merging on contact.

void CSimulation::SetMergeOnContact(bool on) {
    m_merging.SetOn(on);
}

bool CSimulation::GetMergeOnContact() const {
    return m_merging.IsOn();
}

std::vector<CSimulation::MergeEvent> CSimulation::TakeMerges() {
    return m_merging.Take();
}

std::uint64_t CSimulation::GetMergeCount() const {
    return m_merging.GetCount();
}

double CSimulation::GetLastMergeTime() const {
    return m_merging.GetLastTime();
}

std::string CSimulation::MergeMessage(const MergeEvent& merge) {
    return CContactMerging::Message(merge);
}

// ---- Reference frame.

void CSimulation::SetFrameMode(FrameMode mode, int chosenId) {
    m_frame.SetMode(mode, chosenId);
}

void CSimulation::SetFrameMode(int mode, int chosenId) {
    m_frame.SetMode(static_cast<FrameMode>(mode), chosenId);
}

int CSimulation::GetFrameMode() const {
    return static_cast<int>(m_frame.GetMode());
}

int CSimulation::GetChosenBodyId() const {
    return m_frame.GetChosenBodyId();
}

CVector3 CSimulation::GetFrameOrigin() const {
    return m_frame.GetOrigin();
}

CVector3 CSimulation::GetFrameVelocity() const {
    return m_frame.GetVelocity();
}

const CReferenceFrame& CSimulation::GetReferenceFrame() const {
    return m_frame;
}

void CSimulation::RecomputeFrame(const CBodyList* list) {
    m_frame.Recompute(m_working, list != nullptr ? *list : m_working, -1);
}

void CSimulation::RecomputeFrameWithout(int id) {
    m_frame.Recompute(m_working, m_working, id);
}

bool CSimulation::FrameDependsOn(int id) const {
    return m_frame.DependsOn(id);
}

CVector3 CSimulation::GetCentreOfMass() const {
    return CReferenceFrame::MassWeightedMean(m_working, false);
}

CVector3 CSimulation::GetCentreOfMassVelocity() const {
    return CReferenceFrame::MassWeightedMean(m_working, true);
}

int CSimulation::AbsoluteToFramePosition(const CVector3& in, CVector3& out) const {
    out = in - GetFrameOrigin();
    return 0;
}

int CSimulation::FrameToAbsolutePosition(const CVector3& in, CVector3& out) const {
    out = in + GetFrameOrigin();
    return 0;
}

int CSimulation::AbsoluteToFrameVelocity(const CVector3& in, CVector3& out) const {
    out = in - GetFrameVelocity();
    return 0;
}

int CSimulation::FrameToAbsoluteVelocity(const CVector3& in, CVector3& out) const {
    out = in + GetFrameVelocity();
    return 0;
}

// ---- Recording.

int CSimulation::SetRecording(int on) {
    return m_recorder.SetRecording(on);
}

int CSimulation::GetRecording() const {
    return m_recorder.GetRecording();
}

int CSimulation::GetHistoryCount() const {
    return m_recorder.GetHistoryCount();
}

CRunHistory::Record CSimulation::GetHistoryState(int index) const {
    return m_recorder.GetHistoryState(index);
}

int CSimulation::GetHistoryBody(int index, int id, CCelestialBody& out) const {
    return m_recorder.GetHistoryBody(index, id, out);
}

std::size_t CSimulation::DefaultRecordingBudget(const std::string& selfCgroup,
                                                const std::string& cgroupRoot) {
    return CRunRecorder::DefaultBudget(selfCgroup, cgroupRoot);
}

void CSimulation::SetRecordingMemoryBudget(std::size_t bytes) {
    m_recorder.SetMemoryBudget(bytes);
}

std::size_t CSimulation::GetRecordingMemoryBudget() const {
    return m_recorder.GetMemoryBudget();
}
