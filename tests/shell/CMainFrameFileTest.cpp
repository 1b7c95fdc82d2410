#include "ShellTestSupport.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

namespace {

class CMainFrameFiles : public AppTest {
protected:
    void StartWithChooser() {
        ASSERT_TRUE(Start());
        Frame()->SetFileChooser(&m_chooser);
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
    Doc()->InsertBody(comet);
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
        ASSERT_TRUE(WaitUntil([&] { return Engine().IsRunning() != 0; }));
        Trigger(command);
        EXPECT_FALSE(Frame()->IsRunInProgress());
        EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
        // No body of the old scenario comes back after the new one is there.
        EXPECT_EQ(Doc()->GetBodyCount(), command == CMainFrame::kFileNewScenario ? 0 : 10);
        Doc()->ResetScenario();
    }
}

TEST_F(CMainFrameFiles, AbrirWhilePausedClearsThePauseMark) {
    StartWithChooser();
    InsertSolarBodies(*Doc());
    Doc()->SetModified(false);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitUntil([&] { return Engine().IsRunning() != 0; }));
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
    EXPECT_EQ(filter, QStringLiteral("*.rvm"));
    EXPECT_EQ(suffix, QStringLiteral("rvm"));
    EXPECT_EQ(folder, QDir(m_folder.path()).absolutePath());
    EXPECT_EQ(BodiesInFile(Path("escena.rvm").toStdString()), 3);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("escena.rvm - ruvo01"));

    Doc()->ResetScenario();
    Trigger(CMainFrame::kFileOpenScenario);
    EXPECT_FALSE(saving);
    EXPECT_EQ(filter, QStringLiteral("*.rvm"));
    EXPECT_EQ(Doc()->GetBodyCount(), 3);

    // Cancelling either dialog changes nothing.
    responder.OnDialog(
        [](QDialog* dialog) { QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); }); });
    Trigger(CMainFrame::kFileOpenScenario);
    EXPECT_EQ(Doc()->GetBodyCount(), 3);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("escena.rvm - ruvo01"));
}

} // namespace
