#pragma once

#include <memory>

class CBodyList;
class CIntegrator;

// Evaluates a state's energy with an integrator of its own, so it never disturbs the engine's
// integrator nor waits for it. One meter per thread; the meter takes no lock of its own.
class CEnergyMeter {
public:
    CEnergyMeter();
    virtual ~CEnergyMeter();
    CEnergyMeter(const CEnergyMeter&) = delete;
    CEnergyMeter& operator=(const CEnergyMeter&) = delete;

    void SetThreadCount(int threads); // 0 = automatic

    // Writes every body's acceleration (m/s^2), potential energy (J, its share over all the
    // others) and kinetic energy (J) into list, at the list's own positions, and returns the
    // total energy in joules: the kinetic energies plus half the potential energies, so that
    // each pair counts once. 0, or -1 when the list holds more bodies than can be evaluated.
    [[nodiscard]] int Evaluate(CBodyList& list, double& totalJoules);

private:
    std::unique_ptr<CIntegrator> m_integrator; // holds 1000 body records: kept off the stack
};
