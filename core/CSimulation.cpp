#include "core/CSimulation.h"

#include "core/CIntegrator.h"
#include "core/CMessageSink.h"
#include "core/CStateBuffer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unistd.h>

namespace {

constexpr int kTimeUnitHour = 2;
constexpr int kVelocityUnitKmPerSecond = 1;
constexpr int kDistanceUnitKm = 1;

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

CSimulation::CSimulation() : m_recordingBudget(DefaultRecordingBudget()) {
    // Unit first: SetUnit converts the stored value, so the value is set in the new unit.
    m_timeStep.SetUnit(kTimeUnitHour);
    m_timeStep.SetValue(1.0);
    m_velocityScale.SetUnit(kVelocityUnitKmPerSecond);
    m_velocityScale.SetValue(1.0);
    m_distanceScale.SetUnit(kDistanceUnitKm);
    m_distanceScale.SetValue(100.0);
}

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
        m_initial.Insert(body);
    }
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
}

void CSimulation::RemoveBody(int id) {
    const bool stopped = m_runState.load() == kStopped;
    m_working.RemoveById(id);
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

int CSimulation::DoStep(double dt, CStateBuffer* out) {
    CIntegrator* integrator = m_integrator.load();
    // One lock for the whole copy: the step starts from one consistent state, and the count is
    // whatever the list holds now, so a body removed during a run is simply not there.
    m_working.CopyBodiesTo(m_stepBodies);
    const int count = static_cast<int>(m_stepBodies.size());
    const int loaded = integrator != nullptr ? std::min(count, CIntegrator::kCapacity) : 0;

    if (integrator != nullptr) {
        integrator->Clear();
        for (int i = 0; i < loaded; ++i) {
            integrator->Add(m_stepBodies[i]);
        }
        integrator->Step(dt);

        // The integrator copies straight into the stored body; a body removed since the copy is
        // skipped. The step record takes the start-of-step acceleration and potential energy.
        auto lock = m_working.Lock();
        for (int i = 0; i < loaded; ++i) {
            CCelestialBody& start = m_stepBodies[i];
            CCelestialBody* stored = m_working.FindById(start.GetId());
            if (stored == nullptr) {
                continue;
            }
            integrator->Get(i, *stored);
            start.SetAcceleration(stored->GetAcceleration());
            start.SetPotentialEnergy(stored->GetPotentialEnergy());
        }
    }

    const double time = m_simulatedTime.load() + dt;
    m_simulatedTime.store(time);
    m_working.SetTime(time);

    int result = 0;
    if (out != nullptr) {
        result = out->Put(m_working) == 0 ? 0 : -1;
    }
    RecordStep(time);
    return result;
}

void CSimulation::RecordStep(double time) {
    if (m_recording.load() == 0) {
        return;
    }
    const int count = static_cast<int>(m_stepBodies.size());
    std::unique_lock guard(m_recordingLock);
    if (m_recording.load() == 0) {
        return;
    }
    const std::size_t needed = CRunHistory::RecordBytes(count);
    const std::size_t held = m_history.GetMemoryBytes();
    const std::size_t budget = m_recordingBudget.load();
    bool stored = false;
    if (held <= budget && needed <= budget - held) {
        try {
            auto record = std::make_unique<CBodyList>();
            record->Reserve(count);
            for (const CCelestialBody& body : m_stepBodies) {
                record->Insert(body);
            }
            record->SetTime(time);
            stored = m_history.Append(std::move(record)) == 0;
        } catch (const std::bad_alloc&) {
            stored = false;
        }
    }
    if (!stored) {
        // The records made so far stay for the graphs; the run itself goes on.
        m_recording.store(0);
        guard.unlock();
        CMessageSink::ShowMessage(kMemoryLimitMessage);
    }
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
            if (DoStep(dt, &out) != 0) {
                aborted = true;
                break;
            }
            ++steps;
        }
    }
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
        DoStep(dt, nullptr);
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
