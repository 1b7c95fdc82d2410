#pragma once

#include "core/CCelestialBody.h"
#include "core/CForceKernel.h"

#include <memory>
#include <vector>

class CBodyList;
class CStepTargets;

// Advances up to 1000 bodies by one step of their mutual Newtonian gravitation with the
// classical fourth-order Runge-Kutta method, all bodies going through the four stages together.
// Used by one thread at a time (the compute thread during a run, the user-interface thread for
// a single step or an evaluation); takes no lock. Large steps are shared with the helper threads
// of its force kernel, which sleep between steps. Results do not depend on the thread count.
class CIntegrator {
public:
    static constexpr int kCapacity = CForceKernel::kCapacity;
    static constexpr double kG = CForceKernel::kG; // m^3 kg^-1 s^-2
    // A source this close (m) or closer contributes nothing.
    static constexpr double kMinDistance = CForceKernel::kMinDistance;

    // A body at the start of a step, with the acceleration (m/s^2) and potential energy (J)
    // evaluated there.
    struct StartState {
        CVector3 position;
        CVector3 velocity;
        CVector3 acceleration;
        double potentialEnergy = 0.0;
    };

    // Told of each body as a step finishes it, on the thread that finished it, so that work on
    // the results is shared out like the step itself. Calls for different slots may run at the
    // same time; each slot is reported once. end is the slot after the step.
    class StepObserver {
    public:
        virtual void BodyStepped(int slot, const StartState& start, const CCelestialBody& end) = 0;

    protected:
        ~StepObserver() = default;
    };

    CIntegrator();
    virtual ~CIntegrator();
    CIntegrator(const CIntegrator&) = delete;
    CIntegrator& operator=(const CIntegrator&) = delete;

    void Clear();
    // Copies the body into the next slot: 0, or -1 (nothing stored) when 1000 are loaded.
    [[nodiscard]] int Add(const CCelestialBody& body);
    int GetCount() const;
    // Advances every loaded body by dt seconds. Each body's stored acceleration and potential
    // energy become those evaluated at its start-of-step position. Returns 0.
    int Step(double dt);
    // As Step, telling observer (when given) of every body.
    int Step(double dt, StepObserver* observer);
    // As Step, the engine's targets filled for every body, called directly (the class is final).
    int Step(double dt, CStepTargets* targets);
    // Copies slot index (below GetCount) into out; 0, or -1 for an index outside the loaded ones.
    int Get(int index, CCelestialBody& out) const;

    // Evaluates, without stepping, every loaded body's acceleration (m/s^2) and potential
    // energy (J) at the loaded positions and stores them in its slot. Returns 0.
    int Evaluate();
    // Loads the list's bodies (the first 1000), evaluates them and writes the accelerations
    // and potential energies back into the list by index. Returns 0, or -1 beyond capacity.
    [[nodiscard]] int EvaluateList(CBodyList& list);

    // Worker threads for the force loop: 0 chooses automatically (one thread for small N,
    // otherwise all cores but one); n > 0 uses at most n.
    void SetThreadCount(int threads);
    int GetThreadCount() const;

private:
    struct Work;
    template <typename Observer> int StepWith(double dt, Observer* observer);
    // Threads the next step or evaluation of count bodies runs on.
    int ThreadsFor(int count) const;

    std::vector<CCelestialBody> m_slots; // kCapacity records, allocated once
    int m_count = 0;
    int m_threads = 0;
    std::unique_ptr<Work> m_work; // structure-of-arrays scratch, sized once
};
