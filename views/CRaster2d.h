#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

#include <map>
#include <vector>

// Draws the 2D view's few primitives straight into an RGB32 picture: outlined filled circles,
// arrow lines, axis lines and single pixels, without antialiasing and without a QPainter per
// primitive, which is what makes a thousand bodies a picture affordable. Circles come out as
// QPainter draws them (their shapes are rasterised once per radius by QPainter and cached).
// Owns that cache; not synchronised (the view's lock guards it).
//
// Coordinates are logical pixels of the picture, which may carry a device pixel ratio: on a
// picture of ratio 2 every logical pixel is a 2 x 2 block and a circle is rasterised at twice
// the size, so the view looks the same on a high-density screen, only sharper.
class CRaster2d {
public:
    // The circle whose box starts at (left, top) and is 2r pixels wide and high, right and
    // bottom edges excluded: a black outline filled with fill.
    void Circle(QImage& image, int left, int top, int r, QRgb fill);
    // A line from a to b, both ends included.
    void Line(QImage& image, const QPoint& a, const QPoint& b, QRgb colour) const;
    static void HorizontalLine(QImage& image, int x0, int x1, int y, QRgb colour); // x0..x1 included
    static void VerticalLine(QImage& image, int x, int y0, int y1, QRgb colour);   // y0..y1 included
    static void Pixel(QImage& image, int x, int y, QRgb colour);

private:
    // One run of pixels of a cached circle, in device pixels relative to its box's top-left.
    struct Span {
        int y;
        int x0;
        int x1; // included
        bool fill;
    };
    // Larger circles are rare (a "Volumen" body seen close up) and are drawn by QPainter.
    static constexpr int kMaxCachedRadius = 256;

    // The shapes for one device pixel ratio at a time; another ratio empties the cache.
    const std::vector<Span>& Shape(int r, double ratio);

    std::map<int, std::vector<Span>> m_shapes;
    double m_shapeRatio = 1.0;
};
