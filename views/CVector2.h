#pragma once

// A point or displacement in the 2D view's plane, in pixels. In plane coordinates y grows
// upwards, in screen coordinates downwards. A plain value; whoever holds it owns it.
class CVector2 {
public:
    CVector2() = default;
    CVector2(double x, double y) : m_x(x), m_y(y) {}
    virtual ~CVector2() = default;
    CVector2(const CVector2&) = default;
    CVector2& operator=(const CVector2&) = default;

    CVector2 operator+(const CVector2& other) const { return CVector2(m_x + other.m_x, m_y + other.m_y); }
    CVector2 operator-(const CVector2& other) const { return CVector2(m_x - other.m_x, m_y - other.m_y); }
    bool operator==(const CVector2& other) const { return m_x == other.m_x && m_y == other.m_y; }

    void SetXY(double x, double y) {
        m_x = x;
        m_y = y;
    }
    // Multiplies both components in place.
    void Scale(double factor) {
        m_x *= factor;
        m_y *= factor;
    }
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }

private:
    double m_x = 0.0;
    double m_y = 0.0;
};
