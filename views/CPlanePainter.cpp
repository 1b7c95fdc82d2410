#include "views/CPlanePainter.h"

#include <QColor>

namespace {

// A body's circle in pixels: its own radius when it has a volume and one of 2 or more, else 3.
int DrawnRadius(const CBody2d& object) {
    return object.m_volume && object.m_radius >= 2 ? object.m_radius : 3;
}

// Core colours are 0x00BBGGRR.
QRgb ToRgb(int colour) {
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

const QColor kArrowColour(0, 255, 0);

CBody2d& ObjectOf(const std::unique_ptr<CBody2d>& object) {
    return *object;
}

CBody2d& ObjectOf(CBody2d* object) {
    return *object;
}

} // namespace

template <class Objects>
void CPlanePainter::DrawAll(QImage& picture, const Objects& objects, const CPlaneMapping& mapping,
                            bool names) {
    {
        CRaster2d::Canvas canvas(picture);
        for (const auto& object : objects) {
            DrawBody(ObjectOf(object), canvas, mapping);
        }
    }
    if (names) {
        m_names.Clear();
        for (const auto& object : objects) {
            AddName(ObjectOf(object), mapping);
        }
        m_names.Draw(picture, m_font);
    }
}

void CPlanePainter::Draw(QImage& picture, const CPlaneObjects& objects, const CPlaneMapping& mapping,
                         bool names) {
    DrawAll(picture, objects, mapping, names);
}

void CPlanePainter::Draw(QImage& picture, const std::vector<CBody2d*>& objects, const CPlaneMapping& mapping,
                         bool names) {
    DrawAll(picture, objects, mapping, names);
}

void CPlanePainter::AddTrails(QImage& trails, const std::vector<CBody2d*>& objects,
                              const CPlaneMapping& mapping) {
    CRaster2d::Canvas canvas(trails);
    for (const CBody2d* object : objects) {
        if (object->m_trail != 0) {
            CRaster2d::Pixel(canvas, int(object->m_position.GetX()) + mapping.originPoint.x(),
                             -int(object->m_position.GetY()) + mapping.originPoint.y(),
                             ToRgb(object->m_colour));
        }
    }
}

void CPlanePainter::DrawBody(CBody2d& object, CRaster2d::Canvas& picture, const CPlaneMapping& mapping) {
    if (!object.m_visible) {
        return;
    }
    const int r = DrawnRadius(object);
    const QPoint s = mapping.PlaneToScreen(object.m_position);
    if (object.m_showVelocity) {
        // Drawn first, so the circle covers the arrow's start; the hook marks its tip.
        const QPoint e = mapping.PlaneToScreen(object.m_position + object.m_velocity);
        const QRgb green = kArrowColour.rgb();
        m_raster.Line(picture, s, e, green);
        m_raster.Line(picture, e, e + QPoint(1, 1), green);
    }
    object.m_bounds = QRect(s.x() - r, s.y() - r, 2 * r, 2 * r);
    m_raster.Circle(picture, s.x() - r, s.y() - r, r, ToRgb(object.m_colour));
}

void CPlanePainter::AddName(const CBody2d& object, const CPlaneMapping& mapping) {
    if (!object.m_visible) {
        return;
    }
    m_names.Add(mapping.PlaneToScreen(object.m_position), DrawnRadius(object), object.m_name,
                object.m_colour);
}
