#pragma once

#include "units/CTimeMeasure.h"

#include <QComboBox>

// A drop-down list of the time units that is at the same time the time measure the owner
// converts through: list position = unit index. The owner handles its selection changes and
// passes the selected index to SetUnit. Starts at unit 0; the owner sets the value.
// User-interface thread only.
class CTimeCombo : public QComboBox, public CTimeMeasure {
    Q_OBJECT
public:
    explicit CTimeCombo(QWidget* parent = nullptr);

    // Call once, after the measure has its unit: lists the names and selects the current unit.
    void FillUnits();
};
