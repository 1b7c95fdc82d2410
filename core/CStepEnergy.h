#pragma once

#include <mutex>

// The energy figures a run publishes at every step: the total energy at the step's start and the
// reference the drift is measured against. Both are written together and read together, so a
// reader never pairs a new reference with an old step energy (or the reverse), which would show a
// drift that never happened. The stepping thread writes; any thread reads. The lock is held only
// for a copy of the figures.
class CStepEnergy {
public:
    // Stepping thread: energy (J) at the start of a step of dt seconds. It becomes the reference too
    // when restart is set (the bodies changed), when none is known yet, or when the time step
    // changed since the reference was taken.
    void Publish(double energy, double dt, bool restart);
    // Any thread: no figure is known until the next Publish.
    void Forget();
    double GetStepEnergy() const; // J; 0 before any step
    // (E - E0) / |E0|: 0 with it in drift, or -1 when no figure is known or the reference is 0.
    [[nodiscard]] int GetDrift(double& drift) const;

private:
    mutable std::mutex m_lock;
    double m_step = 0.0;        // J
    double m_reference = 0.0;   // J
    double m_referenceDt = 0.0; // s: the step the reference was taken with
    bool m_known = false;
};
