/*
 * Euclidean length, and the in-place scaling to unit length built on it.
 */
#include "core/CVector3.h"

#include <cmath>

double CVector3::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

void CVector3::Normalize() {
    const double length = Length();
    // A NaN length fails this test too, giving zero.
    if (length > kNormalizeThreshold) {
        x /= length;
        y /= length;
        z /= length;
    } else {
        x = y = z = 0.0;
    }
}
