#pragma once

// A quantity the user sees or types: a value in one of a fixed list of named units of its kind.
// Physics stays in SI; measures convert at the edges. Value type, passed by copy; not shared
// between threads (the engine keeps its measures behind its settings lock).
class CMeasure {
public:
    static constexpr int kMaxUnits = 25;
    static constexpr int kNameSize = 50; // bytes of a unit-name slot, NUL included

    virtual ~CMeasure() = default;

    // value, understood in unit, converted to the kind's SI unit; 0.0 for an unknown unit.
    virtual double ToSI(int unit, double value) const = 0;
    // SI value expressed in unit; 0.0 for an unknown unit.
    virtual double FromSI(int unit, double value) const = 0;

    int SetValue(double value);
    double GetValue() const { return m_value; }
    int GetUnit() const { return m_unit; }
    int GetUnitCount() const { return m_unitCount; }
    // Converts the stored value into newUnit and keeps it there; returns 0.0.
    double SetUnit(int newUnit);
    double GetValueSI() const;
    double SetValueGetSI(double value);
    // SI value in the current unit; the stored value is not changed.
    double ConvertFromSI(double si) const;
    // Copies the UTF-8 name of unit index into out (at least kNameSize bytes); "" when unknown.
    void GetUnitName(int index, char* out) const;
    void CopyUnitName(char* out) const;
    const char* GetUnitNameText() const;
    const char* GetUnitNameText(int index) const;
    // Takes value and unit from another measure of the same kind.
    void Assign(const CMeasure& other);

    // The one rule for every scale, time step and time display unit: the value and its SI value
    // must both be normal numbers above zero. A zero, an infinity or a denormal would make the
    // views divide by zero or by infinity, and a file holding it would not read back.
    static constexpr int kUsable = 0;
    static constexpr int kNotFinite = -1;   // not a number, or infinite here or in SI
    static constexpr int kNotPositive = -2; // zero or below, or too close to zero to be told from it
    // value understood in the current unit; kUsable, kNotFinite or kNotPositive.
    int CheckScale(double value) const;
    int CheckScale() const { return CheckScale(m_value); }

protected:
    CMeasure() = default;
    CMeasure(const CMeasure&) = default;
    CMeasure& operator=(const CMeasure&) = default;
    // Called by the concrete kinds' constructors.
    void SetUnitNames(const char* const* names, int count);

private:
    int m_unitCount = -1;
    double m_value = 0.0;
    int m_unit = 0;
    char m_names[kMaxUnits][kNameSize] = {};
};
