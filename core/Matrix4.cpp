/*
 * Fills and multiplies 4x4 matrices in the caller's arrays; the rotation starts from the identity
 * and overwrites four entries.
 */
#include "core/Matrix4.h"

#include <algorithm>
#include <cmath>

void Matrix4Identity(double m[16]) {
    std::fill(m, m + 16, 0.0);
    m[0] = m[5] = m[10] = m[15] = 1.0;
}

void Matrix4Multiply(const double a[16], const double b[16], double out[16]) {
    // Through a temporary so that out may alias either operand.
    double product[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a[4 * r + k] * b[4 * k + c];
            }
            product[4 * r + c] = sum;
        }
    }
    std::copy(product, product + 16, out);
}

void Matrix4RotationY(double m[16], float angle) {
    Matrix4Identity(m);
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    // At a quarter turn c is about 0 and s is 1, so the row vector (1, 0, 0) times m gives (0, 0,
    // -1).
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}
