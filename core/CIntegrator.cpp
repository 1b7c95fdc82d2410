#include "core/CIntegrator.h"

#include "core/CBodyList.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#ifdef RUVO_HAVE_OPENMP
#include <omp.h>
#define RUVO_PRAGMA(text) _Pragma(#text)
#define RUVO_OMP(text) RUVO_PRAGMA(omp text)
#else
// Without OpenMP the inner loop is left to the compiler and the helpers are plain threads.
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

// The pull of every source on the point (x, y, z) of the body with id selfId. With distinct ids
// the only source sharing the body's id is the body itself, which the distance test already
// drops, so the id comparison (a sixth of the loop's time) is made only where namesakes exist.
template <bool kWithPotential, bool kCheckIds>
[[gnu::always_inline]] inline Pull AttractBody(const Sources& s, double x, double y, double z,
                                               double selfId) {
    double ax = 0.0;
    double ay = 0.0;
    double az = 0.0;
    double u = 0.0;
    const double* sx = s.x;
    const double* sy = s.y;
    const double* sz = s.z;
    const double* weight = s.weight;
    const double* id = s.id;
    const int count = s.count;
    RUVO_OMP(simd reduction(+ : ax, ay, az, u))
    for (int j = 0; j < count; ++j) {
        const double dx = x - sx[j];
        const double dy = y - sy[j];
        const double dz = z - sz[j];
        const double r2 = dx * dx + dy * dy + dz * dz;
        const double r = std::sqrt(r2);
        const double m = weight[j];
        const double r3 = r2 * r;
        bool pulls = r > CIntegrator::kMinDistance;
        if constexpr (kCheckIds) {
            pulls = pulls & (id[j] != selfId);
        }
        // A source that does not pull gives 0 / (r^3 + 1) = 0; one that does, exactly m / r^3.
        // Selecting the operands keeps the division out of a branch, which would stop the loop
        // from vectorising, and never divides by the zero distance of the body itself.
        const double f = (pulls ? m : 0.0) / (r3 + (pulls ? 0.0 : 1.0));
        ax += dx * f;
        ay += dy * f;
        az += dz * f;
        if constexpr (kWithPotential) {
            u += f * r2;
        }
    }
    return {ax, ay, az, u};
}

// The loop out of line, once for the baseline instruction set and once for 256-bit vectors: it
// is bound by square roots and divisions, and the wide vectors do twice as many of each per
// instruction. One version is chosen per integrator from the processor, and every call goes
// through it, so every thread runs the same instructions and sums in the same order: that is
// what makes a step bit-identical whatever the thread count.
using AttractFunction = Pull (*)(const Sources&, double, double, double, double);

template <bool kWithPotential, bool kCheckIds>
[[gnu::noinline]] Pull Attract(const Sources& s, double x, double y, double z, double selfId) {
    return AttractBody<kWithPotential, kCheckIds>(s, x, y, z, selfId);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <bool kWithPotential, bool kCheckIds>
[[gnu::noinline, gnu::target("avx2")]] Pull AttractWide(const Sources& s, double x, double y, double z,
                                                        double selfId) {
    return AttractBody<kWithPotential, kCheckIds>(s, x, y, z, selfId);
}
#endif

// The four variants [with potential][check ids] for this processor.
struct AttractTable {
    AttractFunction f[2][2];
};

AttractTable ChooseAttract() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) {
        return {{{AttractWide<false, false>, AttractWide<false, true>},
                 {AttractWide<true, false>, AttractWide<true, true>}}};
    }
#endif
    return {{{Attract<false, false>, Attract<false, true>}, {Attract<true, false>, Attract<true, true>}}};
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Waits until value differs from old, spinning for up to spin and then sleeping. Returns the
// new value. Spinning catches the quick hand-offs of an idle machine; sleeping gives the core
// away on a busy one, where a spinning thread would hold up the very thread it waits for.
unsigned AwaitChange(const std::atomic<unsigned>& value, unsigned old, std::chrono::microseconds spin) {
    const auto deadline = std::chrono::steady_clock::now() + spin;
    for (unsigned k = 1;; ++k) {
        const unsigned now = value.load(std::memory_order_acquire);
        if (now != old) {
            return now;
        }
        CpuRelax();
        if (k % 64 == 0 && std::chrono::steady_clock::now() >= deadline) {
            value.wait(old, std::memory_order_acquire);
        }
    }
}

// The synchronisation of one parallel step: a dispenser of chunks per phase and a barrier
// between phases, for a team of parties threads.
class Team {
public:
    static constexpr int kMaxPhases = 8;
    // Long enough to cover the spread of arrivals of a phase on an idle machine.
    static constexpr std::chrono::microseconds kSpinTime{20};

    // Called before the team starts on a job.
    void Begin(int parties) {
        m_parties = parties;
        m_arrived.store(0, std::memory_order_relaxed);
        for (Counter& counter : m_next) {
            counter.value.store(0, std::memory_order_relaxed);
        }
    }

    // The first index of the next chunk of phase; count or beyond when none is left. Relaxed:
    // the barrier publishes the work itself.
    int Claim(int phase) { return m_next[phase].value.fetch_add(kChunk, std::memory_order_relaxed); }

    void ArriveAndWait() {
        // Read before arriving: once this thread has arrived, the next job may reset both.
        const int parties = m_parties;
        const unsigned generation = m_generation.load(std::memory_order_acquire);
        if (m_arrived.fetch_add(1, std::memory_order_acq_rel) + 1 == parties) {
            m_arrived.store(0, std::memory_order_relaxed);
            m_generation.store(generation + 1, std::memory_order_release);
            m_generation.notify_all();
            return;
        }
        AwaitChange(m_generation, generation, kSpinTime);
    }

private:
    struct alignas(64) Counter {
        std::atomic<int> value{0};
    };
    Counter m_next[kMaxPhases];
    alignas(64) std::atomic<int> m_arrived{0};
    alignas(64) std::atomic<unsigned> m_generation{0};
    int m_parties = 1;
};

// Runs each phase for i = 0 .. count-1, taking chunks of i as they come free, with a barrier
// after each phase. Every team thread runs it; every i runs the same code, so the results do
// not depend on how the work was shared.
template <typename... Phases> void RunTeamPhases(Team& team, int count, Phases&... phases) {
    int phase = 0;
    (
        [&] {
            for (int first = team.Claim(phase); first < count; first = team.Claim(phase)) {
                const int last = std::min(first + kChunk, count);
                for (int i = first; i < last; ++i) {
                    phases(i);
                }
            }
            team.ArriveAndWait();
            ++phase;
        }(),
        ...);
}

template <typename... Phases> void RunSerialPhases(int count, Phases&... phases) {
    (
        [&] {
            for (int i = 0; i < count; ++i) {
                phases(i);
            }
        }(),
        ...);
}

// Helper threads that stay inside one parallel region from one step to the next and join the
// calling thread on every step. The runtime's own barriers at the start and end of a region
// may spin for milliseconds, which on a loaded machine (a display, a build) made a step fifty
// times slower; between steps our helpers wait with AwaitChange instead, whatever the
// runtime's wait policy. Without OpenMP the helpers are plain threads running the same loop.
// Created and used by the integrator's thread of the moment.
class Helpers {
public:
    // Between steps: long enough to span the engine's own work between two steps.
    static constexpr std::chrono::microseconds kIdleSpin{100};

    explicit Helpers(int requested) : m_requested(requested) {
        m_driver = std::thread([this] { Serve(); });
        AwaitChange(m_ready, 0, std::chrono::microseconds(0));
    }
    ~Helpers() {
        m_quit.store(true, std::memory_order_relaxed);
        m_posted.fetch_add(1, std::memory_order_release);
        m_posted.notify_all();
        m_driver.join();
    }
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;

    int Requested() const { return m_requested; }
    // Helpers the runtime granted (it may grant fewer than requested).
    int Count() const { return m_count; }

    // Runs job on every helper and on the calling thread; job ends with a barrier of the whole
    // team, so when it returns here every helper is done with it.
    template <typename Job> void Run(Job& job) {
        m_entry = [](void* erased) { (*static_cast<Job*>(erased))(); };
        m_job = &job;
        m_posted.fetch_add(1, std::memory_order_release);
        m_posted.notify_all();
        job();
    }

private:
    void Serve() {
#ifdef RUVO_HAVE_OPENMP
        RUVO_OMP(parallel num_threads(m_requested)) {
            RUVO_OMP(single) {
                m_count = omp_get_num_threads();
            }
            RUVO_OMP(master) {
                m_ready.store(1, std::memory_order_release);
                m_ready.notify_all();
            }
            ServeJobs();
        }
#else
        std::vector<std::thread> others;
        for (int k = 1; k < m_requested; ++k) {
            others.emplace_back([this] { ServeJobs(); });
        }
        m_count = m_requested;
        m_ready.store(1, std::memory_order_release);
        m_ready.notify_all();
        ServeJobs();
        for (std::thread& other : others) {
            other.join();
        }
#endif
    }

    void ServeJobs() {
        unsigned seen = 0;
        for (;;) {
            seen = AwaitChange(m_posted, seen, kIdleSpin);
            if (m_quit.load(std::memory_order_relaxed)) {
                return;
            }
            m_entry(m_job);
        }
    }

    const int m_requested;
    int m_count = 0;
    void (*m_entry)(void*) = nullptr;
    void* m_job = nullptr;
    std::atomic<bool> m_quit{false};
    std::atomic<unsigned> m_ready{0};
    alignas(64) std::atomic<unsigned> m_posted{0};
    std::thread m_driver;
};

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
        outliers.reserve(kCapacity);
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

    // Marks every body that shares its id with another (which must not pull it). Ids below
    // kIdTable, the engine's, are checked against a table stamped per call, so nothing is
    // cleared or allocated; the rest are sorted in reserved storage.
    void FindNamesakes(const CCelestialBody* slots, int count) {
        if (++generation == 0) {
            std::fill(marks.begin(), marks.end(), IdMark{});
            generation = 1;
        }
        outliers.clear();
        for (int i = 0; i < count; ++i) {
            namesake[i] = 0;
        }
        for (int i = 0; i < count; ++i) {
            const int bodyId = slots[i].GetId();
            if (bodyId < 0 || bodyId >= kIdTable) {
                outliers.emplace_back(bodyId, i);
                continue;
            }
            IdMark& mark = marks[bodyId];
            if (mark.generation == generation) {
                namesake[i] = 1;
                namesake[mark.index] = 1;
            } else {
                mark = {generation, i};
            }
        }
        std::sort(outliers.begin(), outliers.end());
        for (std::size_t k = 1; k < outliers.size(); ++k) {
            if (outliers[k].first == outliers[k - 1].first) {
                namesake[outliers[k].second] = 1;
                namesake[outliers[k - 1].second] = 1;
            }
        }
    }

    // Stage k's acceleration at stage k's point; with the potential sum for stage 0.
    template <bool kWithPotential> void Accelerate(int stage, int i, int count) {
        const AttractFunction attract = attractTable.f[kWithPotential][namesake[i]];
        const Pull p = attract(StageSources(stage, count), x[stage][i], y[stage][i], z[stage][i], id[i]);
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

    struct IdMark {
        unsigned generation = 0;
        int index = 0;
    };
    static constexpr int kIdTable = 4 * kCapacity;
    std::vector<IdMark> marks = std::vector<IdMark>(kIdTable);
    unsigned generation = 0;
    std::vector<std::pair<int, int>> outliers; // (id, slot) of ids outside the table
    std::vector<unsigned char> namesake = std::vector<unsigned char>(kCapacity);

    // Runs each phase for every body, phase after phase, on threads threads (the calling one
    // and threads - 1 helpers) or on the calling thread alone.
    template <typename... Phases> void RunPhases(int threads, int count, Phases... phases) {
        if (threads > 1) {
            if (!helpers || helpers->Requested() != threads - 1) {
                helpers.reset();
                helpers = std::make_unique<Helpers>(threads - 1);
            }
            team.Begin(1 + helpers->Count());
            auto job = [&] { RunTeamPhases(team, count, phases...); };
            helpers->Run(job);
            return;
        }
        RunSerialPhases(count, phases...);
    }

    AttractTable attractTable = ChooseAttract();
    Team team;
    std::unique_ptr<Helpers> helpers; // created at the first parallel step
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
    if (count < kParallelMinBodies) {
        return 1;
    }
    const int wanted = m_threads > 0 ? std::min(m_threads, m_work->maxThreads) : m_work->maxThreads;
    return std::min(wanted, (count + kChunk - 1) / kChunk);
}

int CIntegrator::Step(double dt) {
    return Step(dt, nullptr);
}

int CIntegrator::Step(double dt, StepObserver* observer) {
    const int n = m_count;
    if (n == 0) {
        return 0;
    }
    Work& w = *m_work;
    CCelestialBody* slots = m_slots.data();
    const double h = dt / 2.0;
    w.FindNamesakes(slots, n);
    // Every body goes through each stage before any body starts the next: stage k+1 pulls each
    // body towards every other body's stage-k point. The stage updates are shared out with the
    // force work, so the phases' barriers are the only synchronisation.
    w.RunPhases(
        ThreadsFor(n), n, [&](int i) { w.Load(i, slots[i]); },
        [&](int i) {
            w.Accelerate<true>(0, i, n);
            w.Advance(0, i, h);
        },
        [&](int i) {
            w.Accelerate<false>(1, i, n);
            w.Advance(1, i, h);
        },
        [&](int i) {
            w.Accelerate<false>(2, i, n);
            w.Advance(2, i, dt);
        },
        [&](int i) {
            w.Accelerate<false>(3, i, n);
            const StartState start = w.Start(i, slots[i].GetMass());
            w.Finish(i, dt, start, slots[i]);
            if (observer != nullptr) {
                observer->BodyStepped(i, start, slots[i]);
            }
        });
    return 0;
}

int CIntegrator::Evaluate() {
    const int n = m_count;
    if (n == 0) {
        return 0;
    }
    Work& w = *m_work;
    CCelestialBody* slots = m_slots.data();
    w.FindNamesakes(slots, n);
    w.RunPhases(
        ThreadsFor(n), n, [&](int i) { w.Load(i, slots[i]); },
        [&](int i) {
            w.Accelerate<true>(0, i, n);
            w.StoreStart(w.Start(i, slots[i].GetMass()), slots[i]);
        });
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
