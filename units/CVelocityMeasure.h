#pragma once

#include "units/CMeasure.h"

// Velocities; SI unit m/s. Twenty units: five distances over second, hour, day and minute.
class CVelocityMeasure : public CMeasure {
public:
    CVelocityMeasure();
    double ToSI(int unit, double value) const override;
    double FromSI(int unit, double value) const override;
};
