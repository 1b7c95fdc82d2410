#pragma once

#include "units/CMeasure.h"

// Distances; SI unit the metre. Units: "Metros", "km", "mil.km." (1e7 m), "mill.km" (1e10 m), "UA".
class CDistanceMeasure : public CMeasure {
public:
    CDistanceMeasure();
    double ToSI(int unit, double value) const override;
    double FromSI(int unit, double value) const override;
};
