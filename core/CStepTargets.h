#pragma once

#include "core/CCelestialBody.h"
#include "core/CIntegrator.h"
#include "core/CRunRecord.h"
#include "core/CVector3.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>

// Where the integrator's team puts each body it finishes: the results that replace the working
// bodies, the state handed to the display and the step record are filled on the team's threads,
// beside the force work, instead of after it on the compute thread alone.
// Each body is checked there too, before anything uses its results: one body that overflows
// turns every other into NaN within the step, and such a state must never be shown or recorded.
// The arrays belong to the engine; calls for different slots may run at the same time. Final and
// inline, so both integrators' steps, which are handed the class itself, call it without the
// observer's virtual call.
class CStepTargets final : public CIntegrator::StepObserver {
public:
    static constexpr int kAllFinite = std::numeric_limits<int>::max();

    // Per slot: the loaded bodies, whole; a step writes only what it changes (their motion).
    CCelestialBody* results = nullptr;
    CCelestialBody* handOff = nullptr;           // the state to hand off, laid out as the slots
    double* states = nullptr;                    // per slot: the record's values, when recording
    double* kinetic = nullptr;                   // per slot: kinetic energy at the step's start (J)
    double* potential = nullptr;                 // per slot: potential energy there (J)
    std::atomic<int> firstNotFinite{kAllFinite}; // the lowest slot whose results are not finite

    // end is the slot after the step.
    void BodyStepped(int slot, const CIntegrator::StartState& start, const CCelestialBody& end) override {
        const CVector3 p = end.GetPosition();
        const CVector3 v = end.GetVelocity();
        if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(v.x) &&
              std::isfinite(v.y) && std::isfinite(v.z))) {
            NoteNotFinite(slot);
        }
        results[slot].TakeMotion(end);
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

private:
    // Slots are loaded in list order, so the lowest is the first such body of the list.
    void NoteNotFinite(int slot) {
        int seen = firstNotFinite.load(std::memory_order_relaxed);
        while (slot < seen && !firstNotFinite.compare_exchange_weak(seen, slot, std::memory_order_relaxed)) {
        }
    }
};
