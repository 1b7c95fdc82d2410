#include "units/CUnitCombo.h"

#include "units/CMeasure.h"

#include <QComboBox>
#include <QString>

void CUnitCombo::SetUp(QComboBox& box) {
    box.setEditable(false);
    box.setInsertPolicy(QComboBox::NoInsert);
    box.setDuplicatesEnabled(true);
}

void CUnitCombo::FillUnits(QComboBox& box, CMeasure& measure) {
    for (int i = 0; i < measure.GetUnitCount(); ++i) {
        box.addItem(QString::fromUtf8(measure.GetUnitNameText(i)));
    }
    measure.SetUnit(measure.GetUnit());
    box.setCurrentIndex(measure.GetUnit());
}
