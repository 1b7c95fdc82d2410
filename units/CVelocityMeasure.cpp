#include "units/CVelocityMeasure.h"

namespace {

constexpr int kUnitCount = 20;
// Five distances (m, km, ten thousand km, ten million km, astronomical unit) over the second,
// the hour, the day and the minute, in that order.
constexpr const char* kNames[kUnitCount] = {
    "m/s", "Km/s",  "Mil.Km./s", "Mill.Km./s", "UA/s", "m/h", "Km./h", "Mil.Km./h", "Mill.Km./h", "UA/h",
    "m/d", "Km./d", "Mil.Km./d", "Mill.Km/d",  "UA/d", "m/m", "Km./m", "Mil.Km./m", "Mill.Km/m",  "UA/m"};

// The per-second units have whole factors, and SI values are divided by them exactly; their
// reciprocals below are not used.
constexpr int kPerSecondUnits = 5;

// m/s per unit and its reciprocal, each the double nearest the exact quotient of the distance
// and time factors, so both directions of a quotient unit are one multiplication.
struct Factor {
    double toSI;
    double fromSI;
};
constexpr Factor kFactors[kUnitCount] = {
    {1.0, 1.0},
    {1000.0, 1e-3},
    {1e7, 1e-7},
    {1e10, 1e-10},
    {1.496e11, 6.6844919786096254e-12},
    // per hour
    {0.0002777777777777778, 3600.0},
    {0.2777777777777778, 3.6},
    {2777.777777777778, 0.00036},
    {2777777.777777778, 3.6e-07},
    {41555555.55555555, 2.406417112299465e-08},
    // per day
    {1.1574074074074073e-05, 86400.0},
    {0.011574074074074073, 86.4},
    {115.74074074074075, 0.00864},
    {115740.74074074074, 8.64e-06},
    {1731481.4814814816, 5.775401069518717e-07},
    // per minute
    {0.016666666666666666, 60.0},
    {16.666666666666668, 0.06},
    {166666.66666666666, 6e-06},
    {166666666.66666666, 6e-09},
    {2493333333.3333335, 4.0106951871657755e-10},
};

bool Known(int unit) {
    return unit >= 0 && unit < kUnitCount;
}

} // namespace

CVelocityMeasure::CVelocityMeasure() {
    SetUnitNames(kNames, kUnitCount);
}

double CVelocityMeasure::ToSI(int unit, double value) const {
    return Known(unit) ? value * kFactors[unit].toSI : 0.0;
}

double CVelocityMeasure::FromSI(int unit, double value) const {
    if (!Known(unit)) {
        return 0.0;
    }
    if (unit < kPerSecondUnits) {
        return value / kFactors[unit].toSI;
    }
    return value * kFactors[unit].fromSI;
}
