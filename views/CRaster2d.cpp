#include "views/CRaster2d.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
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

// The first device pixel of logical pixel v; held inside the int range for far-away bodies.
int ToDevice(int v, double ratio) {
    constexpr double kLimit = 2.0e9;
    return int(std::clamp(std::floor(double(v) * ratio), -kLimit, kLimit));
}

// Fills device pixels [x0, x1) x [y0, y1), clipped to the picture.
void FillDevice(QImage& image, int x0, int y0, int x1, int y1, QRgb colour) {
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(image.width(), x1);
    y1 = std::min(image.height(), y1);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const Pixels pixels(image);
    for (int y = y0; y < y1; ++y) {
        std::fill(pixels.Row(y) + x0, pixels.Row(y) + x1, colour);
    }
}

// Fills logical pixels x0..x1 by y0..y1, both included.
void FillLogical(QImage& image, int x0, int y0, int x1, int y1, QRgb colour) {
    const double ratio = image.devicePixelRatio();
    // At least one device pixel each way, should a ratio below 1 ever come along.
    const int dx0 = ToDevice(x0, ratio);
    const int dy0 = ToDevice(y0, ratio);
    FillDevice(image, dx0, dy0, std::max(dx0 + 1, ToDevice(x1 + 1, ratio)),
               std::max(dy0 + 1, ToDevice(y1 + 1, ratio)), colour);
}

} // namespace

const std::vector<CRaster2d::Span>& CRaster2d::Shape(int r, double ratio) {
    if (ratio != m_shapeRatio) {
        m_shapes.clear();
        m_shapeRatio = ratio;
    }
    auto found = m_shapes.find(r);
    if (found != m_shapes.end()) {
        return found->second;
    }
    // Let QPainter rasterise the circle once, outline black, inside white, on transparent, at
    // the picture's ratio (its pen of one logical pixel then is ratio device pixels wide). A
    // margin keeps what a scaled pen puts left of or above the box.
    const int margin = ratio == 1.0 ? 0 : int(std::ceil(ratio)) + 1;
    const int size = int(std::ceil((2 * r + 1) * ratio)) + 2 * margin;
    QImage shape(size, size, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.translate(margin, margin);
        painter.scale(ratio, ratio);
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
    if (ratio != 1.0 && !spans.empty()) {
        // A scaled pen sits half a logical pixel up and left of the 2r box; put the shape's own
        // corner on the box's, so that circles and the block-drawn arrows meet as at ratio 1.
        int left = size;
        for (const Span& span : spans) {
            left = std::min(left, span.x0);
        }
        const int top = spans.front().y;
        for (Span& span : spans) {
            span.y -= top;
            span.x0 -= left;
            span.x1 -= left;
        }
    }
    return m_shapes.emplace(r, std::move(spans)).first->second;
}

void CRaster2d::Circle(QImage& image, int left, int top, int r, QRgb fill) {
    const int w = image.width();
    const int h = image.height();
    const double ratio = image.devicePixelRatio();
    const int deviceLeft = ToDevice(left, ratio);
    const int deviceTop = ToDevice(top, ratio);
    const int extent = ToDevice(2 * r, ratio);
    if (r < 1 || deviceLeft > w || deviceTop > h || deviceLeft + extent < 0 || deviceTop + extent < 0) {
        return;
    }
    if (r > kMaxCachedRadius) {
        // QPainter works in the picture's logical pixels by itself.
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setBrush(QColor::fromRgb(fill));
        painter.drawEllipse(QRect(left, top, 2 * r - 1, 2 * r - 1));
        return;
    }
    const QRgb outline = qRgb(0, 0, 0);
    const Pixels pixels(image);
    for (const Span& span : Shape(r, ratio)) {
        const int y = deviceTop + span.y;
        if (y < 0 || y >= h) {
            continue;
        }
        const int x0 = std::max(0, deviceLeft + span.x0);
        const int x1 = std::min(w - 1, deviceLeft + span.x1);
        if (x0 > x1) {
            continue;
        }
        std::fill(pixels.Row(y) + x0, pixels.Row(y) + x1 + 1, span.fill ? fill : outline);
    }
}

void CRaster2d::Line(QImage& image, const QPoint& a, const QPoint& b, QRgb colour) const {
    const double ratio = image.devicePixelRatio();
    const QRect bounds(0, 0, int(std::ceil(image.width() / ratio)), int(std::ceil(image.height() / ratio)));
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
    const int w = image.width();
    const int h = image.height();
    for (;;) {
        if (ratio == 1.0) {
            pixels.Row(y)[x] = colour;
        } else {
            // The logical pixel's block of device pixels; the last column and row may be cut.
            const int x0 = int(x * ratio);
            const int x1 = std::min(w, std::max(x0 + 1, int((x + 1) * ratio)));
            const int y1 = std::min(h, std::max(int(y * ratio) + 1, int((y + 1) * ratio)));
            for (int row = int(y * ratio); row < y1; ++row) {
                std::fill(pixels.Row(row) + x0, pixels.Row(row) + x1, colour);
            }
        }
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
    if (x0 <= x1) {
        FillLogical(image, x0, y, x1, y, colour);
    }
}

void CRaster2d::VerticalLine(QImage& image, int x, int y0, int y1, QRgb colour) {
    if (y0 <= y1) {
        FillLogical(image, x, y0, x, y1, colour);
    }
}

void CRaster2d::Pixel(QImage& image, int x, int y, QRgb colour) {
    if (image.devicePixelRatio() != 1.0) {
        FillLogical(image, x, y, x, y, colour);
    } else if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = colour;
    }
}
