#pragma once

#include "core/CIntegrator.h"

#include <atomic>
#include <limits>

// Where the integrator's team puts each body it finishes: the results that replace the working
// bodies, the state handed to the display and the step record are filled on the team's threads,
// beside the force work, instead of after it on the compute thread alone.
// Each body is checked there too, before anything uses its results: one body that overflows
// turns every other into NaN within the step, and such a state must never be shown or recorded.
// The arrays belong to the engine; calls for different slots may run at the same time.
class CStepTargets final : public CIntegrator::StepObserver {
public:
    static constexpr int kAllFinite = std::numeric_limits<int>::max();

    CCelestialBody* results = nullptr;           // per slot
    CCelestialBody* handOff = nullptr;           // the state to hand off, laid out as the slots
    double* states = nullptr;                    // per slot: the record's values, when recording
    double* kinetic = nullptr;                   // per slot: kinetic energy at the step's start (J)
    double* potential = nullptr;                 // per slot: potential energy there (J)
    std::atomic<int> firstNotFinite{kAllFinite}; // the lowest slot whose results are not finite

    void BodyStepped(int slot, const CIntegrator::StartState& start, const CCelestialBody& end) override;

private:
    // Slots are loaded in list order, so the lowest is the first such body of the list.
    void NoteNotFinite(int slot);
};
