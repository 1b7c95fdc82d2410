#include "units/CMassMeasure.h"

namespace {

constexpr int kUnitCount = 3;
constexpr const char* kNames[kUnitCount] = {"kg", "Tierra", "Sol"};
constexpr double kKilogramsPerUnit[kUnitCount] = {1.0, 5.98e24, 1.989e30};

bool Known(int unit) {
    return unit >= 0 && unit < kUnitCount;
}

} // namespace

CMassMeasure::CMassMeasure() {
    SetUnitNames(kNames, kUnitCount);
}

double CMassMeasure::ToSI(int unit, double value) const {
    return Known(unit) ? value * kKilogramsPerUnit[unit] : 0.0;
}

double CMassMeasure::FromSI(int unit, double value) const {
    return Known(unit) ? value / kKilogramsPerUnit[unit] : 0.0;
}
