#pragma once

#include "core/CCelestialBody.h"
#include "core/CIntegrator.h"

#include <limits>
#include <vector>

// The energies of a state as the RK4 integrator evaluates them, for tests and benchmarks that
// measure drift or balance; no GoogleTest here, so the benchmarks can use it too.

struct EnergySums {
    double kinetic = 0.0;   // J
    double potential = 0.0; // J, each pair counted once
};

inline EnergySums SumEnergies(const std::vector<CCelestialBody>& bodies) {
    CIntegrator integrator;
    for (const CCelestialBody& body : bodies) {
        if (integrator.Add(body) != 0) {
            // Past the capacity the sums would leave bodies out: NaN fails every check made of them.
            constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
            return {kNaN, kNaN};
        }
    }
    integrator.Evaluate();
    EnergySums sums;
    for (int i = 0; i < integrator.GetCount(); ++i) {
        CCelestialBody body;
        integrator.Get(i, body);
        sums.kinetic += body.GetKineticEnergy();
        // Each body's share holds every pair it is in, so each pair is counted from both ends.
        sums.potential += body.GetPotentialEnergy() / 2.0;
    }
    return sums;
}

// Kinetic plus potential energy (J).
inline double TotalEnergy(const std::vector<CCelestialBody>& bodies) {
    const EnergySums sums = SumEnergies(bodies);
    return sums.kinetic + sums.potential;
}
