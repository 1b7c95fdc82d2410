#pragma once

#include "units/CDistanceMeasure.h"
#include "units/CTimeMeasure.h"
#include "units/CVelocityMeasure.h"

#include <atomic>
#include <memory>
#include <mutex>

class CGaussRadauIntegrator;
class CIntegrator;

// The engine's settings: the time step, the two display scales, the integrator and its choice and
// the force-loop thread count, behind one lock, with the flag that says a run is in progress.
// Any thread may read and change them; a run takes what it needs once, at its start, and a thread
// count given during a run waits for the next one, since the compute thread owns the integrator.
class CRunSettings {
public:
    // How a step moves the bodies: the classical Runge-Kutta method at the fixed step, or the
    // adaptive Gauss-Radau one, which divides each step into as many sub-steps as it needs.
    enum class IntegratorChoice { kRungeKutta4, kGaussRadau15 };

    // What a run or a single step keeps from the settings until it ends.
    struct StepSettings {
        double dt = 0.0;                             // the time step (s)
        CGaussRadauIntegrator* gaussRadau = nullptr; // when chosen; null steps with RK4
    };

    CRunSettings();
    ~CRunSettings();
    CRunSettings(const CRunSettings&) = delete;
    CRunSettings& operator=(const CRunSettings&) = delete;

    CTimeMeasure GetTimeStep() const;
    // 0, or -1 (the old step kept) when the step in seconds is not finite or not above 0.
    [[nodiscard]] int SetTimeStep(const CTimeMeasure& step);
    CVelocityMeasure GetVelocityScale() const;
    // 0, or -1 (the old scale kept) when the scale fails CMeasure::CheckScale.
    [[nodiscard]] int SetVelocityScale(const CVelocityMeasure& scale);
    CDistanceMeasure GetDistanceScale() const;
    // 0, or -1 (the old scale kept) when the scale fails CMeasure::CheckScale.
    [[nodiscard]] int SetDistanceScale(const CDistanceMeasure& scale);
    double GetDistanceScaleSI() const;           // metres
    void SetIntegrator(CIntegrator* integrator); // not owned
    // Without the lock, so that every step may read it.
    CIntegrator* GetIntegrator() const;
    void SetIntegratorChoice(IntegratorChoice choice);
    IntegratorChoice GetIntegratorChoice() const;
    void SetThreadCount(int threads); // 0 = automatic
    int GetThreadCount() const;

    // The stepping thread, as a run (startRun) or a single step begins: gives both integrators the
    // thread count and takes the time step and the integrator choice. A run is in progress from
    // here until EndRun.
    [[nodiscard]] StepSettings TakeStepSettings(bool startRun);
    void EndRun();
    bool IsInRun() const;

private:
    // The lock held: the Gauss-Radau integrator when it is chosen, given the thread count.
    CGaussRadauIntegrator* TakeIntegratorChoice();

    mutable std::mutex m_lock;
    CTimeMeasure m_timeStep;
    CVelocityMeasure m_velocityScale;
    CDistanceMeasure m_distanceScale;
    int m_threadCount = 0;
    IntegratorChoice m_integratorChoice = IntegratorChoice::kRungeKutta4;
    // Made when first chosen, kept for the engine's life: a run may still hold it after a change.
    std::unique_ptr<CGaussRadauIntegrator> m_gaussRadau;
    bool m_inRun = false; // a Run owns the integrator: settings are applied at its next start
    std::atomic<CIntegrator*> m_integrator{nullptr};
};
