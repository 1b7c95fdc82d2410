#include "units/CMassCombo.h"

#include "units/CUnitCombo.h"

CMassCombo::CMassCombo(QWidget* parent) : QComboBox(parent) {
    CUnitCombo::SetUp(*this);
}

void CMassCombo::FillUnits() {
    CUnitCombo::FillUnits(*this, *this);
}
