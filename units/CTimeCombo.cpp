#include "units/CTimeCombo.h"

#include "units/CUnitCombo.h"

CTimeCombo::CTimeCombo(QWidget* parent) : QComboBox(parent) {
    CUnitCombo::SetUp(*this);
}

void CTimeCombo::FillUnits() {
    CUnitCombo::FillUnits(*this, *this);
}
