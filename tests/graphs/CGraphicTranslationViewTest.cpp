// The translation panel: speed above and acceleration below in consecutive slots, their scales,
// at most five bodies, the empty recording.
#include "graphs/CGraphicTranslationView.h"

#include "graphs/RecordedRun.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using recorded::RecordedRun;

class CGraphicTranslationViewTest : public RecordedRun {};

TEST_F(CGraphicTranslationViewTest, SpeedAndAccelerationTakeConsecutiveSlotsOfTheTwoPlots) {
    MakeOrbit();
    Record(12);
    CGraphicTranslationView view(&m_doc);
    EXPECT_EQ(ScaleText(view, 0), "1");
    EXPECT_EQ(ScaleText(view, 1), "1");
    Select(view, {m_sun, m_earth}); // "Sol" first, "Tierra" second
    view.OnGenerate();
    for (int slot : {0, 2}) {
        EXPECT_EQ(view.GetPlot(0)->GetCount(slot), 12) << slot;
        EXPECT_LE(view.GetPlot(1)->GetCount(slot), 0) << slot;
    }
    for (int slot : {1, 3}) {
        EXPECT_EQ(view.GetPlot(1)->GetCount(slot), 12) << slot;
        EXPECT_LE(view.GetPlot(0)->GetCount(slot), 0) << slot;
    }
    EXPECT_EQ(view.GetPlot(0)->GetColour(2), recorded::kEarthColour);
    const std::vector<double> speed = Series(view, 0, 2);
    const std::vector<double> acceleration = Series(view, 1, 3);
    for (int i = 0; i < 12; ++i) {
        const CCelestialBody earth = Recorded(i, m_earth);
        EXPECT_EQ(speed[i], earth.GetVelocity().Length());
        EXPECT_EQ(acceleration[i], earth.GetAcceleration().Length());
        // A circle: the speed stays, and the pull is the Sun's at the radius.
        EXPECT_NEAR(speed[i], recorded::CircularSpeed(), 1e-6 * recorded::CircularSpeed());
    }
    const double pull = CIntegrator::kG * recorded::kSunMass / (recorded::kRadius * recorded::kRadius);
    EXPECT_NEAR(acceleration[0], pull, 1e-9 * pull);
    EXPECT_EQ(view.GetScale(0), *std::max_element(speed.begin(), speed.end()));
    // Accelerations below 1 m/s² leave the acceleration scale at its reset value.
    EXPECT_EQ(view.GetScale(1), 1.0);
    EXPECT_EQ(ScaleText(view, 1), "1.000e+00");
}

TEST_F(CGraphicTranslationViewTest, ABodyAtRestIsFlatOnTheAxis) {
    Insert("Quieto", 5.0, {1.0, 2.0, 3.0}, {}, 0x0000FF);
    Record(3);
    CGraphicTranslationView view(&m_doc);
    Select(view, {0});
    view.OnGenerate();
    EXPECT_EQ(Series(view, 0, 0), std::vector<double>(3, 0.0));
    EXPECT_EQ(Series(view, 1, 1), std::vector<double>(3, 0.0));
    EXPECT_EQ(view.GetScale(0), 1.0);
    const QImage image = view.GetPlot(0)->Render();
    EXPECT_EQ(image.pixel(CGraphWnd::kOriginX + 1, view.GetPlot(0)->GetOriginY()) | 0xFF000000,
              qRgb(255, 0, 0));
}

TEST_F(CGraphicTranslationViewTest, MoreThanFiveBodiesFillTheTenSlotsWithTheFirstFive) {
    for (int i = 0; i < 7; ++i) {
        const std::string name = "Cuerpo" + std::string(1, static_cast<char>('A' + i));
        Insert(name.c_str(), 1.0e20, {1.0e9 * (i + 1), 0.0, 0.0}, {0.0, 0.0, 1.0}, i);
    }
    Record(2);
    CGraphicTranslationView view(&m_doc);
    for (int row = 0; row < 7; ++row) {
        view.GetBodyList()->item(row)->setSelected(true);
    }
    view.OnGenerate();
    ASSERT_EQ(m_sink.Messages().size(), 1u);
    EXPECT_EQ(m_sink.Messages()[0], "Solo se representan los primeros 5 objetos seleccionados.");
    for (int body = 0; body < 5; ++body) {
        EXPECT_EQ(view.GetPlot(0)->GetColour(2 * body), body);
        EXPECT_EQ(view.GetPlot(1)->GetColour(2 * body + 1), body);
    }
}

TEST_F(CGraphicTranslationViewTest, WithoutARecordingGenerarSaysSo) {
    MakeOrbit();
    CGraphicTranslationView view(&m_doc);
    Select(view, {m_earth});
    view.OnGenerate();
    ASSERT_EQ(m_sink.Messages().size(), 1u);
    EXPECT_EQ(
        m_sink.Messages()[0],
        "No hay ningún dato de la simulación grabado.\nPulse el boton grabar y luego ejecute la simulación.");
    EXPECT_EQ(ScaleText(view, 0), "1") << "nothing changed";
}

TEST_F(CGraphicTranslationViewTest, TheHorizontalBarScrollsBothPlotsAndEachVerticalBarItsOwn) {
    MakeOrbit();
    Record(100);
    CGraphicTranslationView view(&m_doc);
    QScrollBar* horizontal = view.GetHorizontalBar();
    EXPECT_EQ(horizontal->maximum(), 100);
    horizontal->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view.GetPlot(0)->GetHorizontalOffset(), 10);
    EXPECT_EQ(view.GetPlot(1)->GetHorizontalOffset(), 10);
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(view.GetPlot(1)->GetHorizontalOffset(), 9);
    for (int i = 0; i < 20; ++i) {
        horizontal->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    EXPECT_EQ(view.GetPlot(0)->GetHorizontalOffset(), 100) << "not above the maximum";

    const int lowerOrigin = view.GetPlot(1)->GetOriginY();
    view.GetVerticalBar(0)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view.GetPlot(0)->GetOriginY(), view.GetVerticalBar(0)->value());
    EXPECT_EQ(view.GetPlot(1)->GetOriginY(), lowerOrigin);
    // Dragging the thumb moves nothing until it is let go.
    EXPECT_FALSE(view.GetVerticalBar(1)->hasTracking());
}

} // namespace
