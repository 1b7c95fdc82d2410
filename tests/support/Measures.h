#pragma once

// A measure of type M (CDistanceMeasure, CVelocityMeasure, CTimeMeasure) holding value in the
// unit of index unit, for tables of scales and time steps.
template <class M> M MeasureIn(int unit, double value) {
    M measure;
    measure.SetUnit(unit);
    measure.SetValue(value);
    return measure;
}
