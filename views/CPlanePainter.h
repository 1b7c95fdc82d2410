#pragma once

#include "views/CBody2d.h"
#include "views/CNameLabels.h"
#include "views/CPlaneMapping.h"
#include "views/CPlaneObjects.h"
#include "views/CRaster2d.h"

#include <QFont>
#include <QImage>

#include <vector>

// Draws the 2D view's display objects on a picture: each body a filled circle in its colour over
// its velocity arrow, their names with "Nombres", and the trail pixels into the trail canvas.
// Owns the circle shapes and the names' scratch; guarded by the view's lock, so the display
// thread and the user-interface thread take turns with it.
class CPlanePainter {
public:
    // The font the names are written in (the widget's, read on the user-interface thread).
    void SetFont(const QFont& font) { m_font = font; }
    // Draws every visible object, arrows under circles, and with names their names; each object
    // keeps the box of its circle for the hit tests.
    void Draw(QImage& picture, const CPlaneObjects& objects, const CPlaneMapping& mapping, bool names);
    void Draw(QImage& picture, const std::vector<CBody2d*>& objects, const CPlaneMapping& mapping,
              bool names);
    // One pixel in trails at the place of every object with "Rastro".
    static void AddTrails(QImage& trails, const std::vector<CBody2d*>& objects, const CPlaneMapping& mapping);

private:
    template <class Objects>
    void DrawAll(QImage& picture, const Objects& objects, const CPlaneMapping& mapping, bool names);
    void DrawBody(CBody2d& object, CRaster2d::Canvas& canvas, const CPlaneMapping& mapping);
    // Lists object's name for the names of the picture being drawn; nothing when it is not shown.
    void AddName(const CBody2d& object, const CPlaneMapping& mapping);

    CRaster2d m_raster;
    CNameLabels m_names;
    QFont m_font;
};
