#pragma once

// A position (m), velocity (m/s) or acceleration (m/s^2) along the world axes.
// A plain value type: copied freely, safe to use from any thread.
class CVector3 {
public:
    // Vectors this short or shorter have no direction: Normalize makes them zero.
    static constexpr double kNormalizeThreshold = 0.005;

    constexpr CVector3() = default;
    constexpr CVector3(double x, double y, double z) : x(x), y(y), z(z) {}

    constexpr double GetX() const { return x; }
    constexpr double GetY() const { return y; }
    constexpr double GetZ() const { return z; }
    constexpr void SetX(double v) { x = v; }
    constexpr void SetY(double v) { y = v; }
    constexpr void SetZ(double v) { z = v; }
    constexpr void Set(double nx, double ny, double nz) {
        x = nx;
        y = ny;
        z = nz;
    }
    constexpr void Get(double& ox, double& oy, double& oz) const {
        ox = x;
        oy = y;
        oz = z;
    }
    constexpr void AddX(double d) { x += d; }
    constexpr void AddY(double d) { y += d; }
    constexpr void AddZ(double d) { z += d; }

    constexpr CVector3 operator+(const CVector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr CVector3 operator-(const CVector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr CVector3 operator*(double s) const { return {s * x, s * y, s * z}; }
    constexpr CVector3& operator+=(const CVector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr CVector3& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr CVector3& operator/=(double s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    // The centre of mass divides by a total mass held in single precision.
    constexpr CVector3& operator/=(float s) { return *this /= static_cast<double>(s); }

    constexpr bool operator==(const CVector3&) const = default;

    double Length() const;
    // Unit vector in place, or (0, 0, 0) when Length() <= kNormalizeThreshold.
    void Normalize();

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
