// The 2D view's mouse on a real widget: dragging an arrow tip and a body, the hints a drag
// sends, the picture following the body the frame follows, and the Ctrl measuring circle.
#include "views/CViewSimulation2d.h"

#include "core/CBodyList.h"
#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "support/CountingHost.h"
#include "support/Measures.h"
#include "support/RecordingSink.h"
#include "support_ui/ViewMouse.h"
#include "views/CScaleText.h"

#include <QFont>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using viewmouse::Drag;
using viewmouse::Move;
using viewmouse::Press;
using viewmouse::Release;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kAxisGrey = qRgb(150, 150, 150);
const QRgb kCyan = qRgb(0, 255, 255);
constexpr int kRed = 0x0000FF; // 0x00BBGGRR
constexpr int kBlue = 0xFF0000;

// Every hint with the id of the body it came with (-1 without one).
struct HintLog : CDocumentObserver {
    void OnUpdate(int hint, const CCelestialBody* body) override {
        hints.emplace_back(hint, body ? body->GetId() : -1);
    }
    int Count(int hint, int id) const {
        int n = 0;
        for (const auto& [h, i] : hints) {
            n += h == hint && i == id;
        }
        return n;
    }
    std::vector<std::pair<int, int>> hints;
};

class View2dDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_doc.SetHost(&m_host);
        m_window.resize(400, 400);
        m_view = std::make_unique<CViewSimulation2d>(&m_doc, &m_window);
        m_view->setGeometry(0, 0, 400, 400);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_scale = m_doc.GetDistanceScaleSI();
    }
    void TearDown() override {
        m_doc.RemoveObserver(&m_log);
        m_view.reset();
    }

    // Arrows of 1000 m/s per pixel.
    void SetArrowScale() {
        ASSERT_EQ(
            m_doc.SetVelocityScale(MeasureIn<CVelocityMeasure>(CVelocityMeasure::kMetresPerSecond, 1000.0)),
            0);
    }
    // A position that lands on plane point (x, y) in the absolute frame.
    CVector3 AtPlane(double x, double y, double worldY = 0.0) const {
        return CVector3(x * m_scale, worldY, y * m_scale);
    }
    int Insert(const CVector3& position, int colour, const CVector3& velocity = CVector3(), int arrow = 0,
               double mass = 2.0e24) {
        CCelestialBody body;
        body.SetName("Cuerpo");
        body.SetMass(mass);
        body.SetRadius(1.0e3);
        body.SetPosition(position);
        body.SetVelocity(velocity);
        body.SetColour(colour);
        body.SetShowVelocity(arrow);
        return m_doc.InsertBody(body);
    }
    CCelestialBody Working(int id) const {
        CCelestialBody body;
        EXPECT_EQ(m_doc.GetBodyCopyById(id, body), 0);
        return body;
    }
    CCelestialBody Initial(int id) const {
        CCelestialBody body;
        EXPECT_EQ(m_doc.GetSimulation().GetInitialList().GetById(id, body), 0);
        return body;
    }
    QPoint ScreenOf(int id) const {
        CBody2d object;
        EXPECT_TRUE(m_view->GetObjectCopy(id, object));
        return m_view->PlaneToScreen(object.m_position);
    }
    void Listen() { m_doc.AddObserver(&m_log); }

    RecordingSink m_sink;
    CountingHost m_host;
    CRuvo01Doc m_doc;
    QWidget m_window;
    std::unique_ptr<CViewSimulation2d> m_view;
    HintLog m_log;
    double m_scale = 1.0; // metres per pixel
};

// ---- Velocity drag.

// With 1000 m/s per pixel, the tip dragged to 10 pixels right of the body gives 10 000 m/s
// along x relative to the frame, and the frame's own y. The press alone picks the tip: no hover
// need come first.
class View2dTipDragTest : public View2dDragTest, public ::testing::WithParamInterface<bool> {};

TEST_P(View2dTipDragTest, TipDragSetsTheVelocityTheArrowShowsRelativeToTheFrame) {
    const bool hoverFirst = GetParam();
    {
        SetArrowScale();
        const CVector3 frameVelocity(3000.0, 500.0, -2000.0);
        const int frame = Insert(AtPlane(0, 0), kBlue, frameVelocity);
        ASSERT_EQ(m_doc.SetReferenceFrame(2, frame), 0);
        // Plane (40, 20) with an arrow of (20, 5) pixels: its tip at plane (60, 25).
        const int id = Insert(AtPlane(40, 20), kRed, frameVelocity + CVector3(20000.0, 7.0, 5000.0), 1);
        m_doc.SetModified(false);
        Listen();
        const int refreshes = m_host.refreshes;
        const QPoint tip(250 + 60, 300 - 25);
        Move(m_view.get(), QPoint(100, 100)); // nothing selected
        if (hoverFirst) {
            Move(m_view.get(), tip);
        }
        Drag(m_view.get(), tip, {QPoint(305, 279), QPoint(250 + 50, 300 - 20)});

        const CCelestialBody body = Working(id);
        EXPECT_DOUBLE_EQ(body.GetVelocity().x, frameVelocity.x + 10000.0);
        EXPECT_DOUBLE_EQ(body.GetVelocity().y, frameVelocity.y);
        EXPECT_DOUBLE_EQ(body.GetVelocity().z, frameVelocity.z);
        const double speed = body.GetVelocity().Length();
        EXPECT_DOUBLE_EQ(body.GetKineticEnergy(), speed * speed * body.GetMass() / 2.0);
        EXPECT_EQ(body.GetPosition().x, AtPlane(40, 20).x) << "the body stays";
        CBody2d object;
        ASSERT_TRUE(m_view->GetObjectCopy(id, object));
        EXPECT_EQ(object.m_velocity, CVector2(10, 0));

        // Hint 6 with the body at each move, no other edit; the initial bodies stay.
        EXPECT_EQ(m_log.Count(CDocumentObserver::kHintVelocityDragged, id), 2);
        EXPECT_EQ(m_log.Count(CDocumentObserver::kHintPositionDragged, id), 0);
        EXPECT_EQ(m_log.Count(CDocumentObserver::kHintModified, id), 0);
        EXPECT_DOUBLE_EQ(Initial(id).GetVelocity().x, frameVelocity.x + 20000.0);
        EXPECT_GE(m_host.refreshes, refreshes + 2);
        EXPECT_TRUE(m_doc.IsModified());
        EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
        EXPECT_EQ(m_view->GetLastMousePoint(), QPoint(300, 280)) << "the drag's client point";
        // The arrow's new tip in the picture.
        EXPECT_EQ(m_view->GetPicture().pixel(QPoint(300, 280) + QPoint(1, 1)), qRgb(0, 255, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Press, View2dTipDragTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AfterAHover" : "WithoutAHover");
                         });

// Hovering a tip keeps the client point, as every other handler does, so a paste from the main
// menu lands under the pointer rather than at the plane point read as a client point.
TEST_F(View2dDragTest, TipHoverKeepsTheClientPointThatAPasteUses) {
    const double pixelSpeed = m_doc.GetVelocityScaleSI();
    const int id = Insert(AtPlane(40, 20), kRed, CVector3(20.5 * pixelSpeed, 0, 5.5 * pixelSpeed), 1);
    const QPoint tip(250 + 60, 300 - 25);
    Move(m_view.get(), tip);
    EXPECT_EQ(m_view->GetLastMousePoint(), tip);
    m_view->OnEditCopy(); // the hovered body
    ASSERT_EQ(m_view->GetCopiedBodyId(), id);
    Move(m_view.get(), QPoint(20, 20)); // empty space keeps the point
    m_view->OnEditPaste();
    ASSERT_EQ(m_doc.GetBodyCount(), 2);
    CCelestialBody pasted;
    ASSERT_EQ(m_doc.GetBodyCopy(1, pasted), 0);
    EXPECT_EQ(m_view->PositionToPlane(pasted.GetPosition()), CVector2(60, 25));
}

// ---- Velocity drag and the frame.

// What a fresh view shows of the bodies: a document of its own holding copies of them, with the
// same scales and the frame set on it afresh.
struct FreshView {
    std::map<int, CVector2> arrows;
    std::map<int, CVector2> positions;
    CVector3 frameOrigin;
    CVector3 frameVelocity;
};
FreshView ShowAfresh(const CRuvo01Doc& doc) {
    CountingHost host;
    CRuvo01Doc fresh;
    fresh.SetHost(&host);
    EXPECT_EQ(0, fresh.SetDistanceScale(doc.GetDistanceScale()));
    EXPECT_EQ(0, fresh.SetVelocityScale(doc.GetVelocityScale()));
    for (int i = 0; i < doc.GetBodyCount(); ++i) {
        CCelestialBody body;
        EXPECT_EQ(doc.GetBodyCopy(i, body), 0);
        const int id = body.GetId();
        // The same ids, so the frame follows the same body, whatever ids were freed before.
        EXPECT_EQ(fresh.GetSimulation().InsertBody(body, id), id);
    }
    const CSimulation& engine = doc.GetSimulation();
    fresh.SetReferenceFrame(engine.GetFrameMode(), engine.GetChosenBodyId());
    const CViewSimulation2d view(&fresh);
    FreshView shown;
    shown.frameOrigin = fresh.GetSimulation().GetFrameOrigin();
    shown.frameVelocity = fresh.GetSimulation().GetFrameVelocity();
    for (int i = 0; i < fresh.GetBodyCount(); ++i) {
        CCelestialBody body;
        CBody2d object;
        EXPECT_EQ(fresh.GetBodyCopy(i, body), 0);
        EXPECT_TRUE(view.GetObjectCopy(body.GetId(), object));
        shown.arrows[body.GetId()] = object.m_velocity;
        shown.positions[body.GetId()] = object.m_position;
    }
    return shown;
}

// The frame's velocity (at hint 6) or origin (at hint 7) as each such hint finds it; told in its
// turn from its construction on.
struct FrameAtHint : CDocumentObserver {
    using Read = CVector3 (CSimulation::*)() const;
    FrameAtHint(CRuvo01Doc& doc, int hint, Read read) : m_doc(doc), m_hint(hint), m_read(read) {
        m_doc.AddObserver(this);
    }
    ~FrameAtHint() override { m_doc.RemoveObserver(this); }
    void OnUpdate(int hint, const CCelestialBody*) override {
        if (hint == m_hint) {
            found.push_back((m_doc.GetSimulation().*m_read)());
        }
    }
    CRuvo01Doc& m_doc;
    int m_hint;
    Read m_read;
    std::vector<CVector3> found;
};

struct FrameCase {
    const char* name;
    int mode;     // the reference frame's
    int followed; // in mode 2: 0 the dragged body, 1 another
};

void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << c.name;
}

::testing::AssertionResult SameArrow(const CVector2& shown, const CVector2& expected) {
    if (shown == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "arrow (" << shown.GetX() << ", " << shown.GetY() << "), expected (" << expected.GetX() << ", "
           << expected.GetY() << ")";
}

// Arrows are relative to the frame: when the frame moves with the dragged velocity (it follows
// that body, or the centre of mass) every other arrow changes with each move, in the dragging
// view and in any other. The dragged tip stays under the pointer, measured against the frame the
// drag began in, and takes its place on the moved frame at the release.
class View2dVelocityDragFrameTest : public View2dDragTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(View2dVelocityDragFrameTest, EveryArrowFollowsTheFrameTheDraggedVelocityMoves) {
    const FrameCase& c = GetParam();
    SetArrowScale();
    // Masses 1, 2 and 1 kg: the centre of mass takes a quarter of the dragged velocity, in whole
    // pixels for the moves below.
    const auto insert = [this](const CVector3& at, double mass, const CVector3& velocity, int colour) {
        return Insert(at, colour, velocity, 1, mass);
    };
    const CVector3 startVelocity(8000.0, 300.0, 4000.0);
    const int dragged = insert(AtPlane(0, 0), 1.0, startVelocity, kRed);
    const int other = insert(AtPlane(60, -30), 2.0, CVector3(28000.0, 0.0, 14000.0), kBlue);
    const int third = insert(AtPlane(-40, 40), 1.0, CVector3(-4000.0, 0.0, 12000.0), kBlue);
    ASSERT_EQ(m_doc.SetReferenceFrame(c.mode, c.followed == 0 ? dragged : third), 0);
    // Told of each move before the dragging view: a panel that reads the frame then must find it
    // already moved.
    m_view.reset();
    const FrameAtHint firstTold(m_doc, CDocumentObserver::kHintVelocityDragged,
                                &CSimulation::GetFrameVelocity);
    m_view = std::make_unique<CViewSimulation2d>(&m_doc, &m_window);
    m_view->setGeometry(0, 0, 400, 400);
    m_view->show();
    QWidget secondWindow;
    CViewSimulation2d second(&m_doc, &secondWindow);
    second.setGeometry(0, 0, 400, 400);

    const CVector3 frameAtPress = m_doc.GetSimulation().GetFrameVelocity();
    CBody2d start;
    ASSERT_TRUE(m_view->GetObjectCopy(dragged, start));
    const QPoint tip = m_view->PlaneToScreen(start.m_position + start.m_velocity);
    Press(m_view.get(), tip);
    ASSERT_EQ(m_view->GetToolMode(), CRuvo01View::kToolDragVelocity);
    // Plane offsets of the pointer from the tip it picked.
    for (const CVector2& offset : {CVector2(12, 8), CVector2(20, -4)}) {
        const QPoint pointer = tip + QPoint(int(offset.GetX()), -int(offset.GetY()));
        Move(m_view.get(), pointer, Qt::LeftButton);
        SCOPED_TRACE(testing::Message() << "pointer moved by " << offset.GetX() << "," << offset.GetY());

        const CVector3 v = Working(dragged).GetVelocity();
        EXPECT_DOUBLE_EQ(v.x, startVelocity.x + offset.GetX() * 1000.0) << "against the frame at the press";
        EXPECT_DOUBLE_EQ(v.y, frameAtPress.y);
        EXPECT_DOUBLE_EQ(v.z, startVelocity.z + offset.GetY() * 1000.0);
        CBody2d tipNow;
        ASSERT_TRUE(m_view->GetObjectCopy(dragged, tipNow));
        EXPECT_TRUE(SameArrow(tipNow.m_velocity, start.m_velocity + offset)) << "the tip under the pointer";

        const FreshView afresh = ShowAfresh(m_doc);
        const std::map<int, CVector2>& fresh = afresh.arrows;
        ASSERT_FALSE(firstTold.found.empty());
        EXPECT_DOUBLE_EQ(firstTold.found.back().x, afresh.frameVelocity.x) << "the frame the move made";
        EXPECT_DOUBLE_EQ(firstTold.found.back().z, afresh.frameVelocity.z);
        for (const int id : {other, third}) {
            CBody2d object;
            ASSERT_TRUE(m_view->GetObjectCopy(id, object));
            EXPECT_TRUE(SameArrow(object.m_velocity, fresh.at(id)))
                << "body " << id << " in the dragging view";
        }
        for (const int id : {dragged, other, third}) {
            CBody2d object;
            ASSERT_TRUE(second.GetObjectCopy(id, object));
            EXPECT_TRUE(SameArrow(object.m_velocity, fresh.at(id))) << "body " << id << " in the other view";
        }
        // The other body's arrow is drawn where a fresh view puts its tip.
        CBody2d drawn;
        ASSERT_TRUE(m_view->GetObjectCopy(other, drawn));
        const QPoint hook = m_view->PlaneToScreen(drawn.m_position + fresh.at(other)) + QPoint(1, 1);
        EXPECT_EQ(m_view->GetPicture().pixel(hook), qRgb(0, 255, 0));
    }
    Release(m_view.get(), tip + QPoint(20, 4));

    const std::map<int, CVector2> fresh = ShowAfresh(m_doc).arrows;
    for (const int id : {dragged, other, third}) {
        CBody2d object;
        ASSERT_TRUE(m_view->GetObjectCopy(id, object));
        EXPECT_TRUE(SameArrow(object.m_velocity, fresh.at(id)))
            << "body " << id << " in the dragging view, released";
        ASSERT_TRUE(second.GetObjectCopy(id, object));
        EXPECT_TRUE(SameArrow(object.m_velocity, fresh.at(id)))
            << "body " << id << " in the other view, released";
    }
    if (c.mode == 2 && c.followed == 0) {
        EXPECT_TRUE(SameArrow(fresh.at(dragged), CVector2(0, 0)))
            << "the body the frame follows is at rest in it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, View2dVelocityDragFrameTest,
    ::testing::Values(FrameCase{"FollowsTheDraggedBody", 2, 0}, FrameCase{"CentreOfMass", 1, 0},
                      FrameCase{"FollowsAnotherBody", 2, 1}, FrameCase{"Absolute", 0, 0}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Three bodies of 1, 2 and 1 kg in whole plane pixels, each showing its arrow; the first is the
// one the cases drag or edit, the third the one the frame follows when it follows another.
struct ThreeBodies {
    int first = -1;
    int second = -1;
    int third = -1;
};

class View2dFrameMovesTest : public View2dDragTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    ThreeBodies InsertThree() {
        SetArrowScale();
        const auto insert = [this](const CVector3& at, double mass, const CVector3& velocity, int colour) {
            return Insert(at, colour, velocity, 1, mass);
        };
        ThreeBodies three;
        three.first = insert(AtPlane(10, -20, 2.0e9), 1.0, CVector3(8000.0, 300.0, 4000.0), kRed);
        three.second = insert(AtPlane(60, -30), 2.0, CVector3(28000.0, 0.0, 14000.0), kBlue);
        three.third = insert(AtPlane(-40, 40, -6.0e9), 1.0, CVector3(-4000.0, 0.0, 12000.0), kBlue);
        const FrameCase& c = GetParam();
        EXPECT_EQ(m_doc.SetReferenceFrame(c.mode, c.followed == 0 ? three.first : three.third), 0);
        return three;
    }
    // Every body of view shows where and as a fresh view of the document shows it, but skip.
    static void ExpectShownAfresh(const CViewSimulation2d& view, const FreshView& fresh, int skip,
                                  const char* which) {
        for (const auto& [id, position] : fresh.positions) {
            if (id == skip) {
                continue;
            }
            CBody2d object;
            ASSERT_TRUE(view.GetObjectCopy(id, object));
            EXPECT_TRUE(SameArrow(object.m_position, position)) << "position of body " << id << " " << which;
            EXPECT_TRUE(SameArrow(object.m_velocity, fresh.arrows.at(id)))
                << "arrow of body " << id << " " << which;
        }
    }
};

// A dragged body that the frame depends on (it follows that body, or the centre of mass) moves
// the frame: every other body of every view takes its place on the frame each move made. The
// dragged body stands under the pointer on that frame, however often the pointer holds still,
// and stays there at the release.
TEST_P(View2dFrameMovesTest, ADraggedBodyStaysUnderThePointerWhileTheFrameMovesWithIt) {
    const FrameCase& c = GetParam();
    const ThreeBodies three = InsertThree();
    const FrameAtHint firstTold(m_doc, CDocumentObserver::kHintPositionDragged, &CSimulation::GetFrameOrigin);
    m_view.reset();
    m_view = std::make_unique<CViewSimulation2d>(&m_doc, &m_window);
    m_view->setGeometry(0, 0, 400, 400);
    m_view->show();
    QWidget secondWindow;
    CViewSimulation2d second(&m_doc, &secondWindow);
    second.setGeometry(0, 0, 400, 400);

    // Left of the body's point: seen from the body itself, its arrow's tip lies on that point.
    const QPoint start = ScreenOf(three.first) - QPoint(3, 0);
    Press(m_view.get(), start);
    // The second and third moves hold the pointer where the first left it.
    for (const QPoint& offset : {QPoint(12, -8), QPoint(12, -8), QPoint(12, -8), QPoint(30, 14)}) {
        const QPoint pointer = start + offset;
        Move(m_view.get(), pointer, Qt::LeftButton);
        SCOPED_TRACE(testing::Message() << "pointer moved by " << offset.x() << "," << offset.y());
        ASSERT_EQ(m_view->GetToolMode(), CRuvo01View::kToolDragBody);

        // On the frame the move made, a millionth of a pixel at most from the pointer.
        const CVector3 p = Working(three.first).GetPosition() - m_doc.GetSimulation().GetFrameOrigin();
        const QPoint origin = m_view->GetOriginPoint();
        EXPECT_NEAR(p.x, (pointer.x() - origin.x()) * m_scale, 1e-6 * m_scale);
        EXPECT_NEAR(p.z, -(pointer.y() - origin.y()) * m_scale, 1e-6 * m_scale);
        EXPECT_NEAR(p.y, 0.0, 1e-6 * m_scale) << "in the frame's plane";
        EXPECT_EQ(ScreenOf(three.first), pointer) << "the body under the pointer";
        if (c.mode == 2 && c.followed == 0) {
            EXPECT_EQ(m_view->GetOriginPoint(), pointer) << "the picture goes with the body it follows";
        }

        const FreshView fresh = ShowAfresh(m_doc);
        ASSERT_FALSE(firstTold.found.empty());
        EXPECT_EQ(firstTold.found.back(), fresh.frameOrigin) << "the frame the move made";
        ExpectShownAfresh(*m_view, fresh, three.first, "in the dragging view");
        ExpectShownAfresh(second, fresh, -1, "in the other view");
    }
    Release(m_view.get(), start + QPoint(30, 14));
    EXPECT_EQ(ScreenOf(three.first), start + QPoint(30, 14)) << "released under the pointer";

    const FreshView fresh = ShowAfresh(m_doc);
    ExpectShownAfresh(*m_view, fresh, -1, "in the dragging view, released");
    ExpectShownAfresh(second, fresh, -1, "in the other view, released");
}

struct EditCase {
    const char* name;
    int hint; // of the edit: 0 an insertion, 1 a change, 2 a deletion
};

// An insertion, a change from the properties dialog or a deletion of a body the frame depends on
// moves the frame: afterwards every body shows on the frame the edit made, as in a fresh view.
TEST_P(View2dFrameMovesTest, AnEditOfABodyTheFrameDependsOnPlacesEveryBodyOnTheNewFrame) {
    for (const EditCase& e : {EditCase{"insertion", 0}, EditCase{"change", 1}, EditCase{"deletion", 2}}) {
        SCOPED_TRACE(e.name);
        m_view.reset();
        for (int i = m_doc.GetBodyCount() - 1; i >= 0; --i) {
            CCelestialBody body;
            ASSERT_EQ(m_doc.GetBodyCopy(i, body), 0);
            EXPECT_EQ(0, m_doc.DeleteBody(body.GetId()));
        }
        const ThreeBodies three = InsertThree();
        m_view = std::make_unique<CViewSimulation2d>(&m_doc, &m_window);
        m_view->setGeometry(0, 0, 400, 400);
        m_view->show();
        CBody2d before;
        ASSERT_TRUE(m_view->GetObjectCopy(three.second, before));

        CCelestialBody first = Working(three.first);
        switch (e.hint) {
        case 0: {
            // Where the first is, heavier: in the frame that follows the first, a newcomer.
            CCelestialBody newcomer = first;
            newcomer.SetMass(4.0);
            newcomer.SetPosition(AtPlane(100, 80));
            newcomer.SetVelocity(CVector3(-20000.0, 0.0, -8000.0));
            ASSERT_GE(m_doc.InsertBody(newcomer), 0);
            break;
        }
        case 1:
            first.SetPosition(AtPlane(-90, 70, 5.0e9));
            first.SetVelocity(CVector3(40000.0, -900.0, -24000.0));
            ASSERT_EQ(m_doc.ModifyBody(first), 0);
            break;
        default:
            ASSERT_EQ(m_doc.DeleteBody(three.first), 0);
            break;
        }
        const FreshView fresh = ShowAfresh(m_doc);
        ExpectShownAfresh(*m_view, fresh, -1, "after the edit");
        const FrameCase& c = GetParam();
        const bool frameMoves = c.mode == 1 || (c.mode == 2 && c.followed == 0 && e.hint != 0);
        CBody2d after;
        ASSERT_TRUE(m_view->GetObjectCopy(three.second, after));
        EXPECT_EQ(after.m_position != before.m_position, frameMoves) << "the frame moved with the edit";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, View2dFrameMovesTest,
    ::testing::Values(FrameCase{"FollowsTheDraggedBody", 2, 0}, FrameCase{"CentreOfMass", 1, 0},
                      FrameCase{"FollowsAnotherBody", 2, 1}, FrameCase{"Absolute", 0, 0}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// ---- Body drag.

TEST_F(View2dDragTest, BodyDragMovesTheWorkingBodyIntoTheFramePlaneAndActivatesIt) {
    const int id = Insert(AtPlane(20, 20, 4.0e9), kRed);
    const int other = Insert(AtPlane(-60, -40), kBlue);
    Listen();
    const int refreshes = m_host.refreshes;
    Drag(m_view.get(), QPoint(270, 280), {QPoint(280, 270), QPoint(300, 250)});

    const CVector3 moved = Working(id).GetPosition();
    EXPECT_DOUBLE_EQ(moved.x, 50 * m_scale);
    EXPECT_DOUBLE_EQ(moved.z, 50 * m_scale);
    EXPECT_EQ(moved.y, 0.0) << "the frame origin's y";
    EXPECT_EQ(Initial(id).GetPosition().x, AtPlane(20, 20).x) << "a drag leaves the initial bodies";
    EXPECT_EQ(ScreenOf(id), QPoint(300, 250));
    EXPECT_EQ(ScreenOf(other), QPoint(190, 340));
    EXPECT_EQ(m_view->GetPicture().pixel(300, 250), qRgb(255, 0, 0));

    EXPECT_EQ(m_log.Count(CDocumentObserver::kHintPositionDragged, id), 2);
    EXPECT_EQ(m_log.Count(CDocumentObserver::kHintVelocityDragged, id), 0);
    EXPECT_GE(m_host.refreshes, refreshes + 2);
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
    EXPECT_EQ(m_doc.GetActiveBodyId(), id) << "released over the body";
}

// The frame follows the dragged body: the origin and the axes go with it, and every other body
// keeps its place on the screen.
TEST_F(View2dDragTest, DragOfTheBodyTheFrameFollowsMovesTheAxes) {
    const int followed = Insert(AtPlane(40, 10), kRed);
    const int other = Insert(AtPlane(-60, -30), kBlue);
    ASSERT_EQ(m_doc.SetReferenceFrame(2, followed), 0);
    ASSERT_EQ(ScreenOf(followed), QPoint(250, 300));
    ASSERT_EQ(ScreenOf(other), QPoint(150, 340));
    Drag(m_view.get(), QPoint(250, 300), {QPoint(270, 290), QPoint(290, 280)});

    EXPECT_EQ(m_view->GetOriginPoint(), QPoint(290, 280));
    EXPECT_EQ(CViewSimulation2d::GetScreenOrigin(), CVector2(290, 280));
    EXPECT_DOUBLE_EQ(Working(followed).GetPosition().x, 80 * m_scale);
    EXPECT_DOUBLE_EQ(Working(followed).GetPosition().z, 30 * m_scale);
    EXPECT_EQ(ScreenOf(followed), QPoint(290, 280));
    EXPECT_EQ(ScreenOf(other), QPoint(150, 340));
    const QImage picture = m_view->GetPicture();
    EXPECT_EQ(picture.pixel(290, 5), kAxisGrey);
    EXPECT_EQ(picture.pixel(5, 280), kAxisGrey);
    EXPECT_EQ(picture.pixel(250, 5), kBlack);
    EXPECT_EQ(picture.pixel(5, 300), kBlack);
    EXPECT_EQ(picture.pixel(289, 279), qRgb(255, 0, 0)); // beside the axes drawn over it
}

struct BinaryCase {
    const char* name;
    double otherMass; // kg; the dragged star has 1e30
    int otherMovesBy; // pixels down the screen for the dragged star's 200 up
    bool originMoves; // the picture goes with the star
};

class View2dBinaryDragTest : public View2dDragTest {
protected:
    // The map cuts toward zero: a place the frame's sums leave a hair short of a pixel is drawn
    // on the pixel before.
    static void ExpectNear(const QPoint& shown, const QPoint& expected) {
        EXPECT_LE((shown - expected).manhattanLength(), 1)
            << shown.x() << "," << shown.y() << " for " << expected.x() << "," << expected.y();
    }
    // Each body where a fresh view of the document draws it, to the pixel.
    void ExpectShownAsAfresh(const std::vector<int>& ids) const {
        const FreshView fresh = ShowAfresh(m_doc);
        for (const int id : ids) {
            CBody2d object;
            ASSERT_TRUE(m_view->GetObjectCopy(id, object));
            EXPECT_EQ(object.m_position, fresh.positions.at(id)) << "body " << id;
        }
    }
};

// Two stars at +-1 UA (100 pixels) seen from their centre of mass, one dragged 200 pixels up.
// Equal masses: the frame makes half of every move, so the star goes twice as far, ends under
// the pointer, and the other goes 200 pixels down. Beside a massless body the star holds all the
// mass and the frame goes wholly with it: the picture goes with the star, the other body stays.
// Each move and the release leave every body where a fresh view of the bodies draws it.
TEST_F(View2dBinaryDragTest, AStarDraggedInItsBinarysCentreOfMassEndsUnderThePointer) {
    ASSERT_EQ(m_doc.SetDistanceScale(MeasureIn<CDistanceMeasure>(CDistanceMeasure::kAstronomicalUnits, 0.01)),
              0);
    m_scale = m_doc.GetDistanceScaleSI();
    for (const BinaryCase& c : {BinaryCase{"equal masses", 1.0e30, 200, false},
                                BinaryCase{"beside a massless body", 0.0, 0, true}}) {
        SCOPED_TRACE(c.name);
        m_view.reset();
        for (int i = m_doc.GetBodyCount() - 1; i >= 0; --i) {
            CCelestialBody body;
            ASSERT_EQ(m_doc.GetBodyCopy(i, body), 0);
            EXPECT_EQ(0, m_doc.DeleteBody(body.GetId()));
        }
        const int star = Insert(AtPlane(100, 0), kRed, CVector3(), 0, 1.0e30);
        const int other = Insert(AtPlane(-100, 0), kBlue, CVector3(), 0, c.otherMass);
        ASSERT_EQ(m_doc.SetReferenceFrame(1, -1), 0);
        m_view = std::make_unique<CViewSimulation2d>(&m_doc, &m_window);
        m_view->setGeometry(0, 0, 400, 400);
        m_view->show();

        const QPoint start = ScreenOf(star);
        const QPoint otherStart = ScreenOf(other);
        const QPoint originStart = m_view->GetOriginPoint();
        Press(m_view.get(), start);
        for (const int up : {50, 120, 200, 200}) {
            SCOPED_TRACE(testing::Message() << up << " pixels up");
            const QPoint pointer = start - QPoint(0, up);
            Move(m_view.get(), pointer, Qt::LeftButton);
            ExpectNear(ScreenOf(star), pointer);
            ExpectNear(ScreenOf(other), otherStart + QPoint(0, up * c.otherMovesBy / 200));
            ExpectShownAsAfresh({star, other});
        }
        const QPoint end = start - QPoint(0, 200);
        Release(m_view.get(), end);
        ExpectNear(ScreenOf(star), end);
        ExpectNear(ScreenOf(other), otherStart + QPoint(0, c.otherMovesBy));
        EXPECT_EQ(m_view->GetOriginPoint(), originStart + (c.originMoves ? QPoint(0, -200) : QPoint()));
        ExpectShownAsAfresh({star, other});
        // What the data page shows of the star: z 2 UA from the centre of mass with equal
        // masses (1 UA had the frame's half of the move been left out).
        const CVector3 seen = Working(star).GetPosition() - m_doc.GetSimulation().GetFrameOrigin();
        EXPECT_NEAR(seen.z, c.originMoves ? 0.0 : 200 * m_scale, 1e-3 * m_scale);
    }
}

// ---- Measuring.

// The measuring text alone on black, in its font (Arial, 13 pixels, hard-edged) at the place
// the view writes it for the pointer at mouse.
QImage MeasureTextAlone(const QSize& size, const QPoint& mouse, const QString& text) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(kCyan));
    painter.drawText(QPoint(mouse.x(), mouse.y() - 15 + painter.fontMetrics().ascent()), text);
    return image;
}

// Ctrl+press on a body and a move: a cyan circle through the pointer around the body and the
// distance in the distance scale's unit; the release takes both away.
TEST_F(View2dDragTest, CtrlDragDrawsTheMeasuringCircleAndItsDistance) {
    const int id = Insert(AtPlane(0, 0), kRed);
    const QPoint mouse(280, 260); // 30 right of and 40 above the body: 50 pixels, 0.25 UA
    Press(m_view.get(), QPoint(250, 300), Qt::ControlModifier);
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolMeasure);
    Move(m_view.get(), mouse, Qt::LeftButton);
    const QImage picture = m_view->GetPicture();

    // The points are cut towards zero: the circle reaches 50 only at angle 0.
    for (const QPoint& p : {QPoint(300, 300), QPoint(201, 300), QPoint(250, 251), QPoint(250, 349)}) {
        EXPECT_EQ(picture.pixel(p), kCyan) << p.x() << "," << p.y();
    }
    int onCircle = 0;
    for (int y = 240; y < 360; ++y) {
        for (int x = 190; x < 310; ++x) {
            if (picture.pixel(x, y) != kCyan || (x >= 280 && y < 262)) {
                continue; // the text's place
            }
            const double r = std::hypot(x - 250, y - 300);
            EXPECT_TRUE(r > 48.5 && r <= 50.0) << x << "," << y << " at " << r;
            ++onCircle;
        }
    }
    EXPECT_GT(onCircle, 250);
    EXPECT_EQ(picture.pixel(249, 299), qRgb(255, 0, 0)) << "the body is still drawn";

    const QString text = CScaleText::DistanceText(m_doc.GetDistanceScale(), 50.0);
    EXPECT_EQ(text.toStdString(), "Distancia 0.250 UA");
    const QImage alone = MeasureTextAlone(picture.size(), mouse, text);
    int textPixels = 0;
    for (int y = 238; y < 259; ++y) {
        for (int x = 283; x < 400; ++x) {
            EXPECT_EQ(picture.pixel(x, y), alone.pixel(x, y)) << x << "," << y;
            textPixels += alone.pixel(x, y) == kCyan;
        }
    }
    EXPECT_GT(textPixels, 40);

    Release(m_view.get(), mouse);
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
    const QImage after = m_view->GetPicture();
    EXPECT_EQ(after.pixel(300, 300), kAxisGrey);
    EXPECT_EQ(after.pixel(201, 300), kAxisGrey);
    EXPECT_EQ(after.pixel(250, 349), kAxisGrey);
    EXPECT_EQ(after.pixel(290, 252), kBlack);
    EXPECT_EQ(Working(id).GetPosition().x, 0.0) << "measuring moves nothing";
}

// The measurement's body gone under it: the message once, and the mouse is back to normal.
TEST_F(View2dDragTest, MeasuringWithoutASelectionSaysSoOnceAndEnds) {
    const int id = Insert(AtPlane(0, 0), kRed);
    Press(m_view.get(), QPoint(250, 300), Qt::ControlModifier);
    ASSERT_EQ(m_view->GetToolMode(), CRuvo01View::kToolMeasure);
    EXPECT_EQ(0, m_doc.DeleteBody(id));
    for (int x = 260; x < 300; x += 10) {
        Move(m_view.get(), QPoint(x, 280), Qt::LeftButton);
    }
    const auto messages = m_sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "NO hay objeto seleccionado para mostrar la distancia en radio");
    EXPECT_EQ(m_view->GetToolMode(), CRuvo01View::kToolSelect);
    Release(m_view.get(), QPoint(290, 280));
    EXPECT_EQ(m_sink.Messages().size(), 1u);
}

} // namespace

namespace {

// The distance text keeps its point whatever the user's locale (this suite runs again under a
// comma locale).
TEST(View2dMeasureLocale, DistanceTextIsPixelsInTheScalesUnit) {
    struct Case {
        int unit;
        double value;
        double pixels;
        const char* expected;
    };
    const Case cases[] = {
        {4, 0.005, 50.0, "Distancia 0.250 UA"},         {1, 100.0, std::sqrt(2.0), "Distancia 141.421 km"},
        {0, 1.0, 0.0, "Distancia 0.000 Metros"},        {1, 1.7e305, 50.0, "Distancia 8.500e+306 km"},
        {0, 1.0e-7, 3.0, "Distancia 3.000e-07 Metros"},
    };
    for (const Case& c : cases) {
        CDistanceMeasure scale;
        scale.SetUnit(c.unit);
        scale.SetValue(c.value);
        EXPECT_EQ(CScaleText::DistanceText(scale, c.pixels).toStdString(), c.expected);
    }
}

} // namespace
