// The 2D view's own rasteriser against QPainter, which it stands in for.
#include "views/CRaster2d.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kFill = qRgb(255, 0, 0);
const QRgb kLine = qRgb(0, 255, 0);

QImage Blank(int w = 120, int h = 90) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    return image;
}

// The circle as the 2D view would draw it with QPainter: box from (left, top), 2r wide.
QImage PainterCircle(int left, int top, int r) {
    QImage image = Blank();
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setBrush(QColor::fromRgb(kFill));
    painter.drawEllipse(QRect(left, top, 2 * r - 1, 2 * r - 1));
    return image;
}

// A blank picture of logical size w x h at ratio 2.
QImage BlankAtTwo(int w = 120, int h = 90) {
    QImage image = Blank(2 * w, 2 * h);
    image.setDevicePixelRatio(2.0);
    return image;
}

// The pixels that are not the blank's background.
QRect Drawn(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(10, 20, 30)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

int Differences(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return count;
}

TEST(CRaster2d, CirclesMatchQPainterInsideAndAcrossTheEdges) {
    struct Case {
        int left, top, r;
    };
    const Case cases[] = {
        {50, 40, 2},       {50, 40, 3},   {20, 20, 5},    {30, 10, 12}, {10, 5, 40},
        {-4, 30, 6},       {100, 80, 9},  {-30, -30, 35}, {115, 2, 3}, // partly outside
        {-300, -300, 290}, {200, 200, 4},                              // the edge only / nothing
        {-250, -200, 300},                                             // larger than the cache keeps
    };
    CRaster2d raster;
    for (const Case& c : cases) {
        QImage ours = Blank();
        raster.Circle(ours, c.left, c.top, c.r, kFill);
        EXPECT_EQ(Differences(ours, PainterCircle(c.left, c.top, c.r)), 0)
            << c.left << "," << c.top << " r " << c.r;
    }
    // The cached shape serves a second circle just as well.
    QImage again = Blank();
    raster.Circle(again, 20, 20, 5, kFill);
    EXPECT_EQ(Differences(again, PainterCircle(20, 20, 5)), 0);
    EXPECT_EQ(again.pixel(24, 24), kFill);
    EXPECT_EQ(again.pixel(20, 24), kBlack);
}

TEST(CRaster2d, LinesIncludeBothEndsAndLongOnesAreClipped) {
    CRaster2d raster;
    struct Case {
        QPoint a, b;
    };
    const Case cases[] = {{{10, 10}, {40, 20}}, {{40, 20}, {10, 10}}, {{5, 80}, {5, 3}},
                          {{60, 60}, {61, 61}}, {{7, 7}, {7, 7}},     {{0, 89}, {119, 0}}};
    for (const Case& c : cases) {
        QImage image = Blank();
        raster.Line(image, c.a, c.b, kLine);
        EXPECT_EQ(image.pixel(c.a), kLine);
        EXPECT_EQ(image.pixel(c.b), kLine);
        // Every pixel drawn lies within half a pixel of the segment, and the count is the
        // Chebyshev length plus one: no gaps, no doubled steps.
        int drawn = 0;
        const QPointF d = c.b - c.a;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != kLine) {
                    continue;
                }
                ++drawn;
                const double length = std::hypot(d.x(), d.y());
                if (length > 0) {
                    const double distance = std::abs(d.x() * (y - c.a.y()) - d.y() * (x - c.a.x())) / length;
                    EXPECT_LE(distance, 0.75) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(drawn, std::max(std::abs(c.b.x() - c.a.x()), std::abs(c.b.y() - c.a.y())) + 1);
    }
    // An arrow of a fast body can end a billion pixels away: it is drawn up to the edge at once.
    QImage image = Blank();
    raster.Line(image, QPoint(10, 45), QPoint(1000000000, 45), kLine);
    EXPECT_EQ(image.pixel(10, 45), kLine);
    EXPECT_EQ(image.pixel(119, 45), kLine);
    EXPECT_NE(image.pixel(9, 45), kLine);
}

TEST(CRaster2d, AxisLinesAndPixelsClipToThePicture) {
    QImage image = Blank(50, 40);
    CRaster2d::HorizontalLine(image, -10, 100, 5, kLine);
    CRaster2d::VerticalLine(image, 7, -3, 2, kLine);
    CRaster2d::HorizontalLine(image, 0, 10, 40, kLine); // below the picture
    CRaster2d::VerticalLine(image, -1, 0, 39, kLine);   // left of it
    CRaster2d::Pixel(image, 49, 39, kLine);
    CRaster2d::Pixel(image, 50, 39, kLine);
    int drawn = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            drawn += image.pixel(x, y) == kLine;
        }
    }
    EXPECT_EQ(drawn, 50 + 3 + 1);
    EXPECT_EQ(image.pixel(0, 5), kLine);
    EXPECT_EQ(image.pixel(49, 5), kLine);
    EXPECT_EQ(image.pixel(7, 0), kLine);
    EXPECT_EQ(image.pixel(7, 2), kLine);
    EXPECT_EQ(image.pixel(49, 39), kLine);
}

} // namespace

namespace {

// On a high-density picture the primitives keep their logical size: lines, axes and pixels are
// their ratio-1 selves with every pixel a 2 x 2 block.
TEST(CRaster2d, AtRatioTwoEveryLogicalPixelIsABlock) {
    const std::function<void(QImage&)> draws[] = {
        [](QImage& i) { CRaster2d().Line(i, QPoint(10, 10), QPoint(40, 20), kLine); },
        [](QImage& i) { CRaster2d().Line(i, QPoint(5, 80), QPoint(5, 3), kLine); },
        [](QImage& i) { CRaster2d().Line(i, QPoint(0, 89), QPoint(119, 0), kLine); },
        [](QImage& i) { CRaster2d::HorizontalLine(i, -10, 200, 5, kLine); },
        [](QImage& i) { CRaster2d::HorizontalLine(i, 3, 30, 89, kLine); },
        [](QImage& i) { CRaster2d::VerticalLine(i, 119, -3, 20, kLine); },
        [](QImage& i) { CRaster2d::VerticalLine(i, 7, 80, 100, kLine); },
        [](QImage& i) { CRaster2d::Pixel(i, 0, 0, kLine); },
        [](QImage& i) { CRaster2d::Pixel(i, 119, 89, kLine); },
        [](QImage& i) { CRaster2d::Pixel(i, 120, 40, kLine); },
    };
    int n = 0;
    for (const auto& draw : draws) {
        QImage one = Blank();
        draw(one);
        QImage two = BlankAtTwo();
        draw(two);
        ASSERT_EQ(two.size(), QSize(240, 180));
        EXPECT_EQ(Differences(two, one.scaled(240, 180, Qt::IgnoreAspectRatio, Qt::FastTransformation)), 0)
            << "case " << n;
        ++n;
    }
    // A line that leaves the picture still reaches its edge, two device pixels thick.
    QImage two = BlankAtTwo();
    CRaster2d().Line(two, QPoint(10, 45), QPoint(1000000000, 45), kLine);
    EXPECT_EQ(two.pixel(239, 90) == kLine || two.pixel(239, 89) == kLine, true);
    EXPECT_EQ(Drawn(two).height(), 2);
    EXPECT_EQ(Drawn(two).right(), 239);
}

// Circles are rasterised at the device resolution, as QPainter draws them on such a picture,
// and fill the same 2r box of logical pixels as at ratio 1.
TEST(CRaster2d, AtRatioTwoCirclesAreSharpAndFillTheirBox) {
    struct Case {
        int left, top, r;
    };
    const Case cases[] = {{50, 40, 2}, {50, 40, 3}, {20, 20, 5}, {30, 10, 12}, {10, 5, 40}};
    CRaster2d raster;
    for (const Case& c : cases) {
        QImage ours = BlankAtTwo();
        raster.Circle(ours, c.left, c.top, c.r, kFill);
        const QRect box = Drawn(ours);
        EXPECT_EQ(box, QRect(2 * c.left, 2 * c.top, 4 * c.r, 4 * c.r)) << "r " << c.r;

        QImage painted = BlankAtTwo();
        {
            QPainter painter(&painted);
            painter.setPen(Qt::black);
            painter.setBrush(QColor::fromRgb(kFill));
            painter.drawEllipse(QRect(c.left, c.top, 2 * c.r - 1, 2 * c.r - 1));
        }
        painted.setDevicePixelRatio(1.0); // to be copied pixel for pixel
        const QRect paintedBox = Drawn(painted);
        ASSERT_EQ(paintedBox.size(), box.size()) << "r " << c.r;
        // Pixel for pixel QPainter's shape, moved onto the box.
        QImage moved = Blank(240, 180);
        {
            QPainter painter(&moved);
            painter.drawImage(box.topLeft(), painted, paintedBox);
        }
        EXPECT_EQ(Differences(ours, moved), 0) << "r " << c.r;
        // The outline is a logical pixel wide: two device pixels at the middle row's left end.
        const int middle = 2 * c.top + 2 * c.r;
        EXPECT_EQ(ours.pixel(box.left(), middle), kBlack) << "r " << c.r;
        EXPECT_EQ(ours.pixel(box.left() + 1, middle), kBlack) << "r " << c.r;
        EXPECT_EQ(ours.pixel(box.left() + 2, middle), kFill) << "r " << c.r;
    }
    // The same rasteriser back at ratio 1 draws ratio-1 circles again.
    QImage one = Blank();
    raster.Circle(one, 20, 20, 5, kFill);
    EXPECT_EQ(Differences(one, PainterCircle(20, 20, 5)), 0);
}

} // namespace
