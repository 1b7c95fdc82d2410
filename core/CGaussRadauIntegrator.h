#pragma once

#include "core/CCelestialBody.h"
#include "core/CIntegrator.h"

#include <memory>
#include <vector>

class CStepTargets;

// Advances up to 1000 bodies by one step of their mutual Newtonian gravitation with a
// 15th-order implicit Gauss-Radau predictor-corrector (Everhart 1985) whose sub-steps adapt
// to the motion (Rein & Spiegel 2015): each call of Step advances exactly dt, in as many
// sub-steps as the bodies' closest passes need, the last one landing on the end of the step.
// Between steps it keeps the size of the next sub-step, the last sub-step's expansion of the
// accelerations (the predictor of the next) and the round-off compensation of positions and
// velocities; Clear, Add and Reset forget all of it. Used by one thread at a time, like
// CIntegrator, on the same force kernel; results do not depend on the thread count.
class CGaussRadauIntegrator {
public:
    static constexpr int kCapacity = CIntegrator::kCapacity;
    // Step's outcome when one step would need more than kMaxSubSteps sub-step attempts, or a
    // sub-step shorter than kMinSubStepFraction of the step: the slots are left as they were.
    static constexpr int kStepTooSmall = 1;
    static constexpr int kMaxSubSteps = 10000;
    static constexpr double kMinSubStepFraction = 1e-9;
    // Relative error of the expansion that a sub-step may leave.
    static constexpr double kTolerance = 1e-9;

    CGaussRadauIntegrator();
    ~CGaussRadauIntegrator();
    CGaussRadauIntegrator(const CGaussRadauIntegrator&) = delete;
    CGaussRadauIntegrator& operator=(const CGaussRadauIntegrator&) = delete;

    void Clear();
    // Copies the body into the next slot: 0, or -1 (nothing stored) when 1000 are loaded.
    [[nodiscard]] int Add(const CCelestialBody& body);
    int GetCount() const;
    // Copies slot index (below GetCount) into out; 0, or -1 for an index outside the loaded ones.
    int Get(int index, CCelestialBody& out) const;
    // Forgets the hidden state: the next step starts afresh from the slots.
    void Reset();

    // Advances every loaded body by dt seconds (dt > 0), filling the engine's targets (when given)
    // for every body, with its start-of-step state, as CIntegrator::Step does; called directly, as
    // the class is final. Each body's stored acceleration and potential energy become those
    // evaluated at its start-of-step position. 0, or kStepTooSmall (nothing changed, targets left
    // alone; see GetClosestPair).
    [[nodiscard]] int Step(double dt, CStepTargets* targets = nullptr);
    // After kStepTooSmall: the slots of the two bodies closest to each other where the step gave
    // up (first < second). 0, or -1 when no step has failed since the last load.
    [[nodiscard]] int GetClosestPair(int& first, int& second) const;

    // Force-loop threads: as CIntegrator::SetThreadCount.
    void SetThreadCount(int threads);
    int GetThreadCount() const;

    // Evaluations of every body's acceleration, and accepted sub-steps, since construction.
    long long GetEvaluationCount() const;
    long long GetSubStepCount() const;

private:
    struct Work;

    // The sub-steps of one step of dt seconds, each a firstPass and further passes of the
    // corrector until they settle; 0, or kStepTooSmall.
    template <typename FirstPass, typename NextPass>
    [[nodiscard]] int RunSubSteps(double dt, const FirstPass& firstPass, const NextPass& nextPass,
                                  int threads, CStepTargets* targets);
    // The last sub-step was accepted: the slots take the step's end, and targets each body.
    void FinishStep(int threads, CStepTargets* targets);
    // No sub-step length would do: the closest pair is kept and the hidden state forgotten.
    [[nodiscard]] int GiveUp(bool pendingAccept);

    std::vector<CCelestialBody> m_slots; // kCapacity records, allocated once
    int m_count = 0;
    int m_threads = 0;
    std::unique_ptr<Work> m_work;
};
