// The 3D view on a screen of any density: pictures in device pixels, drawn through a viewport of
// the same size. CTest runs this suite once more at twice the density.
#include "View3dTestSupport.h"

namespace {

using View3dAtScreenScale = View3dTest;

TEST_F(View3dAtScreenScale, PicturesHaveTheScreensDevicePixelsAndTheSameView) {
    const double ratio = m_view->devicePixelRatioF();
    Insert(MakeBody3d(CVector3(-3, 3, 0), kCoreRed, 1.0, true));
    const QImage picture = Picture();
    EXPECT_EQ(picture.size(), QSize(int(std::lround(400 * ratio)), int(std::lround(300 * ratio))));
    EXPECT_EQ(picture.devicePixelRatio(), ratio);
    const CPictureGeometry3d geometry = m_view->GetPictureGeometry();
    EXPECT_EQ(geometry.m_viewport[2], picture.width());
    EXPECT_EQ(geometry.m_viewport[3], picture.height());
    EXPECT_EQ(geometry.m_devicePixelRatio, ratio);
    // The body covers the same part of the view at any density: about 24 logical pixels wide.
    const QPoint centre = PixelOf(CVector3(-3, 3, 0));
    EXPECT_EQ(qRed(picture.pixel(centre)), 255);
    int width = 0;
    for (int x = 0; x < picture.width(); ++x) {
        width += qRed(picture.pixel(x, centre.y())) > 100 ? 1 : 0;
    }
    const double logical = double(PixelOf(CVector3(-2, 3, 0)).x() - PixelOf(CVector3(-4, 3, 0)).x()) / ratio;
    EXPECT_NEAR(width / ratio, logical, 2.0);
    EXPECT_NEAR(logical, 24.1, 1.5);
    // What the widget shows is that picture, at its logical size.
    const QImage shown = m_view->grab().toImage();
    EXPECT_EQ(qRed(shown.pixel(centre)), 255);
}

} // namespace
