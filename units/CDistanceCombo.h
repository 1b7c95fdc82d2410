#pragma once

#include "units/CDistanceMeasure.h"

#include <QComboBox>

// A drop-down list of the distance units that is at the same time the distance measure the owner
// converts through: list position = unit index. The owner handles its selection changes and
// passes the selected index to SetUnit. Starts at 0.0 "Metros".
// User-interface thread only.
class CDistanceCombo : public QComboBox, public CDistanceMeasure {
    Q_OBJECT
public:
    explicit CDistanceCombo(QWidget* parent = nullptr);

    // Call once, after the measure has its unit: lists the names and selects the current unit.
    void FillUnits();
};
