#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

#include <cstddef>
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
    // A picture opened for drawing: its pixels, size and ratio read once, since every access
    // to a QImage checks for sharing. Valid while the picture is neither resized nor copied.
    class Canvas {
    public:
        explicit Canvas(QImage& picture);
        QRgb* Row(int y) const { return m_bits + std::ptrdiff_t(y) * m_stride; }

        QImage& m_image;
        QRgb* m_bits;
        std::ptrdiff_t m_stride; // in pixels
        int m_width;             // device pixels
        int m_height;            //
        double m_ratio;          // device pixels per logical pixel
    };

    // The circle whose box starts at (left, top) and is 2r pixels wide and high, right and
    // bottom edges excluded: a black outline filled with fill.
    void Circle(Canvas& canvas, int left, int top, int r, QRgb fill);
    // A line from a to b, both ends included.
    void Line(Canvas& canvas, const QPoint& a, const QPoint& b, QRgb colour) const;
    static void HorizontalLine(Canvas& canvas, int x0, int x1, int y, QRgb colour); // x0..x1 included
    static void VerticalLine(Canvas& canvas, int x, int y0, int y1, QRgb colour);   // y0..y1 included
    static void Pixel(Canvas& canvas, int x, int y, QRgb colour);

    // The same on a picture opened for this one primitive.
    void Circle(QImage& image, int left, int top, int r, QRgb fill) {
        Canvas canvas(image);
        Circle(canvas, left, top, r, fill);
    }
    void Line(QImage& image, const QPoint& a, const QPoint& b, QRgb colour) const {
        Canvas canvas(image);
        Line(canvas, a, b, colour);
    }
    static void HorizontalLine(QImage& image, int x0, int x1, int y, QRgb colour) {
        Canvas canvas(image);
        HorizontalLine(canvas, x0, x1, y, colour);
    }
    static void VerticalLine(QImage& image, int x, int y0, int y1, QRgb colour) {
        Canvas canvas(image);
        VerticalLine(canvas, x, y0, y1, colour);
    }
    static void Pixel(QImage& image, int x, int y, QRgb colour) {
        Canvas canvas(image);
        Pixel(canvas, x, y, colour);
    }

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
