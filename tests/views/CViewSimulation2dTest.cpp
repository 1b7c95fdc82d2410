// The 2D view on a real widget: mapping, picture, trails, hints, zoom, pan and the click that
// makes a body the active one.
#include "views/CViewSimulation2d.h"

#include "core/CBodyList.h"
#include "document/CRuvo01Doc.h"
#include "support/CountingHost.h"
#include "support/RecordingSink.h"
#include "views/CScaleText.h"

#include "View2dTestSupport.h"

#include <QApplication>
#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace {

// Metres in one UA. Times 0.005 this makes 7.48e8 metres per pixel, so one UA spans 200 pixels in
// the tests below.
constexpr double kAU = 1.496e11;
// The new document's distance scale: 0.005 UA per pixel.
constexpr double kMetresPerPixel = 0.005 * kAU;

// qRgb() sets the alpha byte to 0xFF, as QImage::pixel() does for an opaque image, so these values
// can be compared with picture pixels directly.
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kAxisGrey = qRgb(150, 150, 150);
const QRgb kArrowGreen = qRgb(0, 255, 0);
const QRgb kLegendGrey = qRgb(200, 200, 200);

// Core colours are 0x00BBGGRR.
constexpr int kRed = 0x0000FF;
// Blue sits in the high byte here and in the low byte of a QRgb, so 0xFF0000 must come out on the
// picture as qRgb(0, 0, 255).
constexpr int kBlue = 0xFF0000;
constexpr int kYellow = 0x00FFFF;

// The radius of 1.0e3 metres is a tiny fraction of a pixel, so these bodies are drawn with the
// smallest circle, three pixels in radius. Pixel tests rely on that when they look a few pixels
// beside a body.
CCelestialBody MakeBody(const CVector3& position, int colour, const CVector3& velocity = CVector3()) {
    CCelestialBody body;
    body.SetName("Cuerpo");
    body.SetMass(1.0e24);
    body.SetRadius(1.0e3);
    body.SetPosition(position);
    body.SetVelocity(velocity);
    body.SetColour(colour);
    return body;
}

// A position in metres that lands on plane point (x, y) at the new document's scale.
CVector3 AtPlane(double x, double y) {
    // Plane y goes into world z. World y stays 0 because the view does not show it.
    return CVector3(x * kMetresPerPixel, 0.0, y * kMetresPerPixel);
}

// Adds the helpers for the tests below to the base fixture, which supplies the document, the view
// and its window. Tests that loop over independent cases call Build() again to start afresh.
class View2dTest : public View2dFixture {
protected:
    // The window is resized together with the view, and the size is then checked because the pixel
    // coordinates in the tests depend on it. A failed ASSERT here leaves this helper but not the
    // test that called it.
    void Resize(int w, int h) {
        m_window->resize(w, h);
        m_view->resize(w, h);
        ASSERT_EQ(m_view->size(), QSize(w, h));
    }

    // Takes the body by value, so the caller's own copy keeps its state. The id to use afterwards
    // is the returned one.
    int Insert(CCelestialBody body) { return m_doc->InsertBody(body); }

    // Hands out a copy, so a change to it reaches the document and the view only after
    // ModifyBody(). If the id is unknown the check fails and a default body comes back.
    CCelestialBody Stored(int id) const {
        CCelestialBody body;
        EXPECT_EQ(m_doc->GetBodyCopyById(id, body), 0);
        return body;
    }

    // The working list as a state with the given time, as the hand-off would deliver it.
    void FillState(CBodyList& state, double time) const {
        // The state is a list of its own: tests move bodies in it while the document's working
        // list keeps the old positions.
        state.CopyFrom(m_doc->GetSimulation().GetWorkingList());
        state.SetTime(time);
    }

    // Goes through the view's display object, not the document's body. The answer is therefore
    // where the view last placed the body, which may be the position from a drawn state.
    QPoint ScreenOf(int id) const {
        CBody2d object;
        EXPECT_TRUE(m_view->GetObjectCopy(id, object));
        return m_view->PlaneToScreen(object.m_position);
    }

    // Collects reported messages. The test that reads it clears it for each case, so that messages
    // from one case do not count in the next.
    RecordingSink m_sink;
};

// ---- Mapping.

TEST_F(View2dTest, PositionsMapToPlanePointsByTruncation) {
    struct Case {
        CVector3 position;
        double x, y;
    };
    // Rounding down would turn -1.9 into -2 and -7.99 into -8, so the negative cases tell it from
    // truncation. The 5.0e12 metres in world y are some 6684 pixels' worth, so they would show at
    // once if they leaked into the plane.
    const Case cases[] = {
        {CVector3(kAU, 0.0, 0.0), 200.0, 0.0},              // one UA is 200 pixels at 0.005 UA/pixel
        {CVector3(-1.9 * kMetresPerPixel, 0, 0), -1, 0},    // towards zero, not down
        {CVector3(1.9 * kMetresPerPixel, 0, 0), 1, 0},      //
        {CVector3(0, 5.0e12, 3.5 * kMetresPerPixel), 0, 3}, // world y is not shown; z goes up
        {CVector3(0, 0, -7.99 * kMetresPerPixel), 0, -7},   //
    };
    for (const Case& c : cases) {
        // Truncation leaves whole numbers, so the comparison of doubles below can be exact.
        const CVector2 plane = m_view->PositionToPlane(c.position);
        EXPECT_EQ(plane.GetX(), c.x) << c.position.x;
        EXPECT_EQ(plane.GetY(), c.y) << c.position.z;
    }
    // Plane y grows upwards, screen y downwards, about the origin point (250, 300).
    EXPECT_EQ(m_view->PlaneToScreen(CVector2(200, 0)), QPoint(450, 300));
    // Three up in the plane is three rows less on the screen: 300 - 3 = 297.
    EXPECT_EQ(m_view->PlaneToScreen(CVector2(0, 3)), QPoint(250, 297));
}

TEST_F(View2dTest, MappingRoundTripsThroughTheScreenAndTheWorld) {
    // Whole numbers, so truncation has nothing to cut off. (17, -4) lands on (267, 304), below the
    // 300 rows of the view: the mapping does not clip to the widget.
    const CVector2 points[] = {{0, 0}, {17, -4}, {-120, 66}, {149, 299}};
    for (const CVector2& p : points) {
        EXPECT_EQ(m_view->MouseToPlane(m_view->PlaneToScreen(p)), p);
        const CVector3 world = m_view->PlaneToPosition(p);
        // A plane point says nothing about world y, so the way back fills it in from the frame's
        // origin.
        EXPECT_EQ(world.y, m_doc->GetFrameOrigin().y);
        EXPECT_EQ(m_view->PositionToPlane(world), p);
    }
    // A velocity smaller than one pixel's worth gives no arrow; the frame's velocity is removed.
    const double pixelSpeed = m_doc->GetVelocityScaleSI();
    EXPECT_EQ(m_view->VelocityToPlane(CVector3(0.99 * pixelSpeed, 0, -0.5 * pixelSpeed)), CVector2(0, 0));
    // Truncated like positions: 10.5 becomes 10 and -3.2 becomes -3, while the 7 in world y has no
    // effect.
    EXPECT_EQ(m_view->VelocityToPlane(CVector3(10.5 * pixelSpeed, 7, -3.2 * pixelSpeed)), CVector2(10, -3));
    const CVector3 v = m_view->PlaneToVelocity(CVector2(10, 0));
    EXPECT_DOUBLE_EQ(v.x, 10 * pixelSpeed);
    EXPECT_EQ(v.z, 0.0);
}

TEST_F(View2dTest, MappingFollowsTheReferenceFrame) {
    const int a = Insert(MakeBody(AtPlane(40, 10), kRed, CVector3(3.0e4, 0, 0)));
    Insert(MakeBody(AtPlane(-60, -30), kBlue));
    ASSERT_EQ(m_doc->SetReferenceFrame(2, a), 0);
    // The chosen body sits on the origin point; the other keeps its offset to it.
    EXPECT_EQ(ScreenOf(a), QPoint(250, 300));
    CBody2d object;
    ASSERT_TRUE(m_view->GetObjectCopy(a, object));
    // The body itself moves at 3.0e4 m/s, but as the frame its own velocity is subtracted from it,
    // so no arrow is left.
    EXPECT_EQ(object.m_velocity, CVector2(0, 0));
}

// ---- Picture.

TEST_F(View2dTest, BodiesAreDrawnInTheirColourWhereTheMappingPutsThem) {
    struct Case {
        CVector2 plane;
        int colour;
        QRgb expected;
    };
    // The last colour has three different channels, 0x80 red, 0x40 green and 0x20 blue, so any
    // mix-up of the byte order would change the pixel.
    const Case cases[] = {
        {{30, 40}, kRed, qRgb(255, 0, 0)},
        {{-100, -80}, kBlue, qRgb(0, 0, 255)},
        {{120, 150}, kYellow, qRgb(255, 255, 0)},
        {{60, -120}, 0x204080, qRgb(0x80, 0x40, 0x20)},
    };
    std::vector<int> ids;
    for (const Case& c : cases) {
        ids.push_back(Insert(MakeBody(AtPlane(c.plane.GetX(), c.plane.GetY()), c.colour)));
    }
    const QImage picture = m_view->GetPicture();
    ASSERT_EQ(picture.size(), QSize(400, 300));
    for (size_t i = 0; i < ids.size(); ++i) {
        const QPoint s = ScreenOf(ids[i]);
        EXPECT_EQ(s, QPoint(250 + int(cases[i].plane.GetX()), 300 - int(cases[i].plane.GetY())));
        // Bodies with a negative plane y lie below the picture: (-100, -80) maps to (150, 380),
        // past the last row 299. For those the mapping is checked but no pixel, since pixel()
        // needs a position inside the image.
        if (s.x() >= 0 && s.y() >= 0 && s.x() < 400 && s.y() < 300) {
            EXPECT_EQ(picture.pixel(s), cases[i].expected) << i;
            // One pixel up and left is still inside the three-pixel circle, which shows that the
            // body is a filled disc and not a single dot.
            EXPECT_EQ(picture.pixel(s + QPoint(-1, -1)), cases[i].expected) << i;
        }
    }
    // Nothing but black a few pixels away from a body and the axes.
    EXPECT_EQ(picture.pixel(ScreenOf(ids[0]) + QPoint(8, 8)), kBlack);
}

TEST_F(View2dTest, RadiusFollowsVolumeOptionWithAFloorOfThree) {
    struct Case {
        int volume;
        double radiusPixels;
        int drawnRadius;
    };
    // With the option at 0 the 40-pixel radius is ignored and 3 is used. With it at 1 the radius
    // is truncated, 12.7 to 12, and a result of 0 or 1 becomes 3, while 2 stays 2.
    const Case cases[] = {{0, 40, 3}, {1, 1, 3}, {1, 2, 2}, {1, 0.5, 3}, {1, 12.7, 12}};
    for (const Case& c : cases) {
        CCelestialBody body = MakeBody(AtPlane(0, 0), kRed);
        body.SetVolume(c.volume);
        body.SetRadius(c.radiusPixels * kMetresPerPixel);
        const int id = Insert(body);
        // The body is drawn once before its bounds are read, so that they describe the circle as
        // it was drawn.
        m_view->GetPicture();
        CBody2d object;
        ASSERT_TRUE(m_view->GetObjectCopy(id, object));
        // The box is twice the radius wide, centred on the origin point: radius 3 gives a corner
        // at (247, 297) and a side of 6.
        EXPECT_EQ(object.m_bounds,
                  QRect(250 - c.drawnRadius, 300 - c.drawnRadius, 2 * c.drawnRadius, 2 * c.drawnRadius))
            << c.radiusPixels;
        // Removed again so that the next case has the origin point to itself.
        EXPECT_EQ(0, m_doc->DeleteBody(id));
    }
}

TEST_F(View2dTest, ArrowIsDrawnInGreenUnderTheBody) {
    const double pixelSpeed = m_doc->GetVelocityScaleSI();
    // 30.2 pixels' worth of speed is cut to 30. The negative world z is a negative plane y and so
    // points down the screen.
    CCelestialBody body =
        MakeBody(AtPlane(-40, 50), kRed, CVector3(30.2 * pixelSpeed, 0, -10.0 * pixelSpeed));
    body.SetShowVelocity(1);
    const int id = Insert(body);
    const QImage picture = m_view->GetPicture();
    const QPoint s = ScreenOf(id);
    // The arrow runs to (30, -10) pixels off the body, i.e. 10 pixels down the screen, then a
    // one-pixel hook.
    const QPoint e = s + QPoint(30, 10);
    EXPECT_EQ(picture.pixel(e), kArrowGreen);
    EXPECT_EQ(picture.pixel(e + QPoint(1, 1)), kArrowGreen);
    // The arrow goes 30 across and 10 down, so its middle is exactly (15, 5) and does not depend
    // on how the line is rounded to pixels.
    EXPECT_EQ(picture.pixel(s + QPoint(15, 5)), kArrowGreen);
    EXPECT_EQ(picture.pixel(s), qRgb(255, 0, 0)); // the circle covers the arrow's start

    // Without the option there is no arrow.
    body = Stored(id);
    body.SetShowVelocity(0);
    // The change goes through the document, which tells the view, so the next picture is right
    // without an explicit redraw.
    m_doc->ModifyBody(body);
    EXPECT_EQ(m_view->GetPicture().pixel(e), kBlack);
}

TEST_F(View2dTest, InvisibleBodyDrawsNothingButLeavesItsTrail) {
    const double pixelSpeed = m_doc->GetVelocityScaleSI();
    CCelestialBody body = MakeBody(AtPlane(-50, 40), kRed, CVector3(20 * pixelSpeed, 0, 0));
    body.SetVisible(0);
    body.SetShowVelocity(1);
    body.SetTrail(1);
    Insert(body);
    CBodyList state;
    FillState(state, 3600.0);
    ASSERT_EQ(m_view->DrawState(&state), 0);
    const QImage picture = m_view->GetPublishedPicture();
    // Plane (-50, 40) gives (200, 260). Ten pixels further right lies on the path the 20-pixel
    // arrow would take, outside the circle, so the two black pixels rule out body and arrow
    // separately.
    const QPoint s(200, 260);
    EXPECT_EQ(picture.pixel(s), kBlack);
    EXPECT_EQ(picture.pixel(s + QPoint(10, 0)), kBlack);
    // The published picture is black at this same point although the canvas is red: the trail
    // pixel of a state is not part of that state's own picture and shows from the next one on.
    EXPECT_EQ(m_view->GetTrailCanvas().pixel(s), qRgb(255, 0, 0));
}

TEST_F(View2dTest, AxesAreGreyWithTicksFromTheClientEdges) {
    EXPECT_EQ(m_view->GetOriginPoint(), QPoint(250, 300));
    // Tall enough for the horizontal axis at y = 300 to show.
    Resize(400, 400);
    const QImage tall = m_view->GetPicture();
    // Columns 0 and 399 are the outermost ones, so the axis is shown to run across the whole
    // client area and not just near the origin.
    for (int x : {0, 5, 123, 399}) {
        EXPECT_EQ(tall.pixel(x, 300), kAxisGrey) << x;
    }
    for (int y : {0, 77, 299, 399}) {
        EXPECT_EQ(tall.pixel(250, y), kAxisGrey) << y;
    }
    // Ticks two pixels above and left of the axes, every 10 pixels from the edges.
    EXPECT_EQ(tall.pixel(0, 298), kAxisGrey);
    EXPECT_EQ(tall.pixel(130, 298), kAxisGrey);
    // Column 135 lies between two ticks, and row 302 is on the other side of the axis: ticks stand
    // on one side only. The same pair of checks follows for the vertical axis.
    EXPECT_EQ(tall.pixel(135, 298), kBlack);
    EXPECT_EQ(tall.pixel(130, 302), kBlack);
    EXPECT_EQ(tall.pixel(248, 40), kAxisGrey);
    EXPECT_EQ(tall.pixel(248, 45), kBlack);
    EXPECT_EQ(tall.pixel(251, 40), kBlack);
}

TEST_F(View2dTest, LegendsShowWhenIdleAndNotInARunPicture) {
    Resize(400, 400);
    const QImage idle = m_view->GetPicture();
    // The distance legend's 10-pixel line and the velocity legend's 20-pixel line.
    EXPECT_EQ(idle.pixel(15, 370), kLegendGrey);
    EXPECT_EQ(idle.pixel(15, 380), kLegendGrey);
    // Column 22 is past the end of the 10-pixel line and before the text, whose box starts at
    // column 25, so it must stay black.
    EXPECT_EQ(idle.pixel(22, 370), kBlack);
    bool text = false;
    // Any lit pixel in the text's area is enough here. Whether the words read correctly is checked
    // in the test on overlapping boxes.
    for (int x = 25; x < 200 && !text; ++x) {
        for (int y = 365; y < 378 && !text; ++y) {
            text = idle.pixel(x, y) != kBlack;
        }
    }
    EXPECT_TRUE(text) << "the distance legend's text";

    Insert(MakeBody(AtPlane(10, 10), kRed));
    CBodyList state;
    FillState(state, 3600.0);
    // A drawn state publishes a picture of its own, which GetPublishedPicture() returns.
    // GetPicture() above gives the idle one with the legends.
    ASSERT_EQ(m_view->DrawState(&state), 0);
    const QImage run = m_view->GetPublishedPicture();
    EXPECT_EQ(run.pixel(15, 370), kBlack);
    EXPECT_EQ(run.pixel(15, 380), kBlack);
    EXPECT_EQ(run.pixel(0, 300), kAxisGrey); // the axes come from the trail canvas
}

// One legend text alone on black, in the legends' font (Arial, 12 pixels, hard-edged) with its
// box's top left at topLeft, as the legend writes it.
QImage LegendTextAlone(const QSize& size, const QPoint& topLeft, const QString& text) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    // Must match the way the view draws its legends. With smoothing on, the edge pixels would be
    // lit in this image where the view leaves them black, and the comparison would count them as
    // missing.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(kLegendGrey));
    // The wide box and TextDontClip keep the reference whole, whatever the width of the text.
    painter.drawText(QRect(topLeft, QSize(2000, painter.fontMetrics().height())),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    return image;
}

TEST_F(View2dTest, LegendTextsReadWholeWhereTheirBoxesOverlap) {
    Resize(400, 400);
    CDistanceMeasure distance = m_doc->GetDistanceScale();
    // 0.175 UA per pixel over the legend's 10 pixels reads 1.750 UA, the text drawn alone below.
    // The velocity scale keeps its default of 1.5, which over 20 pixels gives 30.000.
    distance.SetValue(0.175);
    EXPECT_EQ(0, m_doc->SetDistanceScale(distance));
    const QImage picture = m_view->GetPicture();
    // The distance text's box starts at H - 35 and the velocity text's at H - 25: the font is
    // some 14 pixels high, so the first text's bottom rows lie inside the second's box.
    const QImage first = LegendTextAlone(picture.size(), QPoint(25, 365), "1.750 UA");
    const QImage second = LegendTextAlone(picture.size(), QPoint(25, 375), "30.000 Mil.Km./h");
    int firstInOverlap = 0;
    int missing = 0;
    QPoint firstMissing;
    for (int y = 355; y < 400; ++y) {
        for (int x = 20; x < 250; ++x) {
            const bool inFirst = first.pixel(x, y) != kBlack;
            // Pixels that belong to neither text are passed over, so lines, ticks or other marks
            // in the area do not matter. What counts is that no pixel of either text is black in
            // the picture.
            if (!inFirst && second.pixel(x, y) == kBlack) {
                continue;
            }
            // Row 375 is where the second text's box begins. Lit pixels of the first text from
            // there down are the ones a filled background behind the second would wipe out.
            firstInOverlap += inFirst && y >= 375;
            if (picture.pixel(x, y) == kBlack) {
                // The old count is compared, so the position is kept for the first missing pixel
                // in reading order and not overwritten later.
                if (missing++ == 0) {
                    firstMissing = QPoint(x, y);
                }
            }
        }
    }
    // Without an overlap the check below would pass whether or not the second box wipes out the
    // first text, so the test stops here instead.
    ASSERT_GT(firstInOverlap, 0) << "the first text must reach into the second's box";
    EXPECT_EQ(missing, 0) << "first at " << firstMissing.x() << "," << firstMissing.y();
}

TEST_F(View2dTest, LegendsAreHardEdgedInTheirOneGrey) {
    // Nothing between black and the legend grey: such pixels would print as dark smudges.
    Resize(400, 400);
    const QImage picture = m_view->GetPicture();
    int grey = 0;
    int smudges = 0;
    QPoint firstSmudge;
    for (int y = 355; y < 392; ++y) {
        // Stops at column 240 because the vertical axis at 250 and its ticks from 248 have a grey
        // of their own, which would count as smudges.
        for (int x = 0; x < 240; ++x) {
            const QRgb p = picture.pixel(x, y);
            grey += p == kLegendGrey;
            // The counter goes up only for pixels that are neither black nor legend grey, since
            // the conditions before it cut the expression short. Its old value is 0 just once, for
            // the first of them.
            if (p != kBlack && p != kLegendGrey && smudges++ == 0) {
                firstSmudge = QPoint(x, y);
            }
        }
    }
    EXPECT_EQ(smudges, 0) << "first at " << firstSmudge.x() << "," << firstSmudge.y();
    // The two lines are 10 and 20 pixels long, so at one row each they come to some 30. More than
    // 100 grey pixels need the texts as well.
    EXPECT_GT(grey, 100) << "both legends are there";
}

// ---- Trails and hints.

TEST_F(View2dTest, TrailLeavesOnePixelPerDrawnStateWhenOn) {
    CCelestialBody traced = MakeBody(AtPlane(10, 20), kRed);
    traced.SetTrail(1);
    const int a = Insert(traced);
    // Starting at -45 puts this body's five places at columns 205 to 245, clear of the axis at 250
    // and its ticks at 248, which are on the same canvas.
    const int b = Insert(MakeBody(AtPlane(-45, 20), kBlue));
    CBodyList state;
    for (int step = 0; step < 5; ++step) {
        // The state is filled from the unmoved working list each time, so the offset of 10 * step
        // counts from the start and does not add up: the traced body goes from column 260 to 300.
        FillState(state, 3600.0 * (step + 1));
        // Each state moves both bodies 10 pixels to the right.
        for (int id : {a, b}) {
            CCelestialBody body;
            ASSERT_EQ(state.GetById(id, body), 0);
            body.SetPosition(body.GetPosition() + CVector3(10.0 * step * kMetresPerPixel, 0, 0));
            state.Update(body);
        }
        ASSERT_EQ(m_view->DrawState(&state), 0);
    }
    const QImage canvas = m_view->GetTrailCanvas();
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(canvas.pixel(260 + 10 * step, 280), qRgb(255, 0, 0)) << step;
        // The body without "Rastro" leaves nothing where it was.
        EXPECT_EQ(canvas.pixel(205 + 10 * step, 280), kBlack) << step;
    }
    // A trail pixel shows in the next picture, under the body that moved on.
    FillState(state, 7.0 * 3600.0);
    ASSERT_EQ(m_view->DrawState(&state), 0);
    // The refilled state has the body back at (260, 280), and its circle reaches just three
    // pixels. Red at column 280 can therefore only be the trail left in step 2.
    EXPECT_EQ(m_view->GetPublishedPicture().pixel(280, 280), qRgb(255, 0, 0));
}

TEST_F(View2dTest, HintsRecomputeTheObjectsAndClearOrKeepTheTrails) {
    struct Case {
        const char* what;
        std::function<void(CRuvo01Doc&)> change;
        bool trailsKept;
    };
    // A trail is a set of screen points that fit one distance scale and one frame, so a change to
    // either makes them wrong and they go. The velocity scale and a pause leave the positions as
    // they are, and the trails stay.
    const Case cases[] = {
        {"distance scale (3)",
         [](CRuvo01Doc& doc) {
             CDistanceMeasure scale = doc.GetDistanceScale();
             scale.SetValue(scale.GetValue() * 2.0);
             EXPECT_EQ(0, doc.SetDistanceScale(scale));
         },
         false},
        {"velocity scale (4)",
         [](CRuvo01Doc& doc) {
             CVelocityMeasure scale = doc.GetVelocityScale();
             scale.SetValue(scale.GetValue() * 2.0);
             EXPECT_EQ(0, doc.SetVelocityScale(scale));
         },
         true},
        {"frame, load or stop (8)", [](CRuvo01Doc& doc) { doc.UpdateAllViews(8); }, false},
        {"pause or single step (9)", [](CRuvo01Doc& doc) { doc.UpdateAllViews(9); }, true},
    };
    for (const Case& c : cases) {
        // Starts each case from a fresh document and view, so a doubled scale or a leftover trail
        // does not reach the next one.
        Build();
        const double pixelSpeed = m_doc->GetVelocityScaleSI();
        CCelestialBody body = MakeBody(AtPlane(40, 20), kRed, CVector3(40 * pixelSpeed, 0, 0));
        body.SetTrail(1);
        body.SetShowVelocity(1);
        const int id = Insert(body);
        CBodyList state;
        FillState(state, 3600.0);
        ASSERT_EQ(m_view->DrawState(&state), 0);
        // (40, 20) maps to (290, 280). The trail must be there before the change, or a case that
        // expects it cleared would pass without proving anything.
        ASSERT_EQ(m_view->GetTrailCanvas().pixel(290, 280), qRgb(255, 0, 0)) << c.what;

        c.change(*m_doc);
        // Compares two yes-or-no values, so one line serves the cases that keep the trail and
        // those that lose it.
        EXPECT_EQ(m_view->GetTrailCanvas().pixel(290, 280) == qRgb(255, 0, 0), c.trailsKept) << c.what;
        // The display object agrees with the document's scales after every hint.
        CBody2d object;
        ASSERT_TRUE(m_view->GetObjectCopy(id, object));
        const double metresPerPixel = m_doc->GetDistanceScaleSI();
        // The expected value uses the scale the document has now: after doubling the distance
        // scale 40 becomes 20, in the other cases it stays 40. The velocity line works the same
        // way.
        EXPECT_EQ(object.m_position.GetX(), std::trunc(40 * kMetresPerPixel / metresPerPixel)) << c.what;
        EXPECT_EQ(object.m_velocity.GetX(), std::trunc(40 * pixelSpeed / m_doc->GetVelocityScaleSI()))
            << c.what;
    }
}

TEST_F(View2dTest, HintSeveralFollowsARunStateBackToTheWorkingBodies) {
    const int id = Insert(MakeBody(AtPlane(10, 10), kRed));
    CBodyList state;
    FillState(state, 3600.0);
    CCelestialBody moved;
    ASSERT_EQ(state.GetById(id, moved), 0);
    moved.SetPosition(AtPlane(90, -30));
    state.Update(moved);
    ASSERT_EQ(m_view->DrawState(&state), 0);
    // The object took its place from the state, (90, -30), though the document still has the body
    // at (10, 10).
    EXPECT_EQ(ScreenOf(id), QPoint(340, 330));
    // Pausing rebuilds the objects from the working list.
    m_doc->UpdateAllViews(9);
    EXPECT_EQ(ScreenOf(id), QPoint(260, 290));
}

TEST_F(View2dTest, EachStateIsDrawnInTheFrameItGives) {
    const int a = Insert(MakeBody(AtPlane(40, 10), kRed));
    const int b = Insert(MakeBody(AtPlane(-60, -30), kBlue));
    ASSERT_EQ(m_doc->SetReferenceFrame(2, a), 0);
    // In the state both bodies have moved; the frame follows a as the state has it.
    CBodyList state;
    FillState(state, 3600.0);
    // Were the frame taken from the working list, where a is still at (40, 10), a would appear at
    // (280, 330) instead of on the origin point. The new positions are chosen so that this shows.
    for (const auto& [id, plane] : {std::pair{a, CVector2(70, -20)}, std::pair{b, CVector2(0, 0)}}) {
        CCelestialBody body;
        ASSERT_EQ(state.GetById(id, body), 0);
        body.SetPosition(AtPlane(plane.GetX(), plane.GetY()));
        state.Update(body);
    }
    ASSERT_EQ(m_view->DrawState(&state), 0);
    EXPECT_EQ(ScreenOf(a), QPoint(250, 300));
    // In the state b is at (0, 0) and a at (70, -20). The difference is (-70, 20): 70 to the left
    // and 20 up.
    EXPECT_EQ(ScreenOf(b), QPoint(250 - 70, 300 - 20));
    EXPECT_EQ(m_view->GetPublishedPicture().pixel(180, 280), qRgb(0, 0, 255));
}

TEST_F(View2dTest, BodyHintsAddModifyAndRemoveDisplayObjects) {
    EXPECT_EQ(m_view->GetObjectCount(), 0);
    const int a = Insert(MakeBody(AtPlane(10, 10), kRed));
    const int b = Insert(MakeBody(AtPlane(-10, 10), kBlue));
    EXPECT_EQ(m_view->GetObjectCount(), 2);
    EXPECT_EQ(m_view->GetPicture().pixel(260, 290), qRgb(255, 0, 0));

    CCelestialBody body = Stored(a);
    body.SetColour(kYellow);
    body.SetPosition(AtPlane(20, 10));
    m_doc->ModifyBody(body);
    // The new place (20, 10) and the new colour are checked in one pixel at (270, 290), so both
    // must have reached the display object.
    EXPECT_EQ(m_view->GetPicture().pixel(270, 290), qRgb(255, 255, 0));

    EXPECT_EQ(0, m_doc->DeleteBody(b));
    EXPECT_EQ(m_view->GetObjectCount(), 1);
    CBody2d object;
    EXPECT_FALSE(m_view->GetObjectCopy(b, object));
    EXPECT_EQ(m_view->GetPicture().pixel(240, 290), kBlack);
}

// A state queued before a body was deleted still carries it: the picture passes over it without
// a word, also while the document still holds it just after hint 2. Only a body the document
// holds and the view never heard of is reported.
TEST_F(View2dTest, StateBodyWithoutDisplayObjectIsSkippedAndOnlyAStrangerIsReported) {
    struct Case {
        const char* what;
        // Makes the state's second body one the view has no object for.
        std::function<void(CRuvo01Doc&, CViewSimulation2d&, CBodyList&, int other)> prepare;
        bool reported;
    };
    const Case cases[] = {
        {"deleted after the state was queued",
         [](CRuvo01Doc& doc, CViewSimulation2d&, CBodyList&, int other) {
             EXPECT_EQ(0, doc.DeleteBody(other));
         },
         false},
        {"drawn while hint 2 goes round, the document still holding it",
         [](CRuvo01Doc& doc, CViewSimulation2d& view, CBodyList& state, int other) {
             // Draws the state from inside DeleteBody(). When the removal hint gets to this
             // observer, the view has already had it and dropped its object, while the document
             // still lists the body.
             struct DrawOnRemoval : CDocumentObserver {
                 void OnUpdate(int hint, const CCelestialBody*) override {
                     if (hint == kHintRemoving) {
                         // Recorded and checked after the deletion, because the case would test
                         // nothing new if the document had already let go of the body at this
                         // moment.
                         stillHeld = doc->GetSimulation().GetWorkingList().ContainsId(id);
                         EXPECT_EQ(0, view->DrawState(state));
                     }
                 }
                 CRuvo01Doc* doc;
                 CViewSimulation2d* view;
                 CBodyList* state;
                 int id;
                 bool stillHeld = false;
             } observer;
             observer.doc = &doc;
             observer.view = &view;
             observer.state = &state;
             observer.id = other;
             doc.AddObserver(&observer); // after the view, as the data page is
             EXPECT_EQ(0, doc.DeleteBody(other));
             // The observer is a local object, so the document must drop its pointer before the
             // lambda returns.
             doc.RemoveObserver(&observer);
             EXPECT_TRUE(observer.stillHeld);
         },
         false},
        {"never in the document",
         [](CRuvo01Doc& doc, CViewSimulation2d&, CBodyList& state, int other) {
             EXPECT_EQ(0, doc.DeleteBody(other));
             CCelestialBody stranger = MakeBody(AtPlane(-10, 10), kBlue);
             // An id 50 past the last one given out belongs to no body in the document, so neither
             // the document nor the view knows this one.
             stranger.SetId(other + 50);
             EXPECT_EQ(0, state.Insert(stranger));
         },
         false},
        {"in the document, inserted behind the view's back",
         [](CRuvo01Doc& doc, CViewSimulation2d&, CBodyList& state, int) {
             CCelestialBody stranger = MakeBody(AtPlane(-30, 10), kYellow);
             // Goes straight to the simulation and not through the document's InsertBody(), so the
             // view gets no hint and makes no object for a body the document does hold.
             ASSERT_GE(doc.GetSimulation().InsertBody(stranger, -1), 0);
             EXPECT_EQ(0, state.Insert(stranger));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        // Cleared after Build(), so that nothing reported while building counts against the case.
        m_sink.Clear();
        const int id = Insert(MakeBody(AtPlane(10, 10), kRed));
        const int other = Insert(MakeBody(AtPlane(-10, 10), kBlue));
        CBodyList state;
        FillState(state, 3600.0);
        c.prepare(*m_doc, *m_view, state, other);
        // For the hint case this is a second drawing, after the deletion is complete. Both must
        // stay silent.
        ASSERT_EQ(m_view->DrawState(&state), 0);
        const auto messages = m_sink.Messages();
        if (c.reported) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "Error puntero NULL.");
        } else {
            // The text after the check is evaluated only on failure, that is when there is a
            // message, so front() is not called on an empty list.
            EXPECT_TRUE(messages.empty()) << messages.front();
        }
        const QImage picture = m_view->GetPublishedPicture();
        EXPECT_EQ(picture.pixel(260, 290), qRgb(255, 0, 0)) << "the other bodies are drawn";
        EXPECT_EQ(picture.pixel(220, 290), kBlack) << "the stranger is not";
        // In the reported case the second body was not deleted and is rightly drawn at (240, 290),
        // so black is expected there only in the others.
        if (!c.reported) {
            EXPECT_EQ(picture.pixel(240, 290), kBlack);
        }
        EXPECT_EQ(ScreenOf(id), QPoint(260, 290));
    }
}

TEST_F(View2dTest, RedrawNowDrawsTheGivenListAtOnce) {
    CCelestialBody body = MakeBody(AtPlane(10, 10), kRed);
    body.SetTrail(1);
    const int id = Insert(body);
    CCelestialBody* stored = m_doc->GetBodyById(id);
    ASSERT_NE(stored, nullptr);
    // Writes to the document's own body through the pointer, which sends no hint. The view keeps
    // the old place until the list is handed to RedrawNow().
    stored->SetPosition(AtPlane(30, 10));
    CBodyList& working = m_doc->GetSimulation().GetWorkingList();
    m_view->RedrawNow(&working);
    EXPECT_EQ(ScreenOf(id), QPoint(280, 290));
    EXPECT_EQ(m_view->GetTrailCanvas().pixel(280, 290), qRgb(255, 0, 0));
    EXPECT_EQ(m_view->GetPublishedPicture().pixel(280, 290), qRgb(255, 0, 0));
}

TEST_F(View2dTest, TrailCanvasGrowsWithTheWindowKeepingItsTrails) {
    CCelestialBody body = MakeBody(AtPlane(100, -50), kRed);
    body.SetTrail(1);
    const int id = Insert(body);
    CBodyList state;
    FillState(state, 3600.0);
    EXPECT_EQ(0, m_view->DrawState(&state));

    // The body sits at (350, 350), outside the 400 x 300 canvas: no trail yet.
    EXPECT_EQ(m_view->GetTrailCanvas().size(), QSize(400, 300));
    Resize(600, 500);
    EXPECT_EQ(m_view->GetTrailCanvas().size(), QSize(600, 500));
    // The earlier drawing left nothing at (350, 350), as that lay outside the canvas, and growing
    // does not make up for it. The state has to be drawn again to leave the trail.
    EXPECT_EQ(0, m_view->DrawState(&state));
    EXPECT_EQ(m_view->GetTrailCanvas().pixel(350, 350), qRgb(255, 0, 0));

    // A trail drawn earlier survives growing again; shrinking keeps the larger canvas.
    Resize(700, 520);
    EXPECT_EQ(m_view->GetTrailCanvas().pixel(350, 350), qRgb(255, 0, 0));
    Resize(300, 200);
    EXPECT_EQ(m_view->GetTrailCanvas().size(), QSize(700, 520));
    EXPECT_EQ(m_view->GetTrailCanvas().pixel(350, 350), qRgb(255, 0, 0));
    // The origin point does not depend on the window's size, so after all the resizing the body is
    // where it was.
    EXPECT_EQ(ScreenOf(id), QPoint(350, 350));
}

// ---- Zoom and pan.

TEST_F(View2dTest, ZoomChangesTheDistanceScaleByATenth) {
    CDistanceMeasure scale = m_doc->GetDistanceScale();
    scale.SetUnit(CDistanceMeasure::kKilometres);
    scale.SetValue(100.0);
    EXPECT_EQ(0, m_doc->SetDistanceScale(scale));

    m_view->OnZoomOut();
    EXPECT_DOUBLE_EQ(m_doc->GetDistanceScale().GetValue(), 110.0);
    // Zooming in takes a tenth off the current value, so it does not undo zooming out: 100 * 1.1 =
    // 110, then 110 * 0.9 = 99.
    m_view->OnZoomIn();
    EXPECT_DOUBLE_EQ(m_doc->GetDistanceScale().GetValue(), 99.0);
    EXPECT_EQ(m_doc->GetDistanceScale().GetUnit(), 1);

    scale.SetValue(100.0);
    EXPECT_EQ(0, m_doc->SetDistanceScale(scale));
    for (int i = 0; i < 10; ++i) {
        m_view->OnZoomIn();
    }
    // Ten steps multiply: 100 * 0.9^10 = 34.868. Taking a tenth of the starting value off each
    // time would have reached 0.
    EXPECT_NEAR(m_doc->GetDistanceScale().GetValue(), 34.87, 0.005);
}

// At either end of the usable range a zoom does nothing at all: no overflow to infinity, no
// underflow to a denormal, no hint, nothing to save.
TEST_F(View2dTest, ZoomStopsWhereTheScaleWouldLeaveTheUsableRange) {
    struct Case {
        const char* label;
        int unit;
        double value;
        bool zoomIn;
    };
    // In metres, max / 1.05 * 1.1 overflows at once. 1.15e297 UA is 1.72e308 metres and still
    // fits, but a tenth more is 1.89e308 and does not, though the figure in UA would. The smallest
    // normal value times 1.05 * 0.9 falls below the normal range.
    const std::vector<Case> cases = {
        {"out at the largest scale in metres", 0, std::numeric_limits<double>::max() / 1.05, false},
        {"out at 1.15e297 UA", 4, 1.15e297, false},
        {"in at the smallest normal scale in metres", 0, std::numeric_limits<double>::min() * 1.05, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDistanceMeasure scale;
        scale.SetUnit(c.unit);
        scale.SetValue(c.value);
        ASSERT_EQ(m_doc->SetDistanceScale(scale), 0);
        // Setting the scale is itself a change, so the flag is reset here and the counter attached
        // afterwards. What they show at the end is due to the zooms alone.
        m_doc->SetModified(false);
        struct HintCount : CDocumentObserver {
            void OnUpdate(int, const CCelestialBody*) override { ++count; }
            int count = 0;
        } hints;
        m_doc->AddObserver(&hints);
        // Repeated, so that a scale creeping towards the limit in small steps would show as well.
        for (int i = 0; i < 3; ++i) {
            c.zoomIn ? m_view->OnZoomIn() : m_view->OnZoomOut();
        }
        m_doc->RemoveObserver(&hints);
        // Compared exactly: a refused zoom must leave the very same value, not one multiplied and
        // divided back.
        EXPECT_EQ(m_doc->GetDistanceScale().GetValue(), c.value);
        EXPECT_EQ(m_doc->GetDistanceScale().GetUnit(), c.unit);
        EXPECT_EQ(hints.count, 0);
        EXPECT_FALSE(m_doc->IsModified());
    }
}

TEST_F(View2dTest, ZoomRepositionsBodiesAboutTheOriginAndClearsTrails) {
    CCelestialBody body = MakeBody(AtPlane(100, 40), kRed);
    body.SetTrail(1);
    const int id = Insert(body);
    CBodyList state;
    FillState(state, 3600.0);
    EXPECT_EQ(0, m_view->DrawState(&state));
    ASSERT_EQ(m_view->GetTrailCanvas().pixel(350, 260), qRgb(255, 0, 0));

    m_view->OnZoomOut(); // 10 % more metres per pixel: 100 -> 90.9, 40 -> 36.36
    // 90.9 and 36.36 are truncated to 90 and 36, which puts the body at (340, 264).
    EXPECT_EQ(ScreenOf(id), QPoint(250 + 90, 300 - 36));
    EXPECT_EQ(m_view->GetTrailCanvas().pixel(350, 260), kBlack);
    EXPECT_EQ(m_view->GetOriginPoint(), QPoint(250, 300));
}

class View2dMouseTest : public View2dTest {
protected:
    // The larger view takes in the horizontal axis at row 300 and bodies with a negative plane y,
    // so those can be clicked too.
    void SetUp() override {
        View2dTest::SetUp();
        Resize(400, 400);
    }
    // Mouse events in device pixels equal widget pixels on the test display.
    void Press(const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(m_view.get(), Qt::LeftButton, modifiers, p);
    }
    void Release(const QPoint& p) { QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, p); }
    // Built by hand because QTest::mouseMove() has no argument for the buttons held, and panning
    // depends on them. In a move event the single button is NoButton and the held ones go into the
    // set.
    void Move(const QPoint& p, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), m_view->mapToGlobal(QPointF(p)), Qt::NoButton,
                          buttons, Qt::NoModifier);
        // sendEvent() returns after the view has handled the event, so results can be checked
        // straight away and the event may live on the stack.
        QApplication::sendEvent(m_view.get(), &event);
    }
};

TEST_F(View2dMouseTest, PanMovesAxesBodiesAndEmptiesTheTrails) {
    CCelestialBody body = MakeBody(AtPlane(20, 20), kRed);
    body.SetTrail(1);
    const int id = Insert(body);
    CBodyList state;
    FillState(state, 3600.0);
    EXPECT_EQ(0, m_view->DrawState(&state));
    ASSERT_EQ(m_view->GetTrailCanvas().pixel(270, 280), qRgb(255, 0, 0));

    m_view->OnToolPan();
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolPan);
    EXPECT_EQ(m_view->cursor().shape(), Qt::OpenHandCursor);
    Press(QPoint(100, 100));
    EXPECT_EQ(m_view->cursor().shape(), Qt::ClosedHandCursor);
    // Two moves instead of one: adding the whole way from the press point at each would shift by
    // (10, -5) + (30, -20) = (40, -25), while the right result is (30, -20).
    Move(QPoint(110, 95), Qt::LeftButton);
    Move(QPoint(130, 80), Qt::LeftButton);
    Release(QPoint(130, 80));
    EXPECT_EQ(m_view->cursor().shape(), Qt::OpenHandCursor);

    EXPECT_EQ(m_view->GetOriginPoint(), QPoint(280, 280));
    EXPECT_EQ(CViewSimulation2d::GetScreenOrigin(), CVector2(280, 280));
    // The new origin point (280, 280) plus the body's plane offset (20, 20), with y turned round,
    // gives (300, 260).
    EXPECT_EQ(ScreenOf(id), QPoint(300, 260));
    EXPECT_EQ(m_view->GetTrailCanvas().pixel(270, 280), kBlack);
    const QImage picture = m_view->GetPicture();
    EXPECT_EQ(picture.pixel(300, 260), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(5, 280), kAxisGrey);  // the horizontal axis moved ...
    EXPECT_EQ(picture.pixel(10, 278), kAxisGrey); // ... its ticks stay on multiples of 10
    EXPECT_EQ(picture.pixel(280, 5), kAxisGrey);
    EXPECT_EQ(picture.pixel(278, 10), kAxisGrey);
    // Row 300 was the axis before the pan. Black here shows that it moved and was not drawn a
    // second time.
    EXPECT_EQ(picture.pixel(5, 300), kBlack);

    // Without the button held the mouse does not pan.
    Move(QPoint(200, 200), Qt::NoButton);
    EXPECT_EQ(m_view->GetOriginPoint(), QPoint(280, 280));
    m_view->OnToolSelect();
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
    EXPECT_EQ(m_view->cursor().shape(), Qt::ArrowCursor);

    // A new 2D view starts again at (250, 300).
    CViewSimulation2d another(m_doc.get());
    EXPECT_EQ(another.GetOriginPoint(), QPoint(250, 300));
}

TEST_F(View2dMouseTest, ClickOnABodyMakesItTheActiveOne) {
    const int a = Insert(MakeBody(AtPlane(20, 20), kRed));
    const int b = Insert(MakeBody(AtPlane(-60, -40), kBlue));
    const int refreshesBefore = m_host.refreshes;
    // Five pixels right of or above a body picks it; five left of or below does not.
    struct Case {
        QPoint click;
        int active;
    };
    const Case cases[] = {
        {QPoint(270, 280), a},  {QPoint(275, 280), a},  {QPoint(270, 275), a},  {QPoint(190, 340), b},
        {QPoint(265, 280), -1}, {QPoint(270, 285), -1}, {QPoint(330, 330), -1},
    };
    for (const Case& c : cases) {
        // Reset before each click, so that a hit on the same body again is a real change and a
        // miss cannot pass for the choice made before.
        m_doc->SetActiveBodyById(-1);
        Press(c.click);
        Release(c.click);
        EXPECT_EQ(m_doc->GetActiveBodyId(), c.active) << c.click.x() << "," << c.click.y();
        EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
    }
    // Four of the seven clicks hit a body. The misses and the resets to -1 must not add to the
    // count.
    EXPECT_EQ(m_host.refreshes, refreshesBefore + 4) << "hint 5 refreshes the status bar";
}

TEST_F(View2dMouseTest, ClickPicksTheBodyWhereTheLastStateDrewIt) {
    const int id = Insert(MakeBody(AtPlane(20, 20), kRed));
    CBodyList state;
    FillState(state, 3600.0);
    CCelestialBody moved;
    ASSERT_EQ(state.GetById(id, moved), 0);
    moved.SetPosition(AtPlane(-80, 60));
    state.Update(moved);
    EXPECT_EQ(0, m_view->DrawState(&state));
    // (-80, 60) maps to (170, 240). The document still has the body at (20, 20), so a hit test on
    // its positions would find nothing here.
    Press(QPoint(170, 240));
    Release(QPoint(170, 240));
    EXPECT_EQ(m_doc->GetActiveBodyId(), id);
}

TEST_F(View2dMouseTest, HitTestPrefersAnArrowTipAndTheLatestBody) {
    const double pixelSpeed = m_doc->GetVelocityScaleSI();
    const int under = Insert(MakeBody(AtPlane(50, 0), kRed));
    CCelestialBody arrowed = MakeBody(AtPlane(0, 0), kBlue, CVector3(50.2 * pixelSpeed, 0, 0));
    arrowed.SetShowVelocity(1);
    const int over = Insert(arrowed);
    CBody2d* object = nullptr;
    // At (50, 0) the arrow tip of one body lies on the centre of the other. The result 0 stands
    // for a tip and wins over 1, a body, and the pointer comes back set to the arrow's owner.
    EXPECT_EQ(m_view->HitTest(CVector2(50, 0), object), 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_bodyId, over);
    EXPECT_EQ(m_view->HitTest(CVector2(52, 1), object), 0);
    // Three pixels to the right is past the tip's reach but still within the five pixels that pick
    // a body, so the one underneath is found.
    EXPECT_EQ(m_view->HitTest(CVector2(53, 0), object), 1);
    EXPECT_EQ(object->m_bodyId, under);
    EXPECT_EQ(m_view->HitTest(CVector2(120, 0), object), -1);
    // A miss also clears the pointer, so the object from the previous call does not linger.
    EXPECT_EQ(object, nullptr);
}

TEST_F(View2dMouseTest, HoverShowsTheCursorOfWhatIsUnderThePointer) {
    const double pixelSpeed = m_doc->GetVelocityScaleSI();
    CCelestialBody body = MakeBody(AtPlane(0, 0), kRed, CVector3(40.0 * pixelSpeed, 0, 0));
    body.SetShowVelocity(1);
    Insert(body);
    // Screen (252, 299) is plane (2, 1), on the body but far from the arrow's tip at (40, 0).
    Move(QPoint(252, 299), Qt::NoButton);
    EXPECT_EQ(m_view->cursor().shape(), Qt::CrossCursor);
    // Plane (41, 0), one pixel beyond the tip and well outside the body's reach.
    Move(QPoint(291, 300), Qt::NoButton);
    // Qt gives this shape for any cursor made from bitmaps, so the hot spot and the size are
    // checked as well to tell which one it is.
    EXPECT_EQ(m_view->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(m_view->cursor().hotSpot(), QPoint(6, 23));
    EXPECT_EQ(m_view->cursor().bitmap().size(), QSize(32, 32));
    Move(QPoint(350, 350), Qt::NoButton);
    EXPECT_EQ(m_view->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(View2dMouseTest, PaintShowsTheViewAndTheDevicePicture) {
    Insert(MakeBody(AtPlane(30, 30), kRed));
    // grab() runs the widget's own painting, so this covers the way from the picture to the
    // screen, which GetPicture() leaves out.
    const QImage shown = m_view->grab().toImage();
    EXPECT_EQ(shown.pixel(280, 270), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(0, 300), kAxisGrey);
}

} // namespace

namespace {

// The legends print with a point whatever the user's locale (this suite runs again under a
// comma locale).
TEST(View2dLegendLocale, LegendTextsSayWhatTheirLinesStandFor) {
    struct Case {
        int unit;
        double value;
        const char* expected;
    };
    const Case distances[] = {{4, 0.005, "0.050 UA"},
                              {1, 100.0, "1000.000 km"},
                              {0, 1.26, "12.600 Metros"},
                              {2, 0.0, "0.000 mil.km."},
                              // Past 12 digits before the point, or reading as zero: exponents.
                              {1, 1.7e305, "1.700e+306 km"},
                              {0, 1.0e-7, "1.000e-06 Metros"}};
    // The legend stands for 10 pixels: 0.005 UA gives 0.050. 1.0e-7 metres gives 1.0e-6, which
    // three decimals would show as 0.000, hence the exponent. A true zero keeps the plain form.
    for (const Case& c : distances) {
        CDistanceMeasure scale;
        scale.SetUnit(c.unit);
        scale.SetValue(c.value);
        EXPECT_EQ(CScaleText::DistanceLegend(scale).toStdString(), c.expected);
    }
    // The velocity's 20 pixels are cut to whole units.
    const Case velocities[] = {{7, 1.5, "30.000 Mil.Km./h"},      {1, 1.26, "25.000 Km/s"},
                               {0, 0.049, "0.000 m/s"},           {6, -2.76, "-55.000 Km./h"},
                               {1, 1.0e8, "2000000000.000 Km/s"}, {0, 1.7e305, "3.400e+306 m/s"}};
    // Twenty pixels at 1.26 make 25.2, cut to 25, and -55.2 is cut towards zero to -55. 0.049
    // gives 0.98 and so a plain 0.000. 2000000000 has ten digits and is still written out, while
    // 3.4e306 needs the exponent.
    for (const Case& c : velocities) {
        CVelocityMeasure scale;
        scale.SetUnit(c.unit);
        scale.SetValue(c.value);
        EXPECT_EQ(CScaleText::VelocityLegend(scale).toStdString(), c.expected);
    }
}

// The engine runs on its own thread with nobody taking its states, so it stays running (blocked
// on a full hand-off) until the fixture stops it.
class View2dRunningThreads : public View2dTest {
protected:
    void StartRun() {
        m_doc->GetStateBuffer().ClearAbort();
        // The lambda uses the fixture through this, so the thread must have ended before the
        // fixture's members go. TearDown() sees to that.
        m_compute = std::thread([this] { m_doc->GetSimulation().Run(m_doc->GetStateBuffer()); });
        // The engine starts at its own pace, so the test polls until the document says it is
        // running, for at least ten seconds (2000 times 5 ms) before it gives up.
        for (int i = 0; i < 2000 && !m_doc->IsRunning(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(m_doc->IsRunning());
    }
    // Stops the engine before the base class takes the document and the view down. A test that
    // started no run has no joinable thread and skips this part.
    void TearDown() override {
        if (m_compute.joinable()) {
            m_doc->GetSimulation().RequestStop();
            // The stop request alone does not wake an engine that is blocked on the full hand-off.
            // The abort releases it, so it must come before join(), which would otherwise wait for
            // good.
            m_doc->GetStateBuffer().Abort();
            m_compute.join();
            // The abort is taken back only once the thread has ended, or the engine could block
            // again before seeing it.
            m_doc->GetStateBuffer().ClearAbort();
        }
        View2dTest::TearDown();
    }
    void Move(const QPoint& p, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), m_view->mapToGlobal(QPointF(p)), Qt::NoButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &event);
    }
    // Must be joined before it is destroyed, since the destructor of a joinable std::thread ends
    // the program.
    std::thread m_compute;
};

TEST_F(View2dRunningThreads, DuringARunMovesAreIgnoredButAClickStillActivates) {
    const int id = Insert(MakeBody(AtPlane(20, 20), kRed));
    Insert(MakeBody(AtPlane(-100, -50), kBlue));
    StartRun();

    // Hovering over the body changes neither the cursor nor anything else.
    Move(QPoint(270, 280), Qt::NoButton);
    // The same hover over a body in an idle document gives the cross cursor.
    EXPECT_EQ(m_view->cursor().shape(), Qt::ArrowCursor);
    // Nor does a pan drag move the picture.
    m_view->OnToolPan();
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // The button is held and the pan tool chosen, so when idle this drag would shift the origin
    // point by (40, 20).
    Move(QPoint(140, 120), Qt::LeftButton);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(140, 120));
    EXPECT_EQ(m_view->GetOriginPoint(), QPoint(250, 300));
    m_view->OnToolSelect();

    // Buttons still work: a click makes the body under it the active one.
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(270, 280));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(270, 280));
    // No state has been drawn during this run, so the object is still where the insertion put it,
    // at (270, 280).
    EXPECT_EQ(m_doc->GetActiveBodyId(), id);
}

} // namespace
