#pragma once

#include "units/CMeasure.h"

// Masses; SI unit the kilogram. Units: "kg", "Tierra" (5.98e24 kg), "Sol" (1.989e30 kg).
class CMassMeasure : public CMeasure {
public:
    CMassMeasure();
    double ToSI(int unit, double value) const override;
    double FromSI(int unit, double value) const override;
};
