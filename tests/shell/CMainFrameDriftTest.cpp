// The energy drift beside the status bar's five panes, on the real main window during real runs:
// the figure from the recorded steps, red when large, its tool tip, and what shows without a
// recording and after the run.
#include "ShellTestSupport.h"

#include "shell/CStatusPanes.h"

#include <QLabel>

namespace {

class CMainFrameDrift : public AppTest {
protected:
    QLabel* DriftPane() const { return Frame()->GetPane(CMainFrame::kPaneDrift); }
    QString DriftText() const { return DriftPane()->text(); }
    bool Red() const { return DriftPane()->styleSheet().contains(QStringLiteral("red")); }
    bool WaitForFigure() const {
        return QTest::qWaitFor([&] { return DriftText().startsWith(QStringLiteral("ΔE/E₀ = ")); }, 20000);
    }
    void SetStep(CTimeMeasure::Unit unit, double value) const {
        CTimeMeasure step;
        step.SetUnit(unit);
        step.SetValue(value);
        ASSERT_EQ(0, Doc()->SetTimeStep(step));
    }
    // A planet grazing its star: at a step of a day RK4 gains or loses energy at every pass.
    void InsertClosePair() const {
        CCelestialBody star = MakeBody("Estrella", 2e30, CVector3(0, 0, 0), CVector3(0, 0, 0), 0x0000FFFF);
        CCelestialBody planet = MakeBody("Rasante", 6e24, CVector3(2e10, 0, 0), CVector3(0, 0, 1.5e5), 255);
        EXPECT_GE(Doc()->InsertBody(star), 0);
        EXPECT_GE(Doc()->InsertBody(planet), 0);
    }
};

TEST_F(CMainFrameDrift, TheSixthPaneSaysWhatTheFigureMeans) {
    ASSERT_TRUE(Start());
    QLabel* pane = DriftPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->toolTip(), QStringLiteral("Cambio relativo de la energía total desde el inicio; un valor "
                                              "grande indica un incremento de tiempo demasiado grande"));
    EXPECT_EQ(DriftText(), QString()); // nothing has run
    // After the five panes, never among them.
    for (int i = 0; i < CMainFrame::kPaneCount; ++i) {
        ASSERT_NE(Frame()->GetPane(i), nullptr);
        EXPECT_LT(Frame()->GetPane(i)->x(), pane->x()) << i;
    }
}

TEST_F(CMainFrameDrift, FormsOfTheFigure) {
    const struct {
        double drift;
        const char* text;
    } cases[] = {
        {-1.2e-14, "ΔE/E₀ = −1.2e-14"},
        {3.449e-7, "ΔE/E₀ = 3.4e-07"},
        {0.0, "ΔE/E₀ = 0.0e+00"},
        {1.05, "ΔE/E₀ = 1.1e+00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CStatusPanes::DriftText(c.drift).toStdString(), c.text);
    }
}

TEST_F(CMainFrameDrift, ARecordedRunShowsItsDriftRedWhenLargeAndKeepsItAfterTheStop) {
    ASSERT_TRUE(Start());
    InsertClosePair();
    SetStep(CTimeMeasure::kDays, 1.0);
    Trigger(CMainFrame::kRecord);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForFigure()) << DriftText().toStdString();
    // The pass at a day's step throws the energy far past the limit within a few hundred steps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Red(); }, 20000)) << DriftText().toStdString();
    Trigger(CMainFrame::kStop);
    const QString last = DriftText();
    EXPECT_TRUE(last.startsWith(QStringLiteral("ΔE/E₀ = "))) << last.toStdString();
    EXPECT_TRUE(Red());
    QApplication::processEvents();
    EXPECT_EQ(DriftText(), last); // the stopped run's figure stays until the next run

    // The same pair at a minute's step keeps its energy: black figure, well under the limit.
    SetStep(CTimeMeasure::kMinutes, 1.0);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Engine().GetHistoryCount() >= 50; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return DriftText() != last && DriftText().startsWith(QStringLiteral("ΔE/E₀ = ")); }, 20000));
    EXPECT_FALSE(Red()) << DriftText().toStdString();
    Trigger(CMainFrame::kStop);
}

TEST_F(CMainFrameDrift, AnUnrecordedRunShowsTheEnginesFigureRedForAGrazingPass) {
    ASSERT_TRUE(Start());
    InsertClosePair();
    SetStep(CTimeMeasure::kDays, 1.0);
    ASSERT_EQ(Engine().GetRecording(), 0);
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForFigure()) << DriftText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Red(); }, 20000)) << DriftText().toStdString();
    Trigger(CMainFrame::kStop);
    EXPECT_EQ(Engine().GetHistoryCount(), 0);
    const QString last = DriftText();
    EXPECT_TRUE(last.startsWith(QStringLiteral("ΔE/E₀ = "))) << last.toStdString();
}

} // namespace
