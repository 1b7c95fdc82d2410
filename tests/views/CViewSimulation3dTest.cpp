// The 3D view's pictures on a real OpenGL context, read at the pixels its own projection gives.
#include "View3dTestSupport.h"

#include "core/CSimulation.h"

#include <QResizeEvent>
#include <QTest>

#include <algorithm>
#include <cfloat>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Whether some pixel within distance 1 of point has exactly colour.
bool NearPixelIs(const QImage& picture, const QPoint& point, QRgb colour) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = point + QPoint(dx, dy);
            if (picture.rect().contains(p) && (picture.pixel(p) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                return true;
            }
        }
    }
    return false;
}

// What the fixed light makes of a colour channel whose surface turns cosine towards it: the
// global ambient (0.2) and the light's (0.5) plus the diffuse part, clipped at full intensity.
int Lit(int channel, double cosine) {
    return std::min(255, int(std::lround(channel * (0.7 + std::max(0.0, cosine)))));
}

TEST_F(View3dTest, TheDefaultCameraLooksDownMinusZFromFiveZeroThirty) {
    const CCamera camera = m_view->GetCamera();
    EXPECT_EQ(camera.GetEye().x, 5.0f);
    EXPECT_EQ(camera.GetEye().y, 0.0f);
    EXPECT_EQ(camera.GetEye().z, 30.0f);
    // The origin is left of the centre of the picture, at its height: 5 units left at 30 units
    // away, with a 45 degree vertical field of view over 400 x 300 pixels.
    const QImage picture = Picture();
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    const double x = 200.0 * (1.0 + (f / (400.0 / 300.0)) * (-5.0 / 30.0));
    const QPoint origin = PixelOf(CVector3(0, 0, 0));
    EXPECT_NEAR(origin.x(), x, 1.0);
    EXPECT_NEAR(origin.y(), 150, 1.0);
    // The red x axis leaves the origin to the right, the green y axis upwards.
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(CVector3(5, 0, 0)), qRgb(255, 0, 0)));
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(CVector3(0, 5, 0)), qRgb(0, 255, 0)));
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(CVector3(0, 0, 5)), qRgb(0, 0, 255)));
}

TEST_F(View3dTest, TheProjectionIsAPerspectiveOfTheViewportsAspect) {
    Picture();
    const CPictureGeometry3d geometry = m_view->GetPictureGeometry();
    ASSERT_TRUE(geometry.m_valid);
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    const double near = 1.0;
    const double far = 100000.0;
    const double expected[16] = {
        f / (400.0 / 300.0),           0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) / (near - far), -1, 0, 0,
        2 * far * near / (near - far), 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(geometry.m_projection[i], expected[i], 1e-6 * std::max(1.0, std::fabs(expected[i]))) << i;
    }
    EXPECT_EQ(geometry.m_viewport[2], 400);
    EXPECT_EQ(geometry.m_viewport[3], 300);
    // Window points go back to the scene points they came from.
    const CVector3 scene(-3.0, 2.0, -40.0);
    CVector3 window;
    CVector3 back;
    ASSERT_TRUE(geometry.Project(scene, window));
    ASSERT_TRUE(geometry.Unproject(window, back));
    EXPECT_NEAR(back.x, scene.x, 1e-6);
    EXPECT_NEAR(back.y, scene.y, 1e-6);
    EXPECT_NEAR(back.z, scene.z, 1e-6);
}

TEST_F(View3dTest, ABodyShowsInItsColourLitFromTheViewer) {
    // A sphere of radius 3 at the origin: at the pixel over its centre the surface faces the eye.
    Insert(MakeBody3d(CVector3(0, 0, 0), kCoreBrown, 3.0, true));
    const QImage picture = Picture();
    const QPoint centre = PixelOf(CVector3(0, 0, 0));
    const CVector3 eye(5, 0, 30);
    const double d = std::sqrt(eye.x * eye.x + eye.z * eye.z);
    const CVector3 normal = eye * (1.0 / d);
    const CVector3 surface = normal * 3.0;
    // The light sits 100 units behind the viewer, along the camera's back axis.
    const CVector3 toLight = CVector3(5, 0, 130) - surface;
    const double length = std::sqrt(toLight.x * toLight.x + toLight.z * toLight.z);
    const double cosine = (normal.x * toLight.x + normal.z * toLight.z) / length;
    const QRgb seen = picture.pixel(centre);
    EXPECT_NEAR(qRed(seen), Lit(0x66, cosine), 4);
    EXPECT_NEAR(qGreen(seen), Lit(0x33, cosine), 4);
    EXPECT_NEAR(qBlue(seen), Lit(0x1A, cosine), 4);
    // Towards the rim the surface turns away from the light: darker, never below the ambient part.
    const QPoint rim = PixelOf(CVector3(0, 2.9, 0));
    const QRgb edge = picture.pixel(rim);
    EXPECT_LT(qRed(edge), qRed(seen) - 10);
    EXPECT_GE(qRed(edge), int(0x66 * 0.7) - 2);
    EXPECT_GT(qRed(edge), qGreen(edge));
    EXPECT_GT(qGreen(edge), qBlue(edge));
}

// A body with "Volumen" whose radius is one distance scale is a sphere of one scene unit, at
// every scale a document takes, also those a float cannot hold.
TEST_F(View3dTest, AVolumeRadiusOfOneScaleIsOneUnit) {
    const double scales[] = {6378140.0, 1.0, 1.0e-3, 1.0e-300, 1.0e300};
    for (const double scale : scales) {
        SCOPED_TRACE(scale);
        SetScales(scale, 1.0);
        const int id = Insert(MakeBody3d(CVector3(-3 * scale, 3 * scale, 0), kCoreRed, scale, true));
        ASSERT_GE(id, 0);
        const QImage picture = Picture();
        const CPictureGeometry3d geometry = m_view->GetPictureGeometry();
        // The silhouette of a unit sphere at its distance: nearly the projected diameter.
        const QPoint centre = PixelOf(geometry, CVector3(-3, 3, 0));
        const double diameter =
            PixelOf(geometry, CVector3(-2, 3, 0)).x() - PixelOf(geometry, CVector3(-4, 3, 0)).x();
        EXPECT_NEAR(RowWidth(picture, centre), diameter, 2.0);
        EXPECT_GT(diameter, 20.0);
        EXPECT_EQ(0, m_doc->DeleteBody(id));
    }
}

TEST_F(View3dTest, ABodyWithoutVolumeIsATenthOfAUnitWhateverItsRadius) {
    SetScales(1.0, 1.0);
    CCamera close;
    close.SetEye(0, 0, 3);
    m_view->SetCamera(close);
    Insert(MakeBody3d(CVector3(0.5, 0.5, 0), kCoreRed, 50.0, false));
    const QImage picture = Picture();
    const CPictureGeometry3d geometry = m_view->GetPictureGeometry();
    const double diameter =
        PixelOf(geometry, CVector3(0.6, 0.5, 0)).x() - PixelOf(geometry, CVector3(0.4, 0.5, 0)).x();
    EXPECT_NEAR(RowWidth(picture, PixelOf(geometry, CVector3(0.5, 0.5, 0))), diameter, 2.0);
}

TEST_F(View3dTest, TheSelectedBodyIsInsideAWhiteWireCube) {
    CCamera close;
    close.SetEye(0, 0, 3);
    m_view->SetCamera(close);
    const int id = Insert(MakeBody3d(CVector3(0.5, 0.5, 0), kCoreRed, 1.0, false, CVector3(0.4, 0, 0)));
    CCelestialBody body;
    m_doc->GetBodyCopyById(id, body);
    body.SetShowVelocity(1);
    m_doc->ModifyBody(body);
    const QRgb white = qRgb(255, 255, 255);
    // The middle of the front face's top and left edges of a cube of edge 0.2 about the body.
    const CVector3 top(0.5, 0.6, 0.1);
    const CVector3 left(0.4, 0.5, 0.1);
    QImage picture = Picture();
    EXPECT_FALSE(NearPixelIs(picture, PixelOf(top), white));
    m_view->Select(id, 1);
    picture = Picture();
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(top), white));
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(left), white));
    // Inside, the body itself; the velocity line leaves it in green.
    EXPECT_EQ(qRed(picture.pixel(PixelOf(CVector3(0.5, 0.5, 0)))), 255);
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(CVector3(0.75, 0.5, 0)), qRgb(0, 255, 0)));
    // With its velocity handle picked, a cube of edge 0.15 surrounds the handle too.
    const CVector3 handleTop(0.9, 0.575, 0.075);
    EXPECT_FALSE(NearPixelIs(picture, PixelOf(handleTop), white));
    m_view->Select(id, 0);
    picture = Picture();
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(handleTop), white));
    EXPECT_EQ(m_view->GetSelectedPart(), 0);
    // Esc clears the selection.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_EQ(m_view->GetSelectedId(), -1);
    picture = Picture();
    EXPECT_FALSE(NearPixelIs(picture, PixelOf(top), white));
}

// Each picture keeps the spheres it drew, in scene units, for finding what lies under the mouse.
TEST_F(View3dTest, APictureKeepsTheSpheresItDrew) {
    SetScales(10.0, 2.0);
    CCelestialBody shown = MakeBody3d(CVector3(-30, 30, 0), kCoreRed, 10.0, true, CVector3(4, 0, 0));
    shown.SetShowVelocity(1);
    const int a = Insert(shown);
    const int b = Insert(MakeBody3d(CVector3(30, 0, -20), kCoreRed, 10.0, false));
    CCelestialBody hidden = MakeBody3d(CVector3(0, 0, 0), kCoreRed, 10.0, true);
    hidden.SetVisible(0);
    Insert(hidden);
    Picture();
    const std::vector<CViewSimulation3d::DrawnSphere> spheres = m_view->GetDrawnSpheres();
    ASSERT_EQ(spheres.size(), 3u);
    struct Expected {
        int id;
        int part;
        CVector3 centre;
        double radius;
    };
    const Expected expected[] = {
        {a, 1, CVector3(-3, 3, 0), 1.0}, {a, 0, CVector3(-1, 3, 0), 0.05}, {b, 1, CVector3(3, 0, -2), 0.1}};
    for (std::size_t i = 0; i < spheres.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spheres[i].bodyId, expected[i].id);
        EXPECT_EQ(spheres[i].part, expected[i].part);
        EXPECT_DOUBLE_EQ(spheres[i].centre.x, expected[i].centre.x);
        EXPECT_DOUBLE_EQ(spheres[i].centre.y, expected[i].centre.y);
        EXPECT_DOUBLE_EQ(spheres[i].centre.z, expected[i].centre.z);
        EXPECT_NEAR(spheres[i].radius, expected[i].radius, 1e-7);
    }
    // The run's side has drawn nothing yet.
    EXPECT_TRUE(m_view->GetDrawnSpheres(true).empty());
}

TEST_F(View3dTest, AnInvisibleBodyShowsNothingEvenWhenSelected) {
    const QImage empty = Picture();
    CCelestialBody body = MakeBody3d(CVector3(-3, 3, 0), kCoreRed, 1.0, true, CVector3(2, 0, 0));
    body.SetShowVelocity(1);
    body.SetVisible(0);
    const int id = Insert(body);
    m_view->Select(id, 0);
    EXPECT_EQ(Picture(), empty);
}

TEST_F(View3dTest, AStateIsDrawnFromItsOwnCopyOfTheSelectedBody) {
    const int id = Insert(MakeBody3d(CVector3(-3, 3, 0), kCoreRed, 1.0, true));
    m_view->Select(id, 1);
    CBodyList state;
    state.CopyFrom(m_doc->GetSimulation().GetWorkingList());
    state.SetTime(10.0);
    CCelestialBody* moved = state.FindById(id);
    ASSERT_NE(moved, nullptr);
    moved->SetPosition(CVector3(3, -3, 0));
    ASSERT_EQ(m_view->DrawState(&state), 0);
    const QImage picture = m_view->GetPublishedPicture();
    EXPECT_EQ(qRed(picture.pixel(PixelOf(CVector3(3, -3, 0)))), 255);
    EXPECT_TRUE(IsBlack(picture.pixel(PixelOf(CVector3(-3, 3, 0)))));
    // The cube went with the state's copy.
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(CVector3(3, -2, 1)), qRgb(255, 255, 255)));
}

TEST_F(View3dTest, RemovingTheSelectedBodyClearsTheSelectionAndItsCopy) {
    const int id = Insert(MakeBody3d(CVector3(-3, 3, 0), kCoreRed, 1.0, true));
    const int other = Insert(MakeBody3d(CVector3(3, 3, 0), kCoreRed, 1.0, true));
    m_view->Select(id, 0);
    // "&Copiar" takes the selected body.
    m_view->OnEditCopy();
    EXPECT_EQ(m_view->GetCopiedBodyId(), id);
    EXPECT_EQ(0, m_doc->DeleteBody(other));
    EXPECT_EQ(m_view->GetSelectedId(), id);
    EXPECT_TRUE(m_view->HasCopiedBody());
    EXPECT_EQ(0, m_doc->DeleteBody(id));
    EXPECT_EQ(m_view->GetSelectedId(), -1);
    EXPECT_FALSE(m_view->HasCopiedBody());
    // A body that takes the freed id later is not selected, and its mark is fresh.
    EXPECT_EQ(Insert(MakeBody3d(CVector3(0, 0, 0), kCoreRed)), id);
    EXPECT_EQ(m_view->GetPickedPart(id), 1);
}

// Below a few pixels a sphere is drawn as a lit point: where both can be drawn, the two agree.
TEST_F(View3dTest, ASmallSphereAndItsPointAgree) {
    // A sphere about 3 pixels wide, away from the axes.
    const CVector3 at(-4, 4, 0);
    const double radius = 0.12;
    Insert(MakeBody3d(at, kCoreBrown, radius, true));
    struct Blob {
        int count = 0;
        double x = 0, y = 0;
        QRgb brightest = 0;
    };
    const auto blob = [&](double pointBelow) {
        m_view->SetPointBelow(pointBelow);
        const QImage picture = Picture();
        const QPoint centre = PixelOf(at);
        Blob b;
        for (int y = centre.y() - 6; y <= centre.y() + 6; ++y) {
            for (int x = centre.x() - 6; x <= centre.x() + 6; ++x) {
                const QRgb p = picture.pixel(x, y);
                if (!IsBlack(p)) {
                    ++b.count;
                    b.x += x;
                    b.y += y;
                    if (qRed(p) > qRed(b.brightest)) {
                        b.brightest = p;
                    }
                }
            }
        }
        if (b.count > 0) {
            b.x /= b.count;
            b.y /= b.count;
        }
        return b;
    };
    const Blob sphere = blob(0.0);
    const Blob point = blob(100.0);
    const CPictureGeometry3d geometry = m_view->GetPictureGeometry();
    const double width = PixelOf(geometry, at + CVector3(radius, 0, 0)).x() -
                         PixelOf(geometry, at - CVector3(radius, 0, 0)).x();
    ASSERT_GE(width, 2.0);
    ASSERT_LE(width, 4.0);
    ASSERT_GT(sphere.count, 0);
    ASSERT_GT(point.count, 0);
    EXPECT_NEAR(point.count, sphere.count, 4);
    EXPECT_NEAR(point.x, sphere.x, 1.0);
    EXPECT_NEAR(point.y, sphere.y, 1.0);
    EXPECT_NEAR(qRed(point.brightest), qRed(sphere.brightest), 8);
    EXPECT_NEAR(qGreen(point.brightest), qGreen(sphere.brightest), 8);
    EXPECT_NEAR(qBlue(point.brightest), qBlue(sphere.brightest), 8);
}

// A height of 0 has no aspect ratio: the projection stays as it was until the height returns.
TEST_F(View3dTest, AHeightOfZeroKeepsTheLastProjection) {
    Insert(MakeBody3d(CVector3(-3, 3, 0), kCoreRed, 1.0, true));
    Picture();
    const CPictureGeometry3d before = m_view->GetPictureGeometry();
    m_window->resize(400, 0);
    m_view->resize(400, 0);
    ASSERT_EQ(m_view->height(), 0);
    const QImage flat = Picture();
    EXPECT_EQ(flat.width(), 400);
    const CPictureGeometry3d during = m_view->GetPictureGeometry();
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isfinite(during.m_projection[i])) << i;
        EXPECT_EQ(during.m_projection[i], before.m_projection[i]) << i;
    }
    m_window->resize(200, 300);
    m_view->resize(200, 300);
    const QImage tall = Picture();
    const CPictureGeometry3d after = m_view->GetPictureGeometry();
    EXPECT_NEAR(after.m_projection[0], after.m_projection[5] / (200.0 / 300.0), 1e-6);
    // The field of view stays: only the aspect changed.
    EXPECT_EQ(after.m_projection[5], before.m_projection[5]);
    EXPECT_EQ(qRed(tall.pixel(PixelOf(CVector3(-3, 3, 0)))), 255);
}

// Zooming in shrinks the scale by a tenth each time until the document refuses a scale that is
// no longer a normal number: the 3D picture stays drawable all the way down.
TEST_F(View3dTest, ZoomingInStopsAtTheSmallestScaleAndTheViewStillDraws) {
    SetScales(1.0e-300, 1.0);
    for (int i = 0; i < 200; ++i) {
        m_view->OnZoomIn();
    }
    const double scale = m_doc->GetDistanceScaleSI();
    EXPECT_GT(scale, 0.0);
    EXPECT_TRUE(std::isnormal(scale));
    EXPECT_LT(scale, 1.0e-300 * 0.9);
    m_view->OnZoomIn();
    EXPECT_EQ(m_doc->GetDistanceScaleSI(), scale);
    Insert(MakeBody3d(CVector3(-3 * scale, 3 * scale, 0), kCoreRed, scale, true));
    const QImage picture = Picture();
    EXPECT_EQ(qRed(picture.pixel(PixelOf(CVector3(-3, 3, 0)))), 255);
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(CVector3(5, 0, 0)), qRgb(255, 0, 0)));
}

TEST_F(View3dTest, VelocityLinesUseTheScaleOfTheLastUserInterfaceDrawing) {
    CCelestialBody body = MakeBody3d(CVector3(-3, 3, 0), kCoreRed, 0.5, true, CVector3(2, 0, 0));
    body.SetShowVelocity(1);
    Insert(body);
    Picture();
    EXPECT_EQ(m_view->GetVelocityScaleField(), 1.0);
    SetScales(1.0, 0.5);
    // Until the user-interface thread draws again, a state keeps the old lines.
    EXPECT_EQ(m_view->GetVelocityScaleField(), 1.0);
    const QImage picture = Picture();
    EXPECT_EQ(m_view->GetVelocityScaleField(), 0.5);
    // 2 m/s at 0.5 m/s per unit: the handle 4 units out.
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(CVector3(0, 3, 0)), qRgb(0, 255, 0)));
    EXPECT_TRUE(NearPixelIs(picture, PixelOf(CVector3(0.5, 3, 0)), qRgb(0, 255, 0)) ||
                !IsBlack(picture.pixel(PixelOf(CVector3(1, 3, 0)))));
}

// A drag in any view moves a body or its velocity and says so with hint 7 or 6. When the frame
// moves with that body (it follows it, or the centre of mass), every other body and handle moves
// in the picture; the shown picture becomes what a picture drawn afresh shows.
struct DragHintCase {
    const char* name;
    int mode; // the reference frame's; in mode 2 it follows the changed body
    int hint;
};

void PrintTo(const DragHintCase& c, std::ostream* out) {
    *out << c.name;
}

class View3dDragHintTest : public View3dTest, public ::testing::WithParamInterface<DragHintCase> {
protected:
    // The picture a new view draws of copies of the bodies, on a document of its own with the
    // same scales and the frame set on it afresh.
    QImage FreshPicture() const {
        CRuvo01Doc fresh;
        CountingHost host;
        fresh.SetHost(&host);
        EXPECT_EQ(0, fresh.SetDistanceScale(m_doc->GetDistanceScale()));
        EXPECT_EQ(0, fresh.SetVelocityScale(m_doc->GetVelocityScale()));
        for (int i = 0; i < m_doc->GetBodyCount(); ++i) {
            CCelestialBody body;
            EXPECT_EQ(m_doc->GetBodyCopy(i, body), 0);
            const int id = body.GetId();
            EXPECT_EQ(fresh.InsertBody(body), id);
        }
        const CSimulation& engine = m_doc->GetSimulation();
        fresh.SetReferenceFrame(engine.GetFrameMode(), engine.GetChosenBodyId());
        QWidget window;
        window.resize(m_window->size());
        CViewSimulation3d view(&fresh, &window);
        view.setGeometry(m_view->geometry());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return view.GetPicture();
    }
};

TEST_P(View3dDragHintTest, TheShownPictureFollowsTheFrameThatMovedWithTheBody) {
    const DragHintCase& c = GetParam();
    CCelestialBody changed = MakeBody3d(CVector3(-1, 1, 0), kCoreRed, 0.3, true, CVector3(0.5, 0, 0));
    changed.SetMass(3.0e20);
    changed.SetShowVelocity(1);
    const int id = Insert(changed);
    CCelestialBody other = MakeBody3d(CVector3(1, -1, 0), kCoreBrown, 0.3, true, CVector3(1, 0.5, 0));
    other.SetShowVelocity(1);
    Insert(other);
    ASSERT_EQ(m_doc->SetReferenceFrame(c.mode, id), 0);
    const QImage before = FreshPicture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->GetPublishedPicture() == before; }, 3000));

    ASSERT_EQ(m_doc->GetBodyCopyById(id, changed), 0);
    if (c.hint == CDocumentObserver::kHintVelocityDragged) {
        changed.SetVelocity(CVector3(0.5, 1.5, 0));
    } else {
        changed.SetPosition(CVector3(-0.5, 1.5, 0));
    }
    // As a drag stores it: straight into the working list, then the hint.
    m_doc->GetSimulation().GetWorkingList().Update(changed);
    m_doc->UpdateAllViews(c.hint, &changed);

    const QImage after = FreshPicture();
    EXPECT_NE(after, before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_view->GetPublishedPicture() == after; }, 3000));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, View3dDragHintTest,
    ::testing::Values(DragHintCase{"VelocityOfTheFollowedBody", 2, CDocumentObserver::kHintVelocityDragged},
                      DragHintCase{"VelocityInTheCentreOfMass", 1, CDocumentObserver::kHintVelocityDragged},
                      DragHintCase{"PositionOfTheFollowedBody", 2, CDocumentObserver::kHintPositionDragged},
                      DragHintCase{"PositionInTheCentreOfMass", 1, CDocumentObserver::kHintPositionDragged}),
    [](const ::testing::TestParamInfo<DragHintCase>& info) { return std::string(info.param.name); });

} // namespace
