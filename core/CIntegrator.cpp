#include "core/CIntegrator.h"

#include "core/CBodyList.h"
#include "core/CForceKernel.h"
#include "core/CStepTargets.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kAlignment = 64;

double* AllocateDoubles(std::size_t count) {
    return static_cast<double*>(::operator new (count * sizeof(double), std::align_val_t{kAlignment}));
}

} // namespace

// Scratch for one step, allocated once: the state of every body at each Runge-Kutta stage,
// one contiguous array per component so that the source loop reads memory in sequence.
struct CIntegrator::Work {
    static constexpr int kArrays = 3 * 4 + 3 * 4 + 3 * 4 + 3;

    Work() : block(AllocateDoubles(static_cast<std::size_t>(kArrays) * kCapacity)) {
        double* next = block;
        auto take = [&next]() {
            double* array = next;
            next += kCapacity;
            return array;
        };
        for (int k = 0; k < 4; ++k) {
            x[k] = take();
            y[k] = take();
            z[k] = take();
            vx[k] = take();
            vy[k] = take();
            vz[k] = take();
            ax[k] = take();
            ay[k] = take();
            az[k] = take();
        }
        weight = take();
        id = take();
        pull = take();
    }
    ~Work() { ::operator delete (block, std::align_val_t{kAlignment}); }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    CForceKernel::Sources StageSources(int stage, int count) const {
        return {x[stage], y[stage], z[stage], weight, id, count};
    }

    void Load(int i, const CCelestialBody& body) {
        const CVector3 p = body.GetPosition();
        const CVector3 v = body.GetVelocity();
        x[0][i] = p.x;
        y[0][i] = p.y;
        z[0][i] = p.z;
        vx[0][i] = v.x;
        vy[0][i] = v.y;
        vz[0][i] = v.z;
        weight[i] = body.GetOmit() ? 0.0 : body.GetMass();
        id[i] = static_cast<double>(body.GetId());
    }

    // Stage k's acceleration at stage k's point, from the pair phase of that stage just run;
    // with the potential sum for stage 0.
    template <bool kWithPotential> void Accelerate(int stage, int i) {
        const CForceKernel::Pull p = kernel.Pulled(i, kWithPotential);
        ax[stage][i] = -kG * p.x;
        ay[stage][i] = -kG * p.y;
        az[stage][i] = -kG * p.z;
        if constexpr (kWithPotential) {
            pull[i] = p.u;
        }
    }

    // The next stage's point and velocity: x_k = x0 + v_{k-1} step, v_k = v0 + a_{k-1} step.
    void Advance(int from, int i, double step) {
        const int to = from + 1;
        x[to][i] = x[0][i] + vx[from][i] * step;
        y[to][i] = y[0][i] + vy[from][i] * step;
        z[to][i] = z[0][i] + vz[from][i] * step;
        vx[to][i] = vx[0][i] + ax[from][i] * step;
        vy[to][i] = vy[0][i] + ay[from][i] * step;
        vz[to][i] = vz[0][i] + az[from][i] * step;
    }

    // Body i at the start of the step, with stage 0's acceleration and potential energy.
    CIntegrator::StartState Start(int i, double mass) const {
        return {CVector3(x[0][i], y[0][i], z[0][i]), CVector3(vx[0][i], vy[0][i], vz[0][i]),
                CVector3(ax[0][i], ay[0][i], az[0][i]), -kG * mass * pull[i]};
    }

    void Finish(int i, double dt, const CIntegrator::StartState& start, CCelestialBody& body) const {
        auto mean = [i](double* const* k) { return ((k[0][i] + (k[1][i] + k[2][i]) * 2.0) + k[3][i]) / 6.0; };
        const CVector3 dv(mean(ax), mean(ay), mean(az));
        const CVector3 dx(mean(vx), mean(vy), mean(vz));
        body.SetPosition(start.position + dx * dt);
        body.SetVelocity(start.velocity + dv * dt);
        StoreStart(start, body);
    }

    static void StoreStart(const CIntegrator::StartState& start, CCelestialBody& body) {
        body.SetAcceleration(start.acceleration);
        body.SetPotentialEnergy(start.potentialEnergy);
    }

    double* block;
    double* x[4];
    double* y[4];
    double* z[4];
    double* vx[4];
    double* vy[4];
    double* vz[4];
    double* ax[4]; // a at stage k: k1 .. k4
    double* ay[4];
    double* az[4];
    double* weight;
    double* id;
    double* pull; // sum of m_j / r at the start of the step

    CForceKernel kernel;
};

CIntegrator::CIntegrator() : m_slots(kCapacity), m_work(std::make_unique<Work>()) {}

CIntegrator::~CIntegrator() = default;

void CIntegrator::Clear() {
    m_count = 0;
}

int CIntegrator::Add(const CCelestialBody& body) {
    if (m_count >= kCapacity) {
        return -1;
    }
    m_slots[m_count] = body;
    ++m_count;
    return 0;
}

int CIntegrator::GetCount() const {
    return m_count;
}

int CIntegrator::Get(int index, CCelestialBody& out) const {
    if (index < 0 || index >= m_count) {
        return -1;
    }
    out = m_slots[index];
    return 0;
}

void CIntegrator::SetThreadCount(int threads) {
    m_threads = std::max(0, threads);
}

int CIntegrator::GetThreadCount() const {
    return m_threads;
}

int CIntegrator::ThreadsFor(int count) const {
    return m_work->kernel.ThreadsFor(count, m_threads);
}

int CIntegrator::Step(double dt) {
    return StepWith<StepObserver>(dt, nullptr);
}

int CIntegrator::Step(double dt, StepObserver* observer) {
    return StepWith(dt, observer);
}

int CIntegrator::Step(double dt, CStepTargets* targets) {
    return StepWith(dt, targets);
}

template <typename Observer> int CIntegrator::StepWith(double dt, Observer* observer) {
    const int n = m_count;
    if (n == 0) {
        return 0;
    }
    Work& w = *m_work;
    CCelestialBody* slots = m_slots.data();
    const double h = dt / 2.0;
    w.kernel.FindNamesakes(slots, n);
    // Every body goes through each stage before any body starts the next: stage k+1 pulls each
    // body towards every other body's stage-k point. Each stage's pairs are a phase of their own,
    // followed within it by the stage updates that read their sums, so the phases' ends are the
    // only synchronisation.
    const auto stage0 = [&](int i) {
        w.Accelerate<true>(0, i);
        w.Advance(0, i, h);
    };
    const auto stage1 = [&](int i) {
        w.Accelerate<false>(1, i);
        w.Advance(1, i, h);
    };
    const auto stage2 = [&](int i) {
        w.Accelerate<false>(2, i);
        w.Advance(2, i, dt);
    };
    const auto stage3 = [&](int i) {
        w.Accelerate<false>(3, i);
        const StartState start = w.Start(i, slots[i].GetMass());
        w.Finish(i, dt, start, slots[i]);
        if (observer != nullptr) {
            observer->BodyStepped(i, start, slots[i]);
        }
    };
    w.kernel.RunPhases(
        ThreadsFor(n), n, [&](int i) { w.Load(i, slots[i]); },
        w.kernel.Pairs(w.StageSources(0, n), true, stage0),
        w.kernel.Pairs(w.StageSources(1, n), false, stage1),
        w.kernel.Pairs(w.StageSources(2, n), false, stage2),
        w.kernel.Pairs(w.StageSources(3, n), false, stage3));
    return 0;
}

int CIntegrator::Evaluate() {
    const int n = m_count;
    if (n == 0) {
        return 0;
    }
    Work& w = *m_work;
    CCelestialBody* slots = m_slots.data();
    w.kernel.FindNamesakes(slots, n);
    const auto store = [&](int i) {
        w.Accelerate<true>(0, i);
        w.StoreStart(w.Start(i, slots[i].GetMass()), slots[i]);
    };
    w.kernel.RunPhases(
        ThreadsFor(n), n, [&](int i) { w.Load(i, slots[i]); },
        w.kernel.Pairs(w.StageSources(0, n), true, store));
    return 0;
}

int CIntegrator::EvaluateList(CBodyList& list) {
    // One lock over load, evaluation and write-back, so the values belong to one state.
    auto lock = list.Lock();
    const int total = list.GetCount();
    const int n = std::min(total, kCapacity);
    Clear();
    for (int i = 0; i < n; ++i) {
        static_cast<void>(Add(*list.GetPtrAt(i))); // n is within the capacity
    }
    Evaluate();
    for (int i = 0; i < n; ++i) {
        CCelestialBody* body = list.GetPtrAt(i);
        body->SetAcceleration(m_slots[i].GetAcceleration());
        body->SetPotentialEnergy(m_slots[i].GetPotentialEnergy());
    }
    return total > kCapacity ? -1 : 0;
}
