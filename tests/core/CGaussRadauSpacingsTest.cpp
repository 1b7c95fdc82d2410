// The fixed numbers of the Gauss-Radau expansion against what they stand for: the spacings as
// roots of their polynomial, and the tables as the conversions the corrector and the predictor
// make, on a polynomial acceleration whose terms are known.
#include "core/CGaussRadauSpacings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kTerms = CGaussRadauSpacings::kTerms;

long double Legendre(int n, long double x) {
    long double previous = 1.0L, current = x;
    if (n == 0) {
        return previous;
    }
    for (int k = 1; k < n; ++k) {
        const long double next = ((2 * k + 1) * x * current - k * previous) / (k + 1);
        previous = current;
        current = next;
    }
    return current;
}

// a(h) - a0 = sum b_k h^(k+1), with terms of very different sizes.
constexpr double kB[kTerms] = {0.7, -1.3, 2.9, -0.45, 0.08, 1.6, -0.9};

double Rise(double h) {
    double sum = 0.0, power = h;
    for (double b : kB) {
        sum += b * power;
        power *= h;
    }
    return sum;
}

} // namespace

TEST(CGaussRadauSpacings, TheNodesAreTheRadauRootsInOrder) {
    const auto& nodes = CGaussRadauSpacings::kNodes;
    EXPECT_EQ(nodes[0], 0.0);
    for (int k = 1; k < 8; ++k) {
        const long double x = 2.0L * nodes[k] - 1.0L;
        // The sum's slope is of order 100 on [0, 1]: a wrong last digit shows.
        EXPECT_LT(std::fabs(static_cast<double>(Legendre(7, x) + Legendre(8, x))), 1e-13) << k;
        EXPECT_GT(nodes[k], nodes[k - 1]) << k;
    }
    EXPECT_LT(nodes[7], 1.0);
}

TEST(CGaussRadauSpacings, DividedDifferencesAtTheNodesGiveBackThePowers) {
    const CGaussRadauSpacings& t = CGaussRadauSpacings::Tables();
    // g_n from the rise at the nodes, the way the corrector takes them one node after another.
    double g[kTerms + 1] = {};
    for (int n = 1; n <= kTerms; ++n) {
        double d = Rise(CGaussRadauSpacings::kNodes[n]) * t.inverse[n][0];
        for (int k = 1; k < n; ++k) {
            d = (d - g[k]) * t.inverse[n][k];
        }
        g[n] = d;
    }
    for (int m = 1; m <= kTerms; ++m) {
        double b = 0.0;
        for (int k = m; k <= kTerms; ++k) {
            b += t.expansion[k][m] * g[k];
        }
        EXPECT_NEAR(b, kB[m - 1], 1e-11) << "b" << m - 1;
    }
}

TEST(CGaussRadauSpacings, TheShiftCarriesTheExpansionToTheNextSubStep) {
    const CGaussRadauSpacings& t = CGaussRadauSpacings::Tables();
    for (double q : {0.5, 1.0, 1.7}) {
        double shifted[kTerms] = {};
        double power = q;
        for (int m = 0; m < kTerms; ++m) {
            for (int k = m; k < kTerms; ++k) {
                shifted[m] += t.shift[m][k] * kB[k];
            }
            shifted[m] *= power;
            power *= q;
        }
        // a(1 + q h') - a(1) as a polynomial in h'.
        for (double h : {0.1, 0.6, 1.0}) {
            double sum = 0.0, hp = h;
            for (double b : shifted) {
                sum += b * hp;
                hp *= h;
            }
            EXPECT_NEAR(sum, Rise(1.0 + q * h) - Rise(1.0), 1e-9 * std::fabs(Rise(1.0 + q * h)))
                << q << " " << h;
        }
    }
}
