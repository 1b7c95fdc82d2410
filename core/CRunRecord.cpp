#include "core/CRunRecord.h"

#include <utility>

CRunRecord::CRunRecord(Roster roster, std::shared_ptr<const double[]> states, double time)
    : m_roster(std::move(roster)), m_states(std::move(states)), m_time(time),
      m_count(m_roster ? m_roster->GetCount() : 0) {}

void CRunRecord::StoreState(const CCelestialBody& body, double* values) {
    StoreState(body.GetPosition(), body.GetVelocity(), body.GetAcceleration(), body.GetPotentialEnergy(),
               values);
}

void CRunRecord::StoreState(const CVector3& p, const CVector3& v, const CVector3& a, double potentialEnergy,
                            double* values) {
    values[0] = p.x;
    values[1] = p.y;
    values[2] = p.z;
    values[3] = v.x;
    values[4] = v.y;
    values[5] = v.z;
    values[6] = a.x;
    values[7] = a.y;
    values[8] = a.z;
    values[9] = potentialEnergy;
}

int CRunRecord::GetAt(int index, CCelestialBody& out) const {
    if (index < 0 || index >= m_count) {
        return -1;
    }
    CCelestialBody body;
    if (m_roster->GetAt(index, body) != 0) {
        return -1;
    }
    const double* values = m_states.get() + static_cast<std::size_t>(index) * kValuesPerBody;
    body.SetPosition(values[0], values[1], values[2]);
    // The kinetic energy follows from the mass and this velocity, as it did in the step.
    body.SetVelocity(values[3], values[4], values[5]);
    body.SetAcceleration(CVector3(values[6], values[7], values[8]));
    body.SetPotentialEnergy(values[9]);
    out = body;
    return 0;
}

const double* CRunRecord::GetValues(int index) const {
    if (index < 0 || index >= m_count) {
        return nullptr;
    }
    return m_states.get() + static_cast<std::size_t>(index) * kValuesPerBody;
}

int CRunRecord::GetById(int id, CCelestialBody& out) const {
    return m_roster ? GetAt(m_roster->IndexOfId(id), out) : -1;
}

void CRunRecord::CopyTo(CBodyList& out) const {
    out.RemoveAll();
    out.Reserve(m_count);
    CCelestialBody body;
    for (int i = 0; i < m_count; ++i) {
        static_cast<void>(GetAt(i, body)); // i is in range: it cannot fail
        // A refusal has shown its message; the list goes on without that body.
        static_cast<void>(out.Insert(body));
    }
    out.SetTime(m_time);
}

std::size_t CRunRecord::StateBytes(int count) {
    const std::size_t bodies = count > 0 ? static_cast<std::size_t>(count) : 0;
    return sizeof(CRunRecord) + bodies * kValuesPerBody * sizeof(double);
}
