#include "units/CVelocityCombo.h"

#include "units/CUnitCombo.h"

CVelocityCombo::CVelocityCombo(QWidget* parent) : QComboBox(parent) {
    CUnitCombo::SetUp(*this);
}

void CVelocityCombo::FillUnits() {
    CUnitCombo::FillUnits(*this, *this);
}
