// The plot: where each sample lands, what scrolling and clipping do, the scales that draw no
// value, and the mouse readout.
#include "graphs/CGraphWnd.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kRed = 0x0000FF; // 0x00BBGGRR
const QRgb kRedPixel = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrey = qRgb(150, 150, 150);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pixels of a colour other than the background and the axes: the samples drawn.
int SamplePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000;
            count += pixel != kBlack && pixel != kGrey;
        }
    }
    return count;
}

class CGraphWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_plot.resize(300, 101);
        m_plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_plot));
    }
    QRgb At(int x, int y) { return m_plot.Render().pixel(x, y) | 0xFF000000; }
    CGraphWnd m_plot;
};

TEST_F(CGraphWndTest, HeightOf101PutsTheAxisOnRow51) {
    EXPECT_EQ(m_plot.GetOriginY(), 51);
    const QImage image = m_plot.Render();
    EXPECT_EQ(image.pixel(100, 51) | 0xFF000000, kGrey);
    EXPECT_EQ(image.pixel(100, 50) | 0xFF000000, kBlack);
    EXPECT_EQ(image.pixel(CGraphWnd::kOriginX, 10) | 0xFF000000, kGrey) << "vertical axis";
    EXPECT_EQ(SamplePixels(image), 0) << "a new plot draws only the axes";
}

TEST_F(CGraphWndTest, ValuesLandAboveAndBelowTheAxisByWholeScaleUnits) {
    m_plot.SetYScale(2.0);
    // One unit above, two and a half below (truncated to two), a fraction (on the axis), a gap.
    const std::vector<double> values = {2.0, -5.0, 1.9, kNaN, -2.0};
    EXPECT_EQ(0, m_plot.SetSeries(0, values.data(), static_cast<int>(values.size()), kRed));
    const int axis = m_plot.GetOriginY();
    EXPECT_EQ(At(5, axis - 1), kRedPixel);
    EXPECT_EQ(At(6, axis + 2), kRedPixel);
    EXPECT_EQ(At(7, axis), kRedPixel);
    EXPECT_EQ(At(9, axis + 1), kRedPixel);
    EXPECT_EQ(SamplePixels(m_plot.Render()), 4) << "the NaN is a gap";
}

TEST_F(CGraphWndTest, TheHorizontalOffsetShiftsSamplesToTheOriginColumn) {
    std::vector<double> values(50, 0.0);
    values[7] = 3.0;
    EXPECT_EQ(0, m_plot.SetSeries(2, values.data(), 50, kRed));
    m_plot.SetHorizontalOffset(7);
    EXPECT_EQ(At(CGraphWnd::kOriginX, m_plot.GetOriginY() - 3), kRedPixel);
    m_plot.SetHorizontalOffset(50);
    EXPECT_EQ(SamplePixels(m_plot.Render()), 0) << "an offset of the count draws nothing";
}

TEST_F(CGraphWndTest, SamplesStopAtTheRightEdgeAndHugeValuesAreClippedSafely) {
    std::vector<double> values(1000, 1.0);
    values[3] = 1e300; // far above the window
    values[4] = -std::numeric_limits<double>::infinity();
    values[5] = std::numeric_limits<double>::max();
    EXPECT_EQ(0, m_plot.SetSeries(0, values.data(), 1000, kRed));
    m_plot.SetYScale(1e-300); // value / scale overflows an int, and a double too
    const QImage image = m_plot.Render();
    EXPECT_EQ(SamplePixels(image), 0) << "every sample is beyond the top or bottom row";
    m_plot.SetYScale(1.0);
    const QImage shown = m_plot.Render();
    EXPECT_EQ(shown.pixel(299, m_plot.GetOriginY() - 1) | 0xFF000000, kRedPixel) << "the last column";
    EXPECT_EQ(SamplePixels(shown), 300 - CGraphWnd::kOriginX - 3);
    EXPECT_EQ(m_plot.RowOf(1e300), m_plot.GetOriginY() - (101 + 51 + 1));
}

TEST_F(CGraphWndTest, AScaleOfZeroOrNaNDrawsTheAxesOnly) {
    const std::vector<double> values = {0.0, 1.0, -1.0, 5.0};
    EXPECT_EQ(0, m_plot.SetSeries(0, values.data(), 4, kRed));
    for (double scale : {0.0, kNaN}) {
        m_plot.SetYScale(scale);
        const QImage image = m_plot.Render();
        EXPECT_EQ(SamplePixels(image), 0) << "scale " << scale;
        EXPECT_EQ(image.pixel(100, m_plot.GetOriginY()) | 0xFF000000, kGrey);
        EXPECT_EQ(m_plot.RowOf(1.0), INT_MIN);
    }
}

TEST_F(CGraphWndTest, LaterSlotsPaintOverEarlierOnesAndClearingEmptiesAll) {
    const std::vector<double> values = {1.0};
    EXPECT_EQ(0, m_plot.SetSeries(0, values.data(), 1, kRed));
    EXPECT_EQ(0, m_plot.SetSeries(9, values.data(), 1, 0xFF0000)); // blue
    EXPECT_EQ(At(5, m_plot.GetOriginY() - 1), qRgb(0, 0, 255));
    EXPECT_EQ(m_plot.SetSeries(10, values.data(), 1, kRed), -1);
    m_plot.ClearSeries();
    EXPECT_EQ(SamplePixels(m_plot.Render()), 0);
    EXPECT_EQ(m_plot.GetCount(0), -1);
}

struct ReadoutCase {
    const char* name;
    int column;
    int row;
    int offset;
    double xScale;
    double yScale;
    const char* expected;
};

void PrintTo(const ReadoutCase& c, std::ostream* out) {
    *out << c.name;
}

class Readout : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(Readout, PrintsTheTimeAndValueUnderThePoint) {
    const ReadoutCase& c = GetParam();
    CGraphWnd plot;
    plot.resize(300, 101); // axis on row 51
    plot.SetOriginY(51);
    plot.SetHorizontalOffset(c.offset);
    plot.SetXScale(c.xScale);
    plot.SetYScale(c.yScale);
    EXPECT_EQ(plot.ReadoutAt(QPoint(c.column, c.row)).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Readout,
    ::testing::Values(ReadoutCase{"OriginColumn", 5, 51, 0, 1.0, 1.0, "x:0   y:0.000e+00"},
                      ReadoutCase{"ScaleThree", 25, 51, 0, 3.0, 1.0, "x:60   y:0.000e+00"},
                      ReadoutCase{"TenRowsUpScaleTwo", 5, 41, 0, 1.0, 2.0, "x:0   y:2.000e+01"},
                      ReadoutCase{"BelowTheAxis", 5, 61, 0, 1.0, 0.5, "x:0   y:-5.000e+00"},
                      ReadoutCase{"HalfAnHour", 6, 51, 0, 0.5, 1.0, "x:0.500   y:0.000e+00"},
                      ReadoutCase{"HalfAnHourWhole", 7, 51, 0, 0.5, 1.0, "x:1   y:0.000e+00"},
                      ReadoutCase{"ScrolledLongRun", 5, 51, 100000, 1e6, 1.0, "x:100000000000   y:0.000e+00"},
                      ReadoutCase{"LeftOfTheAxis", 0, 51, 0, 1.0, 1.0, "x:-5   y:0.000e+00"}),
    [](const ::testing::TestParamInfo<ReadoutCase>& info) { return std::string(info.param.name); });

TEST_F(CGraphWndTest, TheMouseReadoutIsPaintedOverTheKeptPicture) {
    m_plot.SetXScale(2.0);
    // Sent straight to the plot: moving the X pointer depends on where the window landed.
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 41), m_plot.mapToGlobal(QPointF(25, 41)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&m_plot, &move);
    EXPECT_EQ(m_plot.GetReadout().toStdString(), "x:40   y:1.000e+01");
    // The move asks only for a repaint of the readout's corner; the picture is taken once it shows.
    const auto readoutShown = [&] {
        const QImage shown = m_plot.grab().toImage();
        int light = 0;
        for (int y = CGraphWnd::kReadoutAt; y < CGraphWnd::kReadoutAt + 14; ++y) {
            for (int x = CGraphWnd::kReadoutAt; x < CGraphWnd::kReadoutAt + 60; ++x) {
                light += qGray(shown.pixel(x, y)) > 100;
            }
        }
        return light > 10;
    };
    EXPECT_TRUE(QTest::qWaitFor(readoutShown)) << "light grey text in the top-left corner";
    EXPECT_EQ(SamplePixels(m_plot.Render()), 0) << "the readout is not part of the plot's picture";
}

// The legend on the screen: a line per named series, a swatch of its colour, in the top-right
// corner; the plot's own picture stays without it.
TEST_F(CGraphWndTest, TheLegendNamesEachSeriesInItsColour) {
    const std::vector<double> data(50, 0.0);
    struct Entry {
        const char* name; // empty: a series without a name, left out of the legend
        int colour;
    };
    const std::vector<std::vector<Entry>> cases = {
        {{"Tierra", 0xFF0000}},
        {{"Sol", 0x00FFFF}, {"", kRed}, {"Luna", 0x808080}, {"Sombra", 0x000000}},
        {{"A", kRed}, {"B", kRed}}, // two bodies of one colour
    };
    for (const std::vector<Entry>& entries : cases) {
        SCOPED_TRACE(entries.size());
        m_plot.ClearSeries();
        std::vector<CGraphLegend::Entry> named;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(0, m_plot.SetSeries(static_cast<int>(i), data.data(), 50, entries[i].colour,
                                          QString::fromUtf8(entries[i].name)));
            if (*entries[i].name) {
                named.push_back({QString::fromUtf8(entries[i].name), entries[i].colour});
            }
        }
        const std::vector<CGraphLegend::Entry> shown = m_plot.GetLegendEntries();
        ASSERT_EQ(shown.size(), named.size());
        const QRect legend = m_plot.GetLegendRect();
        ASSERT_FALSE(legend.isEmpty());
        EXPECT_TRUE(m_plot.rect().contains(legend));
        EXPECT_EQ(legend.right(), m_plot.width() - 1 - CGraphWnd::kLegendMargin) << "in the top-right corner";
        const QImage screen = m_plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = m_plot.Render();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].name, named[i].name);
            const QRect swatch =
                CGraphLegend::SwatchRect(shown, m_plot.font(), m_plot.height() - 2 * CGraphWnd::kLegendMargin,
                                         legend.topLeft(), static_cast<int>(i));
            ASSERT_TRUE(legend.contains(swatch));
            const int c = named[i].colour;
            EXPECT_EQ(screen.pixel(swatch.center()) | 0xFF000000, qRgb(c & 0xFF, (c >> 8) & 0xFF, c >> 16))
                << named[i].name.toStdString();
            EXPECT_EQ(screen.pixel(swatch.topLeft()) | 0xFF000000, kGrey) << "framed, so black shows too";
            // The name, in the readout's grey, right of its swatch.
            bool ink = false;
            for (int x = swatch.right() + 1; x < legend.right(); ++x) {
                for (int y = swatch.top(); y <= swatch.bottom(); ++y) {
                    ink = ink || (screen.pixel(x, y) | 0xFF000000) != kBlack;
                }
            }
            EXPECT_TRUE(ink) << named[i].name.toStdString();
        }
        EXPECT_EQ(picture.pixel(legend.center()) | 0xFF000000, kBlack) << "the picture itself has no legend";
    }
    m_plot.ClearSeries();
    EXPECT_TRUE(m_plot.GetLegendRect().isEmpty());
}

// "Ajustar": every sample shown lands inside the plot, the highest and lowest near its edges (a
// flat curve and its axis); nothing to spread leaves the scale alone.
TEST_F(CGraphWndTest, FitSpreadsTheSamplesShownOverTheRows) {
    struct Case {
        const char* label;
        std::vector<double> values;
        int offset;
        bool fits;
    };
    std::vector<double> rising(400);
    for (std::size_t i = 0; i < rising.size(); ++i) {
        rising[i] = 2.0e4 + 100.0 * static_cast<double>(i); // a comet's speed, m/s
    }
    std::vector<double> late = rising;
    late.back() = 1.0e9; // beyond the plot's width: not shown, so not fitted
    const std::vector<Case> cases = {
        {"positive", rising, 0, true},
        {"negative", {-5.0, -1.0e3, -20.0, -7.5e2}, 0, true},
        {"both ways", {3.0, -1.0, 2.5, -0.5, kNaN, 1.0}, 0, true},
        {"tiny", {1e-300, 3e-300, 2e-300}, 0, true},
        {"huge", {1.7e308, -1.7e308}, 0, true},
        {"unseen sample", late, 0, true},
        {"scrolled", rising, 150, true},
        {"flat", {5.0, 5.0, 5.0}, 0, true},
        {"flat below", {-2.0e-3, -2.0e-3}, 0, true},
        {"far from 0", {1.0e20, 1.0e20 + 1.0e6}, 0, true},
        {"all zero", {0.0, 0.0, 0.0}, 0, false},
        {"only gaps", {kNaN, kNaN}, 0, false},
        {"scrolled past", {1.0, 2.0}, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_plot.ClearSeries();
        m_plot.SetYScale(1.0);
        m_plot.SetHorizontalOffset(c.offset);
        EXPECT_EQ(0, m_plot.SetSeries(3, c.values.data(), static_cast<int>(c.values.size()), kRed));
        double scale = -1.0;
        int origin = -1;
        ASSERT_EQ(m_plot.FitRange(scale, origin), c.fits);
        if (!c.fits) {
            continue;
        }
        ASSERT_GT(scale, 0.0);
        m_plot.SetYScale(scale);
        m_plot.SetOriginY(origin);
        int top = INT_MAX;
        int bottom = INT_MIN;
        for (int column = 0; CGraphWnd::kOriginX + column < m_plot.width(); ++column) {
            const std::size_t index = static_cast<std::size_t>(column + c.offset);
            if (index >= c.values.size() || std::isnan(c.values[index])) {
                continue;
            }
            const int row = m_plot.RowOf(c.values[index]);
            EXPECT_GE(row, 0) << index;
            EXPECT_LT(row, m_plot.height()) << index;
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
        // The extremes, or a flat curve and its axis, reach the free rows.
        if (origin >= 0 && origin < m_plot.height()) {
            top = std::min(top, origin);
            bottom = std::max(bottom, origin);
        }
        EXPECT_LE(top, CGraphWnd::kFitMargin + 1);
        EXPECT_GE(bottom, m_plot.height() - 2 - CGraphWnd::kFitMargin);
    }
}

} // namespace
