#include "runner/CEnergyMeter.h"

#include "core/CBodyList.h"
#include "core/CIntegrator.h"

CEnergyMeter::CEnergyMeter() : m_integrator(std::make_unique<CIntegrator>()) {}

CEnergyMeter::~CEnergyMeter() = default;

void CEnergyMeter::SetThreadCount(int threads) {
    m_integrator->SetThreadCount(threads);
}

int CEnergyMeter::Evaluate(CBodyList& list, double& totalJoules) {
    auto guard = list.Lock();
    const int count = list.GetCount();
    // The stored kinetic energy follows the last velocity change; a mass set afterwards would
    // leave it stale, so it is worked out again from the body's present mass and velocity.
    for (int i = 0; i < count; ++i) {
        CCelestialBody* body = list.GetPtrAt(i);
        body->SetVelocity(body->GetVelocity());
    }
    if (m_integrator->EvaluateList(list) != 0) {
        return -1;
    }
    double kinetic = 0.0;
    double potential = 0.0;
    for (int i = 0; i < count; ++i) {
        const CCelestialBody* body = list.GetPtrAt(i);
        kinetic += body->GetKineticEnergy();
        potential += body->GetPotentialEnergy();
    }
    totalJoules = kinetic + potential / 2.0;
    return 0;
}
