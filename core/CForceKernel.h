#pragma once

#include <memory>

class CCelestialBody;

// The pair loop of Newtonian gravitation and the threads it runs on, shared by the integrators:
// the only place that knows the vector instructions, the team of helper threads and the order of
// the sums. Work is given as phases, each run for every body before the next starts, so an
// integrator fuses its own per-body updates into the force work. Used by one thread at a time
// (whichever thread owns the integrator that owns the kernel); results never depend on the
// thread count, since every pair is taken in a row or a tile fixed by the body count alone and
// every body's partial sums are added in the same order.
class CForceKernel {
public:
    static constexpr int kCapacity = 1000;
    static constexpr double kG = 6.67e-11; // m^3 kg^-1 s^-2
    // A source this close (m) or closer contributes nothing.
    static constexpr double kMinDistance = 0.005;
    // Bodies handed to a thread at a time in a per-body phase: a multiple of 8 so that two
    // threads never write into the same cache line of an array.
    static constexpr int kChunk = 8;
    // Phases in one call of RunPhases at most.
    static constexpr int kMaxPhases = 20;

    struct Pull {
        double x, y, z; // sum of m_j (x - x_j) / r^3, m^-2 kg
        double u;       // sum of m_j / r, kg m^-1
    };

    // The sources of one evaluation, structure of arrays; weight is the mass (kg), or 0 for an
    // omitted body; id is the body's id, as a double.
    struct Sources {
        const double* x;
        const double* y;
        const double* z;
        const double* weight;
        const double* id;
        int count;
    };

    // The instructions the pair loop runs on; one is chosen per kernel from the processor.
    enum class Instructions { Baseline, Wide, WideFused };

    // A phase of RunPhases that takes every pair of sources, in rows or tiles fixed by the body
    // count, and then runs its follow-up for every body, a row or block of bodies as soon as its
    // pairs are done; the follow-up reads each body's sums with Pulled. Made by Pairs.
    struct PairPhase {
        CForceKernel* kernel;
        Sources sources;
        bool withPotential;
        int tiles; // 0: no pairs, the follow-up alone
        void (*then)(const void* then, int first, int last);
        const void* thenArg;
    };

    CForceKernel();
    ~CForceKernel();
    CForceKernel(const CForceKernel&) = delete;
    CForceKernel& operator=(const CForceKernel&) = delete;

    // Notes which of the count bodies share their id with another (such a pair must not pull
    // each other) and lays out the tiles for count bodies. Called whenever the loaded bodies
    // change, before Pairs.
    void FindNamesakes(const CCelestialBody* bodies, int count);
    // The phase that evaluates the pull of every source of s on every other (s.count as given to
    // FindNamesakes), u summed only when withPotential, followed by then(i) for every body i
    // (a callable that must outlive the phase); without the pairs unless needed.
    template <typename F>
    PairPhase Pairs(const Sources& s, bool withPotential, const F& then, bool needed = true) {
        return {this, s, withPotential, needed ? TileCount() : 0, &RunChunk<F>, &then};
    }
    // Body i's pull from the pair phase under way, in its follow-up: its row's sum, or its tiles'
    // partial sums as added in tile order, so the result does not depend on which thread took
    // which tile.
    Pull Pulled(int i, bool withPotential) const;

    // Threads worth waking for count bodies: requested (capped by the cores this process may
    // use and the work there is to share), or for 0 a number that grows with the pairs.
    int ThreadsFor(int count, int requested) const;
    // How far below the calling thread (in nice steps) helpers run when yielding to the display.
    static constexpr int kYieldNice = 10;
    // For a program whose window draws while it computes: the helper threads of every team
    // started from now on run kYieldNice below the thread that starts them, so the display
    // thread and its rasteriser always get the cores they ask for and the pairs take the rest.
    // The calling thread keeps its priority, so a step always moves on. Off by default (a
    // program without a display keeps the team at full priority). Any thread.
    static void SetYieldToDisplay(bool yield);

    Instructions GetInstructions() const;
    // For measurements: runs the pair loop on other instructions; false (and no change) when
    // the processor lacks them.
    [[nodiscard]] bool SetInstructions(Instructions instructions);

    // Runs each phase (a callable taking the body index, or a PairPhase) for i = 0 .. count-1,
    // phase after phase, on threads threads (the calling one and threads - 1 helpers) or on the
    // calling thread alone. A phase may read what earlier phases wrote for any body.
    template <typename... Phases> void RunPhases(int threads, int count, const Phases&... phases) {
        static_assert(sizeof...(Phases) <= kMaxPhases);
        Phase list[] = {MakePhase(phases, count)...};
        RunPhaseList(threads, list, static_cast<int>(sizeof...(Phases)));
    }

private:
    struct Impl;
    struct Phase {
        void (*run)(const Phase& phase, int first, int last);
        const void* phase;
        int count; // items: bodies, or tiles
        int chunk; // items handed to a thread at a time
        int slot;  // its place in the list, set by RunPhaseList
    };

    template <typename F> static Phase MakePhase(const F& f, int count) {
        return {&RunBodies<F>, &f, count, kChunk, 0};
    }
    static Phase MakePhase(const PairPhase& p, int count) {
        return p.tiles > 0 ? Phase{&RunTiles, &p, p.tiles, 1, 0} : Phase{&RunThen, &p, count, kChunk, 0};
    }

    template <typename F> static void RunChunk(const void* phase, int first, int last) {
        const F& f = *static_cast<const F*>(phase);
        for (int i = first; i < last; ++i) {
            f(i);
        }
    }
    template <typename F> static void RunBodies(const Phase& phase, int first, int last) {
        RunChunk<F>(phase.phase, first, last);
    }
    static void RunTiles(const Phase& phase, int first, int last);
    static void RunThen(const Phase& phase, int first, int last);
    int TileCount() const;
    void RunPhaseList(int threads, Phase* phases, int phaseCount);

    std::unique_ptr<Impl> m_impl;
};
