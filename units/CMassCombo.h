#pragma once

#include "units/CMassMeasure.h"

#include <QComboBox>

// A drop-down list of the mass units that is at the same time the mass measure the owner
// converts through: list position = unit index. The owner handles its selection changes and
// passes the selected index to SetUnit. Starts at unit 0; the owner sets the value.
// User-interface thread only.
class CMassCombo : public QComboBox, public CMassMeasure {
    Q_OBJECT
public:
    explicit CMassCombo(QWidget* parent = nullptr);

    // Call once, after the measure has its unit: lists the names and selects the current unit.
    void FillUnits();
};
