#pragma once

#include "units/CMeasure.h"

// Times; SI unit the second. Units: "s", "min", "hora", "dia", "año" (365 days).
class CTimeMeasure : public CMeasure {
public:
    CTimeMeasure();
    double ToSI(int unit, double value) const override;
    double FromSI(int unit, double value) const override;
};
