// The 3D view's mouse and commands on a real OpenGL context: picking through the picture's own
// projection, drags in space, nudges, and the context menu.
#include "View3dTestSupport.h"

#include "document/CScenarioEditor.h"
#include "support/LargestScale.h"
#include "support_ui/ViewMouse.h"
#include "views/CPicker3d.h"

#include <QApplication>
#include <QCursor>

#include <string>
#include <vector>

namespace {

// Plays mouse events, nudges and menu commands into the 3D view and checks what they do to the
// document's bodies, the selection, the tool mode and the observers. Tests insert bodies and aim
// at pixels found by projecting scene points. Those that need a current picture call Redraw()
// first, because picks and unprojections go through the geometry of the last picture drawn.
// Expected drag results come from the opposite path: the target pixel is unprojected at the depth
// the view kept from its pick. HintLog records the document's notifications as pairs of hint and
// body id, with -1 when no body is given, so a test can tell which body was reported.
class HintLog : public CDocumentObserver {
public:
    void OnUpdate(int hint, const CCelestialBody* body) override {
        m_hints.push_back({hint, body ? body->GetId() : -1});
    }
    // Counts the entries where both hint and id match. The log is not cleared within a test, so a
    // check on one action has to compare counts before and after it, or rely on an id that is new
    // to the test.
    int Count(int hint, int id) const {
        int n = 0;
        for (const auto& [h, i] : m_hints) {
            n += h == hint && i == id ? 1 : 0;
        }
        return n;
    }
    std::vector<std::pair<int, int>> m_hints;
};

class View3dInteraction : public View3dTest {
protected:
    // The base set-up runs first because the observer is registered on the m_doc it leaves ready.
    void SetUp() override {
        View3dTest::SetUp();
        m_doc->AddObserver(&m_log);
    }
    // Runs in the reverse order of SetUp: the observer is removed while m_doc is still there, and
    // m_log, a member of the fixture, outlives its registration.
    void TearDown() override {
        m_doc->RemoveObserver(&m_log);
        View3dTest::TearDown();
    }
    // The picture the mouse works on, drawn now.
    void Redraw() { m_view->RedrawNow(); }
    // Returns a snapshot, so values taken before and after a drag can be compared. A failed lookup
    // is reported but does not stop the test; the caller then gets a default-constructed body.
    CCelestialBody Body(int id) const {
        CCelestialBody body;
        EXPECT_EQ(m_doc->GetBodyCopyById(id, body), 0);
        return body;
    }
    // Returns the part hit, or -1 for nothing, and drops the depth. The pick is not a pure query:
    // it also updates what GetPickedPart() returns and can move the selected part of the selected
    // body.
    int PickAt(const QPoint& client, int& id) {
        double depth = 0.0;
        return m_view->PickAt(client, id, depth);
    }
    // The scene point under client at window depth, through the last picture's geometry.
    CVector3 Unprojected(const QPoint& client, double depth) const {
        // The geometry belongs to the last picture, so a redraw between picking a depth and
        // unprojecting it changes which geometry is used. Client pixels are converted to window
        // coordinates first, since Unproject takes those together with the depth.
        const CPictureGeometry3d geometry = m_view->GetPictureGeometry();
        double x = 0.0;
        double y = 0.0;
        CPicker3d::ClientToWindow(geometry, client.x(), client.y(), x, y);
        CVector3 scene;
        EXPECT_TRUE(geometry.Unproject(CVector3(x, y, depth), scene));
        return scene;
    }
    // A press on from, moves with the button held along path, release at its end.
    void Drag(const QPoint& from, const std::vector<QPoint>& path, Qt::KeyboardModifiers modifiers = {}) {
        // The modifiers go with the moves only, not with the press or the release.
        viewmouse::Press(m_view.get(), from);
        for (const QPoint& p : path) {
            // Qt reports a move with no button as its cause and the held buttons as state, hence
            // NoButton followed by LeftButton.
            viewmouse::Send(m_view.get(), QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, modifiers);
        }
        // With an empty path the drag is a plain click on from; calling back() on an empty vector
        // would be undefined.
        viewmouse::Release(m_view.get(), path.empty() ? from : path.back());
    }

    HintLog m_log;
};

// ---- Picking.

struct OrderCase {
    const char* name;
    // Insertion order, which must not affect the pick: the distance along the ray decides.
    bool frontFirst;
};

TEST_F(View3dInteraction, TheNearestBodyOnTheRayIsPickedWhateverItsPlaceInTheList) {
    for (const OrderCase& c : {OrderCase{"front later", false}, OrderCase{"front first", true}}) {
        SCOPED_TRACE(c.name);
        // Both on the line of sight through the centre of the picture's right half.
        const CCelestialBody front = MakeBody3d(CVector3(5, 0, 10), kCoreRed, 1.0, true);
        const CCelestialBody back = MakeBody3d(CVector3(5, 0, 0), kCoreBrown, 3.0, true);
        const int first = Insert(c.frontFirst ? front : back);
        const int second = Insert(c.frontFirst ? back : front);
        const int frontId = c.frontFirst ? first : second;
        Redraw();
        int id = -1;
        EXPECT_EQ(PickAt(PixelOf(CVector3(5, 0, 10)), id), CPicker3d::kPartBody);
        EXPECT_EQ(id, frontId);
        // Beside the front body only the one behind is there.
        EXPECT_EQ(PickAt(PixelOf(CVector3(7, 0, 0)), id), CPicker3d::kPartBody);
        EXPECT_EQ(id, c.frontFirst ? second : first);
        EXPECT_EQ(0, m_doc->DeleteBody(first));
        EXPECT_EQ(0, m_doc->DeleteBody(second));
    }
}

TEST_F(View3dInteraction, ABodyTwentyThousandUnitsAwayIsPickable) {
    // Drawn a pixel or two wide, well inside the far plane the pictures use.
    const int id = Insert(MakeBody3d(CVector3(5, 0, -19970), kCoreRed, 100.0, true));
    Redraw();
    const QPoint at = PixelOf(CVector3(5, 0, -19970));
    // The mask drops the alpha byte, so the test is that the pixel is not black. It shows that the
    // body was really drawn where the pick is about to look.
    EXPECT_NE(Picture().pixel(at) & 0xFFFFFF, 0u);
    int picked = -1;
    EXPECT_EQ(PickAt(at, picked), CPicker3d::kPartBody);
    EXPECT_EQ(picked, id);
    // Its window depth, not that of the near plane.
    double depth = 0.0;
    m_view->PickAt(at, picked, depth);
    // Window depth runs from 0 at the near plane to 1 at the far plane, and perspective crowds
    // distant points towards 1. A value just below 1 therefore means far away but not yet cut off.
    EXPECT_GT(depth, 0.99);
    EXPECT_LT(depth, 1.0);
    // Six pixels to the side nothing is hit, so a small body does not widen its own target that
    // far.
    EXPECT_EQ(PickAt(at + QPoint(6, 0), picked), -1);
}

struct HandleCase {
    const char* name;
    double velocityZ; // m/s: the handle in front of the body or behind it
    // The part expected from a pick at the handle's pixel.
    int part;
};

TEST_F(View3dInteraction, AHandleInFrontOfItsBodyWinsAndOneBehindItDoesNot) {
    for (const HandleCase& c : {HandleCase{"in front", 3.0, CPicker3d::kPartVelocity},
                                HandleCase{"behind", -3.0, CPicker3d::kPartBody}}) {
        SCOPED_TRACE(c.name);
        CCelestialBody body = MakeBody3d(CVector3(5, 0, 0), kCoreRed, 1.0, true, CVector3(0, 0, c.velocityZ));
        body.SetShowVelocity(1);
        const int id = Insert(body);
        Redraw();
        int picked = -1;
        EXPECT_EQ(PickAt(PixelOf(CVector3(5, 0, c.velocityZ)), picked), c.part);
        EXPECT_EQ(picked, id);
        EXPECT_EQ(m_view->GetPickedPart(id), c.part);
        EXPECT_EQ(0, m_doc->DeleteBody(id));
    }
}

TEST_F(View3dInteraction, TheSelectedBodyAndItsHandlePickAsThemselves) {
    CCelestialBody first = MakeBody3d(CVector3(-4, 0, 0), kCoreRed, 1.0, true);
    CCelestialBody second = MakeBody3d(CVector3(4, 0, 0), kCoreBrown, 1.0, true, CVector3(0, 3, 0));
    second.SetShowVelocity(1);
    Insert(first);
    const int id = Insert(second);
    // Selected before the redraw, so the picture being picked already shows the selection's mark.
    // The picks must still return the body and the handle themselves.
    m_view->Select(id, CPicker3d::kPartBody);
    Redraw();
    int picked = -1;
    EXPECT_EQ(PickAt(PixelOf(CVector3(4, 0, 0)), picked), CPicker3d::kPartBody);
    EXPECT_EQ(picked, id);
    EXPECT_EQ(PickAt(PixelOf(CVector3(4, 3, 0)), picked), CPicker3d::kPartVelocity);
    EXPECT_EQ(picked, id);
    // The hover marked the handle on the selected body: its cube moves there.
    EXPECT_EQ(m_view->GetSelectedPart(), CPicker3d::kPartVelocity);
}

TEST_F(View3dInteraction, HoverCursorsFollowWhatIsUnderTheMouse) {
    CCelestialBody body = MakeBody3d(CVector3(0, 0, 0), kCoreRed, 1.0, true, CVector3(3, 0, 0));
    body.SetShowVelocity(1);
    Insert(body);
    Redraw();
    viewmouse::Move(m_view.get(), PixelOf(CVector3(0, 0, 0)));
    EXPECT_EQ(m_view->cursor().shape(), Qt::CrossCursor);
    viewmouse::Move(m_view.get(), PixelOf(CVector3(3, 0, 0)));
    // BitmapCursor is the shape Qt reports for a cursor made from a picture, so this checks that
    // the handle has a custom cursor, not which one.
    EXPECT_EQ(m_view->cursor().shape(), Qt::BitmapCursor);
    viewmouse::Move(m_view.get(), PixelOf(CVector3(0, 6, 0)));
    EXPECT_EQ(m_view->cursor().shape(), Qt::ArrowCursor);
    // Hovering selects nothing.
    EXPECT_EQ(m_view->GetSelectedId(), -1);
}

TEST_F(View3dInteraction, AClickOnABodySelectsItMakesItActiveAndKeepsTheDepthOfThePointHit) {
    const int id = Insert(MakeBody3d(CVector3(0, 0, 0), kCoreRed, 1.0, true));
    Redraw();
    const QPoint at = PixelOf(CVector3(0, 0, 0));
    viewmouse::Press(m_view.get(), at);
    viewmouse::Release(m_view.get(), at);
    EXPECT_EQ(m_view->GetSelectedId(), id);
    EXPECT_EQ(m_doc->GetActiveBodyId(), id);
    // The point hit lies on the body's near surface, about z = 1.
    const CVector3 hit = Unprojected(at, m_view->GetPickDepth());
    // The pixel need not fall exactly on the sphere's axis. At an offset of 0.3 the surface is
    // still at z = sqrt(1 - 0.09) = 0.954, inside the tolerance.
    EXPECT_NEAR(hit.z, 1.0, 0.05);
    // A click on nothing clears the selection and leaves the active body.
    viewmouse::Press(m_view.get(), QPoint(5, 5));
    viewmouse::Release(m_view.get(), QPoint(5, 5));
    EXPECT_EQ(m_view->GetSelectedId(), -1);
    EXPECT_EQ(m_doc->GetActiveBodyId(), id);
}

// ---- Drags.

struct DragCase {
    const char* name;
    // Shift is held during the moves, and z is the coordinate that may change.
    bool alongZ;
    // Passed to SetReferenceFrame: 0 is the absolute frame and 2 follows the body whose id goes
    // with it.
    int frameMode;
};

TEST_F(View3dInteraction, ADragMovesXAndYOnlyAndWithShiftZOnlyInEveryFrame) {
    for (const DragCase& c :
         {DragCase{"plain", false, 0}, DragCase{"shift", true, 0},
          DragCase{"plain, frame of a body", false, 2}, DragCase{"shift, frame of a body", true, 2}}) {
        SCOPED_TRACE(c.name);
        const int guide = Insert(MakeBody3d(CVector3(-2, 1, -3), kCoreBrown, 0.5, true, CVector3(0, 0, 0)));
        const int id = Insert(MakeBody3d(CVector3(0, 0, 0), kCoreRed, 1.0, true));
        m_doc->SetReferenceFrame(c.frameMode, guide);
        Redraw();
        const CVector3 origin = m_doc->GetFrameOrigin();
        const CVector3 start = Body(id).GetPosition();
        const QPoint from = PixelOf(start - origin);
        const QPoint to = from + QPoint(30, -20);
        Drag(from, {from + QPoint(1, 0), to}, c.alongZ ? Qt::ShiftModifier : Qt::NoModifier);
        const CVector3 q = Unprojected(to, m_view->GetPickDepth());
        const CVector3 end = Body(id).GetPosition();
        if (c.alongZ) {
            EXPECT_EQ(end.x, start.x);
            EXPECT_EQ(end.y, start.y);
            EXPECT_NEAR(end.z, q.z + origin.z, 1e-6);
            EXPECT_NE(end.z, start.z);
        } else {
            EXPECT_NEAR(end.x, q.x + origin.x, 1e-6);
            EXPECT_NEAR(end.y, q.y + origin.y, 1e-6);
            EXPECT_NE(end.x, start.x);
            EXPECT_EQ(end.z, start.z);
        }
        EXPECT_GE(m_log.Count(CDocumentObserver::kHintPositionDragged, id), 1);
        EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
        m_doc->SetReferenceFrame(0, -1);
        EXPECT_EQ(0, m_doc->DeleteBody(id));
        EXPECT_EQ(0, m_doc->DeleteBody(guide));
    }
}

// Checks the drag from the other side: the body's new position is projected and compared with the
// pointer in pixels, where the test above compares scene points.
TEST_F(View3dInteraction, APlainDragKeepsTheBodyUnderTheMouse) {
    const int id = Insert(MakeBody3d(CVector3(0, 0, 0), kCoreRed, 1.0, true));
    Redraw();
    const QPoint from = PixelOf(CVector3(0, 0, 0));
    const QPoint to = from + QPoint(-40, 25);
    Drag(from, {from + QPoint(0, 1), to});
    Redraw();
    // The point grabbed on the near surface moved with the mouse: the centre is within a pixel
    // or so of the pointer, seen from slightly off its axis.
    const QPoint now = PixelOf(Body(id).GetPosition());
    EXPECT_NEAR(now.x(), to.x(), 3);
    EXPECT_NEAR(now.y(), to.y(), 3);
}

TEST_F(View3dInteraction, AVelocityDragPutsTheHandleUnderTheMouse) {
    SetScales(1.0, 2.0); // m/s per unit
    CCelestialBody body = MakeBody3d(CVector3(0, 0, 0), kCoreRed, 1.0, true, CVector3(6, 0, 0));
    body.SetShowVelocity(1);
    const int id = Insert(body);
    Redraw();
    const QPoint from = PixelOf(CVector3(3, 0, 0)); // the handle: 6 m/s at 2 m/s per unit
    const QPoint to = from + QPoint(20, -30);
    // One move is enough here. A press on a handle enters the velocity drag at once, while a body
    // waits for the first move.
    Drag(from, {to});
    const CVector3 q = Unprojected(to, m_view->GetPickDepth());
    const CVector3 v = Body(id).GetVelocity();
    // The body is at the origin, so the unprojected point is itself the handle's offset, and 2 m/s
    // per unit turns it into a velocity.
    EXPECT_NEAR(v.x, q.x * 2.0, 1e-6);
    EXPECT_NEAR(v.y, q.y * 2.0, 1e-6);
    EXPECT_EQ(v.z, 0.0);
    EXPECT_EQ(Body(id).GetPosition(), CVector3(0, 0, 0));
    EXPECT_GE(m_log.Count(CDocumentObserver::kHintVelocityDragged, id), 1);
    // Observers can tell the two drags apart: a velocity drag reports no change of position.
    EXPECT_EQ(m_log.Count(CDocumentObserver::kHintPositionDragged, id), 0);
}

struct FrameDragCase {
    const char* name;
    bool velocity; // the handle is dragged, or the body
    // As in DragCase, with 1 for the centre of mass, a frame that shifts when either the position
    // or the velocity of a body changes.
    int frameMode;
    bool followsDragged; // in mode 2: the frame follows the dragged body, or another
};

// When the frame depends on what is dragged (the centre of mass, or the body the frame follows)
// every picture moves the frame. Held still, the pointer keeps the body or velocity where its
// first move put it: a velocity's handle and a body the frame goes wholly with measure against
// the frame the drag began in, any other body stands under the pointer on the frame it moved.
TEST_F(View3dInteraction, APointerHeldStillKeepsTheDragWhereItIsInEveryFrame) {
    for (const FrameDragCase& c : {FrameDragCase{"body, centre of mass", false, 1, false},
                                   FrameDragCase{"body, the frame follows it", false, 2, true},
                                   FrameDragCase{"body, the frame follows another", false, 2, false},
                                   FrameDragCase{"body, absolute", false, 0, false},
                                   FrameDragCase{"velocity, centre of mass", true, 1, false},
                                   FrameDragCase{"velocity, the frame follows another", true, 2, false},
                                   FrameDragCase{"velocity, absolute", true, 0, false}}) {
        SCOPED_TRACE(c.name);
        SetScales(1.0, 2.0); // m/s per unit
        // Masses 1, 2 and 1: the centre of mass takes a quarter of what the first body does.
        CCelestialBody dragged = MakeBody3d(CVector3(1, -1, 0), kCoreRed, 0.5, true, CVector3(6, 2, 4));
        dragged.SetMass(1.0);
        dragged.SetShowVelocity(1);
        CCelestialBody heavy = MakeBody3d(CVector3(-4, 2, -2), kCoreBrown, 0.5, true, CVector3(-2, 2, 0));
        heavy.SetMass(2.0);
        CCelestialBody light = MakeBody3d(CVector3(3, 3, -4), kCoreBrown, 0.5, true, CVector3(0, -4, 0));
        light.SetMass(1.0);
        const int id = Insert(dragged);
        const int heavyId = Insert(heavy);
        const int lightId = Insert(light);
        m_doc->SetReferenceFrame(c.frameMode, c.followsDragged ? id : lightId);
        Redraw();
        const CVector3 origin = m_doc->GetFrameOrigin();
        const CVector3 frameVelocity = m_doc->GetSimulation().GetFrameVelocity();
        const CCelestialBody start = Body(id);
        const CVector3 r = start.GetPosition() - origin; // scene units at 1 m per unit
        const CVector3 handle = r + (start.GetVelocity() - frameVelocity) * 0.5;
        const QPoint from = PixelOf(c.velocity ? handle : r);
        const QPoint to = from + QPoint(25, -15);

        viewmouse::Press(m_view.get(), from);
        if (!c.velocity) {
            // A body's drag starts with the first move after the press.
            viewmouse::Send(m_view.get(), QEvent::MouseMove, from + QPoint(1, 0), Qt::NoButton,
                            Qt::LeftButton);
        }
        ASSERT_EQ(m_view->GetToolMode(),
                  c.velocity ? CRuvo01View::kToolDragVelocity : CRuvo01View::kToolDragBody);
        const CVector3 q = Unprojected(to, m_view->GetPickDepth());
        for (int move = 0; move < 4; ++move) {
            SCOPED_TRACE(testing::Message() << "move " << move);
            viewmouse::Send(m_view.get(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            // Each picture recomputes the frame, as the repaint after every move does.
            Redraw();
            const CCelestialBody now = Body(id);
            if (c.velocity) {
                const CVector3 v = now.GetVelocity();
                EXPECT_NEAR(v.x, (q.x - r.x) * 2.0 + frameVelocity.x, 1e-9);
                EXPECT_NEAR(v.y, (q.y - r.y) * 2.0 + frameVelocity.y, 1e-9);
                EXPECT_NEAR(v.z, start.GetVelocity().z, 1e-9);
                EXPECT_EQ(now.GetPosition(), start.GetPosition());
            } else {
                const CVector3 p = now.GetPosition();
                const CVector3 frame = c.followsDragged ? origin : m_doc->GetFrameOrigin();
                EXPECT_NEAR(p.x, q.x + frame.x, 1e-9);
                EXPECT_NEAR(p.y, q.y + frame.y, 1e-9);
                EXPECT_NEAR(p.z, start.GetPosition().z, 1e-9);
                EXPECT_EQ(now.GetVelocity(), start.GetVelocity());
            }
        }
        viewmouse::Release(m_view.get(), to);
        EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
        m_doc->SetReferenceFrame(0, -1);
        for (const int body : {id, heavyId, lightId}) {
            EXPECT_EQ(0, m_doc->DeleteBody(body));
        }
    }
}

// Two stars of 1e30 kg at x = +-1 seen from their centre of mass, one dragged across the picture:
// the frame makes half of every move, so the star goes twice as far and stands under the pointer
// on the frame the move left, the other mirrored through the centre; the picture shows both
// there.
TEST_F(View3dInteraction, AStarDraggedInItsBinarysCentreOfMassStaysUnderThePointer) {
    CCelestialBody star = MakeBody3d(CVector3(1, 0, 0), kCoreRed, 0.3, true);
    star.SetMass(1.0e30);
    CCelestialBody other = MakeBody3d(CVector3(-1, 0, 0), kCoreBrown, 0.3, true);
    other.SetMass(1.0e30);
    const int id = Insert(star);
    const int otherId = Insert(other);
    m_doc->SetReferenceFrame(1, -1);
    Redraw();
    const QPoint from = PixelOf(CVector3(1, 0, 0));
    viewmouse::Press(m_view.get(), from);
    // A body's drag starts with the first move after the press.
    viewmouse::Send(m_view.get(), QEvent::MouseMove, from + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(m_view->GetToolMode(), CRuvo01View::kToolDragBody);
    for (const QPoint& offset : {QPoint(20, -10), QPoint(40, -25), QPoint(40, -25)}) {
        SCOPED_TRACE(testing::Message() << "pointer moved by " << offset.x() << "," << offset.y());
        const QPoint to = from + offset;
        viewmouse::Send(m_view.get(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Redraw();
        const CVector3 q = Unprojected(to, m_view->GetPickDepth());
        const CVector3 origin = m_doc->GetFrameOrigin();
        const CVector3 p = Body(id).GetPosition() - origin;
        EXPECT_NEAR(p.x, q.x, 1e-9);
        EXPECT_NEAR(p.y, q.y, 1e-9);
        EXPECT_NEAR(p.z, 0.0, 1e-9);
        const CVector3 o = Body(otherId).GetPosition() - origin;
        EXPECT_NEAR(o.x, -p.x, 1e-6);
        EXPECT_NEAR(o.y, -p.y, 1e-6);
        // Lit spheres: the red one keeps only red, the brown one its order of channels.
        const QImage picture = Picture();
        const QRgb red = picture.pixel(PixelOf(p));
        EXPECT_TRUE(qRed(red) > 0 && qGreen(red) == 0 && qBlue(red) == 0) << "the dragged star drawn there";
        const QRgb brown = picture.pixel(PixelOf(o));
        EXPECT_TRUE(qRed(brown) > qGreen(brown) && qGreen(brown) > qBlue(brown) && qBlue(brown) > 0)
            << "the other star drawn there";
    }
    viewmouse::Release(m_view.get(), from + QPoint(40, -25));
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
}

TEST_F(View3dInteraction, MovesAfterAPressOnNothingDragNothing) {
    const int id = Insert(MakeBody3d(CVector3(0, 0, 0), kCoreRed, 1.0, true));
    Redraw();
    const QPoint body = PixelOf(CVector3(0, 0, 0));
    // Pressed beside the body, then moved over it and on with the button held.
    Drag(body + QPoint(60, 0), {body, body + QPoint(2, 0), body + QPoint(40, 40)});
    EXPECT_EQ(Body(id).GetPosition(), CVector3(0, 0, 0));
    // Passing over the body with the button held does not grab it; what the press hit decides for
    // the whole drag.
    EXPECT_EQ(m_log.Count(CDocumentObserver::kHintPositionDragged, id), 0);
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
}

TEST_F(View3dInteraction, ADragWhosePointIsNotFiniteMovesNothing) {
    // At the largest distance scale any point off the body's centre is beyond the doubles.
    CDistanceMeasure scale = m_doc->GetDistanceScale();
    scale.SetValue(LargestUsableValue(scale));
    // The document has to accept this scale, or the drag would run at an ordinary one and the test
    // would pass or fail for the wrong reason.
    ASSERT_EQ(m_doc->SetDistanceScale(scale), 0);
    const int id = Insert(MakeBody3d(CVector3(0, 0, 0), kCoreRed));
    Redraw();
    const QPoint from = PixelOf(CVector3(0, 0, 0));
    Drag(from, {from + QPoint(1, 0), from + QPoint(30, 20)});
    EXPECT_EQ(Body(id).GetPosition(), CVector3(0, 0, 0));
    // The unusable point is dropped before the document is touched: the position stays exactly
    // zero and observers hear of no drag.
    EXPECT_EQ(m_log.Count(CDocumentObserver::kHintPositionDragged, id), 0);
}

// ---- Nudges.

struct NudgeCase {
    int command;
    // Unit vector of the expected step, multiplied by the distance scale in metres.
    CVector3 along;
};

TEST_F(View3dInteraction, ANudgeMovesTheSelectedBodyOneScaleAlongItsAxis) {
    CDistanceMeasure scale;
    scale.SetUnit(CDistanceMeasure::kKilometres);
    scale.SetValue(100.0);
    ASSERT_STREQ(scale.GetUnitNameText(), "km");
    ASSERT_EQ(m_doc->SetDistanceScale(scale), 0);
    const NudgeCase cases[] = {
        {CViewSimulation3d::kNudgePlusX, CVector3(1, 0, 0)},
        {CViewSimulation3d::kNudgeMinusX, CVector3(-1, 0, 0)},
        {CViewSimulation3d::kNudgePlusY, CVector3(0, 1, 0)},
        {CViewSimulation3d::kNudgeMinusY, CVector3(0, -1, 0)},
        {CViewSimulation3d::kNudgePlusZ, CVector3(0, 0, 1)},
        {CViewSimulation3d::kNudgeMinusZ, CVector3(0, 0, -1)},
    };
    const int id = Insert(MakeBody3d(CVector3(1.0e5, 2.0e5, 3.0e5), kCoreRed));
    m_view->Select(id, CPicker3d::kPartBody);
    for (const NudgeCase& c : cases) {
        SCOPED_TRACE(c.command);
        const CVector3 before = Body(id).GetPosition();
        const int modified = m_log.Count(CDocumentObserver::kHintModified, id);
        m_view->OnNudge(c.command);
        const CVector3 moved = Body(id).GetPosition() - before;
        EXPECT_NEAR(moved.x, c.along.x * 1.0e5, 1e-6);
        EXPECT_NEAR(moved.y, c.along.y * 1.0e5, 1e-6);
        EXPECT_NEAR(moved.z, c.along.z * 1.0e5, 1e-6);
        EXPECT_EQ(m_log.Count(CDocumentObserver::kHintModified, id), modified + 1);
        EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolDragBody);
    }
    // Without a selection nothing moves.
    m_view->Select(-1, 1);
    const CVector3 before = Body(id).GetPosition();
    m_view->OnNudge(CViewSimulation3d::kNudgePlusX);
    EXPECT_EQ(Body(id).GetPosition(), before);
}

TEST_F(View3dInteraction, ANudgeOfAHandleChangesTheVelocityByOneVelocityScale) {
    SetScales(1.0, 250.0);
    CCelestialBody body = MakeBody3d(CVector3(0, 0, 0), kCoreRed, 1.0, false, CVector3(10, 0, 0));
    body.SetShowVelocity(1);
    const int id = Insert(body);
    m_view->Select(id, CPicker3d::kPartVelocity);
    m_view->OnNudge(CViewSimulation3d::kNudgeMinusY);
    // One velocity scale of 250 m/s is taken from y alone, and the x component stays at 10.
    EXPECT_EQ(Body(id).GetVelocity(), CVector3(10, -250, 0));
    EXPECT_EQ(Body(id).GetPosition(), CVector3(0, 0, 0));
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolDragVelocity);
}

TEST_F(View3dInteraction, AfterANudgeMouseMovesDragTheBodyUntilTheRelease) {
    const int id = Insert(MakeBody3d(CVector3(0, 0, 0), kCoreRed, 1.0, true));
    Redraw();
    // Selected by the context menu's pick, whose depth the drag after the nudge uses.
    const QPoint at = PixelOf(CVector3(0, 0, 0));
    const viewmouse::MenuSeen menu = viewmouse::RightClick(m_view.get(), at);
    ASSERT_TRUE(menu.shown);
    ASSERT_EQ(m_view->GetSelectedId(), id);
    // Kept before the nudge, so the drag below is checked against the depth of the menu's pick and
    // not one found later.
    const double depth = m_view->GetPickDepth();
    EXPECT_NEAR(Unprojected(at, depth).z, 1.0, 0.05);
    m_view->OnNudge(CViewSimulation3d::kNudgePlusX);
    Redraw();
    const QPoint to = at + QPoint(10, 10);
    // A move without a button, which drags only because the nudge left the drag tool on.
    viewmouse::Move(m_view.get(), to);
    const CVector3 q = Unprojected(to, depth);
    // The body goes to the point under the pointer; the unit the nudge added in x is replaced, not
    // added to it.
    EXPECT_NEAR(Body(id).GetPosition().x, q.x, 1e-6);
    EXPECT_NEAR(Body(id).GetPosition().y, q.y, 1e-6);
    EXPECT_EQ(Body(id).GetPosition().z, 0.0);
    // This release has no press before it and still ends the drag.
    viewmouse::Release(m_view.get(), to);
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
    const CVector3 released = Body(id).GetPosition();
    viewmouse::Move(m_view.get(), to + QPoint(20, 0));
    EXPECT_EQ(Body(id).GetPosition(), released);
}

TEST_F(View3dInteraction, EscapeEndsTheDragAfterANudge) {
    const int id = Insert(MakeBody3d(CVector3(0, 0, 0), kCoreRed, 1.0, true));
    Redraw();
    m_view->Select(id, CPicker3d::kPartBody);
    m_view->OnNudge(CViewSimulation3d::kNudgePlusY);
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
    EXPECT_EQ(m_view->GetSelectedId(), -1);
    // Read after Escape, so the check is only that moves from here on change nothing.
    const CVector3 after = Body(id).GetPosition();
    viewmouse::Move(m_view.get(), QPoint(30, 30));
    EXPECT_EQ(Body(id).GetPosition(), after);
}

// ---- Guides.

struct GuideCase {
    const char* name;
    bool onHandle;                   // the press is on the velocity handle, else on the body
    Qt::KeyboardModifiers modifiers; // held during the moves
    CVector3 sample;                 // where the guide shows: a fraction of the body's place
    bool sampleFromHandle;           // sample is a fraction of the velocity, from the body
    bool measure;                    // the guide is the measure's sphere and its distance
};

// While the button is held, a body drag shows the box from the frame's origin to the body, a
// handle drag the box of the velocity, a Ctrl drag the sphere through the pointer with its
// distance; each in its own colour over a black sky, and gone at the release.
TEST_F(View3dInteraction, EachDragShowsItsGuideUntilTheRelease) {
    const GuideCase cases[] = {
        {"body drag", false, Qt::NoModifier, CVector3(0.75, 0.25, 0), false, false},
        {"velocity drag", true, Qt::NoModifier, CVector3(0.75, 0.25, 0), true, false},
        {"measure", false, Qt::ControlModifier, CVector3(0, -2.5, 0), false, true},
    };
    for (const GuideCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCelestialBody made = MakeBody3d(CVector3(3, -2, 0), kCoreRed, 1.0, true, CVector3(3, 2, 0));
        made.SetShowVelocity(c.onHandle ? 1 : 0);
        const int id = Insert(made);
        Redraw();
        const QPoint from = PixelOf(c.onHandle ? CVector3(6, 0, 0) : CVector3(3, -2, 0));
        const QPoint to = c.measure ? from + QPoint(48, 0) : from + QPoint(2, 1);
        viewmouse::Press(m_view.get(), from);
        for (const QPoint& p : {from + QPoint(1, 0), to}) {
            viewmouse::Send(m_view.get(), QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, c.modifiers);
        }
        Redraw();
        const CCelestialBody now = Body(id);
        const CVector3 p = now.GetPosition();
        const CVector3 v = now.GetVelocity();
        CVector3 at;
        if (c.sampleFromHandle) {
            at = p + CVector3(v.x * c.sample.x, v.y * c.sample.y, 0);
        } else if (c.measure) {
            at = p + c.sample;
        } else {
            at = CVector3(p.x * c.sample.x, p.y * c.sample.y, 0);
        }
        const QImage picture = Picture();
        const QColor guide = picture.pixelColor(PixelOf(at));
        if (c.measure) {
            // A translucent grey-blue sphere, and the distance in green beside the body.
            EXPECT_GT(guide.red(), 30);
            EXPECT_NEAR(guide.red(), guide.green(), 4);
            EXPECT_GT(guide.blue(), guide.red() + 30);
            const QPoint text = PixelOf(p + CVector3(1, 1, 0));
            int greens = 0;
            for (int y = text.y() - 14; y <= text.y(); ++y) {
                for (int x = text.x(); x < text.x() + 80; ++x) {
                    const QColor pixel = picture.pixelColor(x, y);
                    greens += pixel.green() > 150 && pixel.red() < 100 && pixel.blue() < 100 ? 1 : 0;
                }
            }
            EXPECT_GT(greens, 10);
        } else if (c.onHandle) {
            // Violet: as much red again as green, and most of all blue.
            EXPECT_GT(guide.red(), guide.green() + 40);
            EXPECT_GT(guide.blue(), 120);
        } else {
            // Blue, with little red or green.
            EXPECT_LT(guide.red(), 40);
            EXPECT_LT(guide.green(), 40);
            EXPECT_GT(guide.blue(), 120);
        }
        viewmouse::Release(m_view.get(), to);
        Redraw();
        EXPECT_EQ(Picture().pixelColor(PixelOf(at)), QColor(0, 0, 0));
        EXPECT_EQ(0, m_doc->DeleteBody(id));
    }
}

// ---- The context menu.

TEST_F(View3dInteraction, TheContextMenuOffersWhatTheBodyUnderTheClickAllows) {
    CCelestialBody body = MakeBody3d(CVector3(0, 0, 0), kCoreRed, 1000.0, false, CVector3(0, 2, 0));
    body.SetShowVelocity(1);
    body.SetName("Tierra");
    const int id = Insert(body);
    Redraw();
    // A command absent from the menu is recorded as a failure, so the EXPECT_FALSE checks cannot
    // pass just because an item is missing.
    const auto enabled = [](const viewmouse::MenuSeen& seen, int command) {
        for (const viewmouse::MenuItem& item : seen.items) {
            if (item.command == command) {
                return item.enabled;
            }
        }
        ADD_FAILURE() << "no item " << command;
        return false;
    };
    viewmouse::MenuSeen seen = viewmouse::RightClick(m_view.get(), QPoint(5, 5));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Objeto"));
    for (int command : {CRuvo01View::kCommandDelete, CRuvo01View::kCommandProperties,
                        CRuvo01View::kCommandCopy, CRuvo01View::kCommandPaste}) {
        EXPECT_FALSE(enabled(seen, command)) << command;
    }
    // Copied from the menu on the body; then a paste is offered, also over nothing.
    seen = viewmouse::RightClick(m_view.get(), PixelOf(CVector3(0, 0, 0)), CRuvo01View::kCommandCopy);
    EXPECT_TRUE(enabled(seen, CRuvo01View::kCommandDelete));
    EXPECT_TRUE(enabled(seen, CRuvo01View::kCommandProperties));
    // The items were noted as the menu was shown, before its Copy ran, so Paste is still disabled
    // in this one and enabled only in the next.
    EXPECT_FALSE(enabled(seen, CRuvo01View::kCommandPaste));
    ASSERT_EQ(m_view->GetCopiedBodyId(), id);
    seen = viewmouse::RightClick(m_view.get(), QPoint(5, 5), CRuvo01View::kCommandPaste);
    EXPECT_TRUE(enabled(seen, CRuvo01View::kCommandPaste));
    ASSERT_EQ(m_doc->GetBodyCount(), 2);
    CCelestialBody pasted;
    // Looked up by place in the list, not by id: the pasted body comes second, at index 1.
    ASSERT_EQ(m_doc->GetBodyCopy(1, pasted), 0);
    EXPECT_STREQ(pasted.GetNameText(), "ObjetoCopiado");
    EXPECT_EQ(pasted.GetColour(), 0xFFFFFF);
    EXPECT_EQ(pasted.GetPosition(), CVector3(4000, 4000, 0));
    EXPECT_EQ(pasted.GetVelocity(), CVector3(0, 2, 0));
    // A paste uses up the copy, so a second paste needs a new Copy.
    EXPECT_FALSE(m_view->HasCopiedBody());
    // "Propiedades" on the handle is refused with a word, and no dialog.
    m_sink.Clear();
    viewmouse::RightClick(m_view.get(), PixelOf(CVector3(0, 2, 0)), CRuvo01View::kCommandProperties);
    EXPECT_EQ(m_view->GetSelectedPart(), CPicker3d::kPartVelocity);
    // Compared as a whole list, cleared just before, so exactly one message must have been given.
    EXPECT_EQ(m_sink.Messages(),
              std::vector<std::string>{"El objeto seleccionado no era un objeto celeste."});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // "&Borrar" from the menu removes the body under the click.
    viewmouse::RightClick(m_view.get(), PixelOf(CVector3(0, 0, 0)), CRuvo01View::kCommandDelete);
    // The body variable is only scratch space here; a result other than 0 means that the id no
    // longer exists.
    EXPECT_NE(m_doc->GetBodyCopyById(id, pasted), 0);
    EXPECT_EQ(m_view->GetSelectedId(), -1);
}

} // namespace
