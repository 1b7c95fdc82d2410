#include "ShellTestSupport.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <optional>
#include <ostream>

namespace {

// The commands that replace the scenario or end the program, each as the user gives it.
enum class FileCommand { Abrir, Nuevo, CtrlN, CierreVentana, Salir };
// Where the run stands when the command comes.
enum class RunMoment { Simulando, Pausa, Parado };

const char* Name(FileCommand command) {
    static const char* const names[] = {"Abrir", "Nuevo", "CtrlN", "CierreVentana", "Salir"};
    return names[static_cast<int>(command)];
}

void PrintTo(FileCommand command, std::ostream* out) {
    *out << Name(command);
}

const char* Name(RunMoment moment) {
    static const char* const names[] = {"Simulando", "Pausa", "Parado"};
    return names[static_cast<int>(moment)];
}

// What the user can see of the run and the scenario at one moment.
struct FrameState {
    QString runPane;
    bool inProgress = false;
    CSimulation::RunState runState = CSimulation::kStopped;
    bool pauseMark = false;
    double time = 0.0; // seconds
    std::vector<CCelestialBody> bodies;
};

// Positions and velocities as a file keeps them: to single precision.
void ExpectSameToFilePrecision(const std::vector<CCelestialBody>& actual,
                               const std::vector<CCelestialBody>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-6 * std::abs(b) + 1e-2; };
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const CVector3 p = actual[i].GetPosition();
        const CVector3 q = expected[i].GetPosition();
        const CVector3 v = actual[i].GetVelocity();
        const CVector3 w = expected[i].GetVelocity();
        EXPECT_TRUE(near(p.x, q.x) && near(p.y, q.y) && near(p.z, q.z) && near(v.x, w.x) && near(v.y, w.y) &&
                    near(v.z, w.z))
            << expected[i].GetNameText() << " at (" << p.x << ", " << p.y << ", " << p.z << ") instead of ("
            << q.x << ", " << q.y << ", " << q.z << ")";
    }
}

void ExpectExactlySame(const std::vector<CCelestialBody>& actual,
                       const std::vector<CCelestialBody>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].GetId(), expected[i].GetId());
        EXPECT_TRUE(actual[i].GetPosition() == expected[i].GetPosition()) << expected[i].GetNameText();
        EXPECT_TRUE(actual[i].GetVelocity() == expected[i].GetVelocity()) << expected[i].GetNameText();
    }
}

// The Earth of InsertSolarBodies (index 1) has moved along z since the start of the run: it covers
// about 1e8 m an hour, far more than a file's rounding.
void ExpectEvolved(const std::vector<CCelestialBody>& bodies, const std::vector<CCelestialBody>& initial) {
    ASSERT_GE(bodies.size(), 2u);
    ASSERT_GE(initial.size(), 2u);
    EXPECT_GT(std::abs(bodies[1].GetPosition().z - initial[1].GetPosition().z), 1e6)
        << "the Earth is still where the run started";
}

class CMainFrameFiles : public AppTest {
protected:
    void StartWithChooser() {
        ASSERT_TRUE(Start());
        Frame()->SetFileChooser(&m_chooser);
    }
    void Issue(FileCommand command) {
        switch (command) {
        case FileCommand::Abrir:
            Trigger(CMainFrame::kFileOpenScenario);
            break;
        case FileCommand::Nuevo:
            Trigger(CMainFrame::kFileNewScenario);
            break;
        case FileCommand::CtrlN:
            QApplication::setActiveWindow(Frame());
            ASSERT_TRUE(Frame()->isActiveWindow());
            QTest::keyClick(Frame(), Qt::Key_N, Qt::ControlModifier);
            break;
        case FileCommand::CierreVentana:
            // Through the platform window, as the window manager's close box does.
            ASSERT_NE(Frame()->windowHandle(), nullptr);
            Frame()->windowHandle()->close();
            break;
        case FileCommand::Salir:
            Trigger(CMainFrame::kAppExit);
            break;
        }
    }
    FrameState Capture() const {
        FrameState state;
        state.runPane = Pane(CMainFrame::kPaneRunState);
        state.inProgress = Frame()->IsRunInProgress();
        state.runState = Engine().GetRunState();
        state.pauseMark = Frame()->GetAction(CMainFrame::kPause)->isChecked();
        state.time = Engine().GetSimulatedTime();
        state.bodies = CopyBodies(*Doc());
        return state;
    }
    // Runs the scenario for a few simulated hours, then leaves it running, paused or stopped.
    void BringRunTo(RunMoment moment) {
        Trigger(CMainFrame::kRun);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().GetSimulatedTime() >= 3 * 3600.0; }));
        if (moment == RunMoment::Pausa) {
            Trigger(CMainFrame::kPause);
            ASSERT_EQ(Pane(CMainFrame::kPaneRunState), QStringLiteral("Pausa"));
        } else if (moment == RunMoment::Parado) {
            Trigger(CMainFrame::kStop);
            ASSERT_EQ(Pane(CMainFrame::kPaneRunState), QStringLiteral("Parado"));
        }
    }
    // A copy of the bundled example in the test's folder.
    std::string CopyOfExample(const QString& name) {
        const QString path = Path(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(BundledExample()), path));
        return path.toStdString();
    }
    // How many bodies a scenario file holds, read by a document of its own.
    static int BodiesInFile(const std::string& path) {
        RecordingSink quiet;
        CRuvo01Doc reader;
        if (reader.LoadScenario(path) != 0) {
            return -1;
        }
        return reader.GetBodyCount();
    }
    // The bodies a scenario file holds, in file order; none when it cannot be read.
    static std::vector<CCelestialBody> ReadBodies(const std::string& path) {
        RecordingSink quiet;
        CRuvo01Doc reader;
        if (reader.LoadScenario(path) != 0) {
            return {};
        }
        return CopyBodies(reader);
    }

    ScriptedChooser m_chooser;
};

TEST_F(CMainFrameFiles, AbrirLoadsTheChosenScenarioAndNamesTheWindowAfterIt) {
    StartWithChooser();
    HintRecorder hints(Doc());
    m_chooser.OpenWith(CopyOfExample("planetas.rvm"));
    Trigger(CMainFrame::kFileOpenScenario);
    EXPECT_EQ(Doc()->GetBodyCount(), 10);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("planetas.rvm - ruvo01"));
    EXPECT_GE(hints.Count(8), 1);
    EXPECT_TRUE(m_sink->Messages().empty());
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(CMainFrameFiles, GrabarWritesTheOpenedFileAndGrabarComoANewOne) {
    StartWithChooser();
    const std::string opened = CopyOfExample("planetas.rvm");
    m_chooser.OpenWith(opened);
    Trigger(CMainFrame::kFileOpenScenario);
    CCelestialBody comet = MakeBody("Cometa", 1e12, CVector3(3e11, 0, 0), CVector3(0, 0, 10000));
    EXPECT_GE(Doc()->InsertBody(comet), 0);
    EXPECT_TRUE(Doc()->IsModified());

    Trigger(CMainFrame::kFileSaveScenario);
    EXPECT_EQ(m_chooser.Saves(), 0);
    EXPECT_EQ(BodiesInFile(opened), 11);
    EXPECT_FALSE(Doc()->IsModified());

    const std::string copy = Path("copia.rvm").toStdString();
    m_chooser.SaveWith(copy);
    Trigger(CMainFrame::kFileSaveScenarioAs);
    EXPECT_EQ(BodiesInFile(copy), 11);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("copia.rvm - ruvo01"));
    EXPECT_TRUE(m_sink->Messages().empty());
}

TEST_F(CMainFrameFiles, GrabarComoAsksBeforeReplacingAFile) {
    StartWithChooser();
    InsertSolarBodies(*Doc());
    const std::string existing = CopyOfExample("ocupado.rvm");
    struct Case {
        int answer;
        int bodiesAfter;
    };
    for (const Case& c : {Case{CMessageSink::kNo, 10}, Case{CMessageSink::kYes, 3}}) {
        m_sink->Clear();
        m_sink->SetAnswer(c.answer);
        m_chooser.SaveWith(existing);
        Trigger(CMainFrame::kFileSaveScenarioAs);
        ASSERT_EQ(m_sink->Questions().size(), 1u);
        EXPECT_NE(m_sink->Questions()[0].find("ya existe"), std::string::npos);
        EXPECT_EQ(BodiesInFile(existing), c.bodiesAfter);
    }
}

TEST_F(CMainFrameFiles, AFailedOpenKeepsTheScenario) {
    StartWithChooser();
    InsertSolarBodies(*Doc());
    const std::string missing = Path("no-existe.rvm").toStdString();
    m_chooser.OpenWith(missing);
    m_sink->SetAnswer(CMessageSink::kNo);
    Trigger(CMainFrame::kFileOpenScenario);
    EXPECT_EQ(Doc()->GetBodyCount(), 3);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("[Nuevo] - ruvo01"));
    EXPECT_EQ(m_sink->Messages(), std::vector<std::string>{"No se puede abrir el fichero " + missing});
}

TEST_F(CMainFrameFiles, UnsavedChangesAreAskedAboutBeforeTheyAreLost) {
    struct Case {
        const char* name;
        int command; // 0: closing the window
        int answer;
        bool keeps;
    };
    const Case cases[] = {
        {"Nuevo, Cancelar", CMainFrame::kFileNewScenario, CMessageSink::kCancel, true},
        {"Nuevo, No", CMainFrame::kFileNewScenario, CMessageSink::kNo, false},
        {"Abrir, Cancelar", CMainFrame::kFileOpenScenario, CMessageSink::kCancel, true},
        {"Abrir, No", CMainFrame::kFileOpenScenario, CMessageSink::kNo, false},
        {"cerrar, Cancelar", 0, CMessageSink::kCancel, true},
        {"cerrar, No", 0, CMessageSink::kNo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithChooser();
        m_chooser.OpenWith(CopyOfExample("otro.rvm"));
        InsertSolarBodies(*Doc());
        m_sink->SetAnswer(c.answer);
        if (c.command != 0) {
            Trigger(c.command);
            EXPECT_EQ(Doc()->GetBodyCount() == 3, c.keeps);
        } else {
            EXPECT_EQ(Frame()->close(), !c.keeps);
            EXPECT_EQ(Frame()->isVisible(), c.keeps);
        }
        EXPECT_EQ(m_sink->Questions(), std::vector<std::string>{"¿Desea guardar los cambios en [Nuevo]?"});
        m_sink.reset();
        m_app->ExitInstance();
    }
}

TEST_F(CMainFrameFiles, AnsweringYesSavesUnderAChosenNameFirst) {
    StartWithChooser();
    InsertSolarBodies(*Doc());
    const std::string saved = Path("guardado.rvm").toStdString();
    m_chooser.SaveWith(saved);
    m_sink->SetAnswer(CMessageSink::kYes);
    Trigger(CMainFrame::kFileNewScenario);
    EXPECT_EQ(BodiesInFile(saved), 3);
    EXPECT_EQ(Doc()->GetBodyCount(), 0);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("[Nuevo] - ruvo01"));
}

TEST_F(CMainFrameFiles, NuevoAndAbrirStopARunFirst) {
    StartWithChooser();
    const int commands[] = {CMainFrame::kFileNewScenario, CMainFrame::kFileOpenScenario};
    for (int command : commands) {
        SCOPED_TRACE(command);
        InsertSolarBodies(*Doc());
        Doc()->SetModified(false);
        m_chooser.OpenWith(CopyOfExample("otro.rvm"));
        Trigger(CMainFrame::kRun);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().IsRunning() != 0; }));
        Trigger(command);
        EXPECT_FALSE(Frame()->IsRunInProgress());
        EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
        // No body of the old scenario comes back after the new one is there.
        EXPECT_EQ(Doc()->GetBodyCount(), command == CMainFrame::kFileNewScenario ? 0 : 10);
        EXPECT_EQ(0, Doc()->ResetScenario());
    }
}

TEST_F(CMainFrameFiles, AbrirWhilePausedClearsThePauseMark) {
    StartWithChooser();
    InsertSolarBodies(*Doc());
    Doc()->SetModified(false);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().IsRunning() != 0; }));
    Trigger(CMainFrame::kPause);
    ASSERT_TRUE(Frame()->GetAction(CMainFrame::kPause)->isChecked());
    m_chooser.OpenWith(CopyOfExample("otro.rvm"));
    Trigger(CMainFrame::kFileOpenScenario);
    EXPECT_FALSE(Frame()->GetAction(CMainFrame::kPause)->isChecked());
    EXPECT_TRUE(Enabled(CMainFrame::kStop));
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
    EXPECT_EQ(Engine().GetRunState(), CSimulation::kStopped);
    EXPECT_EQ(Doc()->GetBodyCount(), 10);
}

TEST_F(CMainFrameFiles, TheFileDialogsOfferScenariosInTheCurrentFolder) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    QString filter;
    QString suffix;
    QString folder;
    bool saving = false;
    ModalResponder responder;
    responder.OnDialog([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        filter = files->nameFilters().join(";");
        suffix = files->defaultSuffix();
        folder = files->directory().absolutePath();
        saving = files->acceptMode() == QFileDialog::AcceptSave;
        // A bare name gets the scenario suffix. The name is typed where the user types it (once
        // that field has the focus the dialog no longer takes a name from selectFile).
        const QString name = saving ? QStringLiteral("escena") : QStringLiteral("escena.rvm");
        auto* retry = new QTimer(dialog);
        QObject::connect(retry, &QTimer::timeout, dialog, [files, dialog, name] {
            if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                edit->setText(name);
            } else {
                files->selectFile(name);
            }
            dialog->accept();
        });
        retry->start(20);
    });
    Trigger(CMainFrame::kFileSaveScenarioAs);
    EXPECT_TRUE(saving);
    EXPECT_EQ(filter, QStringLiteral("Escenario RUVO (*.rvm)"));
    EXPECT_EQ(suffix, QStringLiteral("rvm"));
    EXPECT_EQ(folder, QDir(m_folder.path()).absolutePath());
    EXPECT_EQ(BodiesInFile(Path("escena.rvm").toStdString()), 3);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("escena.rvm - ruvo01"));

    EXPECT_EQ(0, Doc()->ResetScenario());
    Trigger(CMainFrame::kFileOpenScenario);
    EXPECT_FALSE(saving);
    EXPECT_EQ(filter, QStringLiteral("Escenario RUVO (*.rvm)"));
    EXPECT_EQ(Doc()->GetBodyCount(), 3);

    // Cancelling either dialog changes nothing.
    responder.OnDialog(
        [](QDialog* dialog) { QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); }); });
    Trigger(CMainFrame::kFileOpenScenario);
    EXPECT_EQ(Doc()->GetBodyCount(), 3);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("escena.rvm - ruvo01"));
}

// ---- The unsaved-changes question during a run, a pause and after a stop.

enum class Reply { Si, No, Cancelar };

struct UnsavedCase {
    FileCommand command;
    RunMoment moment;
    Reply reply;
};

std::string CaseName(const UnsavedCase& c) {
    static const char* const replies[] = {"Si", "No", "Cancelar"};
    return std::string(Name(c.command)) + "_" + Name(c.moment) + "_" + replies[static_cast<int>(c.reply)];
}

void PrintTo(const UnsavedCase& c, std::ostream* out) {
    *out << CaseName(c);
}

std::vector<UnsavedCase> EveryUnsavedCase() {
    std::vector<UnsavedCase> cases;
    for (FileCommand command : {FileCommand::Abrir, FileCommand::Nuevo, FileCommand::CtrlN,
                                FileCommand::CierreVentana, FileCommand::Salir}) {
        for (RunMoment moment : {RunMoment::Simulando, RunMoment::Pausa, RunMoment::Parado}) {
            for (Reply reply : {Reply::Si, Reply::No, Reply::Cancelar}) {
                cases.push_back({command, moment, reply});
            }
        }
    }
    return cases;
}

class CMainFrameUnsavedChanges : public CMainFrameFiles, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(CMainFrameUnsavedChanges, AsksBeforeTouchingTheRunAndEachAnswerDoesWhatItSays) {
    const UnsavedCase c = GetParam();
    const bool running = c.moment == RunMoment::Simulando;
    const bool closes = c.command == FileCommand::CierreVentana || c.command == FileCommand::Salir;
    StartWithChooser();
    // The question comes on the screen and is answered with its own button, as a user would.
    m_sink.reset();
    InsertSolarBodies(*Doc());
    const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
    BringRunTo(c.moment);
    const FrameState before = Capture();
    ASSERT_GT(before.time, 0.0);

    const std::string saved = Path("guardado.rvm").toStdString();
    m_chooser.OpenWith(CopyOfExample("otro.rvm"));
    m_chooser.SaveWith(saved);
    ModalResponder responder;
    static const char* const buttons[] = {"Sí", "No", "Cancelar"};
    responder.Answer(QString::fromUtf8(buttons[static_cast<int>(c.reply)]));
    std::optional<FrameState> asked;
    responder.OnMessageBox([&](QMessageBox*) { asked = Capture(); });
    Issue(c.command);

    EXPECT_EQ(responder.Texts(),
              std::vector<QString>{QStringLiteral("¿Desea guardar los cambios en [Nuevo]?")});
    ASSERT_TRUE(asked.has_value());
    // While the question is up, nothing has happened yet.
    EXPECT_EQ(asked->runPane, before.runPane);
    EXPECT_EQ(asked->inProgress, before.inProgress);
    EXPECT_EQ(asked->runState, before.runState);
    EXPECT_EQ(asked->pauseMark, before.pauseMark);
    if (running) {
        EXPECT_GE(asked->time, before.time);
        ExpectEvolved(asked->bodies, initial);
    } else {
        EXPECT_EQ(asked->time, before.time);
        ExpectExactlySame(asked->bodies, before.bodies);
    }

    const FrameState after = Capture();
    if (c.reply == Reply::Cancelar) {
        EXPECT_EQ(after.runPane, before.runPane);
        EXPECT_EQ(after.inProgress, before.inProgress);
        EXPECT_EQ(after.runState, before.runState);
        EXPECT_EQ(after.pauseMark, before.pauseMark);
        if (running) {
            ExpectEvolved(after.bodies, initial);
            EXPECT_TRUE(QTest::qWaitFor([&] { return Engine().GetSimulatedTime() > after.time; }))
                << "the run no longer goes on";
        } else {
            EXPECT_EQ(after.time, before.time);
            ExpectExactlySame(after.bodies, before.bodies);
        }
        EXPECT_TRUE(Frame()->isVisible());
        EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("[Nuevo] - ruvo01"));
        EXPECT_TRUE(Doc()->IsModified());
        EXPECT_EQ(m_chooser.Opens() + m_chooser.Saves(), 0);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(saved)));
        return;
    }

    // "Sí" and "No": the command went on, and the run was stopped before the scenario went.
    EXPECT_FALSE(after.inProgress);
    if (closes) {
        EXPECT_FALSE(Frame()->isVisible());
    } else {
        EXPECT_TRUE(Frame()->isVisible());
        EXPECT_EQ(after.runPane, QStringLiteral("Parado"));
        EXPECT_EQ(after.runState, CSimulation::kStopped);
        EXPECT_FALSE(after.pauseMark);
        EXPECT_EQ(after.time, 0.0);
        EXPECT_EQ(Pane(CMainFrame::kPaneTime), QStringLiteral("0.00 hora"));
        EXPECT_FALSE(Doc()->IsModified());
        switch (c.command) {
        case FileCommand::Abrir:
            EXPECT_EQ(after.bodies.size(), 10u);
            EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("otro.rvm - ruvo01"));
            break;
        case FileCommand::Nuevo:
            EXPECT_TRUE(after.bodies.empty());
            EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("[Nuevo] - ruvo01"));
            break;
        default:
            // Ctrl+N keeps the bodies as the stop left them: a run's stop puts the initial ones
            // back, a pause has no run to do it.
            ExpectExactlySame(after.bodies, c.moment == RunMoment::Pausa ? before.bodies : initial);
            EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("[Nuevo] - ruvo01"));
            break;
        }
    }
    if (c.reply == Reply::No) {
        EXPECT_EQ(m_chooser.Saves(), 0);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(saved)));
        return;
    }
    // "Sí" saved what "&Grabar" would have saved at that moment: the working bodies.
    EXPECT_EQ(m_chooser.Saves(), 1);
    const std::vector<CCelestialBody> written = ReadBodies(saved);
    ASSERT_EQ(written.size(), initial.size());
    if (running) {
        ExpectEvolved(written, initial);
    } else {
        ExpectSameToFilePrecision(written, before.bodies);
    }
}

INSTANTIATE_TEST_SUITE_P(Todos, CMainFrameUnsavedChanges, ::testing::ValuesIn(EveryUnsavedCase()),
                         [](const ::testing::TestParamInfo<UnsavedCase>& info) {
                             return CaseName(info.param);
                         });

// ---- Saving leaves the run as it is.

struct SaveCase {
    int command; // kFileSaveScenario or kFileSaveScenarioAs
    RunMoment moment;
};

std::string CaseName(const SaveCase& c) {
    return std::string(c.command == CMainFrame::kFileSaveScenario ? "Grabar" : "GrabarComo") + "_" +
           Name(c.moment);
}

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << CaseName(c);
}

class CMainFrameSaveDuringARun : public CMainFrameFiles, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(CMainFrameSaveDuringARun, WritesTheWorkingBodiesAndLeavesTheRunAsItIs) {
    const SaveCase c = GetParam();
    StartWithChooser();
    InsertSolarBodies(*Doc());
    // The scenario has its file already, so "&Grabar" writes without a dialog; "Grabar Como"
    // writes a new one.
    const bool saveAs = c.command == CMainFrame::kFileSaveScenarioAs;
    const QString name = saveAs ? QStringLiteral("copia.rvm") : QStringLiteral("en-marcha.rvm");
    const std::string path = Path(name).toStdString();
    m_chooser.SaveWith(Path(QStringLiteral("en-marcha.rvm")).toStdString());
    Trigger(CMainFrame::kFileSaveScenarioAs);
    CCelestialBody comet = MakeBody("Cometa", 1e12, CVector3(3e11, 0, 0), CVector3(0, 0, 10000));
    EXPECT_GE(Doc()->InsertBody(comet), 0);
    ASSERT_TRUE(Doc()->IsModified());
    const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
    // Recorded, so that the saved bodies can be matched to the step they come from.
    Trigger(CMainFrame::kRecord);
    BringRunTo(c.moment);
    const FrameState before = Capture();

    if (saveAs) {
        m_chooser.SaveWith(path);
    }
    Trigger(c.command);
    const FrameState after = Capture();
    const std::vector<CCelestialBody> written = ReadBodies(path);

    EXPECT_EQ(m_chooser.Saves(), saveAs ? 2 : 1);
    EXPECT_TRUE(m_sink->Messages().empty());
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Frame()->windowTitle(), name + QStringLiteral(" - ruvo01"));
    ASSERT_EQ(written.size(), initial.size());
    ExpectEvolved(written, initial);
    EXPECT_EQ(after.runPane, before.runPane);
    EXPECT_EQ(after.runState, before.runState);
    EXPECT_EQ(after.inProgress, before.inProgress);
    EXPECT_EQ(after.pauseMark, before.pauseMark);
    if (c.moment == RunMoment::Pausa) {
        EXPECT_EQ(after.runPane, QStringLiteral("Pausa"));
        EXPECT_EQ(after.time, before.time);
        ExpectExactlySame(after.bodies, before.bodies);
        ExpectSameToFilePrecision(written, before.bodies);
        EXPECT_TRUE(Enabled(CMainFrame::kStepOnce));
        return;
    }
    EXPECT_EQ(after.runPane, QStringLiteral("Simulando..."));
    EXPECT_TRUE(after.inProgress);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Engine().GetSimulatedTime() > after.time; }))
        << "the run stopped";
    // One state: every body of the file is where one and the same step left it.
    Trigger(CMainFrame::kPause);
    int step = -1;
    for (int i = 0; i < Engine().GetHistoryCount() && step < 0; ++i) {
        CCelestialBody earth;
        if (Engine().GetHistoryBody(i, initial[1].GetId(), earth) == 0 &&
            std::abs(earth.GetPosition().z - written[1].GetPosition().z) <=
                1e-6 * std::abs(earth.GetPosition().z)) {
            step = i;
        }
    }
    ASSERT_GE(step, 0) << "no recorded step has the Earth where the file has it";
    std::vector<CCelestialBody> recorded(initial.size());
    for (std::size_t i = 0; i < initial.size(); ++i) {
        ASSERT_EQ(Engine().GetHistoryBody(step, initial[i].GetId(), recorded[i]), 0);
    }
    ExpectSameToFilePrecision(written, recorded);
}

INSTANTIATE_TEST_SUITE_P(Todos, CMainFrameSaveDuringARun,
                         ::testing::Values(SaveCase{CMainFrame::kFileSaveScenario, RunMoment::Simulando},
                                           SaveCase{CMainFrame::kFileSaveScenario, RunMoment::Pausa},
                                           SaveCase{CMainFrame::kFileSaveScenarioAs, RunMoment::Simulando},
                                           SaveCase{CMainFrame::kFileSaveScenarioAs, RunMoment::Pausa}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return CaseName(info.param); });

// ---- A run that leaves other bodies than the file holds leaves the scenario modified.

// When the file was last written, counted from the run that the case then ends.
enum class SaveMoment { Ninguno, Simulando, Pausa };
// How the run ends before "&Nuevo" asks about unsaved changes.
enum class RunEnding { Parar, PausaPasoAPaso, EstablecerParar, PausaReanudarParar };

struct SettleCase {
    SaveMoment save;
    RunEnding ending;
    bool asks;
};

std::string CaseName(const SettleCase& c) {
    static const char* const saves[] = {"SinGrabar", "GrabadoSimulando", "GrabadoEnPausa"};
    static const char* const endings[] = {"Parar", "PausaPasoAPaso", "EstablecerParar", "PausaReanudarParar"};
    return std::string(saves[static_cast<int>(c.save)]) + "_" + endings[static_cast<int>(c.ending)];
}

void PrintTo(const SettleCase& c, std::ostream* out) {
    *out << CaseName(c);
}

class CMainFrameRunLeavesChanges : public CMainFrameFiles, public ::testing::WithParamInterface<SettleCase> {
protected:
    // Lets the run go on for a few more steps than it has made so far.
    void RunOn() {
        const double from = Engine().GetSimulatedTime();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().GetSimulatedTime() >= from + 3 * 3600.0; }));
    }
};

// "&Nuevo" asks exactly when what a save would write differs from the file: a stop that puts
// back other bodies than the file's, a pause or a step beyond them, and "Establecer Objetos
// Iniciales" all count; a stop back at the file's own bodies does not.
TEST_P(CMainFrameRunLeavesChanges, NuevoAsksExactlyWhenTheBodiesDifferFromTheFile) {
    const SettleCase c = GetParam();
    const std::string path = CopyOfExample("sistema-solar.rvm");
    ASSERT_TRUE(Start({QString::fromStdString(path)}));
    ASSERT_FALSE(Doc()->IsModified());
    Trigger(CMainFrame::kRun);
    RunOn();
    if (c.save == SaveMoment::Simulando) {
        Trigger(CMainFrame::kFileSaveScenario);
        RunOn();
    } else if (c.save == SaveMoment::Pausa) {
        Trigger(CMainFrame::kPause);
        Trigger(CMainFrame::kFileSaveScenario);
        Trigger(CMainFrame::kPause); // goes on
        RunOn();
    }
    ASSERT_TRUE(m_sink->Messages().empty());
    ASSERT_TRUE(Frame()->IsRunInProgress());

    switch (c.ending) {
    case RunEnding::Parar:
        Trigger(CMainFrame::kStop);
        break;
    case RunEnding::PausaPasoAPaso:
        Trigger(CMainFrame::kPause);
        Trigger(CMainFrame::kStepOnce);
        break;
    case RunEnding::EstablecerParar:
        Trigger(CMainFrame::kSetInitial);
        Trigger(CMainFrame::kStop);
        break;
    case RunEnding::PausaReanudarParar:
        Trigger(CMainFrame::kPause);
        Trigger(CMainFrame::kPause);
        RunOn();
        Trigger(CMainFrame::kStop);
        break;
    }
    ASSERT_FALSE(Frame()->IsRunInProgress());
    EXPECT_EQ(Doc()->IsModified(), c.asks);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("sistema-solar.rvm - ruvo01"));

    m_sink->SetAnswer(CMessageSink::kCancel);
    Trigger(CMainFrame::kFileNewScenario);
    const std::vector<std::string> question = {"¿Desea guardar los cambios en sistema-solar.rvm?"};
    EXPECT_EQ(m_sink->Questions(), c.asks ? question : std::vector<std::string>{});
    // Cancelled, the scenario stays; not asked, it is gone.
    EXPECT_EQ(Doc()->GetBodyCount(), c.asks ? 10 : 0);
}

std::vector<SettleCase> EverySettleCase() {
    std::vector<SettleCase> out;
    for (SaveMoment save : {SaveMoment::Ninguno, SaveMoment::Simulando, SaveMoment::Pausa}) {
        for (RunEnding ending : {RunEnding::Parar, RunEnding::PausaPasoAPaso, RunEnding::EstablecerParar,
                                 RunEnding::PausaReanudarParar}) {
            // Only a stop back at the bodies the file holds leaves nothing to save: without a
            // save during the run, the file holds the bodies the run started from.
            const bool backAtTheFile =
                save == SaveMoment::Ninguno &&
                (ending == RunEnding::Parar || ending == RunEnding::PausaReanudarParar);
            out.push_back({save, ending, !backAtTheFile});
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Todos, CMainFrameRunLeavesChanges, ::testing::ValuesIn(EverySettleCase()),
                         [](const ::testing::TestParamInfo<SettleCase>& info) {
                             return CaseName(info.param);
                         });

// A save during a run writes the bodies of that moment; the run moves them on, so a later "&Nuevo"
// during the same run asks again. A pause holds them where the save found them.
TEST_F(CMainFrameFiles, NuevoDuringARunAsksOnceTheBodiesHaveMovedOnFromASave) {
    const std::string path = CopyOfExample("sistema-solar.rvm");
    ASSERT_TRUE(Start({QString::fromStdString(path)}));
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().GetSimulatedTime() >= 3 * 3600.0; }));
    Trigger(CMainFrame::kPause);
    Trigger(CMainFrame::kFileSaveScenario);
    m_sink->SetAnswer(CMessageSink::kCancel);
    Trigger(CMainFrame::kFileNewScenario);
    EXPECT_TRUE(m_sink->Questions().empty()) << "paused where the save found the bodies";
    EXPECT_EQ(Doc()->GetBodyCount(), 0);

    ASSERT_TRUE(Doc()->OpenFile(path) == 0);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().GetSimulatedTime() >= 3 * 3600.0; }));
    Trigger(CMainFrame::kFileSaveScenario);
    const double saved = Engine().GetSimulatedTime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().GetSimulatedTime() >= saved + 3 * 3600.0; }));
    Trigger(CMainFrame::kFileNewScenario);
    EXPECT_EQ(m_sink->Questions(),
              std::vector<std::string>{"¿Desea guardar los cambios en sistema-solar.rvm?"});
    // Cancelled: the run and its bodies are still there.
    EXPECT_TRUE(Frame()->IsRunInProgress());
    EXPECT_EQ(Doc()->GetBodyCount(), 10);
}

// ---- A new or opened scenario starts its clock at 0.

class CMainFrameNewClock : public CMainFrameFiles, public ::testing::WithParamInterface<FileCommand> {};

TEST_P(CMainFrameNewClock, TheNextPauseAndStepStartFromZero) {
    StartWithChooser();
    InsertSolarBodies(*Doc());
    Doc()->SetModified(false);
    BringRunTo(RunMoment::Parado);
    // A stop keeps the time reached.
    ASSERT_GE(Engine().GetSimulatedTime(), 3 * 3600.0);
    EXPECT_NE(Pane(CMainFrame::kPaneTime), QStringLiteral("0.00 hora"));

    m_chooser.OpenWith(CopyOfExample("otro.rvm"));
    Issue(GetParam());
    EXPECT_EQ(Engine().GetSimulatedTime(), 0.0);
    EXPECT_EQ(Pane(CMainFrame::kPaneTime), QStringLiteral("0.00 hora"));

    if (Doc()->GetBodyCount() == 0) {
        InsertSolarBodies(*Doc());
    }
    const double dt = Doc()->GetTimeStep().GetValueSI();
    Trigger(CMainFrame::kPause); // while stopped: the next step goes on from the current time
    ASSERT_EQ(Pane(CMainFrame::kPaneRunState), QStringLiteral("Pausa"));
    Trigger(CMainFrame::kStepOnce);
    EXPECT_EQ(Engine().GetSimulatedTime(), dt);
    EXPECT_EQ(Pane(CMainFrame::kPaneTime), QString::number(dt / 3600.0, 'f', 2) + QStringLiteral(" hora"));
}

INSTANTIATE_TEST_SUITE_P(Todos, CMainFrameNewClock,
                         ::testing::Values(FileCommand::Abrir, FileCommand::Nuevo, FileCommand::CtrlN),
                         [](const ::testing::TestParamInfo<FileCommand>& info) { return Name(info.param); });

} // namespace
