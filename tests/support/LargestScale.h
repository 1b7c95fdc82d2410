#pragma once

#include "units/CMeasure.h"

#include <cmath>
#include <limits>

// The largest value that measure's current unit takes under CMeasure::CheckScale: one step up
// and its SI value is no longer finite.
inline double LargestUsableValue(const CMeasure& measure) {
    const double inf = std::numeric_limits<double>::infinity();
    double value = measure.ConvertFromSI(std::numeric_limits<double>::max());
    while (value > 0.0 && measure.CheckScale(value) != CMeasure::kUsable) {
        value = std::nextafter(value, 0.0);
    }
    while (measure.CheckScale(std::nextafter(value, inf)) == CMeasure::kUsable) {
        value = std::nextafter(value, inf);
    }
    return value;
}
