#include "core/CStepEnergy.h"

#include <cmath>

void CStepEnergy::Publish(double energy, double dt, bool restart) {
    std::lock_guard guard(m_lock);
    if (restart || !m_known || dt != m_referenceDt) {
        m_reference = energy;
        m_referenceDt = dt;
    }
    m_step = energy;
    m_known = true;
}

void CStepEnergy::Forget() {
    std::lock_guard guard(m_lock);
    m_known = false;
}

double CStepEnergy::GetStepEnergy() const {
    std::lock_guard guard(m_lock);
    return m_step;
}

int CStepEnergy::GetDrift(double& drift) const {
    double step = 0.0;
    double reference = 0.0;
    {
        std::lock_guard guard(m_lock);
        if (!m_known || m_reference == 0.0) {
            return -1;
        }
        step = m_step;
        reference = m_reference;
    }
    drift = (step - reference) / std::fabs(reference);
    return 0;
}
