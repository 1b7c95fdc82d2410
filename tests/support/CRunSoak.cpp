#include "support/CRunSoak.h"

#include "core/CClusterGenerator.h"
#include "core/CSimulation.h"
#include "core/CStateBuffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

namespace {

// Problems kept per run from the display side: the first ones tell the story.
constexpr std::size_t kMaxDisplayProblems = 8;

std::string IdText(int id) {
    return "cuerpo " + std::to_string(id);
}

// The ids of a state appear once each.
int FirstDuplicateId(const CBodyList& state, std::vector<int>& scratch) {
    scratch.clear();
    CCelestialBody body;
    for (int i = 0; state.GetAt(i, body) == 0; ++i) {
        scratch.push_back(body.GetId());
    }
    std::sort(scratch.begin(), scratch.end());
    const auto twice = std::adjacent_find(scratch.begin(), scratch.end());
    return twice == scratch.end() ? -1 : *twice;
}

const char* StateName(CSimulation::RunState state) {
    switch (state) {
    case CSimulation::kStopped:
        return "parado";
    case CSimulation::kRunning:
        return "en marcha";
    case CSimulation::kPaused:
        return "en pausa";
    default:
        return "desconocido";
    }
}

} // namespace

CRunSoak::CRunSoak(const Options& options) : m_options(options), m_random(options.seed) {
    if (m_options.sceneSizes.empty()) {
        m_options.sceneSizes = {40};
    }
    m_options.cyclesPerScene = std::max(1, m_options.cyclesPerScene);
    m_previousSink = CMessageSink::Install(this);
    m_doc.GetSimulation().SetThreadCount(m_options.threads);
    LoadNextScene();
}

CRunSoak::~CRunSoak() {
    // A failed run must not leave a thread working on the document as it goes.
    if (m_threads.IsActive()) {
        m_doc.RequestStop();
        m_threads.WaitAndJoin(m_doc.GetStateBuffer(), m_options.waitMilliseconds);
    }
    CMessageSink::Install(m_previousSink);
}

// ---- Messages.

void CRunSoak::OnMessage(const std::string& text) {
    std::lock_guard guard(m_messageLock);
    m_messages.push_back(text);
}

int CRunSoak::OnAskYesNo(const std::string& text) {
    OnMessage(text);
    return kNo;
}

int CRunSoak::OnAskYesNoCancel(const std::string& text) {
    OnMessage(text);
    return kCancel;
}

// ---- Scenes.

void CRunSoak::LoadNextScene() {
    const std::size_t next = static_cast<std::size_t>(m_nextScene++) % m_options.sceneSizes.size();
    LoadScene(m_options.sceneSizes[next]);
}

void CRunSoak::LoadScene(int bodyCount) {
    // As the file commands do: a pause leaves no thread behind, and the new scene starts afresh.
    m_doc.GetSimulation().RequestStop();
    if (m_doc.ResetScenario() != 0) {
        Problem("la escena anterior no se pudo vaciar");
    }
    m_sceneSize = bodyCount;
    std::vector<CCelestialBody> bodies;
    if (CClusterGenerator::Generate(m_sceneSize, m_random(), bodies) != m_sceneSize) {
        Problem("la escena no se pudo generar");
    }
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kSeconds);
    step.SetValue(CClusterGenerator::RecommendedTimeStep(bodies));
    if (m_doc.SetTimeStep(step) != 0) {
        Problem("la escena no admite su paso de tiempo");
    }
    m_dt = m_doc.GetTimeStep().GetValueSI();

    m_expectedWorking.clear();
    m_expectedInitial.clear();
    for (CCelestialBody& body : bodies) {
        const int tag = m_nextTag++;
        body.SetColour(tag);
        const int id = m_doc.InsertBody(body);
        if (id < 0) {
            Problem(std::string("la escena no admite ") + body.GetNameText());
            continue;
        }
        m_expectedWorking[id] = tag;
        m_expectedInitial[id] = tag;
    }
    m_expectedRecords = 0;
    m_cyclesInScene = 0;
}

CRunSoak::Cycle CRunSoak::RecordSteps(int bodyCount, int steps) {
    Cycle cycle = BeginCycle();
    m_cycle = &cycle;
    LoadScene(bodyCount);
    Log("escena de " + std::to_string(m_sceneSize) + ", grabar " + std::to_string(steps) + " pasos");
    CSimulation& engine = m_doc.GetSimulation();
    engine.SetRecording(1);
    m_recording = true;
    m_expectedRecords = 0;
    engine.SetStepBudget(steps);
    StartRun();
    // The budget ends the run by itself, as a pause, once the display has every state. A loaded
    // machine may take many times longer over the steps, so the run is given as long as it keeps
    // making them: it has failed only when a whole wait passes without a new state.
    {
        std::unique_lock lock(m_displayLock);
        int seen = m_display.states;
        while (!m_display.ended) {
            if (!m_displayChanged.wait_for(lock, std::chrono::milliseconds(m_options.waitMilliseconds),
                                           [&] { return m_display.ended || m_display.states > seen; })) {
                break;
            }
            seen = m_display.states;
        }
    }
    if (m_threads.WaitAndJoin(m_doc.GetStateBuffer(), m_options.waitMilliseconds) != 0) {
        Problem("la grabacion no termino a tiempo");
    }
    AddSteps(StepsBetween(0.0, engine.GetSimulatedTime()));
    CheckRecording();
    if (engine.GetHistoryCount() != steps) {
        Problem("se grabaron " + std::to_string(engine.GetHistoryCount()) + " pasos de " +
                std::to_string(steps));
    }
    EndCycle();
    return cycle;
}

// ---- One cycle.

CRunSoak::Cycle CRunSoak::BeginCycle() {
    Cycle cycle;
    cycle.number = ++m_cycles;
    // What went wrong between cycles (loading the first scene) counts against the next one.
    cycle.problems.swap(m_looseProblems);
    return cycle;
}

void CRunSoak::EndCycle() {
    for (std::string& problem : CheckLists()) {
        Problem(problem);
    }
    CheckRecording();
    std::vector<std::string> messages;
    {
        std::lock_guard guard(m_messageLock);
        messages.swap(m_messages);
    }
    for (const std::string& message : messages) {
        Problem("mensaje mostrado: " + message);
    }
    // The model no longer says what the lists hold: a new scene, so that one fault is reported by
    // the cycle that made it rather than by every cycle after it.
    if (!m_cycle->problems.empty()) {
        LoadNextScene();
        m_cycle->commands += " (escena nueva)";
    }
    m_cycle = nullptr;
}

CRunSoak::Cycle CRunSoak::RunCycle() {
    Cycle cycle = BeginCycle();
    m_cycle = &cycle;
    if (m_cyclesInScene >= m_options.cyclesPerScene) {
        LoadNextScene();
        Log("escena de " + std::to_string(m_sceneSize));
    }
    ++m_cyclesInScene;

    if (Roll(15)) {
        SwitchRecording();
    }
    StartRun();
    DuringRun();
    const int end = Uniform(0, 99);
    EndRun(end < 40 ? End::Pause : end < 65 ? End::Stop : end < 85 ? End::Insert : End::Abort);
    if (m_doc.GetSimulation().GetRunState() == CSimulation::kPaused) {
        WhilePaused();
    }
    EndCycle();
    return cycle;
}

void CRunSoak::StartRun() {
    CSimulation& engine = m_doc.GetSimulation();
    CStateBuffer& buffer = m_doc.GetStateBuffer();
    const bool fresh = engine.GetRunState() == CSimulation::kStopped;
    Log(fresh ? "ejecutar" : "reanudar");
    m_runStartTime = fresh ? 0.0 : engine.GetSimulatedTime();
    const double startTime = m_runStartTime;
    if (fresh) {
        // A fresh start empties the history, whether recording is on or not.
        m_expectedRecords = 0;
    }
    {
        std::lock_guard guard(m_displayLock);
        m_display = DisplayRecord();
    }
    // As the frame does: an aborted run may have left its end marker in the ring.
    buffer.ClearAbort();
    buffer.Reset();
    // As the frame does: a stop or pause from here on belongs to this run.
    engine.PrepareRun();
    if (m_threads.Start([this] { DisplayLoop(); }, [&engine, &buffer] { engine.Run(buffer); }) != 0) {
        Problem("los hilos de la ejecucion anterior siguen ahi");
        return;
    }
    // Commands are given only once the engine has taken up the run, so that every cycle checks
    // a run that made steps.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.waitMilliseconds);
    while (engine.GetRunState() != CSimulation::kRunning && !m_threads.HasFinished() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (engine.GetRunState() != CSimulation::kRunning) {
        Problem(std::string("la ejecucion no arranco: el motor esta ") + StateName(engine.GetRunState()));
    }
    // The first state the display takes is the first step of this run.
    WaitForStates(1);
    std::lock_guard guard(m_displayLock);
    if (m_display.states > 0 && m_display.firstTime != startTime + m_dt) {
        Problem("el primer estado es de " + std::to_string(m_display.firstTime) + " s, no de " +
                std::to_string(startTime + m_dt) + " s");
    }
}

void CRunSoak::DuringRun() {
    const int actions = Uniform(0, 3);
    for (int i = 0; i < actions; ++i) {
        WaitForStates(Uniform(1, 4));
        const int action = Uniform(0, 99);
        if (action < 45) {
            Edit();
        } else if (action < 70) {
            Delete();
        } else {
            SwitchRecording();
        }
    }
    WaitForStates(Uniform(1, 3));
}

void CRunSoak::EndRun(End end) {
    CSimulation& engine = m_doc.GetSimulation();
    CStateBuffer& buffer = m_doc.GetStateBuffer();
    const double startTime = m_runStartTime;
    switch (end) {
    case End::Pause:
        Log("pausa");
        engine.RequestPause();
        break;
    case End::Stop:
        Log("parar");
        m_doc.RequestStop();
        break;
    case End::Insert:
        // Inserting ends the run as a stop, once the body is in both lists.
        Insert();
        break;
    case End::Abort:
        // What the frame does when the threads pass their deadline.
        Log("abortar");
        buffer.Abort();
        break;
    }
    if (m_threads.WaitAndJoin(buffer, m_options.waitMilliseconds) != 0) {
        Problem("los hilos no terminaron en " + std::to_string(m_options.waitMilliseconds) + " ms");
    }

    DisplayRecord seen;
    {
        std::lock_guard guard(m_displayLock);
        seen = m_display;
    }
    for (const std::string& problem : seen.problems) {
        Problem(problem);
    }
    if (!seen.ended) {
        Problem("la pantalla no termino");
    }
    if (end != End::Abort && !seen.sawEndMarker) {
        Problem("la pantalla no recibio la marca de fin");
    }

    const CSimulation::RunState expectedState =
        end == End::Pause || end == End::Abort ? CSimulation::kPaused : CSimulation::kStopped;
    if (engine.GetRunState() != expectedState || engine.IsRunning() != 0) {
        Problem(std::string("tras la orden el motor esta ") + StateName(engine.GetRunState()) + ", no " +
                StateName(expectedState));
    }

    const long long steps = StepsBetween(startTime, engine.GetSimulatedTime());
    if (steps < seen.states) {
        Problem("la pantalla recibio " + std::to_string(seen.states) + " estados de " +
                std::to_string(steps) + " pasos");
    }
    if (seen.states > 0 && seen.lastTime > engine.GetSimulatedTime()) {
        Problem("la pantalla recibio un estado posterior al tiempo alcanzado");
    }
    AddSteps(steps);
    if (expectedState == CSimulation::kStopped) {
        // A stop of a running simulation puts the initial bodies back, exactly.
        m_expectedWorking = m_expectedInitial;
        std::vector<CCelestialBody> working;
        std::vector<CCelestialBody> initial;
        m_doc.GetSimulation().GetWorkingList().CopyBodiesTo(working);
        m_doc.GetSimulation().GetInitialList().CopyBodiesTo(initial);
        const bool same = std::equal(working.begin(), working.end(), initial.begin(), initial.end(),
                                     [](const CCelestialBody& a, const CCelestialBody& b) {
                                         return a.GetId() == b.GetId() &&
                                                a.GetPosition() == b.GetPosition() &&
                                                a.GetVelocity() == b.GetVelocity();
                                     });
        if (!same) {
            Problem("tras parar, los cuerpos no son los iniciales");
        }
    }
}

void CRunSoak::WhilePaused() {
    const int actions = Uniform(0, 3);
    for (int i = 0; i < actions; ++i) {
        const int action = Uniform(0, 99);
        if (action < 40) {
            SingleStep();
        } else if (action < 60) {
            Edit();
        } else if (action < 75) {
            Delete();
        } else if (action < 85) {
            SwitchRecording();
        } else if (action < 93) {
            Insert(); // stops the paused engine: the next run starts afresh
            return;
        } else {
            StopWhilePaused();
            return;
        }
    }
}

void CRunSoak::WaitForStates(int count) {
    std::unique_lock lock(m_displayLock);
    const int target = m_display.states + count;
    if (!m_displayChanged.wait_for(lock, std::chrono::milliseconds(m_options.waitMilliseconds),
                                   [&] { return m_display.states >= target || m_display.ended; })) {
        lock.unlock();
        Problem("ningun estado en " + std::to_string(m_options.waitMilliseconds) + " ms");
    }
}

void CRunSoak::DisplayLoop() {
    CStateBuffer& buffer = m_doc.GetStateBuffer();
    CBodyList state;
    std::vector<int> ids;
    for (;;) {
        const int got = buffer.Get(state);
        const double time = state.GetTime();
        const int twice = got == 0 ? FirstDuplicateId(state, ids) : -1;
        std::lock_guard guard(m_displayLock);
        auto problem = [&](const std::string& text) {
            if (m_display.problems.size() < kMaxDisplayProblems) {
                m_display.problems.push_back(text);
            }
        };
        if (got != 0) {
            m_display.aborted = true;
            m_display.ended = true;
        } else if (time < 0.0) {
            m_display.sawEndMarker = true;
            m_display.ended = true;
        } else {
            if (m_display.states > 0 && !(time > m_display.lastTime)) {
                problem("estado de " + std::to_string(time) + " s tras uno de " +
                        std::to_string(m_display.lastTime) + " s");
            }
            if (m_display.states == 0) {
                m_display.firstTime = time;
            }
            m_display.lastTime = time;
            ++m_display.states;
        }
        if (twice >= 0) {
            problem("un estado entregado lleva el id " + std::to_string(twice) + " dos veces");
        }
        m_displayChanged.notify_all();
        if (m_display.ended) {
            return;
        }
    }
}

// ---- Commands.

void CRunSoak::Edit() {
    const int id = PickId();
    if (id < 0) {
        return;
    }
    CCelestialBody body;
    if (m_doc.GetBodyCopyById(id, body) != 0) {
        Problem("no se encuentra el " + IdText(id) + " para editarlo");
        return;
    }
    const int tag = m_nextTag++;
    Log("editar " + std::to_string(id));
    body.SetColour(tag);
    const bool stopped = m_doc.GetSimulation().GetRunState() == CSimulation::kStopped;
    m_doc.ModifyBody(body);
    m_expectedWorking[id] = tag;
    if (stopped && m_expectedInitial.count(id) != 0) {
        m_expectedInitial[id] = tag;
    }
}

void CRunSoak::Delete() {
    // The scene keeps at least half its bodies, so a run always has some to step.
    if (static_cast<int>(m_expectedWorking.size()) <= m_sceneSize / 2) {
        return;
    }
    const int id = PickId();
    Log("borrar " + std::to_string(id));
    const bool stopped = m_doc.GetSimulation().GetRunState() == CSimulation::kStopped;
    if (m_doc.DeleteBody(id) != 0) {
        Problem("no se pudo borrar el " + IdText(id));
        return;
    }
    m_expectedWorking.erase(id);
    if (stopped) {
        m_expectedInitial.erase(id);
    }
}

void CRunSoak::Insert() {
    CCelestialBody body;
    const int tag = m_nextTag++;
    body.SetName("Nuevo " + std::to_string(tag));
    body.SetMass(1.0e20);
    body.SetPosition(2.0 * CClusterGenerator::kClusterRadius, 0.0, 0.0);
    body.SetColour(tag);
    const int id = m_doc.InsertBody(body);
    Log("insertar " + std::to_string(id));
    if (id < 0) {
        Problem("cuerpo no insertado");
        return;
    }
    // A new id must be free in both lists: the initial list still holds bodies deleted during a
    // run, and a stop brings them back.
    if (m_expectedWorking.count(id) != 0 || m_expectedInitial.count(id) != 0) {
        Problem("el id " + std::to_string(id) + " de un cuerpo nuevo ya es de otro cuerpo");
    }
    m_expectedWorking[id] = tag;
    m_expectedInitial[id] = tag;
}

void CRunSoak::SwitchRecording() {
    CSimulation& engine = m_doc.GetSimulation();
    const bool during = m_threads.IsActive();
    m_recording = !m_recording;
    Log(m_recording ? "grabar" : "no grabar");
    engine.SetRecording(m_recording ? 1 : 0);
    if (!m_recording) {
        // Once switched off nothing more is appended, not even by a step under way.
        m_expectedRecords = engine.GetHistoryCount();
    } else if (during) {
        // A step under way when it went on is not recorded; which step that was is not known.
        m_expectedRecords.reset();
    } else {
        m_expectedRecords = 0;
    }
    if (m_recording && !during && engine.GetHistoryCount() != 0) {
        Problem("grabar no vacio la grabacion anterior");
    }
}

void CRunSoak::SingleStep() {
    CSimulation& engine = m_doc.GetSimulation();
    Log("paso");
    const double before = engine.GetSimulatedTime();
    engine.StepOnce();
    if (engine.GetSimulatedTime() != before + m_dt) {
        Problem("un paso llevo el tiempo de " + std::to_string(before) + " s a " +
                std::to_string(engine.GetSimulatedTime()) + " s");
    }
    if (engine.GetRunState() != CSimulation::kPaused) {
        Problem(std::string("tras un paso el motor esta ") + StateName(engine.GetRunState()));
    }
    AddSteps(1);
}

void CRunSoak::StopWhilePaused() {
    Log("parar en pausa");
    m_doc.RequestStop();
    // No run is in progress: nothing is restored.
    if (m_doc.GetSimulation().GetRunState() != CSimulation::kStopped) {
        Problem("parar en pausa no paro el motor");
    }
}

int CRunSoak::PickId() {
    if (m_expectedWorking.empty()) {
        return -1;
    }
    auto it = m_expectedWorking.begin();
    std::advance(it, Uniform(0, static_cast<int>(m_expectedWorking.size()) - 1));
    return it->first;
}

// ---- Checks.

std::vector<std::string> CRunSoak::CheckLists() const {
    std::vector<std::string> problems;
    const CSimulation& engine = m_doc.GetSimulation();
    const struct {
        const char* name;
        const CBodyList& list;
        const std::map<int, int>& expected;
    } lists[] = {{"de trabajo", engine.GetWorkingList(), m_expectedWorking},
                 {"inicial", engine.GetInitialList(), m_expectedInitial}};
    for (const auto& [name, list, expected] : lists) {
        std::vector<CCelestialBody> bodies;
        list.CopyBodiesTo(bodies);
        std::map<int, int> seen;
        for (const CCelestialBody& body : bodies) {
            const int id = body.GetId();
            if (++seen[id] == 2) {
                problems.push_back("la lista " + std::string(name) + " tiene dos cuerpos con el id " +
                                   std::to_string(id));
            }
            const auto it = expected.find(id);
            if (it == expected.end()) {
                problems.push_back("la lista " + std::string(name) + " tiene el " + IdText(id) + " (" +
                                   body.GetNameText() + "), que no deberia estar");
            } else if (body.GetColour() != it->second) {
                problems.push_back("en la lista " + std::string(name) + " el " + IdText(id) +
                                   " lleva los datos " + std::to_string(body.GetColour()) + ", no " +
                                   std::to_string(it->second));
            }
        }
        for (const auto& [id, tag] : expected) {
            if (seen.count(id) == 0) {
                problems.push_back("a la lista " + std::string(name) + " le falta el " + IdText(id));
            }
        }
    }
    return problems;
}

void CRunSoak::CheckRecording() {
    const CSimulation& engine = m_doc.GetSimulation();
    if ((engine.GetRecording() != 0) != m_recording) {
        Problem(std::string("la grabacion esta ") + (engine.GetRecording() ? "activa" : "parada") +
                " sin que se pidiera");
    }
    if (m_expectedRecords && engine.GetHistoryCount() != *m_expectedRecords) {
        Problem("la grabacion tiene " + std::to_string(engine.GetHistoryCount()) + " registros, no " +
                std::to_string(*m_expectedRecords));
    }
}

long long CRunSoak::StepsBetween(double from, double to) {
    const double steps = (to - from) / m_dt;
    const long long whole = std::llround(steps);
    // The time grows by dt at each step, so the difference is a whole number of steps.
    if (whole < 0 || std::abs(steps - static_cast<double>(whole)) > 1e-6 * std::max(1.0, steps)) {
        Problem("el tiempo paso de " + std::to_string(from) + " s a " + std::to_string(to) +
                " s, que no son pasos enteros");
    }
    return std::max(0LL, whole);
}

void CRunSoak::AddSteps(long long steps) {
    if (m_recording && m_expectedRecords) {
        *m_expectedRecords += static_cast<int>(steps);
    }
}

// ---- Small helpers.

void CRunSoak::Log(const std::string& command) {
    if (m_cycle != nullptr) {
        if (!m_cycle->commands.empty()) {
            m_cycle->commands += ", ";
        }
        m_cycle->commands += command;
    }
}

void CRunSoak::Problem(const std::string& text) {
    if (m_cycle != nullptr) {
        m_cycle->problems.push_back(text);
    } else {
        m_looseProblems.push_back(text);
    }
}

int CRunSoak::Roll(int percent) {
    return Uniform(0, 99) < percent ? 1 : 0;
}

int CRunSoak::Uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

CRuvo01Doc& CRunSoak::GetDocument() {
    return m_doc;
}

int CRunSoak::GetCycleCount() const {
    return m_cycles;
}

int CRunSoak::GetSceneSize() const {
    return m_sceneSize;
}
