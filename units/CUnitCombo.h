#pragma once

class CMeasure;
class QComboBox;

// What the four unit combo boxes share: a fixed, unsorted list of a measure's unit names in
// which list position equals unit index, and that never takes typed text as a new entry.
// User-interface thread only.
class CUnitCombo {
public:
    // A combo box offers only its kind's names: never editable, never inserting, never sorted.
    static void SetUp(QComboBox& box);
    // Appends every unit name of measure in index order, converts the measure's value into its
    // own unit and selects the entry of that unit. Does not empty the list first.
    static void FillUnits(QComboBox& box, CMeasure& measure);
};
