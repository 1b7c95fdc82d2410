/*
 * Drives undo and redo through the main window's menu items and shortcuts, checking item texts,
 * enabled states, the modified flag and the scenario's contents. The usual path is to edit through
 * the document's scenario editor, capture the lists, trigger the frame's commands and compare a
 * fresh capture with the earlier one, where an empty difference means equal. Changes made directly
 * on the document bypass the stack, and several tests rely on that. Three parameterised suites run
 * one test body over tables of outside settings, edit kinds and actions that empty the stack.
 */
#include "ShellTestSupport.h"

#include "document/CScenarioEditor.h"
#include "support/ScenarioLists.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

class CMainFrameUndo : public AppTest {
protected:
    void StartWithChooser() {
        ASSERT_TRUE(Start());
        Frame()->SetFileChooser(&m_chooser);
    }
    CScenarioEditor& Editor() const { return Doc()->GetEditor(); }
    QString Text(int command) const { return Frame()->GetAction(command)->text(); }
    // Goes through the editor, so a successful call is one undo step. The result is the new body's
    // id, and the tests take a negative value as failure.
    int InsertNamed(const char* name, double x = 1.496e11) {
        CCelestialBody body = MakeBody(name, 5.97e24, CVector3(x, 0, 0), CVector3(0, 0, 29790));
        return Editor().InsertBody(body);
    }
    // Saves under a file of the test's folder, as "Grabar Como" does.
    void SaveAs(const char* name) {
        // The answer has to be scripted before the command is triggered, because the frame asks
        // the chooser while the command runs.
        m_chooser.SaveWith(Path(name).toStdString());
        Trigger(CMainFrame::kFileSaveScenarioAs);
        ASSERT_FALSE(Doc()->IsModified());
    }
    void RunThenPause() {
        Trigger(CMainFrame::kRun);
        ASSERT_TRUE(Frame()->IsRunInProgress());
        Trigger(CMainFrame::kPause);
        ASSERT_EQ(Engine().GetRunState(), CSimulation::kPaused);
    }

    ScriptedChooser m_chooser;
};

TEST_F(CMainFrameUndo, UndoAndRedoCloseTheObjectMenuWithTheirKeys) {
    ASSERT_TRUE(Start());
    QMenu* object = nullptr;
    for (QAction* menu : Frame()->menuBar()->actions()) {
        if (menu->text() == QStringLiteral("&Objeto")) {
            object = menu->menu();
        }
    }
    ASSERT_NE(object, nullptr);
    const QList<QAction*> items = object->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_TRUE(items[items.size() - 3]->isSeparator());
    EXPECT_EQ(items[items.size() - 2], Frame()->GetAction(CMainFrame::kEditUndo));
    EXPECT_EQ(items[items.size() - 1], Frame()->GetAction(CMainFrame::kEditRedo));
    EXPECT_EQ(Frame()->GetAction(CMainFrame::kEditUndo)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z")),
                                   QKeySequence(QStringLiteral("Alt+Backspace"))}));
    EXPECT_EQ(Frame()->GetAction(CMainFrame::kEditRedo)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")),
                                   QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
    EXPECT_EQ(Text(CMainFrame::kEditUndo), QStringLiteral("Deshacer"));
    EXPECT_FALSE(Enabled(CMainFrame::kEditUndo));
    EXPECT_FALSE(Enabled(CMainFrame::kEditRedo));
}

// The items name the step they take back or do again, and the keys reach them.
TEST_F(CMainFrameUndo, TheItemsNameTheStepAndTheKeysTakeItBackAndDoItAgain) {
    ASSERT_TRUE(Start());
    const int id = InsertNamed("Tierra");
    ASSERT_GE(id, 0);
    const ScenarioLists inserted = CaptureLists(*Doc());
    ASSERT_EQ(Editor().DeleteBody(id), 0);
    EXPECT_EQ(Text(CMainFrame::kEditUndo), QStringLiteral("Deshacer Borrar Tierra"));
    EXPECT_TRUE(Enabled(CMainFrame::kEditUndo));
    EXPECT_EQ(Text(CMainFrame::kEditRedo), QStringLiteral("Rehacer"));
    EXPECT_FALSE(Enabled(CMainFrame::kEditRedo));

    // Shortcuts need the active window; without this the key clicks below would not reach the undo
    // and redo items.
    QApplication::setActiveWindow(Frame());
    ASSERT_TRUE(Frame()->isActiveWindow());
    QTest::keyClick(Frame(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ScenarioDifferences(inserted, CaptureLists(*Doc())), "");
    EXPECT_EQ(Text(CMainFrame::kEditUndo), QStringLiteral("Deshacer Insertar Tierra"));
    EXPECT_EQ(Text(CMainFrame::kEditRedo), QStringLiteral("Rehacer Borrar Tierra"));

    // Walks the two steps with the remaining keys: this undo takes back the insert (0 bodies),
    // Ctrl+Y inserts again (1 body), Ctrl+Shift+Z deletes again (0 bodies). The count is 0 at both
    // ends, so the item text afterwards tells which end was reached.
    QTest::keyClick(Frame(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(Doc()->GetBodyCount(), 0);
    QTest::keyClick(Frame(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(ScenarioDifferences(inserted, CaptureLists(*Doc())), "");
    QTest::keyClick(Frame(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Doc()->GetBodyCount(), 0);
    EXPECT_EQ(Text(CMainFrame::kEditUndo), QStringLiteral("Deshacer Borrar Tierra"));
    EXPECT_FALSE(Enabled(CMainFrame::kEditRedo));
}

// A name is shown as it is written, "&" included.
TEST_F(CMainFrameUndo, AnAmpersandInTheNameIsNoMnemonic) {
    ASSERT_TRUE(Start());
    InsertNamed("Tierra & Luna");
    // In a QAction text a single "&" marks the mnemonic letter and "&&" shows as one "&", so the
    // name's ampersand has to be doubled.
    EXPECT_EQ(Text(CMainFrame::kEditUndo), QStringLiteral("Deshacer Insertar Tierra && Luna"));
}

// Something done outside the stack that the file or the picture keeps.
struct OutsideChange {
    // Also compared with "Nothing" to choose the expected flag, so that row cannot be renamed
    // alone.
    const char* name;
    // Called twice in one test, and the second call must count as a change too, even where it sets
    // the same value again.
    std::function<void(CRuvo01Doc&)> apply;
};

// GoogleTest finds this by argument type and prints the row's name in its messages instead of the
// struct's raw bytes.
void PrintTo(const OutsideChange& change, std::ostream* out) {
    *out << change.name;
}

const OutsideChange kOutsideChanges[] = {
    {"Nothing", [](CRuvo01Doc&) {}},
    {"Zoom",
     [](CRuvo01Doc& doc) {
         CDistanceMeasure scale = doc.GetDistanceScale();
         // Halving the current value makes both calls a real change: a scale of 8 becomes 4, then
         // 4 becomes 2.
         scale.SetValue(scale.GetValue() / 2);
         EXPECT_EQ(0, doc.SetDistanceScale(scale));
     }},
    {"VelocityScale",
     [](CRuvo01Doc& doc) {
         CVelocityMeasure scale = doc.GetVelocityScale();
         scale.SetValue(3.0);
         EXPECT_EQ(0, doc.SetVelocityScale(scale));
     }},
    {"TimeStep",
     [](CRuvo01Doc& doc) {
         CTimeMeasure step = doc.GetTimeStep();
         step.SetValue(2.0);
         EXPECT_EQ(0, doc.SetTimeStep(step));
     }},
    {"Frame", [](CRuvo01Doc& doc) { doc.SetReferenceFrame(1, -1); }},
};

class CMainFrameUndoModified : public CMainFrameUndo, public ::testing::WithParamInterface<OutsideChange> {};

// Back at the saved state through undo or redo the scenario is unmodified again, unless a
// setting the stack does not cover changed since the save.
TEST_P(CMainFrameUndoModified, TheModifiedFlagFollowsTheStackBackToTheSave) {
    StartWithChooser();
    InsertNamed("Sol", 0.0);
    SaveAs("uno.rvm");
    const bool outside = std::string(GetParam().name) != "Nothing";

    // The save lies one step below this insert, so the undo returns to it and the redo leaves it
    // again.
    InsertNamed("Tierra");
    GetParam().apply(*Doc());
    EXPECT_TRUE(Doc()->IsModified());
    Trigger(CMainFrame::kEditUndo);
    EXPECT_EQ(Doc()->IsModified(), outside);
    Trigger(CMainFrame::kEditRedo);
    EXPECT_TRUE(Doc()->IsModified());

    // Saved after the step: redo leads back to the save.
    SaveAs("dos.rvm");
    Trigger(CMainFrame::kEditUndo);
    EXPECT_TRUE(Doc()->IsModified());
    // Applied one step below the save this time, so the redo arrives at the saved step with the
    // outside change already made, and the flag has to stay set.
    GetParam().apply(*Doc());
    Trigger(CMainFrame::kEditRedo);
    EXPECT_EQ(Doc()->IsModified(), outside);
    EXPECT_EQ(Frame()->windowTitle().startsWith(QStringLiteral("dos.rvm")), true);
}

// The row names become test-name suffixes, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Outside, CMainFrameUndoModified, ::testing::ValuesIn(kOutsideChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// One edit of each kind the stack keeps, made through the editor as the commands and views make it.
struct EditKind {
    const char* name;
    // Has to push exactly one step, and may count on bodies with ids 0, 1 and 2, which the test
    // inserts first.
    std::function<void(CRuvo01Doc&)> edit;
};

void PrintTo(const EditKind& kind, std::ostream* out) {
    *out << kind.name;
}

const EditKind kEditKinds[] = {
    {"Insert",
     [](CRuvo01Doc& doc) {
         CCelestialBody moon = MakeBody("Luna", 7.35e22, CVector3(1.5e11, 0, 0), CVector3(0, 0, 3e4));
         EXPECT_GE(doc.GetEditor().InsertBody(moon), 0);
     }},
    {"Paste",
     [](CRuvo01Doc& doc) {
         // A paste is an insert with its own kind argument. It returns the new body's id, hence
         // the check for 0 or more.
         CCelestialBody copy;
         doc.GetBodyCopyById(1, copy);
         copy.SetPosition(2e11, 0, 1e10);
         EXPECT_GE(doc.GetEditor().InsertBody(copy, CScenarioEditor::kPaste), 0);
     }},
    {"Modify",
     [](CRuvo01Doc& doc) {
         CCelestialBody earth;
         doc.GetBodyCopyById(1, earth);
         earth.SetName("Terra");
         earth.SetRadius(7e6);
         EXPECT_EQ(0, doc.GetEditor().ModifyBody(earth));
     }},
    {"Delete", [](CRuvo01Doc& doc) { EXPECT_EQ(0, doc.GetEditor().DeleteBody(0)); }},
    {"DragBody",
     [](CRuvo01Doc& doc) {
         // The copy must be taken before the body moves, since BodyDragged receives it as the
         // state to return to. The move is written straight into the live body and announced to
         // the views; the last call then records the single step.
         CCelestialBody atStart;
         doc.GetBodyCopyById(2, atStart);
         doc.GetBodyById(2)->SetPosition(1e11, 0, 1e11);
         doc.UpdateAllViews(CDocumentObserver::kHintPositionDragged, doc.GetBodyById(2));
         EXPECT_EQ(0, doc.GetEditor().BodyDragged(atStart, CDocumentObserver::kHintPositionDragged));
     }},
    {"DragVelocity",
     [](CRuvo01Doc& doc) {
         CCelestialBody atStart;
         doc.GetBodyCopyById(2, atStart);
         doc.GetBodyById(2)->SetVelocity(CVector3(1e4, 0, 0));
         doc.UpdateAllViews(CDocumentObserver::kHintVelocityDragged, doc.GetBodyById(2));
         EXPECT_EQ(0, doc.GetEditor().BodyDragged(atStart, CDocumentObserver::kHintVelocityDragged));
     }},
    {"SetInitial", [](CRuvo01Doc& doc) { doc.GetEditor().SetInitialFromWorking(); }},
    {"Trail", [](CRuvo01Doc& doc) { doc.GetEditor().SetTrailForAll(1); }},
};

class CMainFrameUndoKinds : public CMainFrameUndo, public ::testing::WithParamInterface<EditKind> {};

// Through the frame's items, each kind of step leaves the saved scenario exactly and unmodified,
// and redo leaves exactly what the edit made, as modified as the edit left it.
TEST_P(CMainFrameUndoKinds, UndoAndRedoRestoreTheScenarioAndTheModifiedFlag) {
    StartWithChooser();
    InsertSolarBodies(*Doc());
    // A drag leaves the working record apart from the initial one: the undo must keep both apart.
    Doc()->GetBodyById(1)->SetPosition(1.4e11, 0, 2e10);
    SaveAs("guardado.rvm");
    const ScenarioLists saved = CaptureLists(*Doc());
    GetParam().edit(*Doc());
    // A count of 1 also shows that inserting the bodies, moving body 1 directly and saving left no
    // steps of their own, so one undo reaches the save.
    ASSERT_EQ(Frame()->GetUndoStack().count(), 1);
    const ScenarioLists edited = CaptureLists(*Doc());
    const bool modifiedByEdit = Doc()->IsModified();
    // The second round starts from what undo and redo built, not from the original edit, so a step
    // that works only once fails here.
    for (int round = 0; round < 2; ++round) {
        Trigger(CMainFrame::kEditUndo);
        EXPECT_EQ(ScenarioDifferences(saved, CaptureLists(*Doc())), "") << round;
        EXPECT_FALSE(Doc()->IsModified()) << round;
        Trigger(CMainFrame::kEditRedo);
        EXPECT_EQ(ScenarioDifferences(edited, CaptureLists(*Doc())), "") << round;
        EXPECT_EQ(Doc()->IsModified(), modifiedByEdit) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, CMainFrameUndoKinds, ::testing::ValuesIn(kEditKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Declared ahead because the two types need each other: Clearing names the fixture in its function
// type, and the fixture takes Clearing as its parameter type.
class CMainFrameUndoCleared;

// What moves the scenario on or replaces it leaves nothing to take back.
struct Clearing {
    // More than a label: a name containing "Paused" makes the test start from a paused run.
    const char* name;
    std::function<void(CMainFrameUndoCleared&)> act;
};

void PrintTo(const Clearing& clearing, std::ostream* out) {
    *out << clearing.name;
}

// The table's actions are free lambdas and cannot reach the fixture's protected members, so the
// commands they need get public wrappers here.
class CMainFrameUndoCleared : public CMainFrameUndo, public ::testing::WithParamInterface<Clearing> {
public:
    void Run() { Trigger(CMainFrame::kRun); }
    void Stop() { Trigger(CMainFrame::kStop); }
    // The pause command toggles: it pauses a moving run and resumes a paused one, which is what
    // the ResumeWhenPaused row relies on.
    void Pause() { Trigger(CMainFrame::kPause); }
    void Step() { Trigger(CMainFrame::kStepOnce); }
    void OpenExample() {
        m_chooser.OpenWith(BundledExample());
        Trigger(CMainFrame::kFileOpenScenario);
    }
    void New() { Trigger(CMainFrame::kFileNewScenario); }
    void NewKeepingBodies() { Trigger(CMainFrame::kFrameworkNew); }
};

TEST_P(CMainFrameUndoCleared, NothingIsLeftToUndo) {
    StartWithChooser();
    InsertSolarBodies(*Doc());
    m_sink->SetAnswer(CMessageSink::kNo); // unsaved changes are let go
    const bool fromPause = std::string(GetParam().name).find("Paused") != std::string::npos;
    if (fromPause) {
        RunThenPause();
    }
    // Made after the pause in the paused rows, which shows that an edit during a pause can be
    // undone until the run moves on.
    ASSERT_EQ(Editor().DeleteBody(1), 0);
    ASSERT_TRUE(Enabled(CMainFrame::kEditUndo));
    GetParam().act(*this);
    // Some actions leave a run going, where undo must already be disabled. Stopping that run must
    // not bring the steps back.
    if (Frame()->IsRunInProgress()) {
        EXPECT_FALSE(Enabled(CMainFrame::kEditUndo));
        Trigger(CMainFrame::kStop);
    }
    EXPECT_EQ(Frame()->GetUndoStack().count(), 0);
    EXPECT_FALSE(Enabled(CMainFrame::kEditUndo));
    EXPECT_FALSE(Enabled(CMainFrame::kEditRedo));
    EXPECT_EQ(Text(CMainFrame::kEditUndo), QStringLiteral("Deshacer"));
}

const Clearing kClearings[] = {
    {"Run", [](CMainFrameUndoCleared& t) { t.Run(); }},
    {"RunAndStop",
     [](CMainFrameUndoCleared& t) {
         t.Run();
         t.Stop();
     }},
    {"ResumeWhenPaused", [](CMainFrameUndoCleared& t) { t.Pause(); }},
    {"RunWhenPaused", [](CMainFrameUndoCleared& t) { t.Run(); }},
    {"SingleStepWhenPaused", [](CMainFrameUndoCleared& t) { t.Step(); }},
    {"Nuevo", [](CMainFrameUndoCleared& t) { t.New(); }},
    {"CtrlN", [](CMainFrameUndoCleared& t) { t.NewKeepingBodies(); }},
    {"Abrir", [](CMainFrameUndoCleared& t) { t.OpenExample(); }},
};

INSTANTIATE_TEST_SUITE_P(By, CMainFrameUndoCleared, ::testing::ValuesIn(kClearings),
                         [](const auto& info) { return std::string(info.param.name); });

// An edit made while a run moves the bodies on is applied but cannot be taken back.
TEST_F(CMainFrameUndo, EditsDuringARunAreNotKept) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(Frame()->IsRunInProgress());
    CCelestialBody earth;
    ASSERT_EQ(Doc()->GetBodyCopyById(1, earth), 0);
    earth.SetName("Terra");
    ASSERT_EQ(Editor().ModifyBody(earth), 0);
    ASSERT_EQ(Editor().DeleteBody(2), 0);
    EXPECT_EQ(Frame()->GetUndoStack().count(), 0);
    EXPECT_FALSE(Enabled(CMainFrame::kEditUndo));
    Trigger(CMainFrame::kPause);
    EXPECT_FALSE(Enabled(CMainFrame::kEditUndo));
    // The variable still holds the new name from the edit, so the return value is asserted: a
    // failed read could otherwise pass unnoticed.
    ASSERT_EQ(Doc()->GetBodyCopyById(1, earth), 0);
    EXPECT_STREQ(earth.GetNameText(), "Terra");
}

// An undo whose body went by another road is dropped; the steps below it still work.
TEST_F(CMainFrameUndo, AnUndoWhoseBodyIsGoneIsDroppedWithoutHarm) {
    ASSERT_TRUE(Start());
    InsertNamed("Sol", 0.0);
    const ScenarioLists withSun = CaptureLists(*Doc());
    const int earth = InsertNamed("Tierra");
    CCelestialBody body;
    Doc()->GetBodyCopyById(earth, body);
    body.SetMass(1.0);
    EXPECT_EQ(0, Editor().ModifyBody(body));
    // Leaves three steps on the stack, insert Sol, insert Tierra and modify Tierra, the upper two
    // for a body that no longer exists.
    EXPECT_EQ(0, Doc()->DeleteBody(earth)); // not through the editor
    const ScenarioLists now = CaptureLists(*Doc());

    Trigger(CMainFrame::kEditUndo); // "Modificar Tierra": gone
    EXPECT_EQ(ScenarioDifferences(now, CaptureLists(*Doc())), "");
    EXPECT_EQ(Text(CMainFrame::kEditUndo), QStringLiteral("Deshacer Insertar Tierra"));
    Trigger(CMainFrame::kEditUndo); // "Insertar Tierra": gone too
    EXPECT_EQ(Text(CMainFrame::kEditUndo), QStringLiteral("Deshacer Insertar Sol"));
    Trigger(CMainFrame::kEditUndo);
    EXPECT_EQ(Doc()->GetBodyCount(), 0);
    // Next in line after the three undos is the insert of Sol, which must work despite the two
    // dropped steps above it.
    Trigger(CMainFrame::kEditRedo);
    EXPECT_EQ(ScenarioDifferences(withSun, CaptureLists(*Doc())), "");
    EXPECT_TRUE(m_sink->Messages().empty());
}

// An insert while paused put the engine into the stopped state: the frame says so.
TEST_F(CMainFrameUndo, AnInsertWhilePausedShowsTheStoppedState) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    RunThenPause();
    ASSERT_EQ(Pane(CMainFrame::kPaneRunState), QStringLiteral("Pausa"));
    // The insert itself takes the engine from paused to stopped. No stop command is given, so the
    // frame has to notice the change and refresh its pane and items.
    ASSERT_GE(InsertNamed("Luna", 1.5e11), 0);
    EXPECT_EQ(Engine().GetRunState(), CSimulation::kStopped);
    EXPECT_EQ(Pane(CMainFrame::kPaneRunState), QStringLiteral("Parado"));
    EXPECT_FALSE(Frame()->GetAction(CMainFrame::kPause)->isChecked());
    EXPECT_FALSE(Enabled(CMainFrame::kStepOnce));
    EXPECT_TRUE(Enabled(CMainFrame::kStop));
}

} // namespace
