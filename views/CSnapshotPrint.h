#pragma once

#include <QImage>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class CDistanceMeasure;
class CTimeMeasure;
class CVelocityMeasure;
class QPrinter;

// Puts a picture of a simulation view on one printed page: black and white swapped so the
// background prints white, framed, scaled to fit the printable area, with the velocity, distance
// and time-step legends under it in "Arial". Owns nothing; every function is a pure function of
// its arguments apart from the printer it paints on. User-interface thread (it paints with
// QPainter and may show a message through CMessageSink).
//
// All page quantities are printer device pixels, measured from the top left of the printable
// area (at high resolution the painter's units are device pixels).
class CSnapshotPrint {
public:
    // Where the picture goes on the page.
    struct Geometry {
        int width = 0;  // W: the picture's extent on the page
        int height = 0; // H
        QRect frame;    // the frame's lines run along x = 0 and x = W, y = 0 and y = H
        QRect image;    // the picture itself, just inside the frame: (1, 1), (W - 1) x (H - 1)
    };

    // Everything that was put on the page, for whoever needs to find it again.
    struct Layout {
        Geometry geometry;
        int lineStep = 0;         // B: the font's height plus its external leading
        double magnification = 0; // page pixels per logical pixel of the picture
        QPoint velocityTitle;     // top left of "Escala Velocidad"
        QLine velocityLine;       // what 20 pixels of the picture stand for
        QPoint velocityValue;     // top left of the velocity value
        QPoint distanceTitle;     // top left of "Escala distancia:"
        QLine distanceLine;       //
        QPoint distanceValue;     //
        QPoint timeStep;          // top left of "Incremento Tiempo: ..."
    };

    // Length of the legend lines, in logical pixels of the picture as the screen shows it.
    static constexpr int kLegendPixels = 20;

    // Turns pure black into pure white and pure white into pure black, pixel by pixel; every
    // other colour (even (1, 1, 1)) stays. Alpha is kept; pictures neither RGB32 nor ARGB32 come
    // back as RGB32.
    static void SwapBlackAndWhite(QImage& picture);

    // The picture's place on a printable area of page pixels, keeping the picture's aspect:
    // as wide as the page allows less a 10-pixel allowance, or less wide when the picture, with
    // legendHeight pixels of legends under it, would not fit the page's height. A zero geometry
    // when the picture is empty or nothing fits.
    static Geometry ComputeGeometry(const QSize& picture, const QSize& page, int legendHeight);

    // The legend values: what 20 picture pixels stand for in each scale's own unit (the velocity
    // cut to whole units first), and the time step. A point as decimal separator in any locale.
    static QString VelocityText(const CVelocityMeasure& scale);
    static QString DistanceText(const CDistanceMeasure& scale);
    static QString TimeStepText(const CTimeMeasure& step);

    // Prints picture (the view's, at its device pixel ratio) with the legends of these scales on
    // printer, which must be set up already (a chosen printer or a PDF file). 0 when the page was
    // printed; -1 after showing why not. When used is given it receives what was put where.
    [[nodiscard]] static int Print(QPrinter& printer, const QImage& picture,
                                   const CDistanceMeasure& distanceScale,
                                   const CVelocityMeasure& velocityScale, const CTimeMeasure& timeStep,
                                   Layout* used = nullptr);
};
