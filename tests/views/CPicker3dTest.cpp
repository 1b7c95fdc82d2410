// The ray pick on its own: a hand-made perspective of 45 degrees over 400 x 300 pixels, the eye at
// the origin looking along -z.
#include "views/CPicker3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

CPictureGeometry3d Perspective(double ratio = 1.0) {
    CPictureGeometry3d g;
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    const double aspect = 400.0 / 300.0;
    const double n = 1.0;
    const double far = 100000.0;
    for (double& m : g.m_projection) {
        m = 0.0;
    }
    g.m_projection[0] = f / aspect;
    g.m_projection[5] = f;
    g.m_projection[10] = (far + n) / (n - far);
    g.m_projection[11] = -1.0;
    g.m_projection[14] = 2.0 * far * n / (n - far);
    g.m_viewport[2] = int(400 * ratio);
    g.m_viewport[3] = int(300 * ratio);
    g.m_devicePixelRatio = ratio;
    g.m_valid = true;
    return g;
}

// The window point over scene point p.
void WindowOf(const CPictureGeometry3d& g, const CVector3& p, double& x, double& y) {
    CVector3 w;
    ASSERT_TRUE(g.Project(p, w));
    x = w.x;
    y = w.y;
}

TEST(CPicker3d, TheNearestSphereWinsAndTheDepthIsThatOfItsSurface) {
    const CPictureGeometry3d g = Perspective();
    const std::vector<CPicker3d::Sphere> spheres = {
        {1, CPicker3d::kPartBody, CVector3(0, 0, -50), 2.0},
        {2, CPicker3d::kPartBody, CVector3(0, 0, -20), 1.0},
        {3, CPicker3d::kPartVelocity, CVector3(0, 0, -30), 0.05},
    };
    double x = 0;
    double y = 0;
    WindowOf(g, CVector3(0, 0, -20), x, y);
    CPicker3d::Hit hit;
    EXPECT_EQ(CPicker3d::Pick(g, spheres, x, y, hit), CPicker3d::kPartBody);
    EXPECT_EQ(hit.id, 2);
    // Where the ray enters it, at z = -19.
    CVector3 surface;
    ASSERT_TRUE(g.Project(CVector3(0, 0, -19), surface));
    EXPECT_NEAR(hit.depth, surface.z, 1e-9);
    EXPECT_NEAR(hit.point.z, -19.0, 1e-6);
}

struct ToleranceCase {
    const char* name;
    double pixelsOff; // from the outline of a sphere, outwards
    bool picked;
};

TEST(CPicker3d, APixelAroundTheOutlineStillPicksAndThreeDoNot) {
    const CPictureGeometry3d g = Perspective();
    // A sphere of 0.01 units at 100 units is a hundredth of a pixel across: a point.
    const std::vector<CPicker3d::Sphere> spheres = {{7, CPicker3d::kPartBody, CVector3(0, 0, -100), 0.01}};
    const double pixel = 2.0 * 100.0 / (g.m_projection[5] * 300.0); // units per pixel at 100 units
    for (const ToleranceCase& c :
         {ToleranceCase{"on the centre", 0.0, true}, ToleranceCase{"one pixel off", 1.0, true},
          ToleranceCase{"three pixels off", 3.0, false}}) {
        SCOPED_TRACE(c.name);
        double x = 0;
        double y = 0;
        WindowOf(g, CVector3(0.01 + c.pixelsOff * pixel, 0, -100), x, y);
        CPicker3d::Hit hit;
        EXPECT_EQ(CPicker3d::Pick(g, spheres, x, y, hit) == CPicker3d::kPartBody, c.picked);
    }
}

TEST(CPicker3d, NothingBehindTheEyeOrBeyondTheFarPlaneIsPicked) {
    const CPictureGeometry3d g = Perspective();
    const std::vector<CPicker3d::Sphere> spheres = {
        {1, CPicker3d::kPartBody, CVector3(0, 0, 20), 5.0},
        {2, CPicker3d::kPartBody, CVector3(0, 0, -200000), 5.0},
    };
    CPicker3d::Hit hit;
    EXPECT_EQ(CPicker3d::Pick(g, spheres, 200, 150, hit), -1);
    // 20 000 units away is well inside.
    const std::vector<CPicker3d::Sphere> far = {{3, CPicker3d::kPartBody, CVector3(0, 0, -20000), 1.0}};
    EXPECT_EQ(CPicker3d::Pick(g, far, 200, 150, hit), CPicker3d::kPartBody);
    EXPECT_EQ(hit.id, 3);
}

TEST(CPicker3d, ClientPointsAreDevicePixelsWithYFlipped) {
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const CPictureGeometry3d g = Perspective(ratio);
        double x = 0;
        double y = 0;
        CPicker3d::ClientToWindow(g, 10, 20, x, y);
        EXPECT_DOUBLE_EQ(x, 10.5 * ratio);
        EXPECT_DOUBLE_EQ(y, 300.0 * ratio - 20.5 * ratio);
    }
}

} // namespace
