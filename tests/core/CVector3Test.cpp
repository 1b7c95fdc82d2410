/*
 * Pins down the vector type's normalising and arithmetic, then the 4x4 matrix functions, which
 * work on flat arrays of 16 doubles. Each test builds its own operands and shares no state with
 * the others. The matrix tests take the cell at row r and column c from index 4 * r + c, and the
 * rotation is judged by multiplying a row vector from the left.
 */
#include "core/CVector3.h"
#include "core/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(CVector3, NormalizeTreatsShortVectorsAsDirectionless) {
    struct Case {
        CVector3 in;
        CVector3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0.005, 0, 0}, {0, 0, 0}},
        {{0, 0.003, 0.004}, {0, 0, 0}}, // length exactly 0.005
        {{3, 0, 4}, {0.6, 0, 0.8}},
    };
    // {3, 0, 4} has length 5 and gives {0.6, 0, 0.8}; a length up to and including 0.005 gives the
    // zero vector.
    for (const Case& c : cases) {
        CVector3 v = c.in;
        v.Normalize();
        EXPECT_NEAR(v.x, c.expected.x, 1e-15);
        EXPECT_NEAR(v.y, c.expected.y, 1e-15);
        EXPECT_NEAR(v.z, c.expected.z, 1e-15);
    }
    CVector3 justAbove(0.0051, 0, 0);
    justAbove.Normalize();
    EXPECT_DOUBLE_EQ(justAbove.Length(), 1.0);
}

TEST(CVector3, ArithmeticLeavesOperandsAndDividesAlike) {
    const CVector3 a(1, 2, 3);
    EXPECT_EQ(a - a, CVector3(0, 0, 0));
    EXPECT_EQ(a * 2, CVector3(2, 4, 6));
    EXPECT_EQ(a + CVector3(1, 1, 1), CVector3(2, 3, 4));
    EXPECT_EQ(a, CVector3(1, 2, 3));
    EXPECT_DOUBLE_EQ(CVector3(2, 3, 6).Length(), 7.0);

    CVector3 byDouble(2, 4, 8);
    CVector3 byFloat(2, 4, 8);
    byDouble /= 4.0;
    byFloat /= 4.0f;
    EXPECT_EQ(byDouble, CVector3(0.5, 1, 2));
    EXPECT_EQ(byFloat, byDouble);

    CVector3 v(1, 1, 1);
    v.AddX(1);
    v.AddY(2);
    v.AddZ(3);
    EXPECT_EQ(v, CVector3(2, 3, 4));
    EXPECT_EQ((v *= 0.5), CVector3(1, 1.5, 2));
}

TEST(Matrix4, MultiplyMayWriteIntoEitherOperand) {
    double a[16], b[16], expected[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = i + 1;
        b[i] = 16 - i;
    }
    // Row 0 of a is 1, 2, 3, 4 and column 0 of b is 16, 12, 8, 4, so the first cell is 80.
    Matrix4Multiply(a, b, expected);
    EXPECT_DOUBLE_EQ(expected[0], 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4);

    double intoA[16], intoB[16];
    std::copy(a, a + 16, intoA);
    std::copy(b, b + 16, intoB);
    // The output is also an input here: a product written straight into it cell by cell would read
    // operands it had already overwritten.
    Matrix4Multiply(intoA, b, intoA);
    Matrix4Multiply(a, intoB, intoB);
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(intoA[i], expected[i]);
        EXPECT_DOUBLE_EQ(intoB[i], expected[i]);
    }
}

TEST(Matrix4, RotationY) {
    double m[16], identity[16];
    Matrix4Identity(identity);
    Matrix4RotationY(m, 0.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(m[i], identity[i]);
    }
    Matrix4RotationY(m, static_cast<float>(std::numbers::pi / 2));
    // Row vector (1, 0, 0, 1) times m.
    const double row[4] = {1, 0, 0, 1};
    double out[4] = {};
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k) {
            out[c] += row[k] * m[4 * k + c];
        }
    }
    // As a float, pi / 2 is off by about 4.4e-8, and the cosine is off by as much, hence the wider
    // tolerance; the sine misses 1 by only about 1e-15.
    EXPECT_NEAR(out[0], 0.0, 1e-7);
    EXPECT_NEAR(out[1], 0.0, 1e-15);
    EXPECT_NEAR(out[2], -1.0, 1e-15);
    EXPECT_DOUBLE_EQ(out[3], 1.0);
}
