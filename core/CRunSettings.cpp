#include "core/CRunSettings.h"

#include "core/CGaussRadauIntegrator.h"
#include "core/CIntegrator.h"

#include <algorithm>
#include <cmath>

CRunSettings::CRunSettings() {
    // Unit first: SetUnit converts the stored value, so the value is set in the new unit.
    m_timeStep.SetUnit(CTimeMeasure::kHours);
    m_timeStep.SetValue(1.0);
    m_velocityScale.SetUnit(CVelocityMeasure::kKmPerSecond);
    m_velocityScale.SetValue(1.0);
    m_distanceScale.SetUnit(CDistanceMeasure::kKilometres);
    m_distanceScale.SetValue(100.0);
}

CRunSettings::~CRunSettings() = default;

CTimeMeasure CRunSettings::GetTimeStep() const {
    std::lock_guard guard(m_lock);
    return m_timeStep;
}

int CRunSettings::SetTimeStep(const CTimeMeasure& step) {
    // A step of 0 never advances, a negative one runs backwards, and one that is not finite
    // makes every state NaN at once.
    const double seconds = step.GetValueSI();
    if (!std::isfinite(seconds) || !(seconds > 0.0)) {
        return -1;
    }
    std::lock_guard guard(m_lock);
    m_timeStep = step;
    return 0;
}

CVelocityMeasure CRunSettings::GetVelocityScale() const {
    std::lock_guard guard(m_lock);
    return m_velocityScale;
}

int CRunSettings::SetVelocityScale(const CVelocityMeasure& scale) {
    // Every view divides by the scales: a zero, an infinity or a denormal has no place here.
    if (scale.CheckScale() != CMeasure::kUsable) {
        return -1;
    }
    std::lock_guard guard(m_lock);
    m_velocityScale = scale;
    return 0;
}

CDistanceMeasure CRunSettings::GetDistanceScale() const {
    std::lock_guard guard(m_lock);
    return m_distanceScale;
}

int CRunSettings::SetDistanceScale(const CDistanceMeasure& scale) {
    if (scale.CheckScale() != CMeasure::kUsable) {
        return -1;
    }
    std::lock_guard guard(m_lock);
    m_distanceScale = scale;
    return 0;
}

double CRunSettings::GetDistanceScaleSI() const {
    std::lock_guard guard(m_lock);
    return m_distanceScale.GetValueSI();
}

void CRunSettings::SetIntegrator(CIntegrator* integrator) {
    std::lock_guard guard(m_lock);
    m_integrator.store(integrator);
    if (integrator != nullptr && !m_inRun) {
        integrator->SetThreadCount(m_threadCount);
    }
}

CIntegrator* CRunSettings::GetIntegrator() const {
    return m_integrator.load();
}

void CRunSettings::SetIntegratorChoice(IntegratorChoice choice) {
    std::lock_guard guard(m_lock);
    m_integratorChoice = choice;
    if (choice == IntegratorChoice::kGaussRadau15 && !m_gaussRadau) {
        m_gaussRadau = std::make_unique<CGaussRadauIntegrator>();
    }
}

CRunSettings::IntegratorChoice CRunSettings::GetIntegratorChoice() const {
    std::lock_guard guard(m_lock);
    return m_integratorChoice;
}

void CRunSettings::SetThreadCount(int threads) {
    std::lock_guard guard(m_lock);
    m_threadCount = std::max(0, threads);
    // During a run the compute thread owns the integrator; the setting waits for the next run.
    CIntegrator* integrator = m_integrator.load();
    if (integrator != nullptr && !m_inRun) {
        integrator->SetThreadCount(m_threadCount);
    }
}

int CRunSettings::GetThreadCount() const {
    std::lock_guard guard(m_lock);
    return m_threadCount;
}

CRunSettings::StepSettings CRunSettings::TakeStepSettings(bool startRun) {
    std::lock_guard guard(m_lock);
    if (startRun) {
        m_inRun = true;
    }
    if (CIntegrator* integrator = m_integrator.load()) {
        integrator->SetThreadCount(m_threadCount);
    }
    StepSettings taken;
    taken.dt = m_timeStep.GetValueSI();
    taken.gaussRadau = TakeIntegratorChoice();
    return taken;
}

void CRunSettings::EndRun() {
    std::lock_guard guard(m_lock);
    m_inRun = false;
}

bool CRunSettings::IsInRun() const {
    std::lock_guard guard(m_lock);
    return m_inRun;
}

CGaussRadauIntegrator* CRunSettings::TakeIntegratorChoice() {
    CGaussRadauIntegrator* chosen =
        m_integratorChoice == IntegratorChoice::kGaussRadau15 ? m_gaussRadau.get() : nullptr;
    if (chosen != nullptr) {
        chosen->SetThreadCount(m_threadCount);
    }
    return chosen;
}
