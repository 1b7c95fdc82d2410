/*
 * Checks the pace of a run: the settings in the speed menu, the two keys that step through them,
 * and the rate a real run then keeps. One setting shows in three places, the checked command, the
 * engine's step rate and a status bar label, and the fixture has a reader for the first and the
 * last. The maximum setting goes with a rate of 0.0, which is no limit rather than a standstill.
 */
#include "ShellTestSupport.h"

#include "shell/CCommandTable.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <chrono>
#include <cmath>

namespace {

class CMainFrameSpeed : public AppTest {
protected:
    QAction* Action(CCommandId id) const { return Frame()->GetAction(CommandValue(id)); }
    // A label that is not found reads as an empty text, so the comparison fails with a message
    // instead of the test crashing.
    QString SpeedPane() const {
        auto* pane = Frame()->statusBar()->findChild<QLabel*>(QStringLiteral("paneSpeed"));
        return pane ? pane->text() : QString();
    }
    void Press(Qt::Key key) {
        QApplication::setActiveWindow(Frame());
        ASSERT_TRUE(Frame()->isActiveWindow());
        QTest::keyClick(Frame(), key, Qt::ControlModifier);
    }
    // The checked setting of "Velocidad", or none.
    CCommandId Checked() const {
        for (const CCommandTable::Speed& speed : CCommandTable::Speeds()) {
            if (Action(speed.id)->isChecked()) {
                return speed.id;
            }
        }
        // Separator is no speed setting, so it can stand for "none checked" without being taken
        // for one.
        return CCommandId::Separator;
    }
};

} // namespace

TEST_F(CMainFrameSpeed, TheMenuOffersEverySettingUnderSimulacion) {
    ASSERT_TRUE(Start());
    QMenu* speed = Frame()->menuBar()->findChild<QMenu*>(QStringLiteral("speedMenu"));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->title(), QStringLiteral("&Velocidad"));
    QStringList texts;
    for (QAction* action : speed->actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    EXPECT_EQ(texts, (QStringList{"&Máxima", "&1000 pasos por segundo", "1&00 pasos por segundo",
                                  "10 &pasos por segundo", "Más &rápida", "Más &lenta"}));
    // The default is today's pace.
    EXPECT_EQ(Checked(), CCommandId::SpeedMaximum);
    EXPECT_EQ(Engine().GetStepRate(), 0.0);
    EXPECT_EQ(SpeedPane(), QStringLiteral("Velocidad: máxima"));
}

TEST_F(CMainFrameSpeed, TheKeysStepThroughTheSettingsAndStopAtEitherEnd) {
    ASSERT_TRUE(Start());
    struct Case {
        Qt::Key key;
        CCommandId checked;
        double rate;
        const char* pane;
    };
    // The rows build on each other and start from the maximum. Comma slows down, 0.0 to 1000 to
    // 100 to 10, and period climbs back; the repeated row at either end shows that a further key
    // changes nothing.
    const Case cases[] = {
        {Qt::Key_Comma, CCommandId::Speed1000, 1000.0, "Velocidad: 1000 pasos/s"},
        {Qt::Key_Comma, CCommandId::Speed100, 100.0, "Velocidad: 100 pasos/s"},
        {Qt::Key_Comma, CCommandId::Speed10, 10.0, "Velocidad: 10 pasos/s"},
        {Qt::Key_Comma, CCommandId::Speed10, 10.0, "Velocidad: 10 pasos/s"},
        {Qt::Key_Period, CCommandId::Speed100, 100.0, "Velocidad: 100 pasos/s"},
        {Qt::Key_Period, CCommandId::Speed1000, 1000.0, "Velocidad: 1000 pasos/s"},
        {Qt::Key_Period, CCommandId::SpeedMaximum, 0.0, "Velocidad: máxima"},
        {Qt::Key_Period, CCommandId::SpeedMaximum, 0.0, "Velocidad: máxima"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        Press(c.key);
        EXPECT_EQ(Checked(), c.checked);
        EXPECT_EQ(Engine().GetStepRate(), c.rate);
        EXPECT_EQ(SpeedPane(), QString::fromUtf8(c.pane));
    }
}

TEST_F(CMainFrameSpeed, ARunAtTenStepsASecondIsHeldToThemAndPausesAtOnce) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    EXPECT_EQ(0, Frame()->SwitchMainView(CMainFrame::kViewSimulation2d));
    Action(CCommandId::Speed10)->trigger();
    ASSERT_EQ(Engine().GetStepRate(), 10.0);
    // Simulated seconds per step, so simulated time divided by it gives the number of steps taken.
    const double dt = Doc()->GetTimeStep().GetValueSI();
    // Taken before the run starts, and read again after the steps are counted, so the measured
    // span covers all the counted steps.
    const auto started = std::chrono::steady_clock::now();
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().GetSimulatedTime() >= 3 * dt; }, 30000));
    // Rounded, because a sum of time steps divided by one step may miss the whole number by a
    // little.
    const long long steps = std::llround(Engine().GetSimulatedTime() / dt);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // If 0.35 s have passed, at most floor(3.5) + 2 = 5 steps are allowed. Only the upper limit is
    // checked here, so a slow machine does not fail it.
    EXPECT_LE(steps, std::floor(10.0 * elapsed) + 2) << "after " << elapsed << " s";

    // Asleep between steps, the run still pauses as soon as asked.
    const auto asked = std::chrono::steady_clock::now();
    Action(CCommandId::Pause)->trigger();
    // No events are processed between the trigger and this line: the pause has to be complete when
    // the command returns.
    EXPECT_FALSE(Frame()->IsRunInProgress());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count(), 5.0);
    EXPECT_EQ(Pane(0), QStringLiteral("Pausa"));
}
