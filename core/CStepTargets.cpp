#include "core/CStepTargets.h"

#include "core/CRunRecord.h"

#include <cmath>
#include <cstddef>

void CStepTargets::BodyStepped(int slot, const CIntegrator::StartState& start, const CCelestialBody& end) {
    const CVector3 p = end.GetPosition();
    const CVector3 v = end.GetVelocity();
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(v.x) &&
          std::isfinite(v.y) && std::isfinite(v.z))) {
        NoteNotFinite(slot);
    }
    results[slot] = end;
    const CVector3 u = start.velocity;
    kinetic[slot] = 0.5 * end.GetMass() * (u.x * u.x + u.y * u.y + u.z * u.z);
    potential[slot] = start.potentialEnergy;
    if (handOff != nullptr) {
        handOff[slot] = end;
    }
    if (states != nullptr) {
        CRunRecord::StoreState(start.position, start.velocity, start.acceleration, start.potentialEnergy,
                               states + static_cast<std::size_t>(slot) * CRunRecord::kValuesPerBody);
    }
}

void CStepTargets::NoteNotFinite(int slot) {
    int seen = firstNotFinite.load(std::memory_order_relaxed);
    while (slot < seen && !firstNotFinite.compare_exchange_weak(seen, slot, std::memory_order_relaxed)) {
    }
}
