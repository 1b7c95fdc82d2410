// The main frame with the 3D view in its main pane: the "3D" command, and runs drawn in 3D by the
// display thread's own OpenGL context.
#include "ShellTestSupport.h"

#include "core/CBodyList.h"
#include "views/CViewSimulation3d.h"

#include <QScrollArea>
#include <QSplitter>
#include <QTest>

namespace {

// A 3D view whose display thread gets no OpenGL context, as a machine without one would.
class ContextlessView : public CViewSimulation3d {
public:
    using CViewSimulation3d::CViewSimulation3d;

protected:
    std::unique_ptr<COffscreenGl> MakeRunTarget() override { return nullptr; }
};

class CMainFrameView3d : public AppTest {
protected:
    CViewSimulation3d* View() const { return qobject_cast<CViewSimulation3d*>(Frame()->GetMainView()); }
    bool WaitForStates(long long count) {
        return QTest::qWaitFor([&] { return View()->GetStatesDrawn() >= count; });
    }
    // Starts with the solar bodies large enough to see at the default camera, in the 3D view.
    void StartIn3d() {
        ASSERT_TRUE(Start());
        InsertSolarBodies(*Doc());
        CDistanceMeasure scale;
        scale.SetUnit(CDistanceMeasure::kMetres);
        scale.SetValue(1.0e10); // metres per unit: the sun at the origin, the planets 15 and 23 units out
        EXPECT_EQ(0, Doc()->SetDistanceScale(scale));
        for (const CCelestialBody& body : CopyBodies(*Doc())) {
            CCelestialBody changed = body;
            changed.SetVolume(1);
            changed.SetRadius(1.0e10);
            Doc()->ModifyBody(changed);
        }
        ASSERT_TRUE(Enabled(CMainFrame::kViewSimulation3d));
        Trigger(CMainFrame::kViewSimulation3d);
        ASSERT_NE(View(), nullptr);
    }
    // Whether picture shows the sun's yellow somewhere.
    static bool ShowsYellow(const QImage& picture) {
        for (int y = 0; y < picture.height(); y += 2) {
            for (int x = 0; x < picture.width(); x += 2) {
                const QRgb p = picture.pixel(x, y);
                if (qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) < 40) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(CMainFrameView3d, TheThreeDCommandShowsTheThreeDViewWhileNoRunIsInProgress) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Enabled(CMainFrame::kViewSimulation3d));
    Trigger(CMainFrame::kViewSimulation3d);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(Frame()->GetMainViewCommand(), CMainFrame::kViewSimulation3d);
    EXPECT_EQ(Frame()->focusWidget(), Frame()->GetMainView());
    EXPECT_EQ(Frame()->GetSplitter()->widget(1), Frame()->GetDataPane());
    EXPECT_EQ(Frame()->GetDataPane()->widget(), Frame()->GetDataPage());
    InsertSolarBodies(*Doc());
    Trigger(CMainFrame::kRun);
    EXPECT_FALSE(Enabled(CMainFrame::kViewSimulation3d));
    EXPECT_FALSE(Enabled(CMainFrame::kViewSimulation2d));
    EXPECT_EQ(Frame()->SwitchMainView(CMainFrame::kViewSimulation2d), -1);
    Trigger(CMainFrame::kStop);
    EXPECT_TRUE(Enabled(CMainFrame::kViewSimulation3d));
    Trigger(CMainFrame::kViewSimulation2d);
    EXPECT_EQ(View(), nullptr);
}

TEST_F(CMainFrameView3d, RunPauseSingleStepsAndStopInThreeD) {
    StartIn3d();
    const std::vector<CCelestialBody> initial = CopyBodies(*Doc());
    HintRecorder hints(Doc());
    const double dt = Doc()->GetTimeStep().GetValueSI();

    Trigger(CMainFrame::kRun);
    EXPECT_EQ(Pane(0), QStringLiteral("Simulando..."));
    ASSERT_TRUE(WaitForStates(5));
    // The display thread's pictures reach the widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsYellow(View()->GetPublishedPicture()); }));
    EXPECT_TRUE(View()->GetPictureGeometry(true).m_valid);
    EXPECT_EQ(View()->GetDrawnSpheres(true).size(), 3u);
    EXPECT_TRUE(ShowsYellow(Frame()->GetMainView()->grab().toImage()));

    Trigger(CMainFrame::kPause);
    EXPECT_EQ(Pane(0), QStringLiteral("Pausa"));
    EXPECT_EQ(hints.Count(9), 1);
    const double paused = Engine().GetSimulatedTime();
    const long long drawn = View()->GetStatesDrawn();
    for (int i = 0; i < 3; ++i) {
        Trigger(CMainFrame::kStepOnce);
    }
    EXPECT_DOUBLE_EQ(Engine().GetSimulatedTime(), paused + 3 * dt);
    EXPECT_EQ(hints.Count(9), 4);
    EXPECT_TRUE(ShowsYellow(View()->GetPublishedPicture()));

    Trigger(CMainFrame::kPause);
    EXPECT_EQ(Pane(0), QStringLiteral("Simulando..."));
    ASSERT_TRUE(WaitForStates(drawn + 3));
    hints.Clear();
    Trigger(CMainFrame::kStop);
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
    EXPECT_FALSE(Frame()->IsRunInProgress());
    EXPECT_EQ(hints.Count(8), 1);
    const std::vector<CCelestialBody> after = CopyBodies(*Doc());
    ASSERT_EQ(after.size(), initial.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].GetPosition().x, initial[i].GetPosition().x);
    }
    // Stopped, the view draws itself again.
    EXPECT_TRUE(ShowsYellow(View()->GetPicture()));
}

TEST_F(CMainFrameView3d, CameraKeysDuringARunTurnTheRunsPictures) {
    StartIn3d();
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForStates(3));
    QWidget* view = Frame()->GetMainView();
    const Qt::Key keys[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Up, Qt::Key_Escape};
    for (int round = 0; round < 5; ++round) {
        for (const Qt::Key key : keys) {
            QTest::keyClick(view, key);
            QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
        }
    }
    const CCamera camera = View()->GetCamera();
    const long long drawn = View()->GetStatesDrawn();
    ASSERT_TRUE(WaitForStates(drawn + 3));
    EXPECT_TRUE(Frame()->IsRunInProgress());
    // The run's pictures are drawn through the camera as the keys left it, with the scene turned
    // 25 x 10 degrees about y behind it.
    double viewMatrix[16];
    camera.GetViewMatrix(viewMatrix);
    const double turn = 250.0 * M_PI / 180.0;
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    const double rotation[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    double expected[16];
    CPictureGeometry3d::Multiply(viewMatrix, rotation, expected);
    const CPictureGeometry3d geometry = View()->GetPictureGeometry(true);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(geometry.m_modelView[i], expected[i], 1e-3) << i;
    }
    Trigger(CMainFrame::kStop);
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
    EXPECT_EQ(View()->GetCamera().GetEye().y, 5.0f);
}

TEST_F(CMainFrameView3d, WithoutAContextForTheRunItSaysSoAndTheRunGoesOn) {
    ASSERT_TRUE(Start());
    InsertSolarBodies(*Doc());
    Frame()->SetViewFactory([](int, CRuvo01Doc* doc) { return new ContextlessView(doc); });
    EXPECT_EQ(0, Frame()->SwitchMainView(CMainFrame::kViewSimulation3d));
    ASSERT_NE(View(), nullptr);
    const QImage before = View()->GetPicture();
    Trigger(CMainFrame::kRun);
    ASSERT_TRUE(WaitForStates(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_sink->Messages().empty(); }));
    EXPECT_EQ(m_sink->Messages(),
              std::vector<std::string>{"Error en crear dispositivo para simulaci\u00f3n"});
    EXPECT_GT(Engine().GetSimulatedTime(), 0.0);
    EXPECT_FALSE(View()->GetPictureGeometry(true).m_valid);
    Trigger(CMainFrame::kStop);
    EXPECT_EQ(Pane(0), QStringLiteral("Parado"));
    Frame()->SetViewFactory({});
}

} // namespace
