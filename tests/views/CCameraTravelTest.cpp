// The 3D camera's travelling moves on a real 3D view: the wheel, Shift with Page Up/Down and the
// up and down arrows by a step that grows with the distance to the nearest visible body, and the
// middle-button orbit about the visible bodies' centre; and a fit with the scene turned.
#include "View3dTestSupport.h"

#include "support_ui/ViewMouse.h"
#include "views/CCameraTravel3d.h"

#include <QWheelEvent>

#include <vector>

namespace {

struct Placed {
    CVector3 position;
    bool visible = true;
};

enum class Action { Wheel, Key, MiddleDrag };

struct Case {
    const char* name;
    std::vector<Placed> bodies;
    Action action;
    int amount = 0; // wheel: angle delta
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QPoint drag; // pixels, right and down
    CVector3 eye;
    CVector3 back;
};

void SendWheel(QWidget* view, int delta) {
    const QPointF at(200, 150);
    QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

void MiddleDrag(QWidget* view, const QPoint& by) {
    const QPoint from(200, 150);
    const QPoint half = from + by / 2;
    viewmouse::Send(view, QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
    viewmouse::Send(view, QEvent::MouseMove, half, Qt::NoButton, Qt::MiddleButton);
    viewmouse::Send(view, QEvent::MouseMove, from + by, Qt::NoButton, Qt::MiddleButton);
    viewmouse::Send(view, QEvent::MouseButtonRelease, from + by, Qt::MiddleButton, Qt::NoButton);
}

TEST_F(View3dTest, TheWheelTheTravellingKeysAndTheOrbitMoveTheCameraByTheScene) {
    // The camera starts at (5, 0, 30) looking along -z; bodies without "Volumen" have a radius of
    // 0.1 units. A body 100 units ahead gives a step of (100 - 0.1) / 10 = 9.99.
    const double s = std::sin(0.5);
    const double c = std::cos(0.5);
    const Placed ahead{CVector3(5, 0, -70)};
    const Case cases[] = {
        {"wheel forwards, no body", {}, Action::Wheel, 120, {}, {}, {}, {5, 0, 29}, {0, 0, 1}},
        {"wheel forwards to a far body", {ahead}, Action::Wheel, 120, {}, {}, {}, {5, 0, 20.01}, {0, 0, 1}},
        {"wheel two notches back", {ahead}, Action::Wheel, -240, {}, {}, {}, {5, 0, 49.98}, {0, 0, 1}},
        {"half a notch", {ahead}, Action::Wheel, 60, {}, {}, {}, {5, 0, 25.005}, {0, 0, 1}},
        {"a near body keeps one unit",
         {{CVector3(5, 0, 25)}},
         Action::Wheel,
         120,
         {},
         {},
         {},
         {5, 0, 29},
         {0, 0, 1}},
        {"an invisible body does not count",
         {{CVector3(5, 0, 25), false}, ahead},
         Action::Wheel,
         120,
         {},
         {},
         {},
         {5, 0, 20.01},
         {0, 0, 1}},
        {"shift page up travels",
         {ahead},
         Action::Key,
         0,
         Qt::Key_PageUp,
         Qt::ShiftModifier,
         {},
         {5, 0, 20.01},
         {0, 0, 1}},
        {"shift page down travels back",
         {ahead},
         Action::Key,
         0,
         Qt::Key_PageDown,
         Qt::ShiftModifier,
         {},
         {5, 0, 39.99},
         {0, 0, 1}},
        {"shift down travels down",
         {ahead},
         Action::Key,
         0,
         Qt::Key_Down,
         Qt::ShiftModifier,
         {},
         {5, -9.99, 30},
         {0, 0, 1}},
        {"page up keeps its one unit",
         {ahead},
         Action::Key,
         0,
         Qt::Key_PageUp,
         Qt::NoModifier,
         {},
         {5, 0, 29},
         {0, 0, 1}},
        // Dragging right by 100 pixels turns the camera 0.5 radians round the body, to the left.
        {"drag right orbits the body",
         {ahead},
         Action::MiddleDrag,
         0,
         {},
         {},
         QPoint(100, 0),
         {5 - 100 * s, 0, -70 + 100 * c},
         {-s, 0, c}},
        {"drag down orbits over the body",
         {ahead},
         Action::MiddleDrag,
         0,
         {},
         {},
         QPoint(0, 100),
         {5, 100 * s, -70 + 100 * c},
         {0, s, c}},
        // The centre is the middle of the box round the visible bodies, 80 units ahead.
        {"the orbit's centre is the bodies' middle",
         {ahead, {CVector3(5, 0, -30)}, {CVector3(500, 0, 0), false}},
         Action::MiddleDrag,
         0,
         {},
         {},
         QPoint(100, 0),
         {5 - 80 * s, 0, -50 + 80 * c},
         {-s, 0, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        while (m_doc->GetBodyCount() > 0) {
            CCelestialBody body;
            ASSERT_EQ(m_doc->GetBodyCopy(0, body), 0);
            EXPECT_EQ(0, m_doc->DeleteBody(body.GetId()));
        }
        for (const Placed& placed : k.bodies) {
            CCelestialBody body = MakeBody3d(placed.position, kCoreRed);
            body.SetVisible(placed.visible ? 1 : 0);
            Insert(body);
        }
        m_view->ResetCamera();
        switch (k.action) {
        case Action::Wheel:
            SendWheel(m_view.get(), k.amount);
            break;
        case Action::Key:
            QTest::keyClick(m_view.get(), k.key, k.modifiers);
            break;
        case Action::MiddleDrag:
            MiddleDrag(m_view.get(), k.drag);
            break;
        }
        const CCamera camera = m_view->GetCamera();
        EXPECT_NEAR(camera.GetEye().x, k.eye.x, 2e-3);
        EXPECT_NEAR(camera.GetEye().y, k.eye.y, 2e-3);
        EXPECT_NEAR(camera.GetEye().z, k.eye.z, 2e-3);
        EXPECT_NEAR(camera.GetBack().x, k.back.x, 1e-5);
        EXPECT_NEAR(camera.GetBack().y, k.back.y, 1e-5);
        EXPECT_NEAR(camera.GetBack().z, k.back.z, 1e-5);
        // The axes stay a right-handed orthonormal set.
        const CCamera::Axis& r = camera.GetRight();
        const CCamera::Axis& u = camera.GetUp();
        const CCamera::Axis& f = camera.GetBack();
        EXPECT_NEAR(r.x * u.x + r.y * u.y + r.z * u.z, 0.0, 1e-6);
        EXPECT_NEAR(u.y * f.z - u.z * f.y, r.x, 1e-6);
    }
}

TEST_F(View3dTest, ManySmallOrbitStepsKeepTheDistanceAndTheGaze) {
    Insert(MakeBody3d(CVector3(5, 0, -70), kCoreRed));
    // 2 pi / 0.005 pixels make one whole turn, sent a pixel at a time.
    const int pixels = int(std::lround(2.0 * M_PI / CCameraTravel3d::kOrbitPerPixel));
    const QPoint from(10, 150);
    viewmouse::Send(m_view.get(), QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
    // Down a pixel at a time, with a pixel to the side and back on every other step.
    const auto moveTo = [&](int i) {
        viewmouse::Send(m_view.get(), QEvent::MouseMove, from + QPoint(i % 2 == 0 ? 0 : 1, i), Qt::NoButton,
                        Qt::MiddleButton);
    };
    for (int i = 1; i <= pixels / 2; ++i) {
        moveTo(i);
    }
    // Half a turn over the top: behind the body, upside down.
    EXPECT_LT(m_view->GetCamera().GetEye().z, -160.0f);
    EXPECT_LT(m_view->GetCamera().GetUp().y, -0.99f);
    for (int i = pixels / 2 + 1; i <= pixels; ++i) {
        moveTo(i);
    }
    viewmouse::Send(m_view.get(), QEvent::MouseButtonRelease, from, Qt::MiddleButton, Qt::NoButton);
    const CCamera camera = m_view->GetCamera();
    const CCamera::Axis& e = camera.GetEye();
    // Still 100 units from the body, and still looking at it.
    const double dx = e.x - 5.0;
    const double dy = e.y;
    const double dz = e.z + 70.0;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(distance, 100.0, 1e-2);
    EXPECT_NEAR(camera.GetBack().x, dx / distance, 1e-4);
    EXPECT_NEAR(camera.GetBack().y, dy / distance, 1e-4);
    EXPECT_NEAR(camera.GetBack().z, dz / distance, 1e-4);
}

TEST_F(View3dTest, AFitWithTheSceneTurnedShowsTheWholeCluster) {
    ASSERT_EQ(m_doc->LoadScenario(RUVO_SOURCE_DIR "/examples/cumulo-1000.rvm"), 0);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(m_view.get(), Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::ControlModifier);
    }
    QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::ShiftModifier);
    m_view->OnFitToWindow();
    Picture();
    const CPictureGeometry3d geometry = m_view->GetPictureGeometry();
    m_doc->GetSimulation().RecomputeFrame(nullptr);
    const CVector3 origin = m_doc->GetSimulation().GetFrameOrigin();
    const double f = m_doc->GetDistanceScaleSI();
    int outside = 0;
    for (int i = 0; i < m_doc->GetBodyCount(); ++i) {
        CCelestialBody body;
        ASSERT_EQ(m_doc->GetBodyCopy(i, body), 0);
        CVector3 window;
        ASSERT_TRUE(geometry.Project((body.GetPosition() - origin) * (1.0 / f), window));
        const bool inside = window.z > 0 && window.z < 1 && window.x >= 0 && window.y >= 0 &&
                            window.x < geometry.m_viewport[2] && window.y < geometry.m_viewport[3];
        outside += inside ? 0 : 1;
    }
    EXPECT_EQ(outside, 0);
}

} // namespace
