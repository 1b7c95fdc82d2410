#include "document/CRuvo01Doc.h"

#include "document/CAtomicFile.h"
#include "document/ScenarioTestSupport.h"
#include "support/LargestScale.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The application's side of the file commands: scripted dialogs, and a log of what was asked.
class ScriptedHost : public CDocumentHost {
public:
    explicit ScriptedHost(const RecordingSink& sink) : m_sink(sink) {}

    void RefreshStatusBar() override { log.push_back("refresh"); }
    bool ChooseOpenPath(std::string& path) override { return Choose("open", path); }
    bool ChooseSavePath(std::string& path) override { return Choose("save", path); }
    void StopRun() override {
        // With the questions asked by then: "Cancelar" must find the run as it was.
        log.push_back("stop after " + std::to_string(m_sink.Questions().size()) + " questions");
    }
    void TitleChanged() override { ++titleChanges; }

    std::deque<std::string> answers; // paths the dialogs return; "" cancels
    std::vector<std::string> log;
    int titleChanges = 0;

private:
    bool Choose(const char* which, std::string& path) {
        log.push_back(which);
        if (answers.empty() || answers.front().empty()) {
            if (!answers.empty()) {
                answers.pop_front();
            }
            return false;
        }
        path = answers.front();
        answers.pop_front();
        return true;
    }
    const RecordingSink& m_sink;
};

class CRuvo01DocFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_doc.AddObserver(&m_observer);
        m_doc.SetHost(&m_host);
    }

    int Insert(const std::string& name, double mass = 1.0) {
        CCelestialBody body = MakeBody(name, mass, 1.0, {}, {100, 0, 0}, 65280);
        return m_doc.InsertBody(body);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < m_doc.GetBodyCount(); ++i) {
            CCelestialBody body;
            m_doc.GetBodyCopy(i, body);
            names.push_back(body.GetNameText());
        }
        return names;
    }

    RecordingSink m_sink;
    TempDir m_dir;
    CRuvo01Doc m_doc;
    RecordingObserver m_observer;
    ScriptedHost m_host{m_sink};
};

// ---- SaveScenario and LoadScenario.

TEST_F(CRuvo01DocFileTest, SavesTheDefaultsAndOneBodyAsTheTenLineExample) {
    Insert("Objeto1");
    const std::string path = m_dir.File("ejemplo.rvm");
    ASSERT_EQ(0, m_doc.SaveScenario(path));
    EXPECT_EQ(kTenLineExample, ReadBytes(path));
    EXPECT_EQ("ejemplo.rvm", m_doc.GetTitle());
    EXPECT_EQ(path, m_doc.GetPathName());
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_TRUE(m_sink.Messages().empty());
    EXPECT_TRUE(m_doc.GetLastFileProblems().empty());
}

// ---- The integrator, the first optional setting.

TEST_F(CRuvo01DocFileTest, TheIntegratorTravelsWithTheScenarioAndRk4LeavesTheFileAsItWas) {
    using Choice = CSimulation::IntegratorChoice;
    Insert("Objeto1");
    const std::string path = m_dir.File("radau.rvm");
    ASSERT_EQ(0, m_doc.SaveScenario(path));
    ASSERT_EQ(0, m_doc.SetIntegratorChoice(Choice::kGaussRadau15));
    EXPECT_TRUE(m_doc.IsModified()); // the file would now say another integrator
    EXPECT_EQ(Choice::kGaussRadau15, m_doc.GetSimulation().GetIntegratorChoice());
    EXPECT_EQ("radau", m_doc.GetOptionalSetting("integrador"));
    ASSERT_EQ(0, m_doc.SaveScenario(path));
    EXPECT_EQ(std::string(kTenLineExample) + "integrador=radau\n", ReadBytes(path));

    CRuvo01Doc other;
    ASSERT_EQ(0, other.LoadScenario(path));
    EXPECT_EQ(Choice::kGaussRadau15, other.GetIntegratorChoice());
    EXPECT_EQ(Choice::kGaussRadau15, other.GetSimulation().GetIntegratorChoice());
    EXPECT_EQ(1, other.GetBodyCount());
    EXPECT_FALSE(other.IsModified());
    EXPECT_TRUE(other.GetLastFileProblems().empty());

    // Back to the default: nothing of the setting is left in the file.
    ASSERT_EQ(0, m_doc.SetIntegratorChoice(Choice::kRungeKutta4));
    ASSERT_EQ(0, m_doc.SaveScenario(path));
    EXPECT_EQ(kTenLineExample, ReadBytes(path));
    EXPECT_TRUE(m_sink.Messages().empty());
}

// Merging on contact is kept beside the integrator: written only when on, read back as it was,
// and off for a file that does not say it (or says something else).
TEST_F(CRuvo01DocFileTest, MergingOnContactTravelsWithTheScenario) {
    Insert("Objeto1");
    const std::string path = m_dir.File("fusion.rvm");
    m_doc.SetMergeOnContact(true);
    m_doc.SetMergeOnContact(true); // the same again changes nothing
    ASSERT_EQ(0, m_doc.SetIntegratorChoice(CSimulation::IntegratorChoice::kGaussRadau15));
    ASSERT_EQ(0, m_doc.SaveScenario(path));
    EXPECT_EQ(std::string(kTenLineExample) + "integrador=radau\nfusionar=si\n", ReadBytes(path));

    CRuvo01Doc other;
    ASSERT_EQ(0, other.LoadScenario(path));
    EXPECT_TRUE(other.GetMergeOnContact());
    EXPECT_TRUE(other.GetSimulation().GetMergeOnContact());
    EXPECT_FALSE(other.IsModified());

    for (const char* tail : {"", "fusionar=no\n", "fusionar=quizas\n"}) {
        SCOPED_TRACE(tail);
        WriteBytes(path, std::string(kTenLineExample) + tail);
        ASSERT_EQ(0, other.LoadScenario(path));
        EXPECT_FALSE(other.GetMergeOnContact());
    }
    m_doc.SetMergeOnContact(false);
    ASSERT_EQ(0, m_doc.SetIntegratorChoice(CSimulation::IntegratorChoice::kRungeKutta4));
    ASSERT_EQ(0, m_doc.SaveScenario(path));
    EXPECT_EQ(kTenLineExample, ReadBytes(path));
}

// A file read sets the integrator to the one it names, or to Runge-Kutta 4 when it names none
// or one this program does not know; unknown settings of a newer program are passed over.
TEST_F(CRuvo01DocFileTest, AFileReadChoosesItsIntegratorOrRk4) {
    using Choice = CSimulation::IntegratorChoice;
    struct Case {
        const char* tail;
        Choice expected;
    };
    const Case cases[] = {
        {"", Choice::kRungeKutta4},
        {"integrador=radau\n", Choice::kGaussRadau15},
        {"integrador=rk4\n", Choice::kRungeKutta4},
        {"integrador=euler\n", Choice::kRungeKutta4},
        {"fusionar=si\nintegrador=radau\notra=1\n", Choice::kGaussRadau15},
        {"integrador=radau\nintegrador=rk4\n", Choice::kRungeKutta4},
    };
    const std::string path = m_dir.File("elige.rvm");
    for (const Case& c : cases) {
        // Each read starts from the other integrator, so that none passes by staying put.
        ASSERT_EQ(0, m_doc.SetIntegratorChoice(c.expected == Choice::kRungeKutta4 ? Choice::kGaussRadau15
                                                                                  : Choice::kRungeKutta4));
        WriteBytes(path, std::string(kTenLineExample) + c.tail);
        ASSERT_EQ(0, m_doc.LoadScenario(path)) << c.tail;
        EXPECT_EQ(c.expected, m_doc.GetSimulation().GetIntegratorChoice()) << c.tail;
        EXPECT_EQ(1, m_doc.GetBodyCount()) << c.tail;
        EXPECT_FALSE(m_doc.IsModified()) << c.tail;
    }
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CRuvo01DocFileTest, APauseMayChangeTheIntegratorAndANewScenarioKeepsIt) {
    using Choice = CSimulation::IntegratorChoice;
    Insert("Objeto1");
    m_doc.GetSimulation().RequestPause();
    ASSERT_EQ(CSimulation::kPaused, m_doc.GetSimulation().GetRunState());
    EXPECT_EQ(0, m_doc.SetIntegratorChoice(Choice::kGaussRadau15));
    EXPECT_EQ(Choice::kGaussRadau15, m_doc.GetIntegratorChoice());
    // A new scenario keeps it, as it keeps the time step.
    m_doc.GetSimulation().RequestStop();
    ASSERT_EQ(0, m_doc.ResetScenario());
    EXPECT_EQ(Choice::kGaussRadau15, m_doc.GetIntegratorChoice());
    EXPECT_EQ("", m_doc.GetOptionalSetting("no-existe"));
}

TEST_F(CRuvo01DocFileTest, LoadingReplacesTheScenarioWithHintsInOrder) {
    Insert("Viejo1");
    Insert("Viejo2");
    CDistanceMeasure km;
    km.SetUnit(CDistanceMeasure::kKilometres);
    km.SetValue(9.0);
    EXPECT_EQ(0, m_doc.SetDistanceScale(km));
    m_observer.Clear();
    const std::string path = m_dir.File("ejemplo.rvm");
    WriteBytes(path, std::string(kTenLineExample));

    ASSERT_EQ(0, m_doc.LoadScenario(path));
    EXPECT_EQ((std::vector<int>{2, 5, 2, 5, 3, 4, 0, 8}), m_observer.Numbers());
    EXPECT_EQ("Viejo1", m_observer.Hints()[0].name);
    EXPECT_EQ(0, m_observer.Hints()[6].id); // ids start again from 0
    EXPECT_EQ("Objeto1", m_observer.Hints()[6].name);
    EXPECT_EQ(std::vector<std::string>{"Objeto1"}, Names());
    EXPECT_EQ(1, m_doc.GetSimulation().GetInitialList().GetCount());
    EXPECT_EQ(4, m_doc.GetDistanceScale().GetUnit());
    EXPECT_EQ(0.005, m_doc.GetDistanceScale().GetValue());
    CCelestialBody body;
    ASSERT_EQ(0, m_doc.GetBodyCopy(0, body));
    EXPECT_EQ(100.0, body.GetVelocity().x);
    EXPECT_EQ(65280, body.GetColour());
    EXPECT_EQ("ejemplo.rvm", m_doc.GetTitle());
    EXPECT_EQ(path, m_doc.GetPathName());
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_TRUE(m_sink.Messages().empty());
    EXPECT_EQ(0, m_doc.GetLastErrorLine());
}

TEST_F(CRuvo01DocFileTest, ASaveAndLoadCycleGivesBackEveryNumber) {
    CCelestialBody heavy =
        MakeBody("Estrella de Barnard", 1.23456789e24, 6378140.123456, {1.496e11 + 0.0001, -3.3, 1e-9},
                 {0.1 + 0.2, -29790.123456789, 7.0}, 0x123456);
    EXPECT_GE(m_doc.InsertBody(heavy), 0);
    CDistanceMeasure distance;
    distance.SetUnit(CDistanceMeasure::kAstronomicalUnits);
    distance.SetValue(0.0004);
    EXPECT_EQ(0, m_doc.SetDistanceScale(distance));
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kDays);
    step.SetValue(1.0 / 7.0);
    EXPECT_EQ(0, m_doc.SetTimeStep(step));
    const std::string path = m_dir.File("exacto.rvm");
    ASSERT_EQ(0, m_doc.SaveScenario(path));

    CRuvo01Doc other;
    ASSERT_EQ(0, other.LoadScenario(path));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(0.0004),
              std::bit_cast<std::uint64_t>(other.GetDistanceScale().GetValue()));
    EXPECT_EQ(1.0 / 7.0, other.GetTimeStep().GetValue());
    EXPECT_EQ(3, other.GetTimeStep().GetUnit());
    CCelestialBody back;
    ASSERT_EQ(0, other.GetBodyCopy(0, back));
    EXPECT_STREQ("Estrella de Barnard", back.GetNameText());
    EXPECT_EQ(heavy.GetMass(), back.GetMass());
    EXPECT_EQ(heavy.GetRadius(), back.GetRadius());
    EXPECT_EQ(heavy.GetPosition().x, back.GetPosition().x);
    EXPECT_EQ(heavy.GetPosition().z, back.GetPosition().z);
    EXPECT_EQ(heavy.GetVelocity().x, back.GetVelocity().x);
    EXPECT_EQ(heavy.GetVelocity().y, back.GetVelocity().y);
    EXPECT_EQ(0x123456, back.GetColour());
    EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(CRuvo01DocFileTest, AFileThatCannotBeOpenedLeavesTheScenarioAsItWas) {
    Insert("Sol");
    const std::string saved = m_dir.File("guardado.rvm");
    ASSERT_EQ(0, m_doc.SaveScenario(saved));
    Insert("Tierra");
    m_observer.Clear();
    const std::string missing = m_dir.File("no-existe.rvm");

    EXPECT_EQ(-1, m_doc.LoadScenario(missing));
    EXPECT_EQ(std::vector<std::string>{"No se puede abrir el fichero " + missing}, m_sink.Messages());
    EXPECT_TRUE(m_observer.Hints().empty());
    EXPECT_EQ((std::vector<std::string>{"Sol", "Tierra"}), Names());
    EXPECT_EQ("guardado.rvm", m_doc.GetTitle());
    EXPECT_EQ(saved, m_doc.GetPathName());
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(CRuvo01DocFileTest, TheReadersComplaintsComeWithTheirLines) {
    struct Case {
        std::string text;
        std::vector<std::string> messages;
        int line;
        std::vector<std::string> names;
        bool scalesTaken;
    };
    const std::string record = "Uno\n1.0\n1.0\n0 0 0\n0 0 0\n7\n";
    const Case cases[] = {
        {"1.000 2\n0.005 9\n1.500 7\n1\n" + record,
         {"Error durante la lectura de las escalas."},
         2,
         {"Uno"},
         false},
        {"1.000 2\n0.005 4\n1.500 7\n3\n" + record + "Dos\n1.0\n",
         {"Error durante la lectura de los cuerpos"},
         13,
         {"Uno"},
         true},
        {"x\n0.005 4\n1.500 7\n2\n" + record + "Dos\n1.0\n1.0\n0 0\n",
         {"Error durante la lectura de las escalas.", "Error durante la lectura de los cuerpos"},
         1,
         {"Uno"},
         false},
        {"1.000 2\n0.005 4\n1.500 7\nmuchos\n" + record,
         {"Error durante la lectura de los cuerpos"},
         4,
         {},
         true},
    };
    for (const Case& c : cases) {
        CRuvo01Doc doc;
        CDistanceMeasure km;
        km.SetUnit(CDistanceMeasure::kKilometres);
        km.SetValue(9.0);
        EXPECT_EQ(0, doc.SetDistanceScale(km));
        const std::string path = m_dir.File("malo.rvm");
        WriteBytes(path, c.text);
        m_sink.Clear();

        EXPECT_EQ(0, doc.LoadScenario(path)) << c.text;
        EXPECT_EQ(c.messages, m_sink.Messages()) << c.text;
        EXPECT_EQ(c.line, doc.GetLastErrorLine()) << c.text;
        ASSERT_EQ(c.messages.size(), doc.GetLastFileProblems().size());
        EXPECT_EQ(c.scalesTaken ? 4 : 1, doc.GetDistanceScale().GetUnit()) << c.text; // kept, never zero
        EXPECT_GT(doc.GetDistanceScaleSI(), 0.0);
        std::vector<std::string> names;
        for (int i = 0; i < doc.GetBodyCount(); ++i) {
            CCelestialBody body;
            doc.GetBodyCopy(i, body);
            names.push_back(body.GetNameText());
        }
        EXPECT_EQ(c.names, names) << c.text;
        // What was read is not the file: "&Grabar" must ask for a name.
        EXPECT_EQ("[Nuevo]", doc.GetTitle());
        EXPECT_EQ("", doc.GetPathName());
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(CRuvo01DocFileTest, AReadThatKeptNothingLeavesNothingToSave) {
    struct Case {
        std::string text;
        bool kept; // a body or the scales
    };
    const std::string record = "Uno\n1.0\n1.0\n0 0 0\n0 0 0\n7\n";
    const Case cases[] = {
        {"", false},
        {"basura\n", false},
        {"x\n0.005 4\n1.500 7\n2\nUno\n1.0\n", false},
        {"1.000 2\n0.005 9\n1.500 7\n1\n" + record, true},
        {"1.000 2\n0.005 4\n1.500 7\nmuchos\n", true},
    };
    const std::string good = m_dir.File("bueno.rvm");
    WriteBytes(good, kTenLineExample);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(0, m_doc.ResetScenario());
        Insert("Mio");
        ASSERT_TRUE(m_doc.IsModified());
        const std::string path = m_dir.File("malo.rvm");
        WriteBytes(path, c.text);
        m_sink.Clear();
        ASSERT_EQ(0, m_doc.LoadScenario(path));
        EXPECT_FALSE(m_sink.Messages().empty());
        EXPECT_EQ(c.kept, m_doc.IsModified());
        EXPECT_EQ("[Nuevo]", m_doc.GetTitle());

        // Nothing kept, nothing to lose: the next file opens without a question.
        m_sink.SetAnswer(CMessageSink::kCancel);
        m_host.answers = {good};
        EXPECT_EQ(c.kept ? -1 : 0, m_doc.FileOpen());
        EXPECT_EQ(c.kept ? 1u : 0u, m_sink.Questions().size());
    }
}

TEST_F(CRuvo01DocFileTest, ANewOrLoadedScenarioStartsItsClockAtZero) {
    const std::string path = m_dir.File("ejemplo.rvm");
    WriteBytes(path, kTenLineExample);
    struct Case {
        const char* name;
        std::function<int(CRuvo01Doc&)> command;
    };
    const Case cases[] = {
        {"new-document routine (Ctrl+N)", [](CRuvo01Doc& doc) { return doc.OnNewDocument(); }},
        {"ResetScenario", [](CRuvo01Doc& doc) { return doc.ResetScenario(); }},
        {"LoadScenario", [&path](CRuvo01Doc& doc) { return doc.LoadScenario(path); }},
    };
    CSimulation& engine = m_doc.GetSimulation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, m_doc.ResetScenario());
        Insert("Sol", 2e30);
        engine.SetRecording(1);
        engine.StepOnce();
        engine.StepOnce();
        ASSERT_GT(engine.GetSimulatedTime(), 0.0);
        ASSERT_EQ(2, engine.GetHistoryCount());
        ASSERT_EQ(0, c.command(m_doc));
        EXPECT_EQ(0.0, engine.GetSimulatedTime());
        // Records of the old clock would come before the new scenario's first ones.
        EXPECT_EQ(0, engine.GetHistoryCount());
        if (m_doc.GetBodyCount() == 0) {
            Insert("Sol", 2e30);
        }
        // A single step after a pause while stopped goes on from the new scenario's clock.
        engine.StepOnce();
        EXPECT_EQ(m_doc.GetTimeStep().GetValueSI(), engine.GetSimulatedTime());
        ASSERT_EQ(1, engine.GetHistoryCount());
        EXPECT_EQ(m_doc.GetTimeStep().GetValueSI(), engine.GetHistoryState(0)->GetTime());
        engine.SetRecording(0);
    }
}

// Every record is still read and checked, but the ones the engine cannot take are told once,
// with how many: 2000 boxes one after another are no message.
TEST_F(CRuvo01DocFileTest, RecordsTheEngineCannotTakeAreReportedOnceWithTheirNumber) {
    struct Case {
        int count;   // the count line
        int records; // the records the file holds
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {1001, 1001, {"Cuerpo no insertado. (1 cuerpo no cabe en la simulación)"}},
        {3000, 3000, {"Cuerpo no insertado. (2000 cuerpos no caben en la simulación)"}},
        {3000,
         1500,
         {"Cuerpo no insertado. (500 cuerpos no caben en la simulación)",
          "Error durante la lectura de los cuerpos"}},
        {1000, 1000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " of " + std::to_string(c.count) + " records");
        std::string text = "1.000 2\n0.005 4\n1.500 7\n" + std::to_string(c.count) + "\n";
        for (int i = 0; i < c.records; ++i) {
            const std::string number = std::to_string(i);
            text += "C" + number + "\n1.0\n1.0\n" + number + " 0 0\n0 0 0\n7\n";
        }
        const std::string path = m_dir.File("grande.rvm");
        WriteBytes(path, text);
        m_sink.Clear();
        ASSERT_EQ(0, m_doc.LoadScenario(path));
        EXPECT_EQ(CSimulation::kMaxBodies, m_doc.GetBodyCount());
        EXPECT_EQ(c.messages, m_sink.Messages());
        ASSERT_EQ(c.messages.size(), m_doc.GetLastFileProblems().size());
        if (!c.messages.empty()) {
            EXPECT_EQ(5 + 6 * 1000, m_doc.GetLastFileProblems()[0].line) << "the first record left out";
        }
    }
}

// A FIFO, a folder, a device or a file that never ends is refused at once, and the scenario
// the user had stays.
TEST_F(CRuvo01DocFileTest, WhatIsNotARegularFileOrNeverEndsCannotBeOpened) {
    Insert("Sol");
    m_doc.SetTitle("sol.rvm");
    for (const EndlessInput& input : MakeEndlessInputs(m_dir, CScenarioFile::kMaxReadBytes)) {
        SCOPED_TRACE(input.label);
        m_sink.Clear();
        m_observer.Clear();
        int result = 0;
        ASSERT_TRUE(ReturnsWithin([&] { result = m_doc.LoadScenario(input.path); }, input.path));
        EXPECT_EQ(-1, result);
        EXPECT_EQ(std::vector<std::string>{"No se puede abrir el fichero " + input.path}, m_sink.Messages());
        EXPECT_EQ(input.regular ? CScenarioFile::kReadTooLarge : CScenarioFile::kReadNotRegular,
                  m_doc.GetLastReadError());
        EXPECT_TRUE(m_observer.Hints().empty());
        EXPECT_EQ(std::vector<std::string>{"Sol"}, Names());
        EXPECT_EQ("sol.rvm", m_doc.GetTitle());
    }
}

// The largest scales and time step the setters take go through a save and a load unchanged.
TEST_F(CRuvo01DocFileTest, TheLargestAcceptedScalesAndTimeStepReadBack) {
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kYears);
    step.SetValue(LargestUsableValue(step));
    CDistanceMeasure space;
    space.SetUnit(CDistanceMeasure::kAstronomicalUnits);
    space.SetValue(LargestUsableValue(space));
    CVelocityMeasure velocity;
    velocity.SetUnit(CVelocityMeasure::kAstronomicalUnitsPerSecond);
    velocity.SetValue(LargestUsableValue(velocity));
    ASSERT_EQ(0, m_doc.SetTimeStep(step));
    ASSERT_EQ(0, m_doc.SetDistanceScale(space));
    ASSERT_EQ(0, m_doc.SetVelocityScale(velocity));
    Insert("Sol");
    const std::string path = m_dir.File("enormes.rvm");
    ASSERT_EQ(0, m_doc.SaveScenario(path));

    CRuvo01Doc back;
    ASSERT_EQ(0, back.LoadScenario(path));
    EXPECT_TRUE(m_sink.Messages().empty());
    EXPECT_EQ(4, back.GetTimeStep().GetUnit());
    EXPECT_EQ(step.GetValue(), back.GetTimeStep().GetValue());
    EXPECT_EQ(4, back.GetDistanceScale().GetUnit());
    EXPECT_EQ(space.GetValue(), back.GetDistanceScale().GetValue());
    EXPECT_EQ(4, back.GetVelocityScale().GetUnit());
    EXPECT_EQ(velocity.GetValue(), back.GetVelocityScale().GetValue());
    EXPECT_EQ(1, back.GetBodyCount());
}

// A scale that is no usable number reaches the engine by no way, not even the engine's own
// setters: a save writes the scales the engine had, over the old file, and they read back.
TEST_F(CRuvo01DocFileTest, AScaleThatIsNotFiniteInSINeverReachesAFile) {
    const std::string path = m_dir.File("viejo.rvm");
    struct Case {
        const char* label;
        std::function<int(CSimulation&)> spoil;
    };
    const std::vector<Case> cases = {
        {"1e300 UA",
         [](CSimulation& engine) {
             CDistanceMeasure space;
             space.SetUnit(CDistanceMeasure::kAstronomicalUnits);
             space.SetValue(1e300);
             return engine.SetDistanceScale(space);
         }},
        {"infinite Km/s",
         [](CSimulation& engine) {
             CVelocityMeasure velocity;
             velocity.SetUnit(CVelocityMeasure::kKmPerSecond);
             velocity.SetValue(std::numeric_limits<double>::infinity());
             return engine.SetVelocityScale(velocity);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(path, kTenLineExample);
        CRuvo01Doc doc;
        CCelestialBody sol = MakeBody("Sol", 1.0, 1.0, {}, {}, 1);
        EXPECT_GE(doc.InsertBody(sol), 0);
        const CDistanceMeasure space = doc.GetDistanceScale();
        const CVelocityMeasure velocity = doc.GetVelocityScale();
        EXPECT_EQ(-1, c.spoil(doc.GetSimulation()));
        m_sink.Clear();
        ASSERT_EQ(0, doc.SaveScenario(path));
        EXPECT_TRUE(m_sink.Messages().empty());
        EXPECT_EQ(std::vector<std::string>{"viejo.rvm"}, m_dir.Entries());

        CRuvo01Doc back;
        ASSERT_EQ(0, back.LoadScenario(path));
        EXPECT_TRUE(m_sink.Messages().empty());
        EXPECT_EQ(space.GetUnit(), back.GetDistanceScale().GetUnit());
        EXPECT_EQ(space.GetValue(), back.GetDistanceScale().GetValue());
        EXPECT_EQ(velocity.GetUnit(), back.GetVelocityScale().GetUnit());
        EXPECT_EQ(velocity.GetValue(), back.GetVelocityScale().GetValue());
        EXPECT_EQ(1, back.GetBodyCount());
    }
    // A time step of 1e302 "año" cannot even reach the engine, which keeps the step it had: a file
    // gets the finite one.
    CRuvo01Doc doc;
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kYears);
    step.SetValue(1e302);
    EXPECT_EQ(-1, doc.GetSimulation().SetTimeStep(step));
    EXPECT_EQ(3600.0, doc.GetTimeStep().GetValueSI());
}

TEST_F(CRuvo01DocFileTest, ResetScenarioEmptiesEverythingWithHintsForEachBody) {
    Insert("Sol");
    Insert("Tierra");
    m_doc.GetSimulation().SetRecording(1);
    m_doc.GetSimulation().StepOnce();
    ASSERT_EQ(1, m_doc.GetSimulation().GetHistoryCount());
    m_doc.SetTitle("algo.rvm");
    m_observer.Clear();

    EXPECT_EQ(0, m_doc.ResetScenario());
    EXPECT_EQ((std::vector<int>{2, 5, 2, 5}), m_observer.Numbers());
    EXPECT_EQ("Sol", m_observer.Hints()[0].name);
    EXPECT_EQ("Tierra", m_observer.Hints()[2].name);
    EXPECT_EQ(0, m_doc.GetBodyCount());
    EXPECT_EQ(0, m_doc.GetSimulation().GetInitialList().GetCount());
    EXPECT_EQ(0, m_doc.GetSimulation().GetHistoryCount());
    EXPECT_EQ("[Nuevo]", m_doc.GetTitle());
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(CRuvo01DocFileTest, AFileThatCannotBeCreatedSaysSoAndKeepsTheTitle) {
    Insert("Sol");
    const std::string path = m_dir.File("no-existe/x.rvm");
    EXPECT_EQ(-1, m_doc.SaveScenario(path));
    EXPECT_EQ(std::vector<std::string>{"No se puede grabar el fichero " + path +
                                       ": no existe el fichero o la carpeta"},
              m_sink.Messages());
    EXPECT_EQ("[Nuevo]", m_doc.GetTitle());
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(CRuvo01DocFileTest, AFailedWriteKeepsTheOldFileAndSaysWhatFailed) {
    for (int i = 0; i < 40; ++i) {
        Insert("Cuerpo numero " + std::to_string(i), 1e24 + i);
    }
    const std::string path = m_dir.File("lleno.rvm");
    WriteBytes(path, kTenLineExample);

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    rlimit small = saved;
    small.rlim_cur = 300;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    const int result = m_doc.SaveScenario(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(-1, result);
    // The cause, once: a file too large for the process is no fault of the bodies.
    EXPECT_EQ(std::vector<std::string>{"No se puede grabar el fichero " + path +
                                       ": el fichero es demasiado grande"},
              m_sink.Messages());
    EXPECT_EQ(kTenLineExample, ReadBytes(path));
    EXPECT_EQ(std::vector<std::string>{"lleno.rvm"}, m_dir.Entries());
    EXPECT_EQ("[Nuevo]", m_doc.GetTitle());
    EXPECT_EQ("", m_doc.GetPathName());

    // Every write of the temporary file goes to a full device.
    m_sink.Clear();
    CAtomicFile::SetOpenedHook([](int fd) {
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ::dup2(full, fd);
        ::close(full);
    });
    const int onFullDisk = m_doc.SaveScenario(path);
    CAtomicFile::SetOpenedHook(nullptr);
    EXPECT_EQ(-1, onFullDisk);
    EXPECT_EQ(
        std::vector<std::string>{"No se puede grabar el fichero " + path + ": no queda espacio en el disco"},
        m_sink.Messages());
    EXPECT_EQ(kTenLineExample, ReadBytes(path));
    EXPECT_EQ(std::vector<std::string>{"lleno.rvm"}, m_dir.Entries());
}

// ---- The file commands.

TEST_F(CRuvo01DocFileTest, SaveAsThenSaveWritesToTheFullPathWhateverTheCurrentFolder) {
    Insert("Sol");
    fs::create_directory(m_dir.Path() / "datos");
    fs::create_directory(m_dir.Path() / "otra");
    const std::string path = m_dir.File("datos/sistema.rvm");
    m_host.answers = {path};

    ASSERT_EQ(0, m_doc.FileSave());                          // a "[Nuevo]" scenario asks for a name first
    EXPECT_EQ(std::vector<std::string>{"save"}, m_host.log); // and stops no run
    EXPECT_EQ("sistema.rvm", m_doc.GetTitle());
    EXPECT_EQ(path, m_doc.GetPathName());
    EXPECT_GT(m_host.titleChanges, 0);

    const fs::path previous = fs::current_path();
    fs::current_path(m_dir.Path() / "otra");
    Insert("Tierra");
    const int saved = m_doc.FileSave();
    fs::current_path(previous);
    ASSERT_EQ(0, saved);
    EXPECT_TRUE(fs::is_empty(m_dir.Path() / "otra"));
    EXPECT_NE(std::string::npos, ReadBytes(path).find("Tierra\n"));
    EXPECT_EQ(1u, m_host.log.size()); // no dialog the second time, and no stop
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(CRuvo01DocFileTest, SaveAsAsksBeforeReplacingAFile) {
    Insert("Sol");
    const std::string path = m_dir.File("existe.rvm");
    WriteBytes(path, "anterior\n");
    const std::string question = "El fichero " + path + " ya existe. ¿Desea reemplazarlo?";

    m_host.answers = {path};
    m_sink.SetAnswer(CMessageSink::kNo);
    EXPECT_EQ(-1, m_doc.FileSaveAs());
    EXPECT_EQ(std::vector<std::string>{question}, m_sink.Questions());
    EXPECT_EQ("anterior\n", ReadBytes(path));
    EXPECT_EQ("[Nuevo]", m_doc.GetTitle());

    m_host.answers = {path};
    m_sink.SetAnswer(CMessageSink::kYes);
    EXPECT_EQ(0, m_doc.FileSaveAs());
    EXPECT_EQ(2u, m_sink.Questions().size());
    EXPECT_NE(std::string::npos, ReadBytes(path).find("Sol\n"));
    EXPECT_EQ("existe.rvm", m_doc.GetTitle());

    m_host.answers = {""}; // the dialog cancelled
    EXPECT_EQ(-1, m_doc.FileSaveAs());
    EXPECT_EQ("existe.rvm", m_doc.GetTitle());
}

TEST_F(CRuvo01DocFileTest, OpenAsksAboutUnsavedChangesBeforeStoppingTheRun) {
    const std::string path = m_dir.File("ejemplo.rvm");
    WriteBytes(path, kTenLineExample);
    Insert("Mio");
    const std::string question = "¿Desea guardar los cambios en [Nuevo]?";

    // Cancel: nothing is opened, no dialog shows and the run is left alone.
    m_host.answers = {path};
    m_sink.SetAnswer(CMessageSink::kCancel);
    EXPECT_EQ(-1, m_doc.FileOpen());
    EXPECT_EQ(std::vector<std::string>{question}, m_sink.Questions());
    EXPECT_TRUE(m_host.log.empty());
    EXPECT_EQ(std::vector<std::string>{"Mio"}, Names());

    // No: the changes go, the file comes; the run stops once the file is chosen.
    m_host.log.clear();
    m_sink.SetAnswer(CMessageSink::kNo);
    m_observer.Clear();
    EXPECT_EQ(0, m_doc.FileOpen());
    EXPECT_EQ((std::vector<std::string>{"open", "stop after 2 questions"}), m_host.log);
    EXPECT_EQ(std::vector<std::string>{"Objeto1"}, Names());
    EXPECT_EQ(8, m_observer.Numbers().back());
    EXPECT_EQ("ejemplo.rvm", m_doc.GetTitle());
    EXPECT_FALSE(m_doc.IsModified());

    // Unchanged: no question; a cancelled dialog changes nothing and stops nothing.
    m_host.log.clear();
    m_host.answers = {""};
    EXPECT_EQ(-1, m_doc.FileOpen());
    EXPECT_EQ(2u, m_sink.Questions().size());
    EXPECT_EQ(std::vector<std::string>{"open"}, m_host.log);
    EXPECT_EQ("ejemplo.rvm", m_doc.GetTitle());
}

TEST_F(CRuvo01DocFileTest, NewAsksAboutUnsavedChangesBeforeStoppingTheRunAndSavingStopsNothing) {
    struct Case {
        int answer;
        std::vector<std::string> log;
        int bodiesAfter;
    };
    const std::string path = m_dir.File("mio.rvm");
    const Case cases[] = {
        {CMessageSink::kCancel, {}, 1},
        {CMessageSink::kNo, {"stop after 1 questions"}, 0},
        {CMessageSink::kYes, {"save", "stop after 1 questions"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        m_sink.Clear();
        m_host.log.clear();
        fs::remove(path);
        EXPECT_EQ(0, m_doc.ResetScenario());
        Insert("Mio");
        m_host.answers = {path};
        m_sink.SetAnswer(c.answer);
        EXPECT_EQ(c.answer == CMessageSink::kCancel ? -1 : 0, m_doc.FileNew());
        EXPECT_EQ(c.log, m_host.log);
        EXPECT_EQ(c.bodiesAfter, m_doc.GetBodyCount());
    }

    // Saving, with or without a dialog, never stops a run.
    m_host.log.clear();
    Insert("Sol");
    m_host.answers = {path};
    EXPECT_EQ(0, m_doc.FileSaveAs());
    Insert("Luna");
    EXPECT_EQ(0, m_doc.FileSave());
    EXPECT_EQ(std::vector<std::string>{"save"}, m_host.log);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(CRuvo01DocFileTest, AYesSavesFirstAndAFailedOrCancelledSaveStopsTheCommand) {
    Insert("Mio");
    m_sink.SetAnswer(CMessageSink::kYes);

    m_host.answers = {""}; // the save dialog is cancelled
    EXPECT_EQ(-1, m_doc.FileNew());
    EXPECT_EQ(std::vector<std::string>{"Mio"}, Names());

    m_host.answers = {m_dir.File("no-existe/x.rvm")}; // the save fails
    EXPECT_EQ(-1, m_doc.FileNew());
    EXPECT_EQ(std::vector<std::string>{"Mio"}, Names());

    const std::string path = m_dir.File("mio.rvm");
    m_host.answers = {path};
    EXPECT_EQ(0, m_doc.FileNew());
    EXPECT_EQ(0, m_doc.GetBodyCount());
    EXPECT_NE(std::string::npos, ReadBytes(path).find("Mio\n"));
    EXPECT_EQ("[Nuevo]", m_doc.GetTitle());
    EXPECT_EQ("", m_doc.GetPathName());
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(3u, m_sink.Questions().size());
    EXPECT_EQ("¿Desea guardar los cambios en [Nuevo]?", m_sink.Questions()[0]);
}

TEST_F(CRuvo01DocFileTest, NewWithoutChangesAsksNothingAndKeepsTheScales) {
    Insert("Sol");
    CVelocityMeasure speed;
    speed.SetUnit(CVelocityMeasure::kKmPerSecond);
    speed.SetValue(3.0);
    EXPECT_EQ(0, m_doc.SetVelocityScale(speed));
    m_doc.SetModified(false);
    m_observer.Clear();

    EXPECT_EQ(0, m_doc.FileNew());
    EXPECT_TRUE(m_sink.Questions().empty());
    EXPECT_EQ((std::vector<int>{2, 5}), m_observer.Numbers());
    EXPECT_EQ(0, m_doc.GetBodyCount());
    EXPECT_EQ(1, m_doc.GetVelocityScale().GetUnit());
    EXPECT_EQ("[Nuevo]", m_doc.GetTitle());
}

TEST_F(CRuvo01DocFileTest, OpeningAFileEndsAPause) {
    const std::string path = m_dir.File("ejemplo.rvm");
    WriteBytes(path, kTenLineExample);
    Insert("Sol");
    m_doc.GetSimulation().RequestPause();
    ASSERT_EQ(CSimulation::kPaused, m_doc.GetSimulation().GetRunState());
    EXPECT_EQ(0, m_doc.OpenFile(path));
    EXPECT_EQ(CSimulation::kStopped, m_doc.GetSimulation().GetRunState());
    EXPECT_EQ(std::vector<std::string>{"Objeto1"}, Names());
}

TEST_F(CRuvo01DocFileTest, AFailedOpenKeepsTitleAndPath) {
    Insert("Sol");
    const std::string good = m_dir.File("bueno.rvm");
    ASSERT_EQ(0, m_doc.SaveScenario(good));
    const std::string missing = m_dir.File("falta.rvm");
    m_host.answers = {missing};
    EXPECT_EQ(-1, m_doc.FileOpen());
    EXPECT_EQ(std::vector<std::string>{"No se puede abrir el fichero " + missing}, m_sink.Messages());
    EXPECT_EQ("bueno.rvm", m_doc.GetTitle());
    EXPECT_EQ(good, m_doc.GetPathName());
    EXPECT_EQ(std::vector<std::string>{"Sol"}, Names());
}

TEST_F(CRuvo01DocFileTest, WithoutAHostTheDialogCommandsDoNothing) {
    m_doc.SetHost(nullptr);
    Insert("Sol");
    m_sink.SetAnswer(CMessageSink::kNo);
    EXPECT_EQ(-1, m_doc.FileOpen());
    EXPECT_EQ(-1, m_doc.FileSaveAs());
    EXPECT_EQ(-1, m_doc.FileSave());
    EXPECT_EQ(std::vector<std::string>{"Sol"}, Names());
    EXPECT_TRUE(m_dir.Entries().empty());
}

// ---- The document's files under a comma locale.

TEST(CRuvo01DocLocale, SavesAndLoadsWithAPointUnderACommaLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "es_ES.UTF-8") == nullptr) {
        GTEST_SKIP() << "the es_ES.UTF-8 locale is not installed";
    }
    RecordingSink sink;
    TempDir dir;
    CRuvo01Doc doc;
    CCelestialBody body = MakeBody("Objeto1", 1.0, 1.0, {}, {100, 0, 0}, 65280);
    EXPECT_GE(doc.InsertBody(body), 0);
    const std::string path = dir.File("ejemplo.rvm");
    const int written = doc.SaveScenario(path);
    const std::string text = ReadBytes(path);
    CRuvo01Doc other;
    const int read = other.LoadScenario(path);
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(0, written);
    EXPECT_EQ(kTenLineExample, text);
    EXPECT_EQ(0, read);
    EXPECT_EQ(0.005, other.GetDistanceScale().GetValue());
    EXPECT_EQ(1.5, other.GetVelocityScale().GetValue());
    EXPECT_EQ(1, other.GetBodyCount());
    EXPECT_TRUE(sink.Messages().empty());
}

} // namespace
