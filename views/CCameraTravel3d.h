#pragma once

#include "core/CVector3.h"
#include "views/CCamera.h"
#include "views/CCameraFit3d.h"

#include <vector>

// The 3D camera's moves that scale with the scene: a step that grows with the distance to the
// nearest body, the mouse wheel, and the middle-button orbit about the bodies' centre. Works on
// spheres in the camera's space (CCameraFit3d::Turn). Pure arithmetic; any thread.
class CCameraTravel3d {
public:
    // The travelling step is this share of the distance to the nearest visible body ...
    static constexpr double kStepShare = 0.1;
    // ... and never less than the keys' own step, in scene units.
    static constexpr double kLeastStep = 1.0;
    // Radians the camera turns per pixel of a middle-button drag.
    static constexpr double kOrbitPerPixel = 0.005;
    // Qt's angle delta of one notch of a mouse wheel (eighths of a degree).
    static constexpr int kWheelNotch = 120;

    // The step of the travelling keys and the wheel: a tenth of the distance from the eye to the
    // surface of the nearest sphere, at least one unit; one unit without spheres.
    static float Step(const CCamera& camera, const std::vector<CCameraFit3d::Sphere>& spheres);
    // The centre of the box around the spheres' centres; false when there are none.
    [[nodiscard]] static bool Centre(const std::vector<CCameraFit3d::Sphere>& spheres, CVector3& out);
    // A turn of the wheel by delta (angle delta: positive away from the user) moves forwards, one
    // step per notch, a part of a step for a part of a notch.
    static void Wheel(CCamera& camera, int delta, float step);
    // A middle-button drag by (dx, dy) pixels (y down): dragging right turns the scene to the
    // right about the vertical through centre, dragging down tips its near side down about the
    // camera's right axis; centre stays where it was on the screen.
    static void Orbit(CCamera& camera, const CVector3& centre, double dx, double dy);
};
