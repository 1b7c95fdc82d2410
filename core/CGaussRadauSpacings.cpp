/*
 * Builds, on the first Tables call, the one shared set of coefficient tables, accumulating in long
 * double and rounding only when storing.
 */
#include "core/CGaussRadauSpacings.h"

namespace {

constexpr long double Binomial(int n, int k) {
    long double r = 1.0L;
    for (int j = 1; j <= k; ++j) {
        // After round j, r is the binomial (n-k+j choose j), a whole number: 7 choose 3 runs 5,
        // 15, 35.
        r = r * static_cast<long double>(n - k + j) / static_cast<long double>(j);
    }
    return r;
}

} // namespace

const CGaussRadauSpacings& CGaussRadauSpacings::Tables() {
    static const CGaussRadauSpacings tables;
    return tables;
}

CGaussRadauSpacings::CGaussRadauSpacings() {
    long double poly[kTerms + 2] = {};
    poly[1] = 1.0L; // h - h_0
    for (int k = 1; k <= kTerms; ++k) {
        for (int m = 1; m <= k; ++m) {
            expansion[k][m] = static_cast<double>(poly[m]);
        }
        // Times (h - h_k) for the next k.
        for (int m = k + 1; m >= 1; --m) {
            // Descending m keeps poly[m - 1] at its old value until it is used here.
            poly[m] = poly[m - 1] - static_cast<long double>(kNodes[k]) * poly[m];
        }
        poly[0] = 0.0L;
    }
    for (int n = 1; n <= kTerms; ++n) {
        for (int k = 0; k < n; ++k) {
            inverse[n][k] = static_cast<double>(1.0L / (static_cast<long double>(kNodes[n]) - kNodes[k]));
        }
    }
    for (int m = 0; m < kTerms; ++m) {
        for (int k = m; k < kTerms; ++k) {
            // Entries with k < m stay zero, as h^(k+1) yields no higher power.
            shift[m][k] = static_cast<double>(Binomial(k + 1, m + 1));
        }
    }
}
