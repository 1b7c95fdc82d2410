#include "document/CRuvo01Doc.h"

#include "core/CMessageSink.h"

#include <algorithm>

CRuvo01Doc::CRuvo01Doc() {
    m_timeDisplayUnit.SetUnit(CTimeMeasure::kHours);
    m_timeDisplayUnit.SetValue(1.0);
    // The document is usable, with its defaults, as soon as it exists.
    OnNewDocument();
}

CRuvo01Doc::~CRuvo01Doc() = default;

int CRuvo01Doc::OnNewDocument() {
    m_pathName.clear();
    m_title = kNewTitle;
    m_engine.SetIntegrator(&m_integrator);

    CDistanceMeasure distance;
    distance.SetUnit(CDistanceMeasure::kAstronomicalUnits);
    distance.SetValue(0.005);
    // Fixed, usable defaults.
    static_cast<void>(SetDistanceScale(distance));

    CVelocityMeasure velocity;
    velocity.SetUnit(CVelocityMeasure::kTenThousandKmPerHour);
    velocity.SetValue(1.5);
    static_cast<void>(SetVelocityScale(velocity));
    // A new scenario's clock starts at 0, also for the bodies Ctrl+N keeps. During a run the
    // clock is the run's and stays as it is.
    static_cast<void>(m_engine.ResetSimulatedTime());

    MarkUnchanged();
    if (m_host) {
        m_host->TitleChanged();
        m_host->ScenarioReplaced();
    }
    return 0;
}

// ---- Observers and host.

void CRuvo01Doc::AddObserver(CDocumentObserver* observer) {
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
        m_observers.push_back(observer);
    }
}

void CRuvo01Doc::RemoveObserver(CDocumentObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void CRuvo01Doc::UpdateAllViews(int hint, const CCelestialBody* body) {
    if (hint == CDocumentObserver::kHintVelocityDragged || hint == CDocumentObserver::kHintPositionDragged) {
        SetModified(true);
    }
    // An observer may register or leave while it handles a hint: walk a copy, and skip any that
    // left meanwhile (it may already be destroyed).
    const std::vector<CDocumentObserver*> observers = m_observers;
    for (CDocumentObserver* observer : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) {
            observer->OnUpdate(hint, body);
        }
    }
}

void CRuvo01Doc::SetHost(CDocumentHost* host) {
    m_host = host;
}

CDocumentHost* CRuvo01Doc::GetHost() const {
    return m_host;
}

CScenarioEditor& CRuvo01Doc::GetEditor() {
    return m_editor;
}

// ---- Bodies.

int CRuvo01Doc::InsertBody(CCelestialBody& body) {
    // An insert ends a run as a stop. Stopped here first, the run has put its bodies back and
    // the display is done before the newcomer exists: no picture meets a body no view has
    // heard of, and the hint finds the stopped state.
    if (m_host && IsRunning()) {
        m_host->StopRun();
    }
    if (m_trailOption) {
        body.SetTrail(1);
    }
    const int id = m_engine.InsertBody(body, -1);
    body.SetId(id);
    if (id < 0) {
        return -1;
    }
    SetModified(true);
    FollowFrame(id);
    UpdateAllViews(CDocumentObserver::kHintInserted, &body);
    return id;
}

int CRuvo01Doc::GetBodyCount() const {
    return m_engine.GetBodyCount();
}

int CRuvo01Doc::GetBodyCopy(int index, CCelestialBody& out) const {
    return m_engine.GetBody(index, out);
}

int CRuvo01Doc::GetBodyCopyById(int id, CCelestialBody& out) const {
    return m_engine.GetBodyCopyById(id, out);
}

CCelestialBody* CRuvo01Doc::GetBodyById(int id) {
    return IsRunning() ? nullptr : m_engine.GetBodyById(id);
}

CCelestialBody* CRuvo01Doc::GetBodyAt(int index) {
    return IsRunning() ? nullptr : m_engine.GetBodyPtr(index);
}

int CRuvo01Doc::ModifyBody(const CCelestialBody& body) {
    m_engine.UpdateBody(body);
    SetModified(true);
    FollowFrame(body.GetId());
    UpdateAllViews(CDocumentObserver::kHintModified, &body);
    const int active = m_activeBodyId.load();
    if (active >= 0 && body.GetId() == active && m_engine.GetWorkingList().ContainsId(active)) {
        RefreshStatusBar();
    }
    return 0;
}

int CRuvo01Doc::DeleteBody(int id) {
    // Observers get a copy: during a run the stored record changes under the compute thread.
    CCelestialBody stored;
    if (m_engine.GetBodyCopyById(id, stored) != 0) {
        return -1;
    }
    FollowFrame(id, true);
    UpdateAllViews(CDocumentObserver::kHintRemoving, &stored);
    // The id stays: the status bar refreshed by kHintActiveBody still finds the body, which is removed
    // only afterwards.
    m_hasActiveBody = false;
    UpdateAllViews(CDocumentObserver::kHintActiveBody);
    m_engine.RemoveBody(id);
    SetModified(true);
    return 0;
}

void CRuvo01Doc::FollowFrame(int id, bool removing) {
    if (IsRunning() || !m_engine.FrameDependsOn(id)) {
        return;
    }
    if (removing) {
        m_engine.RecomputeFrameWithout(id);
    } else {
        m_engine.RecomputeFrame(nullptr);
    }
}

CCelestialBody* CRuvo01Doc::GetActiveBody() {
    if (IsRunning()) {
        return nullptr;
    }
    const int id = m_activeBodyId.load();
    CCelestialBody* body = id >= 0 ? m_engine.GetBodyById(id) : nullptr;
    m_hasActiveBody = body != nullptr;
    return body;
}

int CRuvo01Doc::GetActiveBodyCopy(CCelestialBody& out) const {
    const int id = m_activeBodyId.load();
    if (id < 0) {
        return -1;
    }
    return m_engine.GetBodyCopyById(id, out);
}

int CRuvo01Doc::GetActiveBodyId() const {
    const int id = m_activeBodyId.load();
    return id >= 0 && m_engine.GetWorkingList().ContainsId(id) ? id : -1;
}

void CRuvo01Doc::SetActiveBody(const CCelestialBody* body) {
    m_hasActiveBody = body != nullptr;
    if (!body) {
        return;
    }
    m_activeBodyId.store(body->GetId());
    UpdateAllViews(CDocumentObserver::kHintActiveBody);
}

int CRuvo01Doc::SetActiveBodyById(int id) {
    m_activeBodyId.store(id);
    // Looked up as a copy: this runs during a run too, while the compute thread rewrites the list.
    CCelestialBody body;
    SetActiveBody(id >= 0 && m_engine.GetBodyCopyById(id, body) == 0 ? &body : nullptr);
    return 0;
}

CBodySnapshot CRuvo01Doc::CaptureBody(int id) const {
    CBodySnapshot state;
    state.id = id;
    const CBodyList& working = m_engine.GetWorkingList();
    const CBodyList& initial = m_engine.GetInitialList();
    {
        const auto lock = working.Lock();
        state.inWorking = working.GetById(id, state.working) == 0;
        state.workingIndex = state.inWorking ? working.IndexOfId(id) : -1;
    }
    {
        const auto lock = initial.Lock();
        state.inInitial = initial.GetById(id, state.initial) == 0;
        state.initialIndex = state.inInitial ? initial.IndexOfId(id) : -1;
    }
    return state;
}

int CRuvo01Doc::RestoreBody(const CBodySnapshot& state, int hint) {
    if (IsRunning()) {
        return -1;
    }
    const CBodySnapshot current = CaptureBody(state.id);
    const auto full = [](const CBodyList& list) { return list.GetCount() >= CSimulation::kMaxBodies; };
    if ((state.inWorking && !current.inWorking && full(m_engine.GetWorkingList())) ||
        (state.inInitial && !current.inInitial && full(m_engine.GetInitialList()))) {
        return -1;
    }
    if (current.inWorking && !state.inWorking) {
        // Told as DeleteBody tells it: while the body is still there.
        FollowFrame(state.id, true);
        UpdateAllViews(CDocumentObserver::kHintRemoving, &current.working);
        m_hasActiveBody = false;
        UpdateAllViews(CDocumentObserver::kHintActiveBody);
    }
    // Room for the body was checked above, the one refusal a snapshot taken here can meet.
    static_cast<void>(m_engine.RestoreBody(state.id, state.inWorking ? &state.working : nullptr,
                                           state.workingIndex, state.inInitial ? &state.initial : nullptr,
                                           state.initialIndex));
    SetModified(true);
    if (state.inWorking) {
        CCelestialBody body = state.working;
        body.SetId(state.id);
        FollowFrame(state.id);
        UpdateAllViews(current.inWorking ? hint : CDocumentObserver::kHintInserted, &body);
    }
    return 0;
}

int CRuvo01Doc::SetInitialFromWorking() {
    m_engine.SetInitialFromWorking();
    // A later stop puts these bodies back, whatever the file holds.
    SetModified(true);
    return 0;
}

void CRuvo01Doc::CopyInitialBodies(std::vector<CCelestialBody>& out) const {
    m_engine.GetInitialList().CopyBodiesTo(out);
}

int CRuvo01Doc::RestoreInitialBodies(const std::vector<CCelestialBody>& bodies) {
    if (IsRunning()) {
        return -1;
    }
    m_engine.RestoreInitialBodies(bodies);
    SetModified(true);
    return 0;
}

bool CRuvo01Doc::ChangeMovesActiveBody(int hint, const CCelestialBody* body) const {
    switch (hint) {
    case CDocumentObserver::kHintInserted:
    case CDocumentObserver::kHintModified:
    case CDocumentObserver::kHintVelocityDragged:
    case CDocumentObserver::kHintPositionDragged:
        break;
    default:
        return false;
    }
    const int active = GetActiveBodyId();
    if (!body || active < 0) {
        return false;
    }
    const bool itself = hint != CDocumentObserver::kHintInserted && body->GetId() == active;
    return itself || m_engine.FrameDependsOn(body->GetId());
}

// ---- Scales, time step, time display unit.

CDistanceMeasure CRuvo01Doc::GetDistanceScale() const {
    return m_engine.GetDistanceScale();
}

int CRuvo01Doc::SetDistanceScale(const CDistanceMeasure& scale) {
    // The engine refuses a scale that is no usable number, keeping the one it had.
    if (m_engine.SetDistanceScale(scale) != 0) {
        return -1;
    }
    ++m_settingsRevision;
    SetModified(true);
    UpdateAllViews(CDocumentObserver::kHintDistanceScale);
    return 0;
}

double CRuvo01Doc::GetDistanceScaleSI() const {
    return m_engine.GetDistanceScaleSI();
}

float CRuvo01Doc::GetDistanceScaleSIf() const {
    return static_cast<float>(m_engine.GetDistanceScaleSI());
}

CVelocityMeasure CRuvo01Doc::GetVelocityScale() const {
    return m_engine.GetVelocityScale();
}

int CRuvo01Doc::SetVelocityScale(const CVelocityMeasure& scale) {
    // The engine refuses a scale that is no usable number, keeping the one it had.
    if (m_engine.SetVelocityScale(scale) != 0) {
        return -1;
    }
    ++m_settingsRevision;
    SetModified(true);
    UpdateAllViews(CDocumentObserver::kHintVelocityScale);
    return 0;
}

double CRuvo01Doc::GetVelocityScaleSI() const {
    return m_engine.GetVelocityScale().GetValueSI();
}

CTimeMeasure CRuvo01Doc::GetTimeStep() const {
    return m_engine.GetTimeStep();
}

int CRuvo01Doc::SetTimeStep(const CTimeMeasure& step) {
    if (step.CheckScale() != CMeasure::kUsable || m_engine.SetTimeStep(step) != 0) {
        return -1;
    }
    ++m_settingsRevision;
    SetModified(true);
    return 0;
}

CTimeMeasure CRuvo01Doc::GetTimeDisplayUnit() const {
    return m_timeDisplayUnit;
}

int CRuvo01Doc::SetTimeDisplayUnit(const CTimeMeasure& unit) {
    // The status bar divides the simulated time by it.
    if (unit.CheckScale() != CMeasure::kUsable) {
        return -1;
    }
    m_timeDisplayUnit.Assign(unit);
    return 0;
}

unsigned CRuvo01Doc::GetSettingsRevision() const {
    return m_settingsRevision;
}

// ---- Integrator.

CSimulation::IntegratorChoice CRuvo01Doc::GetIntegratorChoice() const {
    return m_engine.GetIntegratorChoice();
}

int CRuvo01Doc::SetIntegratorChoice(CSimulation::IntegratorChoice choice) {
    // A running step owns its integrator; a pause has none under way.
    if (IsRunning()) {
        return -1;
    }
    if (choice == m_engine.GetIntegratorChoice()) {
        return 0;
    }
    m_engine.SetIntegratorChoice(choice);
    ++m_settingsRevision;
    SetModified(true);
    return 0;
}

// ---- Optional settings.

std::string CRuvo01Doc::GetOptionalSetting(const std::string& key) const {
    return COptionalSettings::Get(*this, key);
}

bool CRuvo01Doc::GetMergeOnContact() const {
    return m_engine.GetMergeOnContact();
}

void CRuvo01Doc::SetMergeOnContact(bool on) {
    if (m_engine.GetMergeOnContact() == on) {
        return;
    }
    m_engine.SetMergeOnContact(on);
    ++m_settingsRevision;
    SetModified(true);
}

std::vector<CSimulation::MergeEvent> CRuvo01Doc::SettleMerges() {
    std::vector<CSimulation::MergeEvent> merges = m_engine.TakeMerges();
    for (const CSimulation::MergeEvent& merge : merges) {
        // The engine has already removed the body: the windows hear of it as of a deletion.
        if (m_engine.GetWorkingList().ContainsId(merge.absorbed.GetId()) != 0) {
            continue;
        }
        UpdateAllViews(CDocumentObserver::kHintRemoving, &merge.absorbed);
        m_hasActiveBody = false;
        UpdateAllViews(CDocumentObserver::kHintActiveBody);
    }
    return merges;
}

// ---- Run and frame.

bool CRuvo01Doc::IsRunning() const {
    return m_engine.IsRunning() == 1;
}

int CRuvo01Doc::RequestStop() {
    m_engine.RequestStop();
    return 0;
}

void CRuvo01Doc::RunSettled() {
    if (IsRunning()) {
        return;
    }
    // The last picture drawn set the frame from a state the bodies have since left: a stop put
    // the initial ones back, and a pause or step may have gone beyond what was drawn.
    m_engine.RecomputeFrame(nullptr);
    ShowModified(DiffersFromFile());
}

CRunHistory::Record CRuvo01Doc::GetHistoryState(int index) const {
    return m_engine.GetHistoryState(index);
}

int CRuvo01Doc::GetHistoryBody(int index, int id, CCelestialBody& out) const {
    return m_engine.GetHistoryBody(index, id, out);
}

CStateBuffer& CRuvo01Doc::GetStateBuffer() {
    return m_stateBuffer;
}

CSimulation& CRuvo01Doc::GetSimulation() {
    return m_engine;
}

const CSimulation& CRuvo01Doc::GetSimulation() const {
    return m_engine;
}

CIntegrator& CRuvo01Doc::GetIntegrator() {
    return m_integrator;
}

int CRuvo01Doc::SetReferenceFrame(int type, int bodyId) {
    using Mode = CReferenceFrame::Mode;
    switch (static_cast<Mode>(type)) {
    case Mode::kAbsolute:
        m_engine.SetFrameMode(Mode::kAbsolute, -1);
        break;
    case Mode::kCentreOfMass:
        m_engine.SetFrameMode(Mode::kCentreOfMass, -1);
        break;
    case Mode::kChosenBody:
        m_engine.SetFrameMode(Mode::kChosenBody, bodyId);
        break;
    default:
        break;
    }
    m_engine.RecomputeFrame(nullptr);
    ++m_settingsRevision;
    UpdateAllViews(CDocumentObserver::kHintFrame);
    return 0;
}

int CRuvo01Doc::GetReferenceFrameMode() const {
    return m_engine.GetFrameMode();
}

CVector3 CRuvo01Doc::GetFrameOrigin() const {
    return m_engine.GetFrameOrigin();
}

std::string CRuvo01Doc::GetFrameLabel() const {
    switch (m_engine.GetReferenceFrame().GetMode()) {
    case CReferenceFrame::Mode::kAbsolute:
        return "Origen Absoluto";
    case CReferenceFrame::Mode::kCentreOfMass:
        return "Origen C.M.";
    case CReferenceFrame::Mode::kChosenBody: {
        CCelestialBody chosen;
        if (m_engine.GetBodyCopyById(m_engine.GetChosenBodyId(), chosen) == 0) {
            return std::string("Origen ") + chosen.GetNameText();
        }
        return "error";
    }
    default:
        return "error";
    }
}

int CRuvo01Doc::GetTrailOption() const {
    return m_trailOption;
}

int CRuvo01Doc::GetNamesOption() const {
    return m_namesOption.load();
}

void CRuvo01Doc::SetNamesOption(int on) {
    m_namesOption.store(on ? 1 : 0);
}

void CRuvo01Doc::SetTrailOption(int on) {
    m_trailOption = on ? 1 : 0;
}

int CRuvo01Doc::SetTrailForAll(int on) {
    const int count = m_engine.GetBodyCount();
    for (int i = 0; i < count; ++i) {
        // A copy, written back by id: during a run the compute thread owns the stored records.
        CCelestialBody body;
        if (m_engine.GetBody(i, body) != 0) {
            CMessageSink::ShowMessage("Error 1");
            continue;
        }
        body.SetTrail(on);
        m_engine.UpdateBody(body);
    }
    return 0;
}

void CRuvo01Doc::RefreshStatusBar() {
    if (m_host) {
        m_host->RefreshStatusBar();
    } else {
        CMessageSink::ShowMessage("Error en actualizar la barra de estado.");
    }
}

// ---- Scenario and files.

void CRuvo01Doc::Problem(const std::string& message, int line) {
    m_fileProblems.push_back(FileProblem{message, line});
    CMessageSink::ShowMessage(message);
}

const std::vector<CRuvo01Doc::FileProblem>& CRuvo01Doc::GetLastFileProblems() const {
    return m_fileProblems;
}

int CRuvo01Doc::GetLastErrorLine() const {
    for (const FileProblem& problem : m_fileProblems) {
        if (problem.line > 0) {
            return problem.line;
        }
    }
    return 0;
}

int CRuvo01Doc::GetLastReadError() const {
    return m_lastReadError;
}

int CRuvo01Doc::ResetScenario() {
    if (IsRunning()) {
        return -1;
    }
    m_title = kNewTitle;
    m_pathName.clear();
    std::vector<CCelestialBody> bodies;
    m_engine.GetWorkingList().CopyBodiesTo(bodies);
    for (const CCelestialBody& body : bodies) {
        // Each id was just read from the list.
        static_cast<void>(DeleteBody(body.GetId()));
    }
    m_engine.ClearAll();
    static_cast<void>(m_engine.ResetSimulatedTime()); // during a run the clock is the run's
    // A new scenario does not merge unless it says so, and the old one's merges are no news.
    m_engine.SetMergeOnContact(false);
    static_cast<void>(m_engine.TakeMerges());
    MarkUnchanged();
    if (m_host) {
        m_host->TitleChanged();
        m_host->ScenarioReplaced();
    }
    return 0;
}

CScenarioFile::Contents CRuvo01Doc::SaveContents() const {
    CScenarioFile::Contents contents;
    contents.timeStep = m_engine.GetTimeStep();
    contents.distanceScale = m_engine.GetDistanceScale();
    contents.velocityScale = m_engine.GetVelocityScale();
    // One copy under the list's lock: a step publishes its results in one exchange under that
    // lock, so during a run this is one state, and the run goes on while the file is written.
    m_engine.GetWorkingList().CopyBodiesTo(contents.bodies);
    contents.optionalSettings = COptionalSettings::ToWrite(*this);
    return contents;
}

bool CRuvo01Doc::DiffersFromFile() const {
    // Compared as text: only what a save would write counts, to the file's own precision.
    return !m_fileText || *m_fileText != CScenarioFile::Format(SaveContents());
}

void CRuvo01Doc::MarkUnchanged() {
    m_fileText = CScenarioFile::Format(SaveContents());
    m_modified = false;
}

int CRuvo01Doc::SaveScenario(const std::string& path) {
    return m_files.SaveScenario(path);
}

int CRuvo01Doc::LoadScenario(const std::string& path) {
    return m_files.LoadScenario(path);
}

int CRuvo01Doc::FileNew() {
    return m_files.FileNew();
}

int CRuvo01Doc::FileOpen() {
    return m_files.FileOpen();
}

int CRuvo01Doc::OpenFile(const std::string& path) {
    return m_files.OpenFile(path);
}

int CRuvo01Doc::OpenAsNew(const std::string& path) {
    return m_files.OpenAsNew(path);
}

int CRuvo01Doc::NewScenarioFrom(const std::function<int(CRuvo01Doc&)>& fill) {
    return m_files.NewScenarioFrom(fill);
}

int CRuvo01Doc::FileSave() {
    return m_files.FileSave();
}

int CRuvo01Doc::FileSaveAs() {
    return m_files.FileSaveAs();
}

bool CRuvo01Doc::SaveModified() {
    return m_files.SaveModified();
}

const std::string& CRuvo01Doc::GetTitle() const {
    return m_title;
}

void CRuvo01Doc::SetTitle(const std::string& title) {
    m_title = title;
    if (m_host) {
        m_host->TitleChanged();
    }
}

const std::string& CRuvo01Doc::GetPathName() const {
    return m_pathName;
}

bool CRuvo01Doc::IsModified() const {
    return m_modified;
}

void CRuvo01Doc::SetModified(bool modified) {
    if (!modified && m_modified) {
        // Unmodified means that a save would write what the file holds: from here on, this.
        m_fileText = CScenarioFile::Format(SaveContents());
    }
    ShowModified(modified);
}

void CRuvo01Doc::ShowModified(bool modified) {
    if (m_modified == modified) {
        return;
    }
    m_modified = modified;
    if (m_host) {
        m_host->TitleChanged();
    }
}
