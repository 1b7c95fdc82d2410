#pragma once

#include <array>

// The fixed numbers of a Gauss-Radau expansion over eight spacings on [0, 1]: the spacings, the
// coefficients that turn divided differences into powers of h, their reciprocal differences,
// the shift of an expansion to the next sub-step, and the weights of the position and velocity
// sums. The acceleration over a sub-step of length dt, with h = t / dt, is
//   a(h) = a0 + b0 h + b1 h^2 + ... + b6 h^7 = a0 + sum_k g_k (h - h_0) ... (h - h_{k-1}).
class CGaussRadauSpacings {
public:
    static constexpr int kTerms = 7; // b_0 .. b_6, g_1 .. g_7

    // The first at 0, then the roots of P7(2h - 1) + P8(2h - 1), P the Legendre polynomials.
    static constexpr std::array<double, 8> kNodes = {0.0,
                                                     0.0562625605369221464656521910318,
                                                     0.180240691736892364987579942780,
                                                     0.352624717113169637373907769648,
                                                     0.547153626330555383001448554766,
                                                     0.734210177215410531523210605558,
                                                     0.885320946839095768090359771030,
                                                     0.977520613561287501891174488626};

    // x(h) - x0 - v0 dt h over dt^2 h^2 has b_k h^(k+1) / ((k + 2) (k + 3)); v(1) - v0 over dt
    // has b_k / (k + 2).
    static constexpr double kPositionWeights[kTerms] = {1.0 / 6.0,  1.0 / 12.0, 1.0 / 20.0, 1.0 / 30.0,
                                                        1.0 / 42.0, 1.0 / 56.0, 1.0 / 72.0};
    static constexpr double kVelocityWeights[kTerms] = {1.0 / 2.0, 1.0 / 3.0, 1.0 / 4.0, 1.0 / 5.0,
                                                        1.0 / 6.0, 1.0 / 7.0, 1.0 / 8.0};

    // The tables, worked out once in long double.
    static const CGaussRadauSpacings& Tables();

    // expansion[k][m]: the coefficient of h^m in (h - h_0) ... (h - h_{k-1}), so that
    // b_{m-1} = sum_{k >= m} expansion[k][m] g_k.
    double expansion[kTerms + 1][kTerms + 1] = {};
    // inverse[n][k] = 1 / (h_n - h_k) for k < n: the corrector multiplies where it would divide,
    // since divisions were most of its time at a few bodies.
    double inverse[kTerms + 1][kTerms + 1] = {};
    // The expansion of the last sub-step carried to the start of the next one of ratio q times
    // its length: a0 + sum b_k h^(k+1), with h = 1 + q h', regrouped in powers of h'. shift[m][k]
    // is the binomial (k + 1 choose m + 1) that b_k gives to the power m + 1.
    double shift[kTerms][kTerms] = {};

private:
    CGaussRadauSpacings();
};
