#pragma once

// 4x4 matrices as arrays of 16 doubles, row r and column c at index 4*r + c.
// Used by the 3D camera to turn its orientation. No state; any thread.

void Matrix4Identity(double m[16]);
// out = a x b; out may be a or b.
void Matrix4Multiply(const double a[16], const double b[16], double out[16]);
// Rotation about the y axis; the angle (radians) arrives in single precision.
void Matrix4RotationY(double m[16], float angle);
