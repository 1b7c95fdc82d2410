#include "core/CIntegrator.h"

#include "core/CBodyList.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <thread>

#ifdef RUVO_HAVE_OPENMP
#include <omp.h>
#define RUVO_PRAGMA(text) _Pragma(#text)
#define RUVO_OMP(text) RUVO_PRAGMA(omp text)
#else
// Without OpenMP the loops run serially and the inner loop is left to the compiler.
#define RUVO_OMP(text)
#endif

namespace {

// Below this many bodies waking a team costs more than the force loop it would share.
constexpr int kParallelMinBodies = 150;
// Bodies handed to a thread at a time: small, because some cores run slower under load, and
// a multiple of 8 so that two threads never write into the same cache line of a stage array.
constexpr int kChunk = 8;
constexpr std::size_t kAlignment = 64;

struct Pull {
    double x, y, z; // sum of m_j (x - x_j) / r^3, m^-2 kg
    double u;       // sum of m_j / r, kg m^-1
};

// Sources of one stage, structure of arrays; weight is the mass, or 0 for an omitted body.
struct Sources {
    const double* x;
    const double* y;
    const double* z;
    const double* weight;
    const double* id;
    int count;
};

// The pull of every source on the point (x, y, z) of the body with id selfId. Kept out of line
// so that every caller, on any thread, runs the same instructions and sums in the same order:
// that is what makes a step bit-identical whatever the thread count.
template <bool kWithPotential>
[[gnu::noinline]] Pull Attract(const Sources& s, double x, double y, double z, double selfId) {
    double ax = 0.0;
    double ay = 0.0;
    double az = 0.0;
    double u = 0.0;
    const double* sx = s.x;
    const double* sy = s.y;
    const double* sz = s.z;
    const double* weight = s.weight;
    const double* id = s.id;
    RUVO_OMP(simd reduction(+ : ax, ay, az, u))
    for (int j = 0; j < s.count; ++j) {
        const double dx = x - sx[j];
        const double dy = y - sy[j];
        const double dz = z - sz[j];
        const double r2 = dx * dx + dy * dy + dz * dz;
        const double r = std::sqrt(r2);
        // Computed for every lane and then masked: a coincident source or the body itself
        // divides by zero here, and the select throws that lane away.
        const double full = weight[j] / (r2 * r);
        const double f = (r > CIntegrator::kMinDistance && id[j] != selfId) ? full : 0.0;
        ax += dx * f;
        ay += dy * f;
        az += dz * f;
        if constexpr (kWithPotential) {
            u += f * r2;
        }
    }
    return {ax, ay, az, u};
}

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
        const unsigned cores = std::thread::hardware_concurrency();
        int usable = cores == 0 ? 1 : static_cast<int>(cores);
#ifdef RUVO_HAVE_OPENMP
        usable = std::min(usable, omp_get_num_procs()); // honours the affinity mask
#endif
        maxThreads = std::max(1, usable - 1);
    }
    ~Work() {
        ::operator delete (block, std::align_val_t{kAlignment});
    }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    Sources StageSources(int stage, int count) const {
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

    // Stage k's acceleration at stage k's point; with the potential sum for stage 0.
    template <bool kWithPotential> void Accelerate(int stage, int i, int count) {
        const Pull p =
            Attract<kWithPotential>(StageSources(stage, count), x[stage][i], y[stage][i], z[stage][i], id[i]);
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

    void Finish(int i, double dt, CCelestialBody& body) const {
        auto mean = [i](double* const* k) { return ((k[0][i] + (k[1][i] + k[2][i]) * 2.0) + k[3][i]) / 6.0; };
        const CVector3 dv(mean(ax), mean(ay), mean(az));
        const CVector3 dx(mean(vx), mean(vy), mean(vz));
        const CVector3 x0(x[0][i], y[0][i], z[0][i]);
        const CVector3 v0(vx[0][i], vy[0][i], vz[0][i]);
        body.SetPosition(x0 + dx * dt);
        body.SetVelocity(v0 + dv * dt);
        StoreStart(i, body);
    }

    void StoreStart(int i, CCelestialBody& body) const {
        body.SetAcceleration(CVector3(ax[0][i], ay[0][i], az[0][i]));
        body.SetPotentialEnergy(-kG * body.GetMass() * pull[i]);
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
    int maxThreads = 1;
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
#ifdef RUVO_HAVE_OPENMP
    if (count < kParallelMinBodies) {
        return 1;
    }
    const int wanted = m_threads > 0 ? std::min(m_threads, m_work->maxThreads) : m_work->maxThreads;
    return std::min(wanted, (count + kChunk - 1) / kChunk);
#else
    (void)count;
    return 1;
#endif
}

int CIntegrator::Step(double dt) {
    const int n = m_count;
    if (n == 0) {
        return 0;
    }
    Work& w = *m_work;
    CCelestialBody* slots = m_slots.data();
    const double h = dt / 2.0;
    [[maybe_unused]] const int threads = ThreadsFor(n);

    // One parallel region for the whole step: the implicit barrier after each loop is the only
    // synchronisation, and the stage updates are shared out with the force work.
    RUVO_OMP(parallel num_threads(threads) if (threads > 1)) {
        RUVO_OMP(for schedule(static))
        for (int i = 0; i < n; ++i) {
            w.Load(i, slots[i]);
        }
        RUVO_OMP(for schedule(dynamic, kChunk))
        for (int i = 0; i < n; ++i) {
            w.Accelerate<true>(0, i, n);
            w.Advance(0, i, h);
        }
        RUVO_OMP(for schedule(dynamic, kChunk))
        for (int i = 0; i < n; ++i) {
            w.Accelerate<false>(1, i, n);
            w.Advance(1, i, h);
        }
        RUVO_OMP(for schedule(dynamic, kChunk))
        for (int i = 0; i < n; ++i) {
            w.Accelerate<false>(2, i, n);
            w.Advance(2, i, dt);
        }
        RUVO_OMP(for schedule(dynamic, kChunk))
        for (int i = 0; i < n; ++i) {
            w.Accelerate<false>(3, i, n);
            w.Finish(i, dt, slots[i]);
        }
    }
    return 0;
}

int CIntegrator::Evaluate() {
    const int n = m_count;
    if (n == 0) {
        return 0;
    }
    Work& w = *m_work;
    CCelestialBody* slots = m_slots.data();
    [[maybe_unused]] const int threads = ThreadsFor(n);

    RUVO_OMP(parallel num_threads(threads) if (threads > 1)) {
        RUVO_OMP(for schedule(static))
        for (int i = 0; i < n; ++i) {
            w.Load(i, slots[i]);
        }
        RUVO_OMP(for schedule(dynamic, kChunk))
        for (int i = 0; i < n; ++i) {
            w.Accelerate<true>(0, i, n);
            w.StoreStart(i, slots[i]);
        }
    }
    return 0;
}

int CIntegrator::EvaluateList(CBodyList& list) {
    // One lock over load, evaluation and write-back, so the values belong to one state.
    auto lock = list.Lock();
    const int total = list.GetCount();
    const int n = std::min(total, kCapacity);
    Clear();
    for (int i = 0; i < n; ++i) {
        Add(*list.GetPtrAt(i));
    }
    Evaluate();
    for (int i = 0; i < n; ++i) {
        CCelestialBody* body = list.GetPtrAt(i);
        body->SetAcceleration(m_slots[i].GetAcceleration());
        body->SetPotentialEnergy(m_slots[i].GetPotentialEnergy());
    }
    return total > kCapacity ? -1 : 0;
}
