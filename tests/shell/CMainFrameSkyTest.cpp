/*
 * Drives the ready-made scenarios of the main window: the bundled examples in their menu and the
 * solar system at a chosen date. Each test starts the window with a scripted file chooser in
 * place, triggers menu commands, and reads the outcome from the document, the message sink and
 * files on disk. The dated scenario is also compared with the file a separate runner program
 * writes for the same instant, so the dialog and the runner have to go on agreeing.
 */
#include "dialogs/CSolarSystemDateDlg.h"
#include "shell/ShellTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>

namespace {

class MainFrameSkyTest : public AppTest {
protected:
    void StartWithChooser() {
        ASSERT_TRUE(Start());
        Frame()->SetFileChooser(&m_chooser);
    }
    QMenu* Examples() const { return Frame()->findChild<QMenu*>(QStringLiteral("examplesMenu")); }
    // Gives empty bytes for a file that does not open as well as for an empty one, so a caller
    // that compares contents first needs to know there was something to read.
    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Held by the fixture because the frame is given its address and goes on using it after
    // StartWithChooser() returns.
    ScriptedChooser m_chooser;
};

TEST_F(MainFrameSkyTest, ExamplesMenuOpensEachBundledExampleAsANewScenario) {
    StartWithChooser();
    QMenu* menu = Examples();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* action : menu->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList{"Sistema solar", "Tierra y Luna", "Ocho: tres cuerpos en coreografía",
                                   "Estrella doble con planeta", "Júpiter y sus lunas galileanas", "Cometa",
                                   "Troyanos", "Cúmulo de 1000 cuerpos"}));
    for (QAction* action : menu->actions()) {
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_FALSE(action->statusTip().isEmpty());
        const QString path = action->data().toString();
        const QByteArray before = Contents(path);
        // Without this, an example that could not be read would compare equal to itself after the
        // save and prove nothing.
        ASSERT_FALSE(before.isEmpty());
        action->trigger();
        EXPECT_GT(Doc()->GetBodyCount(), 0);
        EXPECT_EQ(Doc()->GetTitle(), CRuvo01Doc::kNewTitle);
        EXPECT_TRUE(Doc()->GetPathName().empty());
        // The next example in the loop relies on this: a modified document would bring up the
        // question about unsaved changes.
        EXPECT_FALSE(Doc()->IsModified());
        // "&Grabar" asks for a name: the bundled file is never written over.
        const int saves = m_chooser.Saves();
        Trigger(CMainFrame::kFileSaveScenario);
        // One chooser counts for the whole loop, hence one more than before rather than a fixed
        // number.
        EXPECT_EQ(m_chooser.Saves(), saves + 1);
        EXPECT_EQ(Contents(path), before);
    }
    EXPECT_TRUE(m_sink->Messages().empty());
}

TEST_F(MainFrameSkyTest, ExampleAsksAboutUnsavedChangesFirst) {
    StartWithChooser();
    CCelestialBody body = MakeBody("Mio", 1.0, CVector3(0, 0, 0), CVector3(0, 0, 0));
    EXPECT_GE(Doc()->GetEditor().InsertBody(body), 0);
    ASSERT_TRUE(Doc()->IsModified());
    m_sink->SetAnswer(CMessageSink::kCancel);
    Examples()->actions().front()->trigger();
    EXPECT_EQ(m_sink->Questions().size(), 1u);
    EXPECT_EQ(Doc()->GetBodyCount(), 1);
    bool shown = false;
    ModalResponder responder;
    // Should the dialog open after all, the responder notes it and rejects it, so the test fails
    // instead of waiting in a modal loop.
    responder.OnDialog([&](QDialog* dialog) {
        shown = true;
        dialog->reject();
    });
    Trigger(CMainFrame::kFileSolarSystemAtDate);
    EXPECT_FALSE(shown) << "the date came before the question";
    EXPECT_EQ(Doc()->GetBodyCount(), 1);
}

TEST_F(MainFrameSkyTest, SolarSystemAtADateIsTheScenarioTheRunnerWrites) {
    StartWithChooser();
    WithDialog<CSolarSystemDateDlg>(CMainFrame::kFileSolarSystemAtDate, [](CSolarSystemDateDlg& dialog) {
        // Today, to begin with, and every body chosen.
        EXPECT_EQ(dialog.GetDateEdit()->dateTime().toUTC().date(), QDateTime::currentDateTimeUtc().date());
        EXPECT_TRUE(dialog.GetMoonBox()->isChecked());
        dialog.GetDateEdit()->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC));
        // Queued with a zero timer, so this handler has returned before the click closes the
        // dialog.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("ok")->click(); });
    });
    ASSERT_EQ(Doc()->GetBodyCount(), 10);
    EXPECT_EQ(Doc()->GetTitle(), CRuvo01Doc::kNewTitle);
    EXPECT_EQ(Doc()->GetReferenceFrameMode(), 1);
    EXPECT_EQ(Pane(CMainFrame::kPaneFrame), QStringLiteral("Origen C.M."));
    const QString ours = Path("dialogo.rvm");
    ASSERT_EQ(Doc()->SaveScenario(ours.toStdString()), 0);

    const QString theirs = Path("runner.rvm");
    QProcess runner;
    // The date argument is the same instant as the one set in the dialog, noon UTC on 1 January
    // 2000; the two must change together.
    runner.start(QStringLiteral(RUVO_RUNNER_PATH),
                 {"--example", "sistema-solar", "--fecha", "2000-01-01T12:00", "--out", theirs});
    ASSERT_TRUE(runner.waitForFinished(60000));
    ASSERT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    EXPECT_EQ(Contents(ours), Contents(theirs));
}

TEST_F(MainFrameSkyTest, DateOutsideTheModelsIsRefusedAndTheDialogStaysOpen) {
    StartWithChooser();
    bool stillOpen = false;
    WithDialog<CSolarSystemDateDlg>(CMainFrame::kFileSolarSystemAtDate, [&](CSolarSystemDateDlg& dialog) {
        // The first day of 3001 lies just past the upper year named in the refusal.
        dialog.GetDateEdit()->setDateTime(QDateTime(QDate(3001, 1, 1), QTime(0, 0), Qt::UTC));
        QTimer::singleShot(0, &dialog, [&] {
            dialog.findChild<QPushButton*>("ok")->click();
            // Read right after the click, before reject() below closes the dialog for good and
            // lets WithDialog() return.
            stillOpen = dialog.isVisible();
            // Without the Earth there is no Moon to choose.
            dialog.GetPlanetBox(2)->setChecked(false);
            EXPECT_FALSE(dialog.GetMoonBox()->isEnabled());
            dialog.reject();
        });
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(m_sink->Messages(), std::vector<std::string>{"La fecha debe estar entre 1000 y 3000."});
    EXPECT_EQ(Doc()->GetBodyCount(), 0);
}

} // namespace
