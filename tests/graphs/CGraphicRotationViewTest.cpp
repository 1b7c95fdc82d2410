// The rotation panel: the angular velocity of a circle, the rate of change below checked on an
// ellipse, the gap at the origin, and no recording.
#include "graphs/CGraphicRotationView.h"

#include "units/CTimeCombo.h"

#include "graphs/RecordedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using recorded::RecordedRun;

class CGraphicRotationViewTest : public RecordedRun {};

TEST_F(CGraphicRotationViewTest, ACircleGivesAConstantAngularVelocityAndNoAcceleration) {
    MakeOrbit();
    Record(24);
    CGraphicRotationView view(&m_doc);
    EXPECT_EQ(ScaleText(view, 0), "");
    Select(view, {m_earth});
    view.OnGenerate();
    const std::vector<double> upper = Series(view, 0, 0);
    const std::vector<double> lower = Series(view, 1, 0);
    ASSERT_EQ(upper.size(), 24u);
    ASSERT_EQ(lower.size(), 24u);
    const double omega = recorded::CircularSpeed() / recorded::kRadius;
    for (int i = 0; i < 24; ++i) {
        const CCelestialBody earth = Recorded(i, m_earth);
        EXPECT_EQ(upper[i], earth.GetVelocity().Length() / earth.GetPosition().Length());
        EXPECT_NEAR(upper[i], omega, 1e-6 * omega);
        // A rate of change far below what one step of the angular velocity would show.
        EXPECT_LT(std::abs(lower[i]), 1e-9 * omega / recorded::kStep) << "record " << i;
    }
    EXPECT_EQ(view.GetPlot(0)->GetColour(0), recorded::kEarthColour);
    EXPECT_EQ(view.GetPlot(1)->GetColour(0), recorded::kEarthColour);
    EXPECT_EQ(ScaleText(view, 0), "1.000e+00");
    EXPECT_EQ(ScaleText(view, 1), "1.000e+00");
}

// The lower series is the derivative of the upper one: on an ellipse it must agree with a
// central difference of the upper series over the records.
TEST_F(CGraphicRotationViewTest, TheLowerPlotIsTheRateOfChangeOfTheUpperOnAnEllipse) {
    MakeOrbit(0.7);
    Record(400);
    CGraphicRotationView view(&m_doc);
    Select(view, {m_earth});
    view.OnGenerate();
    const std::vector<double> upper = Series(view, 0, 0);
    const std::vector<double> lower = Series(view, 1, 0);
    ASSERT_EQ(lower.size(), 400u);
    double largest = 0.0;
    for (double value : lower) {
        largest = std::max(largest, std::abs(value));
    }
    ASSERT_GT(largest, 0.0);
    for (int i = 1; i + 1 < 400; ++i) {
        const double difference = (upper[i + 1] - upper[i - 1]) / (2.0 * recorded::kStep);
        EXPECT_NEAR(lower[i], difference, 1e-4 * largest) << "record " << i;
    }
    EXPECT_EQ(view.GetScale(1), 1.0) << "rates far below 1 rad/s² leave the scale at 1";
}

// The Sun starts at rest at the origin, where no angle is defined; a body crossing the origin
// would divide its speed by 0.
TEST_F(CGraphicRotationViewTest, ABodyAtTheOriginIsAGapNotANaNInTheScale) {
    MakeOrbit();
    const int crossing = Insert("Paso", 1.0, {0.0, 0.0, 0.0}, {0.0, 3.0e4, 0.0}, 0);
    Record(3);
    CGraphicRotationView view(&m_doc);
    Select(view, {crossing});
    view.OnGenerate();
    EXPECT_TRUE(std::isnan(Series(view, 0, 0)[0])) << "not infinite";
    EXPECT_TRUE(std::isfinite(Series(view, 0, 0)[1]));
    EXPECT_EQ(view.GetScale(0), 1.0);
    EXPECT_EQ(0, view.SelectBody(crossing, false));
    Select(view, {m_sun});
    view.OnGenerate();
    const std::vector<double> upper = Series(view, 0, 0);
    ASSERT_EQ(upper.size(), 3u);
    EXPECT_TRUE(std::isnan(upper[0]));
    EXPECT_TRUE(std::isnan(Series(view, 1, 0)[0]));
    EXPECT_TRUE(std::isfinite(view.GetScale(0)));
    EXPECT_TRUE(std::isfinite(view.GetScale(1)));
    EXPECT_EQ(ScaleText(view, 0), "1.000e+00");
}

TEST_F(CGraphicRotationViewTest, TheSolarSystemsSunIsAGapInItsFirstRecord) {
    ASSERT_EQ(m_doc.LoadScenario(RUVO_SOURCE_DIR "/examples/sistema-solar.rvm"), 0);
    Record(2);
    CGraphicRotationView view(&m_doc);
    ASSERT_EQ(view.SelectBody(0), 0); // the Sun is the file's first body
    view.OnGenerate();
    EXPECT_TRUE(std::isnan(Series(view, 0, 0)[0]));
    EXPECT_TRUE(std::isfinite(view.GetScale(0)));
}

TEST_F(CGraphicRotationViewTest, WithoutARecordingTheSelectedBodiesGetEmptySeriesSilently) {
    MakeOrbit();
    Record(5);
    CGraphicRotationView view(&m_doc);
    Select(view, {m_sun, m_earth});
    view.OnGenerate();
    m_doc.GetSimulation().SetRecording(1); // the recording is cleared
    view.OnGenerate();
    EXPECT_TRUE(m_sink.Messages().empty());
    for (int plot : {0, 1}) {
        for (int slot = 0; slot < CGraphWnd::kSlotCount; ++slot) {
            EXPECT_LE(view.GetPlot(plot)->GetCount(slot), 0);
        }
        EXPECT_EQ(ScaleText(view, plot), "1.000e+00");
    }
    EXPECT_TRUE(view.GetTimes().empty());
}

TEST_F(CGraphicRotationViewTest, TheTimeUnitListFollowsTheMeasureWithTheStepsUnitSelected) {
    MakeOrbit();
    CGraphicRotationView view(&m_doc);
    const CTimeMeasure step = m_doc.GetTimeStep();
    ASSERT_EQ(view.GetTimeCombo()->count(), step.GetUnitCount());
    for (int unit = 0; unit < step.GetUnitCount(); ++unit) {
        EXPECT_EQ(view.GetTimeCombo()->itemText(unit).toStdString(), step.GetUnitNameText(unit));
    }
    EXPECT_EQ(view.GetTimeCombo()->currentIndex(), step.GetUnit());
    EXPECT_EQ(view.GetXScale(), step.GetValue());
    EXPECT_EQ(view.GetPlot(1)->GetXScale(), step.GetValue());
}

} // namespace
