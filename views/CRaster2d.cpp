#include "views/CRaster2d.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

// The first device pixel of logical pixel v; held inside the int range for far-away bodies.
int ToDevice(int v, double ratio) {
    constexpr double kLimit = 2.0e9;
    return int(std::clamp(std::floor(double(v) * ratio), -kLimit, kLimit));
}

// Fills device pixels [x0, x1) x [y0, y1), clipped to the picture.
void FillDevice(CRaster2d::Canvas& canvas, int x0, int y0, int x1, int y1, QRgb colour) {
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(canvas.m_width, x1);
    y1 = std::min(canvas.m_height, y1);
    for (int y = y0; y < y1 && x0 < x1; ++y) {
        std::fill(canvas.Row(y) + x0, canvas.Row(y) + x1, colour);
    }
}

// Fills logical pixels x0..x1 by y0..y1, both included, on a picture of any ratio.
void FillLogical(CRaster2d::Canvas& canvas, int x0, int y0, int x1, int y1, QRgb colour) {
    const double ratio = canvas.m_ratio;
    // At least one device pixel each way, should a ratio below 1 ever come along.
    const int dx0 = ToDevice(x0, ratio);
    const int dy0 = ToDevice(y0, ratio);
    FillDevice(canvas, dx0, dy0, std::max(dx0 + 1, ToDevice(x1 + 1, ratio)),
               std::max(dy0 + 1, ToDevice(y1 + 1, ratio)), colour);
}

} // namespace

CRaster2d::Canvas::Canvas(QImage& picture)
    : m_image(picture), m_bits(reinterpret_cast<QRgb*>(picture.bits())),
      m_stride(picture.bytesPerLine() / std::ptrdiff_t(sizeof(QRgb))), m_width(picture.width()),
      m_height(picture.height()), m_ratio(picture.devicePixelRatio()) {}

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

void CRaster2d::Circle(Canvas& canvas, int left, int top, int r, QRgb fill) {
    const int w = canvas.m_width;
    const int h = canvas.m_height;
    const double ratio = canvas.m_ratio;
    const bool unscaled = ratio == 1.0;
    const int deviceLeft = unscaled ? left : ToDevice(left, ratio);
    const int deviceTop = unscaled ? top : ToDevice(top, ratio);
    const int extent = unscaled ? 2 * r : ToDevice(2 * r, ratio);
    if (r < 1 || deviceLeft > w || deviceTop > h || deviceLeft + extent < 0 || deviceTop + extent < 0) {
        return;
    }
    if (r > kMaxCachedRadius) {
        // QPainter works in the picture's logical pixels by itself.
        QPainter painter(&canvas.m_image);
        painter.setPen(Qt::black);
        painter.setBrush(QColor::fromRgb(fill));
        painter.drawEllipse(QRect(left, top, 2 * r - 1, 2 * r - 1));
        return;
    }
    const QRgb outline = qRgb(0, 0, 0);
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
        std::fill(canvas.Row(y) + x0, canvas.Row(y) + x1 + 1, span.fill ? fill : outline);
    }
}

namespace {

// Bresenham from a to b, both ends included, handing each pixel to plot.
template <typename Plot> void Walk(const QPoint& a, const QPoint& b, Plot&& plot) {
    int x = a.x();
    int y = a.y();
    const int dx = std::abs(b.x() - x);
    const int dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1;
    const int sy = y < b.y() ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x, y);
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

} // namespace

void CRaster2d::Line(Canvas& canvas, const QPoint& a, const QPoint& b, QRgb colour) const {
    const double ratio = canvas.m_ratio;
    const int w = canvas.m_width;
    const int h = canvas.m_height;
    // The logical pixels of the picture, the last of them perhaps cut at a fractional ratio.
    const int logicalWidth = ratio == 1.0 ? w : int(std::ceil(w / ratio));
    const int logicalHeight = ratio == 1.0 ? h : int(std::ceil(h / ratio));
    const auto inside = [&](const QPoint& p) {
        return p.x() >= 0 && p.y() >= 0 && p.x() < logicalWidth && p.y() < logicalHeight;
    };
    if (!inside(a) || !inside(b)) {
        // An arrow that leaves the picture: QPainter clips it without walking every pixel of a
        // line that may be millions of pixels long.
        QPainter painter(&canvas.m_image);
        painter.setPen(QColor::fromRgb(colour));
        painter.drawLine(a, b);
        return;
    }
    if (ratio == 1.0) {
        Walk(a, b, [&canvas, colour](int x, int y) { canvas.Row(y)[x] = colour; });
        return;
    }
    Walk(a, b, [&](int x, int y) {
        // The logical pixel's block of device pixels; the last column and row may be cut.
        const int x0 = int(x * ratio);
        const int x1 = std::min(w, std::max(x0 + 1, int((x + 1) * ratio)));
        const int y1 = std::min(h, std::max(int(y * ratio) + 1, int((y + 1) * ratio)));
        for (int row = int(y * ratio); row < y1; ++row) {
            std::fill(canvas.Row(row) + x0, canvas.Row(row) + x1, colour);
        }
    });
}

void CRaster2d::HorizontalLine(Canvas& canvas, int x0, int x1, int y, QRgb colour) {
    if (x0 > x1) {
        return;
    }
    if (canvas.m_ratio != 1.0) {
        FillLogical(canvas, x0, y, x1, y, colour);
    } else {
        FillDevice(canvas, x0, y, x1 + 1, y + 1, colour);
    }
}

void CRaster2d::VerticalLine(Canvas& canvas, int x, int y0, int y1, QRgb colour) {
    if (canvas.m_ratio != 1.0) {
        if (y0 <= y1) {
            FillLogical(canvas, x, y0, x, y1, colour);
        }
        return;
    }
    if (x < 0 || x >= canvas.m_width) {
        return;
    }
    y0 = std::max(0, y0);
    y1 = std::min(canvas.m_height - 1, y1);
    for (int y = y0; y <= y1; ++y) {
        canvas.Row(y)[x] = colour;
    }
}

void CRaster2d::Pixel(Canvas& canvas, int x, int y, QRgb colour) {
    if (canvas.m_ratio != 1.0) {
        FillLogical(canvas, x, y, x, y, colour);
    } else if (x >= 0 && y >= 0 && x < canvas.m_width && y < canvas.m_height) {
        canvas.Row(y)[x] = colour;
    }
}
