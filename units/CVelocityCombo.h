#pragma once

#include "units/CVelocityMeasure.h"

#include <QComboBox>

// A drop-down list of the velocity units that is at the same time the velocity measure the owner
// converts through: list position = unit index. The owner handles its selection changes and
// passes the selected index to SetUnit. Starts at unit 0; the owner sets the value.
// User-interface thread only.
class CVelocityCombo : public QComboBox, public CVelocityMeasure {
    Q_OBJECT
public:
    explicit CVelocityCombo(QWidget* parent = nullptr);

    // Call once, after the measure has its unit: lists the names and selects the current unit.
    void FillUnits();
};
