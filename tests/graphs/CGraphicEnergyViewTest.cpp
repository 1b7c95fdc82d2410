// The energy panel: each kind of series and its scale, the empty recording, too many bodies,
// bodies missing from records, and the colours.
#include "graphs/CGraphicEnergyView.h"

#include "graphs/RecordedRun.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using recorded::RecordedRun;

class CGraphicEnergyViewTest : public RecordedRun {
protected:
    std::vector<double> Generate(CGraphicEnergyView& view, int kind, int slot = 0) {
        view.GetKindList()->setCurrentIndex(kind);
        view.OnGenerate();
        return Series(view, 0, slot);
    }
};

TEST_F(CGraphicEnergyViewTest, TheListOffersTheBodiesSortedAndTheKindsInTheirOrder) {
    MakeOrbit();
    Insert("Luna", 7.3e22, {recorded::kRadius + 3.84e8, 0.0, 0.0}, {}, 0);
    CGraphicEnergyView view(&m_doc);
    ASSERT_EQ(view.GetBodyList()->count(), 3);
    EXPECT_EQ(view.GetBodyList()->item(0)->text().toStdString(), "Luna");
    EXPECT_EQ(view.GetBodyList()->item(2)->text().toStdString(), "Tierra");
    EXPECT_EQ(view.GetBodyList()->item(2)->data(Qt::UserRole).toInt(), m_earth);
    ASSERT_EQ(view.GetKindList()->count(), 3);
    EXPECT_EQ(view.GetKindList()->itemText(0).toStdString(), "Total");
    EXPECT_EQ(view.GetKindList()->itemText(1).toStdString(), "Cinética");
    EXPECT_EQ(view.GetKindList()->itemText(2).toStdString(), "Potencial");
    EXPECT_EQ(view.GetKindList()->currentIndex(), CGraphicEnergyView::kKinetic);
    EXPECT_EQ(ScaleText(view, 0), "");
}

TEST_F(CGraphicEnergyViewTest, EachKindPlotsTheRecordedEnergiesWithItsScale) {
    MakeOrbit(0.8); // an ellipse: the energies change along it
    Record(24);
    CGraphicEnergyView view(&m_doc);
    Select(view, {m_sun, m_earth}); // listed "Sol", "Tierra": slots 0 and 1

    const std::vector<double> kinetic = Generate(view, CGraphicEnergyView::kKinetic, 1);
    ASSERT_EQ(kinetic.size(), 24u);
    double largest = 0.0;
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(kinetic[i], Recorded(i, m_earth).GetKineticEnergy()) << "record " << i;
        largest = std::max(largest, kinetic[i]);
    }
    EXPECT_EQ(view.GetScale(0), largest);
    EXPECT_EQ(view.GetPlot(0)->GetYScale(), largest);
    char text[32];
    std::snprintf(text, sizeof text, "%.3e", largest);
    EXPECT_EQ(ScaleText(view, 0), text);

    const std::vector<double> total = Generate(view, CGraphicEnergyView::kTotal, 1);
    double magnitude = 0.0;
    for (int i = 0; i < 24; ++i) {
        EXPECT_DOUBLE_EQ(total[i], Recorded(i, m_earth).GetTotalEnergy());
        magnitude = std::max({magnitude, std::abs(total[i]), std::abs(Series(view, 0, 0)[i])});
    }
    ASSERT_LT(total[0], 0.0) << "a bound orbit";
    EXPECT_EQ(view.GetScale(0), magnitude);

    const std::vector<double> sunPotential = Generate(view, CGraphicEnergyView::kPotential, 0);
    const std::vector<double> potential = Series(view, 0, 1);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(potential[i], Recorded(i, m_earth).GetPotentialEnergy());
    }
    // The first series decides the potential scale: Sol's deepest value, not Tierra's.
    EXPECT_EQ(view.GetScale(0), -*std::min_element(sunPotential.begin(), sunPotential.end()));
}

TEST_F(CGraphicEnergyViewTest, ABodyAtRestLeavesTheKineticScaleAtOne) {
    Insert("Quieto", 5.0, {1.0, 2.0, 3.0}, {}, 0);
    Record(3);
    CGraphicEnergyView view(&m_doc);
    Select(view, {0});
    EXPECT_EQ(Generate(view, CGraphicEnergyView::kKinetic), std::vector<double>(3, 0.0));
    EXPECT_EQ(view.GetScale(0), 1.0);
    EXPECT_EQ(ScaleText(view, 0), "1.000e+00");
}

// A lone body has no potential energy: the potential scale comes out as 0.
TEST_F(CGraphicEnergyViewTest, AllPotentialsZeroGiveAScaleOfZeroAndOnlyTheAxes) {
    Insert("Solo", 5.0, {1.0, 0.0, 0.0}, {0.0, 0.0, 3.0}, 0x0000FF);
    Record(4);
    CGraphicEnergyView view(&m_doc);
    Select(view, {0});
    EXPECT_EQ(Generate(view, CGraphicEnergyView::kPotential), std::vector<double>(4, 0.0));
    EXPECT_EQ(view.GetScale(0), 0.0);
    EXPECT_EQ(ScaleText(view, 0), "0.000e+00");
    const QImage image = view.GetPlot(0)->Render();
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            ASSERT_NE(image.pixel(x, y) | 0xFF000000, qRgb(255, 0, 0)) << "no sample drawn";
        }
    }
}

TEST_F(CGraphicEnergyViewTest, WithoutARecordingGenerarSaysSoAndChangesNothing) {
    MakeOrbit();
    Record(2);
    CGraphicEnergyView view(&m_doc);
    Select(view, {m_earth});
    view.OnGenerate();
    const std::vector<double> before = Series(view, 0, 0);
    m_doc.GetSimulation().SetRecording(1); // pressed again: the recording is gone
    view.OnGenerate();
    ASSERT_EQ(m_sink.Messages().size(), 1u);
    EXPECT_EQ(m_sink.Messages()[0], "No se puede generar la gráfica,\nporque no se pulso en el botón de\n"
                                    "grabar en la barra de herramientas");
    EXPECT_EQ(Series(view, 0, 0), before);
}

TEST_F(CGraphicEnergyViewTest, NoBodySelectedClearsThePlot) {
    MakeOrbit();
    Record(2);
    CGraphicEnergyView view(&m_doc);
    Select(view, {m_earth});
    view.OnGenerate();
    EXPECT_EQ(0, view.SelectBody(m_earth, false));
    view.OnGenerate();
    for (int slot = 0; slot < CGraphWnd::kSlotCount; ++slot) {
        EXPECT_LE(view.GetPlot(0)->GetCount(slot), 0);
    }
    EXPECT_EQ(ScaleText(view, 0), "1.000e+00");
}

TEST_F(CGraphicEnergyViewTest, MoreThanTenBodiesPlotTheFirstTenAndSayItOnce) {
    for (int i = 0; i < 12; ++i) {
        const std::string name = "Cuerpo" + std::string(1, static_cast<char>('A' + i));
        Insert(name.c_str(), 1.0e20, {1.0e9 * (i + 1), 0.0, 0.0}, {0.0, 0.0, 10.0 * i}, i);
    }
    Record(2);
    CGraphicEnergyView view(&m_doc);
    for (int row = 0; row < 12; ++row) {
        view.GetBodyList()->item(row)->setSelected(true);
    }
    view.OnGenerate();
    ASSERT_EQ(m_sink.Messages().size(), 1u);
    EXPECT_EQ(m_sink.Messages()[0], "Solo se representan los primeros 10 objetos seleccionados.");
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(view.GetPlot(0)->GetCount(slot), 2) << slot;
        // In list order: "CuerpoA" .. "CuerpoJ", whose colours are their insertion numbers.
        EXPECT_EQ(view.GetPlot(0)->GetColour(slot), slot);
    }
}

TEST_F(CGraphicEnergyViewTest, BodiesMissingFromRecordsAreGapsWithTheirLatestColour) {
    MakeOrbit();
    Record(4);
    // Inserted half-way, with a colour changed after one more step.
    const int comet =
        Insert("Cometa", 1.0, {2.0 * recorded::kRadius, 0.0, 0.0}, {0.0, 0.0, 20000.0}, 0x00FF00);
    Steps(1);
    CCelestialBody changed;
    ASSERT_EQ(m_doc.GetBodyCopyById(comet, changed), 0);
    changed.SetColour(0x808080);
    m_doc.ModifyBody(changed);
    Steps(3);
    // A colour given after the recording is in no record: the series keeps the recorded one.
    changed.SetColour(0xABCDEF);
    m_doc.ModifyBody(changed);
    // In no record at all: the document's colour.
    const int late = Insert("Tardio", 1.0, {3.0 * recorded::kRadius, 0.0, 0.0}, {0.0, 0.0, 1.0e5}, 0x123456);
    CGraphicEnergyView view(&m_doc);
    Select(view, {comet, late}); // "Cometa" slot 0, "Tardio" slot 1

    const std::vector<double> series = Generate(view, CGraphicEnergyView::kKinetic, 0);
    ASSERT_EQ(series.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isnan(series[i])) << "record " << i;
    }
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(series[i], Recorded(i, comet).GetKineticEnergy()) << "record " << i;
    }
    EXPECT_EQ(view.GetPlot(0)->GetColour(0), 0x808080);
    const std::vector<double> none = Series(view, 0, 1);
    ASSERT_EQ(none.size(), 8u);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](double v) { return std::isnan(v); }));
    EXPECT_EQ(view.GetPlot(0)->GetColour(1), 0x123456);
    // Tardio's large speed is in no record, so it does not raise the scale.
    EXPECT_EQ(view.GetScale(0), *std::max_element(series.begin() + 4, series.end()));
}

TEST_F(CGraphicEnergyViewTest, TwoBodiesOfOneColourGiveTwoSeriesOfThatColour) {
    Insert("A", 1.0, {1.0e9, 0.0, 0.0}, {0.0, 0.0, 1.0}, 0x0000FF);
    Insert("B", 1.0, {-1.0e9, 0.0, 0.0}, {0.0, 0.0, 1.0}, 0x0000FF);
    Record(2);
    CGraphicEnergyView view(&m_doc);
    Select(view, {0, 1});
    view.OnGenerate();
    EXPECT_EQ(view.GetPlot(0)->GetColour(0), 0x0000FF);
    EXPECT_EQ(view.GetPlot(0)->GetColour(1), 0x0000FF);
}

} // namespace
