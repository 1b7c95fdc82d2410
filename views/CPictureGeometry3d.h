#pragma once

#include "core/CVector3.h"

// The projection, model-view and viewport one 3D picture was drawn with, kept with the picture so
// that the mouse can be turned into rays through exactly what the user saw. Matrices in OpenGL's
// column-major order; the model-view is the scene's (camera and scene rotations), without any
// body's own translation. Window coordinates are device pixels with y up from the bottom edge and
// depth in [0, 1]. A plain value; any thread.
class CPictureGeometry3d {
public:
    double m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double m_modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int m_viewport[4] = {0, 0, 1, 1}; // x, y, width, height
    double m_devicePixelRatio = 1.0;
    bool m_valid = false; // false until a picture has been drawn

    // Scene point (scene units) -> window x, y and depth. False when the point is on the eye's
    // plane or the result is not finite.
    bool Project(const CVector3& scene, CVector3& window) const;
    // Window x, y and depth -> scene point. False when the matrices cannot be inverted or the
    // result is not finite.
    bool Unproject(const CVector3& window, CVector3& scene) const;
    // The point in eye coordinates (the camera at the origin looking along -z).
    CVector3 ToEye(const CVector3& scene) const;

    static void Multiply(const double a[16], const double b[16], double out[16]);
    // false when m is singular.
    [[nodiscard]] static bool Invert(const double m[16], double out[16]);
};
