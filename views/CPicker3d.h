#pragma once

#include "core/CVector3.h"
#include "views/CPictureGeometry3d.h"

#include <vector>

// Finds what a 3D picture shows under one window point: the ray through that point, cast
// through the picture's own projection and model-view, against every sphere the picture drew
// (bodies and velocity handles). The nearest sphere the ray meets wins, whatever its place in
// the list. A sphere counts as met when the ray passes within its radius plus a tolerance in
// pixels, so that bodies drawn as points of one pixel can be picked too. A plain calculation on
// copies: any thread.
class CPicker3d {
public:
    static constexpr int kPartVelocity = 0; // a velocity handle
    static constexpr int kPartBody = 1;
    // Device pixels around a sphere's outline that still pick it.
    static constexpr double kTolerancePixels = 1.5;

    struct Sphere {
        int id = -1;
        int part = kPartBody;
        CVector3 centre;     // scene units
        double radius = 0.0; // scene units
    };
    struct Hit {
        int id = -1;
        int part = -1;
        double depth = 1.0; // window depth in [0, 1] of the point hit
        CVector3 point;     // the point hit, scene units
    };

    // Casts the ray through window point (x, y) (device pixels, y up from the bottom edge) of a
    // picture drawn with geometry. The part hit (kPartBody or kPartVelocity) with hit filled in,
    // or -1 when the ray meets nothing or geometry holds no picture.
    [[nodiscard]] static int Pick(const CPictureGeometry3d& geometry, const std::vector<Sphere>& spheres,
                                  double x, double y, Hit& hit, double tolerancePixels = kTolerancePixels);
    // The window point (device pixels, y up, at the pixel's centre) of a client pixel given in
    // logical pixels from the top left.
    static void ClientToWindow(const CPictureGeometry3d& geometry, int clientX, int clientY, double& x,
                               double& y);
};
