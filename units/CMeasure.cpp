#include "units/CMeasure.h"

#include <cmath>
#include <cstring>

namespace {

// What an unknown unit index is called: nothing.
constexpr char kNoName[CMeasure::kNameSize] = {};

} // namespace

int CMeasure::SetValue(double value) {
    m_value = value;
    return 0;
}

double CMeasure::SetUnit(int newUnit) {
    // Through SI, so any two units of the kind convert with the one pair of factors each holds.
    m_value = FromSI(newUnit, ToSI(m_unit, m_value));
    m_unit = newUnit;
    return 0.0;
}

double CMeasure::GetValueSI() const {
    return ToSI(m_unit, m_value);
}

double CMeasure::SetValueGetSI(double value) {
    SetValue(value);
    return GetValueSI();
}

double CMeasure::ConvertFromSI(double si) const {
    return FromSI(m_unit, si);
}

void CMeasure::GetUnitName(int index, char* out) const {
    std::memcpy(out, GetUnitNameText(index), kNameSize);
}

void CMeasure::CopyUnitName(char* out) const {
    GetUnitName(m_unit, out);
}

const char* CMeasure::GetUnitNameText() const {
    return GetUnitNameText(m_unit);
}

const char* CMeasure::GetUnitNameText(int index) const {
    if (index < 0 || index >= m_unitCount) {
        return kNoName;
    }
    return m_names[index];
}

void CMeasure::Assign(const CMeasure& other) {
    m_value = other.m_value;
    m_unit = other.m_unit;
}

int CMeasure::CheckScale(double value) const {
    if (!std::isfinite(value)) {
        return kNotFinite;
    }
    if (!(value > 0.0) || !std::isnormal(value)) {
        return kNotPositive;
    }
    const double si = ToSI(m_unit, value);
    if (!std::isfinite(si)) {
        return kNotFinite;
    }
    // A unit without a conversion gives 0 here, which is no scale either.
    if (!(si > 0.0) || !std::isnormal(si)) {
        return kNotPositive;
    }
    return kUsable;
}

void CMeasure::SetUnitNames(const char* const* names, int count) {
    if (count < 0) {
        count = 0;
    }
    if (count > kMaxUnits) {
        count = kMaxUnits;
    }
    std::memset(m_names, 0, sizeof(m_names));
    for (int i = 0; i < count; ++i) {
        // The kinds' names are short literals; the cut only guards the slot.
        std::strncpy(m_names[i], names[i], kNameSize - 1);
    }
    m_unitCount = count;
}
