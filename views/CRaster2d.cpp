#include "views/CRaster2d.h"

#include <QPainter>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace {

// The picture's pixels, fetched once per primitive: every scanLine() call checks for sharing.
struct Pixels {
    explicit Pixels(QImage& image)
        : bits(reinterpret_cast<QRgb*>(image.bits())), stride(image.bytesPerLine() / int(sizeof(QRgb))) {}
    QRgb* Row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
    QRgb* bits;
    int stride;
};

} // namespace

const std::vector<CRaster2d::Span>& CRaster2d::Shape(int r) {
    auto found = m_shapes.find(r);
    if (found != m_shapes.end()) {
        return found->second;
    }
    // Let QPainter rasterise the circle once, outline black, inside white, on transparent.
    const int size = 2 * r + 1;
    QImage shape(size, size, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(0, 0, 2 * r - 1, 2 * r - 1));
    }
    std::vector<Span> spans;
    for (int y = 0; y < size; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        int x = 0;
        while (x < size) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            const bool fill = qRed(row[x]) != 0;
            const int start = x;
            while (x < size && qAlpha(row[x]) != 0 && (qRed(row[x]) != 0) == fill) {
                ++x;
            }
            spans.push_back(Span{y, start, x - 1, fill});
        }
    }
    return m_shapes.emplace(r, std::move(spans)).first->second;
}

void CRaster2d::Circle(QImage& image, int left, int top, int r, QRgb fill) {
    const int w = image.width();
    const int h = image.height();
    if (r < 1 || left > w || top > h || left + 2 * r < 0 || top + 2 * r < 0) {
        return;
    }
    if (r > kMaxCachedRadius) {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setBrush(QColor::fromRgb(fill));
        painter.drawEllipse(QRect(left, top, 2 * r - 1, 2 * r - 1));
        return;
    }
    const QRgb outline = qRgb(0, 0, 0);
    const Pixels pixels(image);
    for (const Span& span : Shape(r)) {
        const int y = top + span.y;
        if (y < 0 || y >= h) {
            continue;
        }
        const int x0 = std::max(0, left + span.x0);
        const int x1 = std::min(w - 1, left + span.x1);
        if (x0 > x1) {
            continue;
        }
        std::fill(pixels.Row(y) + x0, pixels.Row(y) + x1 + 1, span.fill ? fill : outline);
    }
}

void CRaster2d::Line(QImage& image, const QPoint& a, const QPoint& b, QRgb colour) const {
    const QRect bounds = image.rect();
    if (!bounds.contains(a) || !bounds.contains(b)) {
        // An arrow that leaves the picture: QPainter clips it without walking every pixel of a
        // line that may be millions of pixels long.
        QPainter painter(&image);
        painter.setPen(QColor::fromRgb(colour));
        painter.drawLine(a, b);
        return;
    }
    // Bresenham, both ends included.
    int x = a.x();
    int y = a.y();
    const int dx = std::abs(b.x() - x);
    const int dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1;
    const int sy = y < b.y() ? 1 : -1;
    int error = dx + dy;
    const Pixels pixels(image);
    for (;;) {
        pixels.Row(y)[x] = colour;
        if (x == b.x() && y == b.y()) {
            break;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void CRaster2d::HorizontalLine(QImage& image, int x0, int x1, int y, QRgb colour) {
    if (y < 0 || y >= image.height()) {
        return;
    }
    x0 = std::max(0, x0);
    x1 = std::min(image.width() - 1, x1);
    if (x0 <= x1) {
        const Pixels pixels(image);
        std::fill(pixels.Row(y) + x0, pixels.Row(y) + x1 + 1, colour);
    }
}

void CRaster2d::VerticalLine(QImage& image, int x, int y0, int y1, QRgb colour) {
    if (x < 0 || x >= image.width()) {
        return;
    }
    y0 = std::max(0, y0);
    y1 = std::min(image.height() - 1, y1);
    const Pixels pixels(image);
    for (int y = y0; y <= y1; ++y) {
        pixels.Row(y)[x] = colour;
    }
}

void CRaster2d::Pixel(QImage& image, int x, int y, QRgb colour) {
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = colour;
    }
}
