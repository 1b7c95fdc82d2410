#include "units/CDistanceMeasure.h"

namespace {

constexpr int kUnitCount = 5;
constexpr const char* kNames[kUnitCount] = {"Metros", "km", "mil.km.", "mill.km", "UA"};
// Metres per unit. "mil.km." and "mill.km" are ten thousand and ten million kilometres.
constexpr double kMetresPerUnit[kUnitCount] = {1.0, 1000.0, 1e7, 1e10, 1.496e11};

bool Known(int unit) {
    return unit >= 0 && unit < kUnitCount;
}

} // namespace

CDistanceMeasure::CDistanceMeasure() {
    SetUnitNames(kNames, kUnitCount);
}

double CDistanceMeasure::ToSI(int unit, double value) const {
    return Known(unit) ? value * kMetresPerUnit[unit] : 0.0;
}

double CDistanceMeasure::FromSI(int unit, double value) const {
    return Known(unit) ? value / kMetresPerUnit[unit] : 0.0;
}
