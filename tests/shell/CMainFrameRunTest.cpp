#include "ShellTestSupport.h"

#include "core/CBodyList.h"
#include "dialogs/CObjectPropertiesDlg.h"
#include "views/CViewSimulation2d.h"
#include "widgets/CDialogUnits.h"

#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

// A 2D view whose display takes its time over every state, as a slow machine would.
class SlowView : public CViewSimulation2d {
public:
    SlowView(CRuvo01Doc* doc, std::atomic<int>* delayMs) : CViewSimulation2d(doc), m_delayMs(delayMs) {}
    int DrawState(CBodyList* state) override {
        m_entered.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs->load()));
        return CViewSimulation2d::DrawState(state);
    }
    int Entered() const { return m_entered.load(); }

private:
    std::atomic<int>* m_delayMs;
    std::atomic<int> m_entered{0};
};

class CMainFrameRunThreads : public AppTest {
protected:
    CRuvo01View* View() const { return qobject_cast<CRuvo01View*>(Frame()->GetMainView()); }
    bool WaitForStates(long long count) {
        return QTest::qWaitFor([&] { return View()->GetStatesDrawn() >= count; });
    }
    // Puts a slow 2D view into the main pane.
    SlowView* UseSlowView(int delayMs) {
        m_delay.store(delayMs);
        Frame()->SetViewFactory([this](int, CRuvo01Doc* doc) { return new SlowView(doc, &m_delay); });
        EXPECT_EQ(0, Frame()->SwitchMainView(CMainFrame::kViewSimulation2d));
        return dynamic_cast<SlowView*>(Frame()->GetMainView());
    }
    static void ExpectSameBodies(const std::vector<CCelestialBody>& a, const std::vector<CCelestialBody>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].GetId(), b[i].GetId());
            EXPECT_EQ(a[i].GetPosition().x, b[i].GetPosition().x) << a[i].GetNameText();
            EXPECT_EQ(a[i].GetPosition().z, b[i].GetPosition().z) << a[i].GetNameText();
            EXPECT_EQ(a[i].GetVelocity().z, b[i].GetVelocity().z) << a[i].GetNameText();
        }
    }
    bool PauseButtonPressed() const {
        QToolBar* bar = Frame()->GetToolBar(136);
        auto* button =
            qobject_cast<QToolButton*>(bar->widgetForAction(Frame()->GetAction(CMainFrame::kPause)));
        return button && button->isChecked();
    }

    std::atomic<int> m_delay{0};
};

TEST_F(CMainFrameRunThreads, RunPauseSingleStepsAndStop) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
    HintRecorder hints(Doc());
    const double dt = Doc()->GetTimeStep().GetValueSI();

    Trigger(CMainFrame::kRun);
    EXPECT_EQ(Pane(0), QStringLiteral("Simulando..."));
    EXPECT_TRUE(Frame()->IsRunInProgress());
    ASSERT_TRUE(WaitForStates(5));

    Trigger(CMainFrame::kPause);
    EXPECT_EQ(Pane(0), QStringLiteral("Pausa"));
    EXPECT_FALSE(Frame()->IsRunInProgress());
    EXPECT_EQ(Engine().GetRunState(), CSimulation::kPaused);
    EXPECT_TRUE(Frame()->GetAction(CMainFrame::kPause)->isChecked());
    EXPECT_TRUE(PauseButtonPressed());
    EXPECT_EQ(hints.Count(9), 1);
    const double paused = Engine().GetSimulatedTime();
    EXPECT_GE(paused, 5 * dt);
    EXPECT_EQ(Pane(4), QString::number(paused / 3600.0, 'f', 2) + " hora");

    for (int i = 0; i < 3; ++i) {
        Trigger(CMainFrame::kStepOnce);
    }
    EXPECT_DOUBLE_EQ(Engine().GetSimulatedTime(), paused + 3 * dt);
    EXPECT_EQ(hints.Count(9), 4);
    EXPECT_EQ(Pane(0), QStringLiteral("Pausa"));

    // A second pause resumes from the time reached.
    Trigger(CMainFrame::kPause);
    EXPECT_EQ(Pane(0), QStringLiteral("Simulando..."));
    EXPECT_FALSE(Frame()->GetAction(CMainFrame::kPause)->isChecked());
    EXPECT_FALSE(PauseButtonPressed());
    const long long drawn = View()->GetStatesDrawn();
    ASSERT_TRUE(WaitForStates(drawn + 3));
    EXPECT_GT(Engine().GetSimulatedTime(), paused + 3 * dt);

    hints.Clear();
    Trigger(CMainFrame::kStop);
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
    EXPECT_FALSE(Frame()->IsRunInProgress());
    EXPECT_EQ(hints.Count(8), 1);
    ExpectSameBodies(CopyBodies(*Doc()), initial);
}

TEST_F(CMainFrameRunThreads, BothRunCommandsAndBothStopCommandsWork) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
    const std::pair<int, int> commands[] = {{CMainFrame::kRun, CMainFrame::kStop},
                                            {CMainFrame::kRunButton, CMainFrame::kStopButton}};
    for (const auto& [run, stop] : commands) {
        SCOPED_TRACE(run);
        const long long drawn = View()->GetStatesDrawn();
        Trigger(run);
        EXPECT_EQ(Pane(0), QStringLiteral("Simulando..."));
        ASSERT_TRUE(WaitForStates(drawn + 3));
        Trigger(stop);
        EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
        ExpectSameBodies(CopyBodies(*Doc()), initial);
    }
}

TEST_F(CMainFrameRunThreads, RunAndViewCommandsAreUnavailableWhileRunning) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    struct Case {
        int command;
        bool stopped;
        bool running;
        bool paused;
    };
    const Case cases[] = {
        {CMainFrame::kRun, true, false, true},
        {CMainFrame::kRunButton, true, false, true},
        {CMainFrame::kViewSimulation2d, true, false, true},
        {CMainFrame::kPause, true, true, true},
        {CMainFrame::kStop, true, true, false},
        {CMainFrame::kStopButton, true, true, false},
        {CMainFrame::kStepOnce, false, false, true},
        {CMainFrame::kRecord, true, true, true},
        {CMainFrame::kToolZoomIn, true, true, true},
    };
    auto check = [&](const char* state, bool Case::*expected) {
        for (const Case& c : cases) {
            EXPECT_EQ(Enabled(c.command), c.*expected) << state << " " << c.command;
        }
    };
    check("stopped", &Case::stopped);
    Trigger(CMainFrame::kRun);
    check("running", &Case::running);
    // Triggering an unavailable command from code does nothing either.
    QWidget* view = Frame()->GetMainView();
    Frame()->OnRun();
    EXPECT_EQ(Frame()->SwitchMainView(CMainFrame::kViewSimulation2d), -1);
    EXPECT_EQ(Frame()->GetMainView(), view);
    ASSERT_TRUE(WaitForStates(2));
    Trigger(CMainFrame::kPause);
    check("paused", &Case::paused);
    // The run command resumes too, and clears the pause mark.
    Trigger(CMainFrame::kRun);
    EXPECT_FALSE(Frame()->GetAction(CMainFrame::kPause)->isChecked());
    EXPECT_FALSE(PauseButtonPressed());
    check("running", &Case::running);
    Trigger(CMainFrame::kStop);
    check("stopped", &Case::stopped);
}

TEST_F(CMainFrameRunThreads, ARunWithoutBodiesEndsByItselfInTheStoppedState) {
    ASSERT_TRUE(Start());
    HintRecorder hints(Doc());
    bool ended = false;
    QObject::connect(Frame(), &CMainFrame::runEnded, [&] { ended = true; });
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }));
    EXPECT_FALSE(Frame()->IsRunInProgress());
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
    EXPECT_TRUE(Enabled(CMainFrame::kRun));
    EXPECT_EQ(hints.Count(8), 1);
    EXPECT_EQ(Engine().GetRunState(), CSimulation::kStopped);
    // The end marker alone was drawn.
    EXPECT_EQ(View()->GetStatesDrawn(), 1);
}

TEST_F(CMainFrameRunThreads, InsertingABodyEndsTheRunWithTheNewBodyAmongTheInitialOnes) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForStates(3));
    CCelestialBody comet = MakeBody("Cometa", 1e12, CVector3(3e11, 0, 0), CVector3(0, 0, 10000));
    ASSERT_GE(Doc()->InsertBody(comet), 0);
    // The insert has stopped the run through the frame before the body joined the scenario.
    EXPECT_FALSE(Frame()->IsRunInProgress());
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
    EXPECT_TRUE(Enabled(CMainFrame::kRun));
    std::vector<CCelestialBody> after = CopyBodies(*Doc());
    ASSERT_EQ(after.size(), 4u);
    EXPECT_STREQ(after.back().GetNameText(), "Cometa");
    after.pop_back();
    ExpectSameBodies(after, initial);
}

// "&Insertar" and "&Pegar" during a run end it as a stop, and the newcomer joins the bodies the
// run started from. The display may meet the newcomer before the view has heard of it: no fault
// to report.
TEST_F(CMainFrameRunThreads, InsertingOrPastingDuringARunSaysNothingAndKeepsTheBody) {
    ASSERT_TRUE(Start({QString::fromStdString(BundledExample())}));
    struct Case {
        int view;
        int command;
        const char* name; // of the newcomer
    };
    // A few of each: the picture that carries the newcomer early comes only now and then.
    const Case cases[] = {
        {CMainFrame::kViewSimulation2d, CMainFrame::kObjectInsert, "Cometa"},
        {CMainFrame::kViewSimulation2d, CMainFrame::kObjectInsert, "Cometa"},
        {CMainFrame::kViewSimulation2d, CMainFrame::kObjectInsert, "Cometa"},
        {CMainFrame::kViewSimulation2d, CMainFrame::kObjectPaste, "Tierra"},
        {CMainFrame::kViewSimulation2d, CMainFrame::kObjectPaste, "Tierra"},
        {CMainFrame::kViewSimulation3d, CMainFrame::kObjectInsert, "Cometa"},
        {CMainFrame::kViewSimulation3d, CMainFrame::kObjectPaste, "ObjetoCopiado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << ", command " << c.command);
        ASSERT_EQ(Frame()->SwitchMainView(c.view), 0);
        const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
        m_sink->Clear();
        Trigger(CMainFrame::kRun);
        ASSERT_TRUE(WaitForStates(3));
        if (c.command == CMainFrame::kObjectPaste) {
            const auto earth = std::find_if(initial.begin(), initial.end(), [](const CCelestialBody& b) {
                return std::string(b.GetNameText()) == "Tierra";
            });
            ASSERT_NE(earth, initial.end());
            Doc()->SetActiveBodyById(earth->GetId());
            Trigger(CMainFrame::kObjectCopy);
            // As the menu does when it opens.
            Frame()->UpdateCommandStates();
            ASSERT_TRUE(Enabled(CMainFrame::kObjectPaste));
            Trigger(CMainFrame::kObjectPaste);
        } else {
            WithDialog<CObjectPropertiesDlg>(c.command, [](CObjectPropertiesDlg& dialog) {
                dialog.findChild<QLineEdit*>(CDialogUnits::ControlName(CObjectPropertiesDlg::kName))
                    ->setText(QStringLiteral("Cometa"));
                dialog.accept();
            });
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Frame()->IsRunInProgress(); }));
        // Whatever the display thread queued for the user-interface thread has arrived by now.
        QApplication::processEvents();
        EXPECT_EQ(m_sink->Messages(), std::vector<std::string>{});
        std::vector<CCelestialBody> after = CopyBodies(*Doc());
        ASSERT_EQ(after.size(), initial.size() + 1);
        EXPECT_STREQ(after.back().GetNameText(), c.name);
        after.pop_back();
        ExpectSameBodies(after, initial);
        EXPECT_EQ(Pane(CMainFrame::kPaneRunState), QStringLiteral("Parado"));
        EXPECT_EQ(Engine().GetRunState(), CSimulation::kStopped);
    }
}

// After the run's threads end, the data page and the status bar show the active body against
// the frame of the bodies as they now are: put back by a stop, or where a pause or a step left
// them, not as the last picture drawn had them.
TEST_F(CMainFrameRunThreads, AfterARunTheWindowsShowTheBodiesInTheirOwnFrame) {
    struct Case {
        const char* name;
        int frame;          // 1 centre of mass, 2 the Moon
        const char* active; // the body shown
        int ending;         // kStop, kPause or kStepOnce (after a pause)
    };
    const Case cases[] = {
        {"Luna, Parar", 2, "Luna", CMainFrame::kStop},
        {"Luna, Pausa", 2, "Luna", CMainFrame::kPause},
        {"Luna, Paso a paso", 2, "Luna", CMainFrame::kStepOnce},
        {"centro de masas, Parar", 1, "satellite", CMainFrame::kStop},
        {"centro de masas, Paso a paso", 1, "satellite", CMainFrame::kStepOnce},
    };
    ASSERT_TRUE(Start({QStringLiteral(RUVO_SOURCE_DIR "/examples/tierra-luna.rvm")}));
    ASSERT_EQ(Frame()->SwitchMainView(CMainFrame::kViewSimulation2d), 0);
    const auto idOf = [&](const char* name) {
        for (const CCelestialBody& body : CopyBodies(*Doc())) {
            if (std::string(body.GetNameText()) == name) {
                return body.GetId();
            }
        }
        return -1;
    };
    const auto numbers = [](const QStringList& texts) {
        std::vector<double> out;
        for (const QString& text : texts) {
            bool ok = false;
            out.push_back(QLocale::c().toDouble(text, &ok));
            EXPECT_TRUE(ok) << text.toStdString();
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int active = idOf(c.active);
        ASSERT_GE(active, 0);
        Doc()->SetReferenceFrame(c.frame, idOf("Luna"));
        Doc()->SetActiveBodyById(active);
        Trigger(CMainFrame::kRun);
        // Long enough for the Moon to move thousands of kilometres (a step is 20 s here).
        ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().GetSimulatedTime() >= 5 * 3600.0; }));
        Trigger(c.ending == CMainFrame::kStop ? CMainFrame::kStop : CMainFrame::kPause);
        if (c.ending == CMainFrame::kStepOnce) {
            Trigger(CMainFrame::kStepOnce);
        }
        ASSERT_FALSE(Frame()->IsRunInProgress());

        const CPageDataObject* page = Frame()->GetDataPage();
        const QStringList pane = Pane(CMainFrame::kPaneBodyPosition).split(QLatin1Char(' '));
        ASSERT_EQ(pane.size(), 4);
        const std::vector<double> shown = numbers(pane.mid(0, 3));
        const std::vector<double> onPage =
            numbers({page->GetFieldText(CPageDataObject::kX), page->GetFieldText(CPageDataObject::kY),
                     page->GetFieldText(CPageDataObject::kZ), page->GetFieldText(CPageDataObject::kVx),
                     page->GetFieldText(CPageDataObject::kVy), page->GetFieldText(CPageDataObject::kVz)});
        // The frame as a fresh look at the bodies finds it (the Moon's own frame: all zeros).
        Engine().RecomputeFrame(nullptr);
        CCelestialBody body;
        ASSERT_EQ(Doc()->GetBodyCopyById(active, body), 0);
        CVector3 position;
        CVector3 velocity;
        Engine().AbsoluteToFramePosition(body.GetPosition(), position);
        Engine().AbsoluteToFrameVelocity(body.GetVelocity(), velocity);
        const double km = 1000.0; // the file's distance scale is in km, its velocity scale in m/s
        const double expected[] = {position.x / km, position.y / km, position.z / km,
                                   velocity.x,      velocity.y,      velocity.z};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(shown[size_t(i)], expected[i], 0.006) << "status bar, coordinate " << i;
        }
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(onPage[size_t(i)], expected[i], 0.006) << "data page, field " << i;
        }
        if (c.ending != CMainFrame::kStop) {
            Trigger(CMainFrame::kPause);
            Trigger(CMainFrame::kStop);
        }
    }
    EXPECT_TRUE(m_sink->Messages().empty());
}

// A runaway body makes every state NaN within the first step: the engine keeps the last finite
// state and pauses, and the frame must show that pause as one, not as a stop.
TEST_F(CMainFrameRunThreads, ARunThatStopsOnAStateNoLongerFiniteIsShownPaused) {
    const std::string path = Path(QStringLiteral("fugitivo.rvm")).toStdString();
    {
        std::ofstream file(path, std::ios::binary);
        file << "1.000 2\n0.005 4\n1.500 7\n3\n"
                "Sol\n1.989000e+30\n695000000.000\n0.000 0.000 0.000\n0.000 0.000 0.000\n65535\n"
                "Tierra\n5.970000e+24\n6378140.000\n149600000000.000 0.000 0.000\n0.000 0.000 29790.000\n"
                "16711680\n"
                "Fugitivo\n1.000000e+00\n1.000\n1e308 0.000 0.000\n1e308 0.000 0.000\n255\n";
    }
    ASSERT_TRUE(Start({QString::fromStdString(path)}));
    ASSERT_EQ(Doc()->GetBodyCount(), 3);
    const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
    const std::string message = "El cálculo se ha detenido: el estado de Sol ya no es un número finito.";
    HintRecorder hints(Doc());
    int ended = 0;
    QObject::connect(Frame(), &CMainFrame::runEnded, [&] { ++ended; });

    const int commands[] = {CMainFrame::kRun, CMainFrame::kPause};
    for (int command : commands) {
        SCOPED_TRACE(command == CMainFrame::kRun ? "run" : "resumed with the pause command");
        hints.Clear();
        m_sink->Clear();
        const int before = ended;
        Trigger(command);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended == before + 1; }));
        EXPECT_FALSE(Frame()->IsRunInProgress());
        EXPECT_EQ(Engine().GetRunState(), CSimulation::kPaused);
        EXPECT_EQ(Pane(0), QStringLiteral("Pausa"));
        EXPECT_TRUE(Frame()->GetAction(CMainFrame::kPause)->isChecked());
        EXPECT_TRUE(PauseButtonPressed());
        EXPECT_EQ(hints.Count(9), 1);
        EXPECT_EQ(hints.Count(8), 0);
        EXPECT_TRUE(Enabled(CMainFrame::kStepOnce));
        EXPECT_FALSE(Enabled(CMainFrame::kStop));
        EXPECT_EQ(m_sink->Messages(), std::vector<std::string>{message});
        EXPECT_EQ(Engine().GetSimulatedTime(), 0.0);
        ExpectSameBodies(CopyBodies(*Doc()), initial);
    }

    // A single step fails the same way, and the frame stays paused.
    m_sink->Clear();
    Trigger(CMainFrame::kStepOnce);
    EXPECT_EQ(m_sink->Messages(), std::vector<std::string>{message});
    EXPECT_EQ(Pane(0), QStringLiteral("Pausa"));
    EXPECT_EQ(Engine().GetRunState(), CSimulation::kPaused);
    EXPECT_EQ(Engine().GetSimulatedTime(), 0.0);
    ExpectSameBodies(CopyBodies(*Doc()), initial);
}

TEST_F(CMainFrameRunThreads, AStopAskedForBeforeTheComputeThreadReachesItsLoopEndsTheRunAsAStop) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
    bool ended = false;
    QObject::connect(Frame(), &CMainFrame::runEnded, [&] { ended = true; });
    {
        // The compute thread's first look at the bodies waits here, as a thread that is slow to
        // start would: the stop comes before its loop.
        const auto hold = Engine().GetWorkingList().Lock();
        Trigger(CMainFrame::kRun);
        EXPECT_EQ(Pane(0), QStringLiteral("Simulando..."));
        Doc()->RequestStop();
    }
    const bool endedByItself = QTest::qWaitFor([&] { return ended; });
    if (!endedByItself) {
        Trigger(CMainFrame::kStop);
    }
    ASSERT_TRUE(endedByItself) << "the stop was taken for a fresh start and the run went on";
    EXPECT_EQ(Engine().GetRunState(), CSimulation::kStopped);
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
    EXPECT_TRUE(Enabled(CMainFrame::kRun));
    EXPECT_EQ(Engine().GetSimulatedTime(), 0.0);
    EXPECT_EQ(View()->GetStatesDrawn(), 1) << "the end marker alone";
    ExpectSameBodies(CopyBodies(*Doc()), initial);
}

TEST_F(CMainFrameRunThreads, StopAndPauseWhileTheDisplayIsSlow) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
    SlowView* view = UseSlowView(40);
    ASSERT_NE(view, nullptr);
    const int commands[] = {CMainFrame::kPause, CMainFrame::kStop};
    for (int command : commands) {
        SCOPED_TRACE(command);
        if (command == CMainFrame::kStop) {
            Trigger(CMainFrame::kPause); // resume
        } else {
            Trigger(CMainFrame::kRun);
        }
        const int entered = view->Entered();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->Entered() >= entered + 2; }));
        Trigger(command);
        EXPECT_FALSE(Frame()->IsRunInProgress());
        EXPECT_EQ(Pane(0), command == CMainFrame::kStop ? QStringLiteral("Parado") : QStringLiteral("Pausa"));
    }
    EXPECT_EQ(Frame()->GetAbortedRunCount(), 0);
    ExpectSameBodies(CopyBodies(*Doc()), initial);
}

TEST_F(CMainFrameRunThreads, ADisplayPastTheDeadlineIsAbortedAndTheNextRunWorks) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    SlowView* view = UseSlowView(1500);
    Frame()->SetRunWaitTimeout(100);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Entered() >= 1; }));
    Trigger(CMainFrame::kStop);
    EXPECT_EQ(Frame()->GetAbortedRunCount(), 1);
    EXPECT_FALSE(Frame()->IsRunInProgress());
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));

    m_delay.store(0);
    const long long drawn = View()->GetStatesDrawn();
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForStates(drawn + 5));
    Trigger(CMainFrame::kStop);
    EXPECT_EQ(Frame()->GetAbortedRunCount(), 1);
}

TEST_F(CMainFrameRunThreads, TheUserInterfaceKeepsHandlingEventsDuringARun) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    Doc()->SetTrailForAll(1);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForStates(1));
    int handled = 0;
    for (int i = 0; i < 20; ++i) {
        QTimer::singleShot(10 * i, Frame(), [&] { ++handled; });
    }
    // A generous bound: the point is that the events come through at all while states flow.
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled == 20; }, 5000));
    EXPECT_TRUE(Frame()->IsRunInProgress());
    Trigger(CMainFrame::kStop);
}

TEST_F(CMainFrameRunThreads, TheRecordButtonRecordsTheRun) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    Trigger(CMainFrame::kRecord);
    EXPECT_TRUE(Frame()->GetAction(CMainFrame::kRecord)->isChecked());
    EXPECT_EQ(Engine().GetRecording(), 1);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForStates(4));
    Trigger(CMainFrame::kPause);
    EXPECT_GE(Engine().GetHistoryCount(), 4);
    Trigger(CMainFrame::kRecord);
    EXPECT_FALSE(Frame()->GetAction(CMainFrame::kRecord)->isChecked());
    EXPECT_EQ(Engine().GetRecording(), 0);
    Trigger(CMainFrame::kStop);
}

TEST_F(CMainFrameRunThreads, ThePausedStateCanBecomeTheInitialOne) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForStates(3));
    Trigger(CMainFrame::kPause);
    const std::vector<CCelestialBody> paused = CopyBodies(*Doc());
    Trigger(CMainFrame::kSetInitial);
    Trigger(CMainFrame::kPause);
    ASSERT_TRUE(WaitForStates(View()->GetStatesDrawn() + 3));
    Trigger(CMainFrame::kStop);
    ExpectSameBodies(CopyBodies(*Doc()), paused);
}

TEST_F(CMainFrameRunThreads, ClosingTheWindowDuringARunStopsItFirst) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    m_sink->SetAnswer(CMessageSink::kNo);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForStates(2));
    EXPECT_TRUE(Frame()->close());
    EXPECT_FALSE(Frame()->IsRunInProgress());
    EXPECT_EQ(Engine().GetRunState(), CSimulation::kStopped);
    // The scenario changed since it was new, so closing asked about it.
    EXPECT_EQ(m_sink->Questions().size(), 1u);
}

TEST_F(CMainFrameRunThreads, EndingTheApplicationDuringARunJoinsTheThreads) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    UseSlowView(20);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForStates(2));
    m_sink.reset();
    m_app->ExitInstance();
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(Doc(), nullptr);
}

TEST_F(CMainFrameRunThreads, TheBundledExampleRunsAndStopsBackAtItsStart) {
    ASSERT_TRUE(Start({QString::fromStdString(BundledExample())}));
    ASSERT_EQ(Doc()->GetBodyCount(), 10);
    const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
    Doc()->SetTrailForAll(1);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForStates(20));
    const QImage picture = View()->GetPicture();
    Trigger(CMainFrame::kStop);
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
    ExpectSameBodies(CopyBodies(*Doc()), initial);
    // Something was drawn on the black background.
    bool coloured = false;
    for (int y = 0; y < picture.height() && !coloured; y += 2) {
        for (int x = 0; x < picture.width() && !coloured; x += 2) {
            coloured = (picture.pixel(x, y) & 0xFFFFFF) != 0;
        }
    }
    EXPECT_TRUE(coloured);
}

TEST_F(CMainFrameRunThreads, EachRunAndSingleStepTakesTheComputeThreadSetting) {
    // Without a setting the force loop leaves four cores to the display, this thread and X.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int automatic = cores > 0 ? std::max(1, cores - 4) : 0;
    struct Case {
        const char* name;
        QVariant setting; // invalid: no setting at all
        int expected;
    };
    const Case cases[] = {
        {"no setting", QVariant(), automatic},
        {"three", QVariant(3), 3},
        {"three as text", QVariant(QStringLiteral("3")), 3},
        {"0, the engine's own choice", QVariant(0), 0},
        {"negative", QVariant(-2), 0},
        {"not a number", QVariant(QStringLiteral("muchos")), automatic},
    };
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    // A count none of the cases expects, so that only the frame can have put the right one there.
    constexpr int kElsewhere = 97;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QSettings settings;
            if (c.setting.isValid()) {
                settings.setValue("Settings/ComputeThreads", c.setting);
            } else {
                settings.remove("Settings/ComputeThreads");
            }
        }
        EXPECT_EQ(CMainFrame::GetComputeThreadSetting(), c.expected);
        Engine().SetThreadCount(kElsewhere);
        Trigger(CMainFrame::kRun);
        ASSERT_TRUE(Frame()->IsRunInProgress());
        Trigger(CMainFrame::kPause);
        ASSERT_FALSE(Frame()->IsRunInProgress());
        EXPECT_EQ(Engine().GetThreadCount(), c.expected);

        Engine().SetThreadCount(kElsewhere);
        const double before = Engine().GetSimulatedTime();
        Trigger(CMainFrame::kStepOnce);
        EXPECT_GT(Engine().GetSimulatedTime(), before);
        EXPECT_EQ(Engine().GetThreadCount(), c.expected);
        Trigger(CMainFrame::kStop);
    }
}

} // namespace

// "Colisiones: fusionar" during a run: the light body is absorbed and goes as "&Borrar" takes it
// (a copy of it is forgotten), the status bar says who absorbed whom, and a stop brings the
// scenario back.
TEST_F(CMainFrameRunThreads, MergingOnContactAbsorbsTheLighterBodyDuringARun) {
    ASSERT_TRUE(Start());
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kSeconds);
    step.SetValue(30.0);
    ASSERT_EQ(Doc()->SetTimeStep(step), 0);
    CCelestialBody light;
    light.SetName("Pequeño");
    light.SetMass(7.0e22);
    light.SetRadius(1.7e6);
    light.SetPosition(2.0e7, 0, 0);
    light.SetVelocity(-1500.0, 0, 0);
    CCelestialBody heavy;
    heavy.SetName("Grande");
    heavy.SetMass(6.0e24);
    heavy.SetRadius(6.4e6);
    ASSERT_EQ(Doc()->InsertBody(light), 0);
    ASSERT_EQ(Doc()->InsertBody(heavy), 1);
    Doc()->SetActiveBodyById(0);
    View()->OnEditCopy();
    ASSERT_TRUE(View()->HasCopiedBody());

    QAction* merge = Frame()->GetAction(CMainFrame::kOptionsMergeOnContact);
    ASSERT_TRUE(merge->isCheckable());
    EXPECT_FALSE(merge->isChecked());
    Trigger(CMainFrame::kOptionsMergeOnContact);
    EXPECT_TRUE(Doc()->GetMergeOnContact());
    EXPECT_TRUE(merge->isChecked());
    EXPECT_TRUE(Frame()->GetMergeText().isEmpty());

    Trigger(CMainFrame::kRun);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Frame()->GetMergeText() == QStringLiteral("Fusión: Grande absorbe a Pequeño"); }));
    EXPECT_TRUE(Frame()->IsRunInProgress());
    EXPECT_EQ(Doc()->GetBodyCount(), 1);
    EXPECT_FALSE(View()->HasCopiedBody());
    EXPECT_EQ(Doc()->GetActiveBodyId(), -1);
    EXPECT_TRUE(Pane(CMainFrame::kPaneBodyName).isEmpty());
    EXPECT_EQ(Pane(0), QStringLiteral("Simulando..."));
    EXPECT_EQ(m_sink->Messages(), std::vector<std::string>{});

    Trigger(CMainFrame::kStop);
    EXPECT_EQ(Doc()->GetBodyCount(), 2);
    // The next run starts from the scenario again: the old merge is no news.
    Trigger(CMainFrame::kRun);
    EXPECT_TRUE(Frame()->GetMergeText().isEmpty());
    Trigger(CMainFrame::kStop);

    // Off again: the choice is the document's.
    Trigger(CMainFrame::kOptionsMergeOnContact);
    EXPECT_FALSE(Doc()->GetMergeOnContact());
}
