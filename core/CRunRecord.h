#pragma once

#include "core/CBodyList.h"

#include <cstddef>
#include <memory>

// One recorded step: every body at the start of the step, stamped with the time the step
// reached. What a step leaves alone (ids, names, masses, display options) sits in a roster
// that consecutive records share; a record keeps only the state of motion of each body, so a
// long recording of many bodies costs a quarter of what whole copies would. Immutable.
class CRunRecord {
public:
    using Roster = std::shared_ptr<const CBodyList>;
    // Position, velocity, acceleration and potential energy, at these offsets of a body's values.
    static constexpr int kValuesPerBody = 10;
    static constexpr int kPosition = 0;
    static constexpr int kVelocity = 3;
    static constexpr int kAcceleration = 6;
    static constexpr int kPotentialEnergy = 9;

    // The record of the roster's bodies, in roster order; states holds kValuesPerBody values
    // per roster body, as StoreState writes them. They may be a piece of a larger block that
    // states shares the ownership of.
    CRunRecord(Roster roster, std::shared_ptr<const double[]> states, double time);
    CRunRecord(const CRunRecord&) = delete;
    CRunRecord& operator=(const CRunRecord&) = delete;

    // Writes a body's state of motion into kValuesPerBody values.
    static void StoreState(const CVector3& position, const CVector3& velocity, const CVector3& acceleration,
                           double potentialEnergy, double* values);
    static void StoreState(const CCelestialBody& body, double* values);

    double GetTime() const { return m_time; }
    int GetCount() const { return m_count; }
    // Copies body index (or the first with this id) as recorded into out: 0, or -1 (out
    // unchanged) when there is none.
    [[nodiscard]] int GetAt(int index, CCelestialBody& out) const;
    [[nodiscard]] int GetById(int id, CCelestialBody& out) const;
    // Replaces out's contents with the recorded bodies and time.
    void CopyTo(CBodyList& out) const;
    // The kValuesPerBody recorded values of body index (SI, offsets above), or null when there
    // is none: for readers of many records, which need no whole copy of each body. The body's
    // other fields are those of GetRoster()'s body at the same index.
    const double* GetValues(int index) const;
    const Roster& GetRoster() const { return m_roster; }

    // Memory one record of count bodies holds beyond its roster, in bytes.
    static std::size_t StateBytes(int count);

private:
    Roster m_roster;
    std::shared_ptr<const double[]> m_states;
    double m_time = 0.0;
    int m_count = 0;
};
