#include "units/CDistanceCombo.h"

#include "units/CUnitCombo.h"

CDistanceCombo::CDistanceCombo(QWidget* parent) : QComboBox(parent) {
    CUnitCombo::SetUp(*this);
    SetValue(0.0);
}

void CDistanceCombo::FillUnits() {
    CUnitCombo::FillUnits(*this, *this);
}
