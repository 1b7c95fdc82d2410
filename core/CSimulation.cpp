#include "core/CSimulation.h"

#include "core/CIntegrator.h"
#include "core/CMessageSink.h"
#include "core/CStateBuffer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <new>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kTimeUnitHour = 2;
constexpr int kVelocityUnitKmPerSecond = 1;
constexpr int kDistanceUnitKm = 1;

// From this many bodies a run builds its records on a helper thread, beside the next step:
// fresh memory for a large record costs the compute thread a good part of a step on many cores,
// while for a small record waking the helper would cost more than the record.
constexpr std::size_t kHelperBodies = 256;
// Records handed to the helper and not yet stored; the compute thread waits beyond this.
constexpr std::size_t kMaxPendingRecords = 2;

constexpr const char* kMemoryLimitMessage = "Grabación detenida: se alcanzó el límite de memoria.";
constexpr const char* kCentreOfMassMessage = "ERROR retorna NULL, en calculo centro de masas";

// A quarter of the machine's memory: a recording long enough for any graph, and far enough
// from the limit that the rest of the program keeps room to work.
std::size_t DefaultRecordingBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) {
        return std::size_t{1} << 30;
    }
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) / 4;
}

} // namespace

// Records on their way into the history. promised counts the records the steps decided to
// keep (under the engine's recording lock); settled those stored or refused since (under lock).
struct CSimulation::RecordQueue {
    struct Pending {
        std::vector<CCelestialBody> bodies;
        double time = 0.0;
    };

    std::mutex lock;
    std::condition_variable changed;
    std::deque<Pending> pending;
    std::vector<std::vector<CCelestialBody>> spare; // scratch back from the helper, storage kept
    bool building = false;
    bool closing = false;
    unsigned long long promised = 0;
    unsigned long long settled = 0;
    std::thread helper; // started and joined by the compute thread
};

CSimulation::CSimulation()
    : m_recordingBudget(DefaultRecordingBudget()), m_recordQueue(std::make_unique<RecordQueue>()) {
    // Unit first: SetUnit converts the stored value, so the value is set in the new unit.
    m_timeStep.SetUnit(kTimeUnitHour);
    m_timeStep.SetValue(1.0);
    m_velocityScale.SetUnit(kVelocityUnitKmPerSecond);
    m_velocityScale.SetValue(1.0);
    m_distanceScale.SetUnit(kDistanceUnitKm);
    m_distanceScale.SetValue(100.0);
}

CSimulation::~CSimulation() {
    StopRecorder();
}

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
        m_initial.Insert(body);
    }
    m_workingEdits.fetch_add(1);
    // Stopped only once both lists hold the body: a run that sees the stop restores the working
    // bodies from the initial ones at once, and must find the new body there.
    m_runState.store(kStopped);
    return inserted == 0 ? id : -1;
}

void CSimulation::UpdateBody(const CCelestialBody& body) {
    if (m_runState.load() == kStopped) {
        m_initial.Update(body);
    }
    m_working.Update(body);
    m_workingEdits.fetch_add(1);
}

void CSimulation::RemoveBody(int id) {
    const bool stopped = m_runState.load() == kStopped;
    m_working.RemoveById(id);
    m_workingEdits.fetch_add(1);
    if (stopped) {
        m_initial.RemoveById(id);
    }
}

int CSimulation::NextFreeId() const {
    int id = 0;
    while (m_working.ContainsId(id)) {
        ++id;
    }
    return id;
}

void CSimulation::SetInitialFromWorking() {
    m_initial.CopyFrom(m_working);
}

void CSimulation::ClearAll() {
    {
        std::lock_guard guard(m_recordingLock);
        m_history.DeleteAll();
    }
    m_initial.RemoveAll();
    m_working.RemoveAll();
    m_workingEdits.fetch_add(1);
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

void CSimulation::ApplyThreadCount() {
    std::lock_guard guard(m_settingsLock);
    if (CIntegrator* integrator = m_integrator.load()) {
        integrator->SetThreadCount(m_threadCount);
    }
}

int CSimulation::DoStep(double dt, CStateBuffer* out, bool inRun) {
    CIntegrator* integrator = m_integrator.load();
    const bool recording = m_recording.load() != 0;
    // Read before the bodies: a change that lands later is seen by the next step.
    const unsigned edits = m_workingEdits.load();
    bool reload = !m_slotsCurrent || integrator != m_slotsOwner || edits != m_slotsEdits ||
                  m_working.GetCount() != m_slotsListCount;
    if (reload || recording) {
        // One lock for the whole copy: the step starts from one consistent state, and the count
        // is whatever the list holds now, so a body removed during a run is simply not there.
        m_working.CopyBodiesTo(m_stepBodies);
        reload = reload || static_cast<int>(m_stepBodies.size()) != m_slotsListCount;
    }
    if (integrator != nullptr) {
        if (reload) {
            const int count = static_cast<int>(m_stepBodies.size());
            const int loaded = std::min(count, CIntegrator::kCapacity);
            integrator->Clear();
            m_stepIds.resize(static_cast<std::size_t>(loaded));
            for (int i = 0; i < loaded; ++i) {
                integrator->Add(m_stepBodies[i]);
                m_stepIds[i] = m_stepBodies[i].GetId();
            }
            m_slotsListCount = count;
        }
        integrator->Step(dt);
    }

    if (integrator != nullptr) {
        // The integrator copies straight into the stored body; a body removed since the load is
        // skipped. The step record takes the start-of-step acceleration and potential energy.
        auto lock = m_working.Lock();
        const int loaded = static_cast<int>(m_stepIds.size());
        for (int i = 0; i < loaded; ++i) {
            CCelestialBody* stored = m_working.FindById(m_stepIds[i]);
            if (stored == nullptr) {
                continue;
            }
            integrator->Get(i, *stored);
            if (recording && i < static_cast<int>(m_stepBodies.size()) &&
                m_stepBodies[i].GetId() == m_stepIds[i]) {
                m_stepBodies[i].SetAcceleration(stored->GetAcceleration());
                m_stepBodies[i].SetPotentialEnergy(stored->GetPotentialEnergy());
            }
        }
    }
    m_slotsCurrent = integrator != nullptr;
    m_slotsOwner = integrator;
    m_slotsEdits = edits;

    const double time = m_simulatedTime.load() + dt;
    m_simulatedTime.store(time);
    m_working.SetTime(time);

    int result = 0;
    if (out != nullptr) {
        result = out->Put(m_working) == 0 ? 0 : -1;
    }
    // Recording switched on in the middle of this step starts with the next one, whose start
    // the step reads.
    if (recording) {
        RecordStep(time, inRun);
    }
    return result;
}

void CSimulation::RecordStep(double time, bool inRun) {
    RecordQueue& queue = *m_recordQueue;
    {
        std::lock_guard guard(m_recordingLock);
        if (m_recording.load() == 0) {
            return;
        }
        ++queue.promised;
    }
    // Once the helper has records of this run, the rest follow it, so they stay in step order.
    if (!inRun || (m_stepBodies.size() < kHelperBodies && !queue.helper.joinable())) {
        StoreRecord(m_stepBodies, time);
        {
            std::lock_guard guard(queue.lock);
            ++queue.settled;
        }
        queue.changed.notify_all();
        return;
    }

    if (!queue.helper.joinable()) {
        queue.closing = false;
        queue.helper = std::thread([this] { RecorderLoop(); });
    }
    std::vector<CCelestialBody> next;
    {
        std::unique_lock lock(queue.lock);
        queue.changed.wait(
            lock, [&queue] { return queue.pending.size() + (queue.building ? 1 : 0) < kMaxPendingRecords; });
        if (!queue.spare.empty()) {
            next = std::move(queue.spare.back());
            queue.spare.pop_back();
        }
        queue.pending.push_back({std::move(m_stepBodies), time});
    }
    queue.changed.notify_all();
    // A scratch an earlier record came back in: its storage is warm, so the next copy into it
    // allocates nothing.
    m_stepBodies = std::move(next);
}

void CSimulation::StoreRecord(const std::vector<CCelestialBody>& bodies, double time) {
    const int count = static_cast<int>(bodies.size());
    const std::size_t needed = CRunHistory::RecordBytes(count);
    const auto fits = [&] {
        const std::size_t held = m_history.GetMemoryBytes();
        const std::size_t budget = m_recordingBudget.load();
        return held <= budget && needed <= budget - held;
    };
    // Nothing is allocated for a record the budget has no room for.
    std::unique_ptr<CBodyList> record;
    if (fits()) {
        try {
            record = std::make_unique<CBodyList>();
            record->Reserve(count);
            for (const CCelestialBody& body : bodies) {
                record->Insert(body);
            }
            record->SetTime(time);
        } catch (const std::bad_alloc&) {
            record.reset();
        }
    }
    bool announce = false;
    {
        std::lock_guard guard(m_recordingLock);
        const bool stored = record != nullptr && fits() && m_history.Append(std::move(record)) == 0;
        if (!stored) {
            // The records made so far stay for the graphs; the run itself goes on.
            int on = 1;
            announce = m_recording.compare_exchange_strong(on, 0);
        }
    }
    if (announce) {
        CMessageSink::ShowMessage(kMemoryLimitMessage);
    }
}

void CSimulation::RecorderLoop() {
    RecordQueue& queue = *m_recordQueue;
    for (;;) {
        RecordQueue::Pending item;
        {
            std::unique_lock lock(queue.lock);
            queue.changed.wait(lock, [&queue] { return queue.closing || !queue.pending.empty(); });
            if (queue.pending.empty()) {
                return;
            }
            item = std::move(queue.pending.front());
            queue.pending.pop_front();
            queue.building = true;
        }
        StoreRecord(item.bodies, item.time);
        {
            std::lock_guard lock(queue.lock);
            queue.building = false;
            ++queue.settled;
            queue.spare.push_back(std::move(item.bodies));
        }
        queue.changed.notify_all();
    }
}

void CSimulation::StopRecorder() {
    RecordQueue& queue = *m_recordQueue;
    if (!queue.helper.joinable()) {
        return;
    }
    {
        std::lock_guard lock(queue.lock);
        queue.closing = true;
    }
    queue.changed.notify_all();
    queue.helper.join();
}

void CSimulation::Run(CStateBuffer& out) {
    const int startState = m_runState.load();
    if (startState == kStopped) {
        m_simulatedTime.store(0.0);
        std::lock_guard guard(m_recordingLock);
        m_history.DeleteAll();
    }
    const long long budget = m_stepBudget.exchange(-1);
    double dt = 0.0;
    m_slotsCurrent = false; // the integrator may have served others since the last step
    {
        std::lock_guard guard(m_settingsLock);
        dt = m_timeStep.GetValueSI();
        m_inRun = true;
        if (CIntegrator* integrator = m_integrator.load()) {
            integrator->SetThreadCount(m_threadCount);
        }
    }

    bool aborted = false;
    bool budgetSpent = false;
    int expected = startState;
    // A stop or pause asked for between the start of Run and here is honoured: no step is made.
    if (m_working.GetCount() > 0 && m_runState.compare_exchange_strong(expected, kRunning)) {
        long long steps = 0;
        while (m_runState.load() == kRunning) {
            if (budget >= 0 && steps >= budget) {
                int running = kRunning;
                m_runState.compare_exchange_strong(running, kPaused);
                budgetSpent = true;
                break;
            }
            if (DoStep(dt, &out, true) != 0) {
                aborted = true;
                break;
            }
            ++steps;
        }
    }
    // Every record of the run is in the history when Run returns.
    StopRecorder();
    if (aborted) {
        // Nobody is drawing any more: keep what was reached, as a pause would.
        int running = kRunning;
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

    std::lock_guard guard(m_settingsLock);
    m_inRun = false;
}

void CSimulation::StepOnce() {
    ApplyThreadCount();
    const double dt = GetTimeStep().GetValueSI();
    if (m_working.GetCount() > 0) {
        m_slotsCurrent = false;
        DoStep(dt, nullptr, false);
    }
}

void CSimulation::RequestStop() {
    m_runState.store(kStopped);
}

void CSimulation::RequestPause() {
    m_runState.store(kPaused);
}

int CSimulation::IsRunning() const {
    return m_runState.load() == kRunning ? 1 : 0;
}

int CSimulation::GetRunState() const {
    return m_runState.load();
}

double CSimulation::GetSimulatedTime() const {
    return m_simulatedTime.load();
}

void CSimulation::SetStepBudget(long long steps) {
    m_stepBudget.store(steps < 0 ? -1 : steps);
}

// ---- Settings.

CTimeMeasure CSimulation::GetTimeStep() const {
    std::lock_guard guard(m_settingsLock);
    return m_timeStep;
}

void CSimulation::SetTimeStep(const CTimeMeasure& step) {
    std::lock_guard guard(m_settingsLock);
    m_timeStep = step;
}

CVelocityMeasure CSimulation::GetVelocityScale() const {
    std::lock_guard guard(m_settingsLock);
    return m_velocityScale;
}

void CSimulation::SetVelocityScale(const CVelocityMeasure& scale) {
    std::lock_guard guard(m_settingsLock);
    m_velocityScale = scale;
}

CDistanceMeasure CSimulation::GetDistanceScale() const {
    std::lock_guard guard(m_settingsLock);
    return m_distanceScale;
}

void CSimulation::SetDistanceScale(const CDistanceMeasure& scale) {
    std::lock_guard guard(m_settingsLock);
    m_distanceScale = scale;
}

double CSimulation::GetDistanceScaleSI() const {
    std::lock_guard guard(m_settingsLock);
    return m_distanceScale.GetValueSI();
}

void CSimulation::SetIntegrator(CIntegrator* integrator) {
    std::lock_guard guard(m_settingsLock);
    m_integrator.store(integrator);
    if (integrator != nullptr && !m_inRun) {
        integrator->SetThreadCount(m_threadCount);
    }
}

CIntegrator* CSimulation::GetIntegrator() const {
    return m_integrator.load();
}

void CSimulation::SetThreadCount(int threads) {
    std::lock_guard guard(m_settingsLock);
    m_threadCount = std::max(0, threads);
    // During a run the compute thread owns the integrator; the setting waits for the next run.
    CIntegrator* integrator = m_integrator.load();
    if (integrator != nullptr && !m_inRun) {
        integrator->SetThreadCount(m_threadCount);
    }
}

int CSimulation::GetThreadCount() const {
    std::lock_guard guard(m_settingsLock);
    return m_threadCount;
}

// ---- Reference frame.

void CSimulation::SetFrameMode(int mode, int chosenId) {
    std::lock_guard guard(m_settingsLock);
    m_frameMode = mode;
    m_chosenBodyId = chosenId;
}

int CSimulation::GetFrameMode() const {
    std::lock_guard guard(m_settingsLock);
    return m_frameMode;
}

int CSimulation::GetChosenBodyId() const {
    std::lock_guard guard(m_settingsLock);
    return m_chosenBodyId;
}

CVector3 CSimulation::GetFrameOrigin() const {
    std::lock_guard guard(m_settingsLock);
    return m_frameOrigin;
}

CVector3 CSimulation::GetFrameVelocity() const {
    std::lock_guard guard(m_settingsLock);
    return m_frameVelocity;
}

void CSimulation::RecomputeFrame(const CBodyList* list) {
    int mode = 0;
    int chosenId = -1;
    {
        std::lock_guard guard(m_settingsLock);
        mode = m_frameMode;
        chosenId = m_chosenBodyId;
    }
    // The bodies are read without the settings lock, which never waits on a list's lock.
    CVector3 origin;
    CVector3 velocity;
    switch (mode) {
    case 0:
        break;
    case 1:
        origin = GetCentreOfMass();
        velocity = GetCentreOfMassVelocity();
        break;
    case 2: {
        const CBodyList& source = list != nullptr ? *list : m_working;
        CCelestialBody chosen;
        // A chosen body that is gone leaves the absolute origin.
        if (source.GetById(chosenId, chosen) == 0) {
            origin = chosen.GetPosition();
            velocity = chosen.GetVelocity();
        }
        break;
    }
    default:
        return;
    }
    std::lock_guard guard(m_settingsLock);
    m_frameOrigin = origin;
    m_frameVelocity = velocity;
}

CVector3 CSimulation::MassWeightedMean(bool velocity) const {
    CCelestialBody body;
    double totalMass = 0.0;
    int count = m_working.GetCount();
    for (int i = 0; i < count; ++i) {
        if (m_working.GetAt(i, body) != 0) {
            CMessageSink::ShowMessage(kCentreOfMassMessage);
            continue;
        }
        totalMass += body.GetMass();
    }

    CVector3 weighted;
    CVector3 plain;
    int readable = 0;
    count = m_working.GetCount();
    for (int i = 0; i < count; ++i) {
        if (m_working.GetAt(i, body) != 0) {
            CMessageSink::ShowMessage(kCentreOfMassMessage);
            continue;
        }
        const CVector3 value = velocity ? body.GetVelocity() : body.GetPosition();
        weighted += value * body.GetMass();
        plain += value;
        ++readable;
    }

    // The total mass is divided in single precision; the result carries that rounding.
    const float divisor = static_cast<float>(totalMass);
    if (divisor != 0.0f && std::isfinite(divisor)) {
        weighted /= divisor;
        return weighted;
    }
    if (divisor != 0.0f && std::isfinite(totalMass)) {
        // Beyond the range of a float: dividing by infinity would put every centre at the origin.
        weighted /= totalMass;
        return weighted;
    }
    // Massless bodies have no weighted mean; their plain mean is where they are.
    if (readable == 0) {
        return CVector3();
    }
    plain /= static_cast<double>(readable);
    return plain;
}

CVector3 CSimulation::GetCentreOfMass() const {
    return MassWeightedMean(false);
}

CVector3 CSimulation::GetCentreOfMassVelocity() const {
    return MassWeightedMean(true);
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
    RecordQueue& queue = *m_recordQueue;
    unsigned long long promised = 0;
    {
        std::lock_guard guard(m_recordingLock);
        m_recording.store(0);
        promised = queue.promised;
    }
    // Records of steps made before this call land first: after it, the history is final
    // (off) or empty (on). At most a couple are on their way.
    {
        std::unique_lock lock(queue.lock);
        queue.changed.wait(lock, [&] { return queue.settled >= promised; });
    }
    std::lock_guard guard(m_recordingLock);
    if (on == 1) {
        m_history.DeleteAll();
    }
    m_recording.store(on != 0 ? 1 : 0);
    return 0;
}

int CSimulation::GetRecording() const {
    return m_recording.load();
}

int CSimulation::GetHistoryCount() const {
    return m_history.GetCount();
}

CRunHistory::Record CSimulation::GetHistoryState(int index) const {
    return m_history.GetRecord(index);
}

int CSimulation::GetHistoryBody(int index, int id, CCelestialBody& out) const {
    const CRunHistory::Record record = m_history.GetRecord(index);
    if (!record) {
        return -1;
    }
    return record->GetById(id, out);
}

void CSimulation::SetRecordingMemoryBudget(std::size_t bytes) {
    m_recordingBudget.store(bytes);
}

std::size_t CSimulation::GetRecordingMemoryBudget() const {
    return m_recordingBudget.load();
}
