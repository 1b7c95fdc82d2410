// The frame's panels and printing on the real application window: the scales panel behind
// "Ver Escalas", the active-body chooser behind "&Activo", and the three ways to print.
#include "ShellTestSupport.h"

#include "dialogs/CActiveObjectDlg.h"
#include "dialogs/CScalesDlg.h"
#include "support/DocumentScales.h"
#include "support_ui/TypeInto.h"
#include "views/CViewSimulation2d.h"
#include "widgets/CDialogUnits.h"
#include "widgets/CNumberField.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

using enum CTimeMeasure::Unit;
using enum CDistanceMeasure::Unit;
using enum CVelocityMeasure::Unit;

// A new document's scales.
constexpr Scales kNewDocument = {0.005, kAstronomicalUnits, 1.5, kTenThousandKmPerHour, 1.0, kHours};

// Fixture for the scales panel. Its helpers ask the frame for the panel on each call instead of
// keeping a pointer, because closing the panel makes Panel() null and a later opening creates a
// different object. Edit, Combo and Button dereference that result, so they need an open panel.
class CMainFrameScales : public AppTest {
protected:
    // Starts with one body, active, at 1 UA on the x axis: pane 2 shows it in the scale's unit.
    void StartWithActiveBody() {
        ASSERT_TRUE(Start());
        // 1.496e11 m is one UA in the program's units, which gives round text in pane 2: 1.00 in
        // UA, 149600000.00 in km. The tests use that text to tell which scale unit the status bar
        // follows.
        CCelestialBody earth = MakeBody("Tierra", 5.97e24, CVector3(1.496e11, 0, 0), CVector3(0, 0, 29790));
        Doc()->SetActiveBodyById(Doc()->InsertBody(earth));
        ASSERT_EQ(Pane(CMainFrame::kPaneBodyPosition), QStringLiteral("1.00 0.00 0.00 UA"));
    }

    QAction* ScalesAction() const { return Frame()->GetAction(CMainFrame::kOptionsScales); }
    CScalesDlg* Panel() const { return Frame()->GetScalesPanel(); }

    // "Ver Escalas" to show the panel, which then takes the keyboard (for Qt alone: asking the
    // X server would race with the other test processes on it).
    void OpenPanel() {
        // The menu action toggles, so triggering it with a panel already open would hide that
        // panel instead of showing one.
        ASSERT_EQ(Panel(), nullptr);
        ScalesAction()->trigger();
        ASSERT_NE(Panel(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel()));
        QApplication::setActiveWindow(Panel());
        ASSERT_EQ(QApplication::activeWindow(), Panel());
    }

    // Controls are found by the object name that CDialogUnits derives from the id. An id with no
    // matching child of this type gives null.
    QLineEdit* Edit(int id) const { return Panel()->findChild<QLineEdit*>(CDialogUnits::ControlName(id)); }
    QComboBox* Combo(int id) const { return Panel()->findChild<QComboBox*>(CDialogUnits::ControlName(id)); }
    QPushButton* Button(int id) const {
        return Panel()->findChild<QPushButton*>(CDialogUnits::ControlName(id));
    }

    // Types into an edit as the user does: click into it, erase what is there, type.
    void Type(int id, const QString& text) { TypeInto(Edit(id), text); }
    void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }
    // Lets a panel that was let go be deleted.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Writes all three scales straight into the document, without the panel. Each unit is set
    // before its value, because changing the unit of a measure that already holds a value converts
    // the number.
    void SetDocument(const Scales& scales) {
        CDistanceMeasure space;
        space.SetUnit(scales.spaceUnit);
        space.SetValue(scales.space);
        CVelocityMeasure velocity;
        velocity.SetUnit(scales.velocityUnit);
        velocity.SetValue(scales.velocity);
        CTimeMeasure time;
        time.SetUnit(scales.timeUnit);
        time.SetValue(scales.time);
        EXPECT_EQ(0, Doc()->SetDistanceScale(space));
        EXPECT_EQ(0, Doc()->SetVelocityScale(velocity));
        EXPECT_EQ(0, Doc()->SetTimeDisplayUnit(time));
        // After a case that applied km and days, the panes must be back in UA and hours, since the
        // next case expects to read those texts although it applies nothing itself.
        Frame()->RefreshStatusBar();
    }
    void ExpectDocument(const Scales& expected) const { ExpectScales(*Doc(), expected); }
};

// Follows one panel through its life: shown by the first trigger, hidden and released by the
// second, then replaced by a new object on the third.
TEST_F(CMainFrameScales, VerEscalasTwiceShowsAndHidesThePanelWithTheCheckMark) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ScalesAction()->isEnabled());
    EXPECT_TRUE(ScalesAction()->isCheckable());
    EXPECT_FALSE(ScalesAction()->isChecked());

    OpenPanel();
    EXPECT_TRUE(ScalesAction()->isChecked());
    EXPECT_TRUE(Panel()->isVisible());
    // Being a child of the frame ties the panel's lifetime to it: Qt deletes children with their
    // parent.
    EXPECT_EQ(Panel()->parentWidget(), Frame());
    // It opens on the new document's scales.
    EXPECT_EQ(Edit(CScalesDlg::kSpaceValue)->text(), QStringLiteral("0.005"));
    EXPECT_EQ(Combo(CScalesDlg::kSpaceUnit)->currentText(), QStringLiteral("UA"));
    EXPECT_EQ(Edit(CScalesDlg::kVelocityValue)->text(), QStringLiteral("1.5"));
    EXPECT_EQ(Combo(CScalesDlg::kVelocityUnit)->currentText(), QStringLiteral("Mil.Km./h"));
    EXPECT_EQ(Edit(CScalesDlg::kTimeValue)->text(), QStringLiteral("1"));
    EXPECT_EQ(Combo(CScalesDlg::kTimeUnit)->currentText(), QStringLiteral("hora"));

    // Hiding it from the menu applies nothing of what was typed and left.
    Type(CScalesDlg::kSpaceValue, "7");
    // Moving the focus away finishes the edit of the space field, so the check below covers a
    // completed entry and not just half-typed text.
    Edit(CScalesDlg::kVelocityValue)->setFocus();
    // A QPointer turns null when its object is destroyed, which lets the test tell a panel that
    // was merely released from one that is already deleted.
    QPointer<CScalesDlg> first = Panel();
    ScalesAction()->trigger();
    EXPECT_FALSE(ScalesAction()->isChecked());
    EXPECT_EQ(Panel(), nullptr);
    ASSERT_FALSE(first.isNull()); // let go, not deleted under a handler
    EXPECT_FALSE(first->isVisible());
    // A deferred delete waits in the event queue until it is delivered, so the object is expected
    // to be alive before this call and gone after it.
    Settle();
    EXPECT_TRUE(first.isNull());
    ExpectDocument(kNewDocument);

    // A third time opens a new panel on what the document holds now.
    CDistanceMeasure km;
    km.SetUnit(kKilometres);
    km.SetValue(250);
    // 250 km differs both from the opening 0.005 UA and from the abandoned 7, so finding it in the
    // new panel shows that the fields were read from the document again.
    EXPECT_EQ(0, Doc()->SetDistanceScale(km));
    OpenPanel();
    EXPECT_TRUE(ScalesAction()->isChecked());
    EXPECT_EQ(Edit(CScalesDlg::kSpaceValue)->text(), QStringLiteral("250"));
    EXPECT_EQ(Combo(CScalesDlg::kSpaceUnit)->currentText(), QStringLiteral("km"));
}

// Makes the same edits for each way of closing the panel and compares the document, the hints sent
// and the status bar. Only the OK case may change any of them.
TEST_F(CMainFrameScales, OkAppliesAndClosesWhileCancelEscapeAndTheCloseBoxApplyNothing) {
    enum class Way { Ok, Cancel, Escape, CloseBox };
    struct Case {
        const char* name;
        Way way;
        bool applies;
    };
    const Case cases[] = {
        {"OK", Way::Ok, true},
        {"Cancel", Way::Cancel, false},
        {"Escape", Way::Escape, false},
        {"close box", Way::CloseBox, false},
    };
    StartWithActiveBody();
    // The new document's velocity scale as the panel converts it.
    CVelocityMeasure velocity = Doc()->GetVelocityScale();
    // Here the unit changes after the value is in place, so GetValue returns the same speed
    // converted to km/s. Computing it this way keeps the expected number in step with the
    // document's own conversion.
    velocity.SetUnit(kKmPerSecond);
    const double velocityInKmPerSecond = velocity.GetValue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the new document's scales.
        SetDocument(kNewDocument);
        // Created after SetDocument, so the hints caused by restoring the scales are not counted
        // against the panel.
        HintRecorder hints(Doc());
        OpenPanel();
        // "km" converts the number shown; then 100 typed over it and two more unit changes.
        Combo(CScalesDlg::kSpaceUnit)->setCurrentIndex(kKilometres);
        // 0.005 UA is 0.005 * 149600000 km = 748000 km. Choosing a unit keeps the length and
        // rewrites the number.
        EXPECT_EQ(Edit(CScalesDlg::kSpaceValue)->text(), QStringLiteral("748000"));
        Type(CScalesDlg::kSpaceValue, "100");
        Combo(CScalesDlg::kVelocityUnit)->setCurrentIndex(kKmPerSecond);
        Combo(CScalesDlg::kTimeUnit)->setCurrentIndex(kDays);
        // Taken before closing, because Panel() gives null as soon as the frame has let the panel
        // go.
        QPointer<CScalesDlg> panel = Panel();

        switch (c.way) {
        case Way::Ok:
            Click(CScalesDlg::kOk);
            break;
        case Way::Cancel:
            Click(CScalesDlg::kCancel);
            break;
        case Way::Escape:
            QTest::keyClick(Panel(), Qt::Key_Escape);
            break;
        case Way::CloseBox:
            Panel()->close();
            break;
        }

        EXPECT_EQ(Panel(), nullptr);
        EXPECT_FALSE(ScalesAction()->isChecked());
        // The panel has to outlive its own closing, since the button or key handler that closes it
        // is one of its own. It goes at Settle, once that handler has returned.
        ASSERT_FALSE(panel.isNull());
        EXPECT_FALSE(panel->isVisible());
        Settle();
        EXPECT_TRUE(panel.isNull());
        if (c.applies) {
            // The distance is the typed 100, read in the km chosen before it. The other two were
            // only converted: one hour becomes 1/24 of a day, and the velocity is the same speed
            // in km/s.
            ExpectDocument({100, kKilometres, velocityInKmPerSecond, kKmPerSecond, 1.0 / 24.0, kDays});
            // Three scales change with one OK, yet each of these hints is expected once, not once
            // per scale.
            EXPECT_EQ(hints.Count(3), 1);
            EXPECT_EQ(hints.Count(4), 1);
            EXPECT_EQ(Pane(CMainFrame::kPaneBodyPosition), QStringLiteral("149600000.00 0.00 0.00 km"));
            EXPECT_EQ(Pane(CMainFrame::kPaneTime), QStringLiteral("0.00 dia"));
        } else {
            // The unit choices are dropped along with the typed number, so the conversions shown
            // in the panel must have stayed inside it until OK.
            ExpectDocument(kNewDocument);
            EXPECT_EQ(hints.Count(3), 0);
            EXPECT_EQ(hints.Count(4), 0);
            EXPECT_EQ(Pane(CMainFrame::kPaneBodyPosition), QStringLiteral("1.00 0.00 0.00 UA"));
            EXPECT_EQ(Pane(CMainFrame::kPaneTime), QStringLiteral("0.00 hora"));
        }
    }
}

// Applies with the panel left open, then edits again and cancels, to show that Cancel goes back to
// the last applied state and not to the state at opening.
TEST_F(CMainFrameScales, AplicarAppliesAndThePanelStaysOpen) {
    StartWithActiveBody();
    HintRecorder hints(Doc());
    OpenPanel();
    Combo(CScalesDlg::kSpaceUnit)->setCurrentIndex(kMetres);
    // Typed, then straight to the button: the click takes the number with it.
    Type(CScalesDlg::kVelocityValue, "3");
    Click(CScalesDlg::kApply);

    // Choosing metres turns 0.005 UA into 0.005 * 1.496e11 = 748000000 m. The velocity takes the
    // typed 3 in its unchanged unit, and the time scale is untouched.
    ExpectDocument({0.005 * 1.496e11, kMetres, 3, kTenThousandKmPerHour, 1, kHours});
    EXPECT_EQ(hints.Count(3), 1);
    EXPECT_EQ(hints.Count(4), 1);
    EXPECT_EQ(Pane(CMainFrame::kPaneBodyPosition), QStringLiteral("149600000000.00 0.00 0.00 Metros"));
    // The data page follows the scale's unit too.
    EXPECT_EQ(Frame()->GetDataPage()->GetFieldText(CPageDataObject::kDistanceUnit), QStringLiteral("Metros"));
    // Delivers any pending deletion first. Otherwise a panel that had been released but not yet
    // destroyed could still look open.
    Settle();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_TRUE(ScalesAction()->isChecked());

    // Cancel afterwards keeps what "Aplicar" applied and drops what came after it.
    Type(CScalesDlg::kVelocityValue, "9");
    Click(CScalesDlg::kCancel);
    EXPECT_EQ(Panel(), nullptr);
    ExpectDocument({0.005 * 1.496e11, kMetres, 3, kTenThousandKmPerHour, 1, kHours});
}

TEST_F(CMainFrameScales, AZeroIsRefusedAndTheDocumentKeepsItsScale) {
    StartWithActiveBody();
    HintRecorder hints(Doc());
    OpenPanel();
    // Both buttons are tried on the same panel, which works only because a refused OK leaves it
    // open. That is why OpenPanel is called once, before the loop.
    const struct {
        const char* name;
        int button;
    } attempts[] = {{"OK", CScalesDlg::kOk}, {"Aplicar", CScalesDlg::kApply}};
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        // Cleared for each attempt, so that the comparison below demands exactly one message from
        // this click.
        m_sink->Clear();
        Type(CScalesDlg::kSpaceValue, "0");
        Click(attempt.button);
        EXPECT_EQ(m_sink->Messages(), std::vector<std::string>{"Introduzca un número mayor que cero."});
        ASSERT_NE(Panel(), nullptr);
        EXPECT_TRUE(Panel()->isVisible());
        EXPECT_TRUE(ScalesAction()->isChecked());
        ExpectDocument(kNewDocument);
        EXPECT_EQ(hints.Count(3), 0);
    }
    // Corrected, it goes through.
    Type(CScalesDlg::kSpaceValue, "0.01");
    Click(CScalesDlg::kOk);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_DOUBLE_EQ(Doc()->GetDistanceScale().GetValue(), 0.01);
}

// The open panel follows the zoom; OK then writes only what the user changed, so the zoom stays.
TEST_F(CMainFrameScales, AZoomWithThePanelOpenSurvivesOk) {
    StartWithActiveBody();
    OpenPanel();
    // The zoom changes the document's scale from outside the panel. Five steps from 0.005 must end
    // below 0.0035, which keeps the later checks from passing on a zoom that did nothing.
    for (int i = 0; i < 5; ++i) {
        Trigger(CMainFrame::kToolZoomIn);
    }
    const CDistanceMeasure zoomed = Doc()->GetDistanceScale();
    ASSERT_LT(zoomed.GetValue(), 0.0035);
    EXPECT_EQ(Edit(CScalesDlg::kSpaceValue)->text(), CNumberField::Format(zoomed.GetValue()));
    HintRecorder hints(Doc());
    Click(CScalesDlg::kOk);
    EXPECT_EQ(Panel(), nullptr);
    // Compared exactly, not approximately. The field holds formatted text, and reading that text
    // back could lose digits, so an untouched field must not be written to the document.
    EXPECT_EQ(Doc()->GetDistanceScale().GetValue(), zoomed.GetValue());
    EXPECT_EQ(Doc()->GetDistanceScale().GetUnit(), kAstronomicalUnits);
    EXPECT_EQ(hints.Count(3), 0) << "nothing the user left alone is written back";
    EXPECT_EQ(hints.Count(4), 0);
}

// The zoom changes the distance while an edited velocity waits in the panel. Refreshing one field
// must not overwrite the other, and OK must add the edit without undoing the zoom.
TEST_F(CMainFrameScales, AnEditedVelocityAndAZoomAreBothApplied) {
    StartWithActiveBody();
    OpenPanel();
    Type(CScalesDlg::kVelocityValue, "3");
    // Clicking into another field finishes the velocity edit before the zoom, so the panel has to
    // remember that the user changed it even though the field no longer has the focus.
    QTest::mouseClick(Edit(CScalesDlg::kTimeValue), Qt::LeftButton);
    Trigger(CMainFrame::kToolZoomOut);
    Trigger(CMainFrame::kToolZoomOut);
    EXPECT_EQ(Edit(CScalesDlg::kVelocityValue)->text(), QStringLiteral("3"));
    Click(CScalesDlg::kOk);
    EXPECT_EQ(Panel(), nullptr);
    // Each zoom out multiplies the scale by 1.1, so two of them give 0.005 * 1.21 = 0.00605 UA.
    ExpectDocument({0.005 * 1.1 * 1.1, kAstronomicalUnits, 3, kTenThousandKmPerHour, 1, kHours});
}

// A loaded scenario and Ctrl+N bring their own scales into the open panel.
TEST_F(CMainFrameScales, ThePanelFollowsALoadedAndANewScenario) {
    StartWithActiveBody();
    OpenPanel();
    // The texts expected below are the scales stored in this example file, so changing them there
    // means changing them here too.
    ASSERT_EQ(Doc()->LoadScenario(std::string(RUVO_SOURCE_DIR) + "/examples/tierra-luna.rvm"), 0);
    EXPECT_EQ(Edit(CScalesDlg::kSpaceValue)->text(), QStringLiteral("1750"));
    EXPECT_EQ(Combo(CScalesDlg::kSpaceUnit)->currentText(), QStringLiteral("km"));
    EXPECT_EQ(Edit(CScalesDlg::kVelocityValue)->text(), QStringLiteral("100"));
    EXPECT_EQ(Combo(CScalesDlg::kVelocityUnit)->currentText(), QStringLiteral("m/s"));
    ASSERT_EQ(Doc()->OnNewDocument(), 0);
    EXPECT_EQ(Edit(CScalesDlg::kSpaceValue)->text(), QStringLiteral("0.005"));
    EXPECT_EQ(Combo(CScalesDlg::kSpaceUnit)->currentText(), QStringLiteral("UA"));
    EXPECT_EQ(Edit(CScalesDlg::kVelocityValue)->text(), QStringLiteral("1.5"));
    // Nothing was edited since the new document arrived, so OK must leave its scales alone and not
    // bring back those of the loaded scenario.
    Click(CScalesDlg::kOk);
    ExpectDocument(kNewDocument);
}

// The panel is not modal for the run: scales can be applied and the panel closed while the
// simulation goes on drawing.
TEST_F(CMainFrameScales, ThePanelWorksWhileARunIsInProgress) {
    StartWithActiveBody();
    InsertSolarBodies(*Doc());
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(Frame()->IsRunInProgress());
    EXPECT_TRUE(ScalesAction()->isEnabled());
    OpenPanel();
    Combo(CScalesDlg::kSpaceUnit)->setCurrentIndex(kKilometres);
    Click(CScalesDlg::kApply);
    EXPECT_EQ(Doc()->GetDistanceScale().GetUnit(), kKilometres);
    EXPECT_TRUE(Frame()->IsRunInProgress());
    auto* view = Frame()->GetSimulationView();
    ASSERT_NE(view, nullptr);
    // The count is taken after applying, so the wait succeeds only if more than five further
    // states are drawn with the panel still open. qWaitFor processes events meanwhile, which lets
    // the run advance.
    const long long drawn = view->GetStatesDrawn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->GetStatesDrawn() > drawn + 5; }));
    Click(CScalesDlg::kOk);
    EXPECT_EQ(Panel(), nullptr);
    Trigger(CMainFrame::kStop);
    EXPECT_FALSE(Frame()->IsRunInProgress());
    // Only the unit is compared, because the run has moved the body and its coordinates are no
    // longer known in advance.
    EXPECT_EQ(Pane(CMainFrame::kPaneBodyPosition).right(2), QStringLiteral("km"));
}

// Ends the frame with an unfinished edit in the open panel, once by closing the window and once by
// shutting the application down directly. Neither may apply the edit or raise a message.
TEST_F(CMainFrameScales, TheFrameGoesWithThePanelOpen) {
    enum class Way { CloseTheWindow, DestroyTheFrame };
    for (Way way : {Way::CloseTheWindow, Way::DestroyTheFrame}) {
        SCOPED_TRACE(way == Way::CloseTheWindow ? "close" : "destroy");
        // Each pass ends by resetting the sink and leaving the application, so the next pass has
        // to start both again.
        ASSERT_TRUE(Start());
        OpenPanel();
        Type(CScalesDlg::kSpaceValue, "3");
        Edit(CScalesDlg::kTimeValue)->setFocus();
        QPointer<CScalesDlg> panel = Panel();
        if (way == Way::CloseTheWindow) {
            // Not modified: nothing to ask.
            EXPECT_TRUE(Frame()->close());
            // Closing the window may either delete the panel or just hide it; both are accepted
            // here. Deletion is required only after ExitInstance.
            EXPECT_TRUE(panel.isNull() || !panel->isVisible());
            EXPECT_FALSE(ScalesAction()->isChecked());
            ExpectDocument(kNewDocument);
        }
        EXPECT_EQ(m_sink->Messages(), std::vector<std::string>{});
        // As the fixture ends a test: the recording sink first, then the application.
        m_sink.reset();
        m_app->ExitInstance();
        // Checked before Settle: the panel must be destroyed together with the frame and not be
        // left waiting for a deferred delete.
        EXPECT_TRUE(panel.isNull());
        Settle();
    }
}

// ---- "&Activo".

using CMainFrameActive = AppTest;

// Opens the chooser once per case, always from Sol, and checks the result in four places that must
// agree: the status bar, the data page, the document's return code and the copied body.
TEST_F(CMainFrameActive, TheChosenBodyBecomesActiveAndNoChoiceLeavesNone) {
    struct Case {
        const char* name;
        int row; // -1: no entry selected
        bool ok;
        QString expected; // pane 1 afterwards; empty: no active body
    };
    const Case cases[] = {
        {"Tierra chosen", 1, true, "Tierra"},
        {"Marte chosen", 2, true, "Marte"},
        {"cancelled", 2, false, "Sol"},
        {"OK with nothing selected", -1, true, ""},
    };
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    const std::vector<CCelestialBody> bodies = CopyBodies(*Doc());
    EXPECT_TRUE(Enabled(CMainFrame::kObjectActive));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sol is active before each case, so the cancelled case can show that the earlier choice
        // is kept, and the others that it is replaced.
        Doc()->SetActiveBodyById(bodies[0].GetId());
        ASSERT_EQ(Pane(CMainFrame::kPaneBodyName), QStringLiteral("Sol"));
        ModalResponder responder;
        QStringList names;
        // The handler is registered before the command is triggered, because the dialog is modal
        // and has to be answered while the trigger is still running.
        responder.OnDialog([&](QDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>(CDialogUnits::ControlName(CActiveObjectDlg::kList));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i) {
                names << list->item(i)->text();
            }
            // With -1 the list stays as the dialog opened it. The case expects no active body
            // after OK, so the dialog must not preselect the current one.
            if (c.row >= 0) {
                list->setCurrentRow(c.row);
            }
            // The answer is put off until the handler has returned. The flag is captured by value,
            // and the dialog is the timer's context, so the call is dropped if the dialog is
            // destroyed first.
            QTimer::singleShot(0, dialog, [dialog, ok = c.ok] { ok ? dialog->accept() : dialog->reject(); });
        });
        Trigger(CMainFrame::kObjectActive);
        EXPECT_EQ(names, QStringList({"Sol", "Tierra", "Marte"}));
        EXPECT_EQ(Pane(CMainFrame::kPaneBodyName), c.expected);
        const QString page = Frame()->GetDataPage()->GetFieldText(CPageDataObject::kName);
        // The absence of an active body shows differently in the two places: the pane is empty,
        // while the data page says "Ninguno".
        EXPECT_EQ(page, c.expected.isEmpty() ? QStringLiteral("Ninguno") : c.expected);
        CCelestialBody active;
        EXPECT_EQ(Doc()->GetActiveBodyCopy(active) == 0, !c.expected.isEmpty());
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(QString::fromUtf8(active.GetNameText()), c.expected);
        }
    }
}

// ---- Printing.

// The 2D view with the print dialog replaced by a PDF file.
class PdfPrintingView : public CViewSimulation2d {
public:
    PdfPrintingView(CRuvo01Doc* doc, QString file) : CViewSimulation2d(doc), m_file(std::move(file)) {}
    int Choices() const { return m_choices; }

protected:
    // Returning true stands for the user accepting the dialog, so the inherited printing code goes
    // on with a printer that writes to the file. No modal dialog appears to block the test.
    bool ChoosePrinter(QPrinter& printer) override {
        ++m_choices;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_file);
        return true;
    }

private:
    QString m_file;
    int m_choices = 0;
};

class CMainFramePrint : public AppTest {
protected:
    // The main pane gets a printing 2D view; the energy command gets a plain widget, standing in
    // for a pane that is not a simulation view.
    PdfPrintingView* UsePrintingView() {
        // The factory must be in place before SwitchMainView, which asks it for the widget. The
        // PDF path matches the one the tests inspect.
        Frame()->SetViewFactory([this](int command, CRuvo01Doc* doc) -> QWidget* {
            if (command == CMainFrame::kViewSimulation2d) {
                return new PdfPrintingView(doc, Path("page.pdf"));
            }
            return command == CMainFrame::kViewEnergy ? new QWidget : nullptr;
        });
        EXPECT_EQ(0, Frame()->SwitchMainView(CMainFrame::kViewSimulation2d));
        // Null if the main pane does not hold the printing view, so callers assert on the result
        // before using it.
        return dynamic_cast<PdfPrintingView*>(Frame()->GetMainView());
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Qt matches window shortcuts against the active window, so without this the key press
        // could miss the frame's Ctrl+P.
        QApplication::setActiveWindow(Frame());
        ASSERT_TRUE(Frame()->isActiveWindow());
        QTest::keyClick(Frame(), key, modifiers);
    }
    QWidget* PrintButton() const {
        // Gives the widget that the toolbar made for the print action, or null if the action is
        // not on that toolbar.
        return Frame()->GetToolBar(128)->widgetForAction(Frame()->GetAction(CMainFrame::kFilePrint));
    }
};

// The three ways must lead to the same result: one printer choice each and a PDF with the view's
// caption in it.
TEST_F(CMainFramePrint, MenuToolbarAndCtrlPPrintTheMainViewsSnapshot) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    PdfPrintingView* view = UsePrintingView();
    ASSERT_NE(view, nullptr);
    const QString pdf = Path("page.pdf");
    enum class Way { Menu, Toolbar, CtrlP };
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"&Imprimir", Way::Menu}, {"toolbar 128", Way::Toolbar}, {"Ctrl+P", Way::CtrlP}};
    int choices = 0;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        // The previous way's file is removed, so a non-empty file afterwards can only come from
        // this print.
        QFile::remove(pdf);
        EXPECT_TRUE(Enabled(CMainFrame::kFilePrint));
        switch (w.way) {
        case Way::Menu:
            Trigger(CMainFrame::kFilePrint);
            break;
        case Way::Toolbar:
            ASSERT_NE(PrintButton(), nullptr);
            QTest::mouseClick(PrintButton(), Qt::LeftButton);
            break;
        case Way::CtrlP:
            Press(Qt::Key_P, Qt::ControlModifier);
            break;
        }
        // The expected count rises by one per way, to 1, 2 and 3, so a command that printed twice
        // would fail here.
        EXPECT_EQ(view->Choices(), ++choices);
        ASSERT_TRUE(QFileInfo(pdf).size() > 0);
        QProcess text;
        // The "-" makes pdftotext write to standard output. The tool must be installed: if it
        // cannot start, the wait below returns false and the test fails.
        text.start("pdftotext", {pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("Escala distancia:"));
    }
    EXPECT_EQ(m_sink->Messages(), std::vector<std::string>{});
}

TEST_F(CMainFramePrint, NothingPrintsWithoutASimulationViewInTheMainPane) {
    ASSERT_TRUE(Start());
    ASSERT_NE(UsePrintingView(), nullptr);
    // The factory answers this command with a plain QWidget, which fills the main pane but leaves
    // the frame without a simulation view.
    ASSERT_EQ(Frame()->SwitchMainView(CMainFrame::kViewEnergy), 0);
    ASSERT_EQ(Frame()->GetSimulationView(), nullptr);
    EXPECT_FALSE(Enabled(CMainFrame::kFilePrint));
    EXPECT_FALSE(PrintButton()->isEnabled());
    // The shortcut is tried as well as the button, since a disabled action must ignore both. A
    // print would show as the PDF checked for next.
    Press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(QFile::exists(Path("page.pdf")));
    // Back to a simulation view, printing is there again.
    ASSERT_EQ(Frame()->SwitchMainView(CMainFrame::kViewSimulation2d), 0);
    EXPECT_TRUE(Enabled(CMainFrame::kFilePrint));
    EXPECT_TRUE(PrintButton()->isEnabled());
}

} // namespace
