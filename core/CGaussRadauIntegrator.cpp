#include "core/CGaussRadauIntegrator.h"

#include "core/CForceKernel.h"
#include "core/CGaussRadauSpacings.h"
#include "core/CStepTargets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <utility>

// The update loops write into arrays of one block, which g++ cannot prove apart; they are, and
// g++ vectorises the loops only when told so.
#if defined(__GNUC__) && !defined(__clang__)
#define RUVO_INDEPENDENT _Pragma("GCC ivdep")
#else
#define RUVO_INDEPENDENT
#endif

namespace {

constexpr int kTerms = CGaussRadauSpacings::kTerms;
constexpr const std::array<double, 8>& kNodes = CGaussRadauSpacings::kNodes;
constexpr const double (&kPositionWeights)[kTerms] = CGaussRadauSpacings::kPositionWeights;
constexpr const double (&kVelocityWeights)[kTerms] = CGaussRadauSpacings::kVelocityWeights;
const CGaussRadauSpacings& kSpacings = CGaussRadauSpacings::Tables();

// Accepted sub-steps may grow by at most 1 / kSafety; a sub-step whose error asks for less than
// kSafety of its size is made again at the size asked for.
constexpr double kSafety = 0.25;
// The corrector stops once the last term changes by less than this, relative to the largest
// acceleration, or once it has stopped improving: round-off then dominates.
constexpr double kCorrectorTolerance = 1e-16;
constexpr int kMaxCorrections = 12;
// The sub-step per unit of the shortest dynamical time: (7! kTolerance)^(1/7), about 0.175.
const double kStepPerTime = std::pow(5040.0 * CGaussRadauIntegrator::kTolerance, 1.0 / 7.0);

// Adds value to sum, carrying the rounding error of the sum in compensation (Kahan): over many
// sub-steps the positions and velocities then keep the accuracy of a single one.
inline void CompensatedAdd(double& sum, double& compensation, double value) {
    const double y = value - compensation;
    const double t = sum + y;
    compensation = (t - sum) - y;
    sum = t;
}

} // namespace

// The state of every body between and within steps, structure of arrays in one block: each
// vector quantity is three runs of stride values (x, then y, then z), component c of body i at
// c * stride + i, so a node's positions are the kernel's sources as they stand and the updates
// run down contiguous memory. Each update is written once per component and used both by the
// loops of the serial path and by the per-body phases of the threaded one, so both give the
// same bits.
struct CGaussRadauIntegrator::Work {
    static constexpr std::size_t kAlignment = 64;
    static constexpr int kVectors = 8 + 3 * kTerms + 7; // x0 .. delta, b, bLast, g, nodes 1-7
    static constexpr int kScalars = 6;                  // weight .. largestChange

    Work() {
        const std::size_t doubles = static_cast<std::size_t>(kVectors) * 3 * kCapacity +
                                    static_cast<std::size_t>(kScalars) * kCapacity;
        block = static_cast<double*>(::operator new (doubles * sizeof(double), std::align_val_t{kAlignment}));
        std::fill(block, block + doubles, 0.0);
        Layout(kCapacity);
    }
    ~Work() { ::operator delete (block, std::align_val_t{kAlignment}); }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    // Points the arrays into the block for count bodies, rounded up to whole cache lines so that
    // a few bodies keep their whole state in a few kilobytes.
    void Layout(int count) {
        stride = std::max(8, (count + 7) / 8 * 8);
        double* next = block;
        const auto take = [&next](int size) {
            double* array = next;
            next += size;
            return array;
        };
        const int v = 3 * stride;
        for (double** array : {&x0, &v0, &cx, &cv, &a0, &aStart, &acc, &delta}) {
            *array = take(v);
        }
        for (int k = 0; k < kTerms; ++k) {
            b[k] = take(v);
            bLast[k] = take(v);
            g[k] = take(v);
        }
        node[0] = x0;
        for (int k = 1; k < 8; ++k) {
            node[k] = take(v);
        }
        for (double** array : {&weight, &id, &potential, &largestA, &largestB6, &largestChange}) {
            *array = take(stride);
        }
    }

    CForceKernel::Sources NodeSources(int k, int count) const {
        return {node[k], node[k] + stride, node[k] + 2 * stride, weight, id, count};
    }

    void Load(int i, const CCelestialBody& body) {
        const CVector3 p = body.GetPosition();
        const CVector3 v = body.GetVelocity();
        const double ps[3] = {p.x, p.y, p.z};
        const double vs[3] = {v.x, v.y, v.z};
        for (int c = 0; c < 3; ++c) {
            const int j = c * stride + i;
            x0[j] = ps[c];
            v0[j] = vs[c];
            cx[j] = 0.0;
            cv[j] = 0.0;
        }
        weight[i] = body.GetOmit() ? 0.0 : body.GetMass();
        id[i] = static_cast<double>(body.GetId());
    }

    // ---- The updates of one component j.

    // Its predicted position at node k (1 .. 7).
    [[gnu::always_inline]] void Predict(int k, int j) const {
        const double h = kNodes[k];
        double s = b[6][j] * kPositionWeights[6];
        for (int m = kTerms - 2; m >= 0; --m) {
            s = b[m][j] * kPositionWeights[m] + h * s;
        }
        s = a0[j] * 0.5 + h * s;
        node[k][j] = x0[j] + nodeDt[k] * (v0[j] + nodeDt[k] * s);
    }

    // The expansion predicted from the last accepted sub-step (none after a reset), and the
    // position at node 1 from it.
    template <bool kHaveLast> [[gnu::always_inline]] void StartExpansion(int j) const {
        double bj[kTerms] = {};
        if constexpr (kHaveLast) {
#pragma GCC unroll 8
            for (int m = 0; m < kTerms; ++m) {
                double sum = 0.0;
#pragma GCC unroll 8
                for (int k = m; k < kTerms; ++k) {
                    sum += kSpacings.shift[m][k] * bLast[k][j];
                }
                bj[m] = ratioPower[m] * sum;
            }
        }
        // g from b, by back-substitution through the triangular expansion table.
        double gj[kTerms + 1] = {};
#pragma GCC unroll 8
        for (int k = kTerms; k >= 1; --k) {
            double rest = bj[k - 1];
#pragma GCC unroll 8
            for (int l = k + 1; l <= kTerms; ++l) {
                rest -= kSpacings.expansion[l][k] * gj[l];
            }
            gj[k] = rest;
        }
        for (int k = 0; k < kTerms; ++k) {
            b[k][j] = bj[k];
            g[k][j] = gj[k + 1];
        }
        Predict(1, j);
    }

    // The acceleration a at node n corrects g_n and with it every b; the position at the next
    // node (node 1 again after the last) follows. Returns the change of g_n.
    template <int N> [[gnu::always_inline]] double CorrectAt(int j, double a) const {
        double d = (a - a0[j]) * kSpacings.inverse[N][0];
        for (int k = 1; k < N; ++k) {
            d = (d - g[k - 1][j]) * kSpacings.inverse[N][k];
        }
        const double change = d - g[N - 1][j];
        g[N - 1][j] = d;
        for (int m = 1; m <= N; ++m) {
            b[m - 1][j] += kSpacings.expansion[N][m] * change;
        }
        Predict(N == kTerms ? 1 : N + 1, j);
        return change;
    }

    // The accepted sub-step's end, from its expansion (in bLast once accepted), becomes the next
    // one's start.
    [[gnu::always_inline]] void AcceptAt(int j) const {
        double s = bLast[6][j] * kPositionWeights[6];
        double u = bLast[6][j] * kVelocityWeights[6];
        for (int m = kTerms - 2; m >= 0; --m) {
            s = bLast[m][j] * kPositionWeights[m] + s;
            u = bLast[m][j] * kVelocityWeights[m] + u;
        }
        s = a0[j] * 0.5 + s;
        u = a0[j] + u;
        const double dx = acceptDt * (v0[j] + acceptDt * s);
        const double dv = acceptDt * u;
        CompensatedAdd(x0[j], cx[j], dx);
        CompensatedAdd(v0[j], cv[j], dv);
    }

    // ---- Per body, for the phases of the threaded path.

    // The follow-up of node 0's pairs, which are only taken when the start is still unknown.
    void BodyStart(int i) const {
        if (needStart) {
            Accelerate0(i);
        }
        for (int c = 0; c < 3; ++c) {
            if (haveLast) {
                StartExpansion<true>(c * stride + i);
            } else {
                StartExpansion<false>(c * stride + i);
            }
        }
    }

    // The follow-up of node N's pairs.
    template <int N> void BodyCorrect(int i) const {
        const CForceKernel::Pull p = kernel.Pulled(i, false);
        const double a[3] = {-CForceKernel::kG * p.x, -CForceKernel::kG * p.y, -CForceKernel::kG * p.z};
        double change = 0.0;
        double largest = 0.0;
        double largestLast = 0.0;
        for (int c = 0; c < 3; ++c) {
            const int j = c * stride + i;
            const double d = CorrectAt<N>(j, a[c]);
            if constexpr (N == kTerms) {
                change = std::max(change, std::fabs(d));
                largest = std::max(largest, std::fabs(a[c]));
                largestLast = std::max(largestLast, std::fabs(b[kTerms - 1][j]));
            }
        }
        if constexpr (N == kTerms) {
            largestChange[i] = change;
            largestA[i] = largest;
            largestB6[i] = largestLast;
        }
    }

    void BodyAccept(int i) const {
        for (int c = 0; c < 3; ++c) {
            AcceptAt(c * stride + i);
        }
    }

    // The acceleration at the start of the sub-step, and at the start of the user's step also
    // the potential and the acceleration the step reports, from node 0's pairs just taken.
    void Accelerate0(int i) const {
        const CForceKernel::Pull p = kernel.Pulled(i, firstOfStep);
        const double a[3] = {-CForceKernel::kG * p.x, -CForceKernel::kG * p.y, -CForceKernel::kG * p.z};
        for (int c = 0; c < 3; ++c) {
            a0[c * stride + i] = a[c];
            if (firstOfStep) {
                aStart[c * stride + i] = a[c];
            }
        }
        if (firstOfStep) {
            potential[i] = p.u;
        }
    }

    // The largest of the per-body values of the last pass: maxima do not depend on the order,
    // so neither does the control, whatever the thread count.
    void GatherLargest(int count) {
        largestOfA = 0.0;
        largestOfB6 = 0.0;
        largestOfChange = 0.0;
        for (int i = 0; i < count; ++i) {
            largestOfA = std::max(largestOfA, largestA[i]);
            largestOfB6 = std::max(largestOfB6, largestB6[i]);
            largestOfChange = std::max(largestOfChange, largestChange[i]);
        }
    }

    // The shortest dynamical time of any body, over the attempt's length, from the acceleration,
    // jerk and snap that the expansion gives at the attempt's end (Pham, Rein & Spiegel 2024):
    //   tau^2 = 2 |a|^2 / (|a'|^2 + |a| |a''|).
    // These derivatives come from the low terms of the expansion, so unlike the last term alone
    // they stay far above round-off when bodies pass close to each other far from the origin.
    // NaN when the expansion failed; infinity when nothing pulls.
    double ShortestTimeOverLength(int count) const {
        double shortest = std::numeric_limits<double>::infinity();
        for (int i = 0; i < count; ++i) {
            double a2 = 0.0, j2 = 0.0, s2 = 0.0;
            for (int c = 0; c < 3; ++c) {
                const int k = c * stride + i;
                double a = a0[k], jerk = 0.0, snap = 0.0;
                for (int m = 0; m < kTerms; ++m) {
                    a += b[m][k];
                    jerk += (m + 1) * b[m][k];
                    snap += (m + 1) * m * b[m][k];
                }
                a2 += a * a;
                j2 += jerk * jerk;
                s2 += snap * snap;
            }
            const double below = j2 + std::sqrt(a2 * s2);
            if (std::isnan(below)) { // a NaN anywhere in the body's terms
                return std::numeric_limits<double>::quiet_NaN();
            }
            if (below > 0.0) {
                shortest = std::min(shortest, std::sqrt(2.0 * a2 / below));
            }
        }
        return shortest;
    }

    // ---- The serial path: each node's pairs on the calling thread, whose follow-up only
    // collects the pulls, then the same updates as loops over every component.

    template <typename Update> void ForEachComponent(int count, const Update& update) const {
        for (int c = 0; c < 3; ++c) {
            const int base = c * stride;
            RUVO_INDEPENDENT
            for (int i = 0; i < count; ++i) {
                update(base + i);
            }
        }
    }

    void SerialStart(int count) {
        if (needStart) {
            const auto accelerate = [this](int i) { Accelerate0(i); };
            kernel.RunPhases(1, count, kernel.Pairs(NodeSources(0, count), firstOfStep, accelerate));
        }
        if (haveLast) {
            ForEachComponent(count, [this](int j) { StartExpansion<true>(j); });
        } else {
            ForEachComponent(count, [this](int j) { StartExpansion<false>(j); });
        }
    }

    template <int N> void SerialCorrect(int count) {
        const auto collect = [this](int i) {
            const CForceKernel::Pull p = kernel.Pulled(i, false);
            acc[i] = -CForceKernel::kG * p.x;
            acc[stride + i] = -CForceKernel::kG * p.y;
            acc[2 * stride + i] = -CForceKernel::kG * p.z;
        };
        kernel.RunPhases(1, count, kernel.Pairs(NodeSources(N, count), false, collect));
        ForEachComponent(count, [this](int j) { delta[j] = CorrectAt<N>(j, acc[j]); });
        if constexpr (N == kTerms) {
            largestOfA = 0.0;
            largestOfB6 = 0.0;
            largestOfChange = 0.0;
            ForEachComponent(count, [this](int j) {
                largestOfChange = std::max(largestOfChange, std::fabs(delta[j]));
                largestOfA = std::max(largestOfA, std::fabs(acc[j]));
                largestOfB6 = std::max(largestOfB6, std::fabs(b[kTerms - 1][j]));
            });
        }
    }

    void SerialPass(int count) {
        SerialCorrect<1>(count);
        SerialCorrect<2>(count);
        SerialCorrect<3>(count);
        SerialCorrect<4>(count);
        SerialCorrect<5>(count);
        SerialCorrect<6>(count);
        SerialCorrect<7>(count);
    }

    void SerialAccept(int count) const {
        ForEachComponent(count, [this](int j) { AcceptAt(j); });
    }

    // ---- The attempt under way, set between passes and read by every team thread.

    // The sub-step about to be tried: its length, each node's time from its start, and the
    // powers of its ratio to the last accepted one for the predictor.
    void SetAttempt(double length) {
        dt = length;
        for (int k = 0; k < 8; ++k) {
            nodeDt[k] = kNodes[k] * length;
        }
        const double ratio = haveLast ? length / lastLength : 1.0;
        double power = 1.0;
        for (int m = 0; m < kTerms; ++m) {
            power *= ratio;
            ratioPower[m] = power;
        }
    }

    // The accepted expansion becomes the predictor's source; the other storage takes the next.
    void KeepExpansion() {
        for (int k = 0; k < kTerms; ++k) {
            std::swap(b[k], bLast[k]);
        }
    }

    // The size the error allows after a sub-step of length, by the larger of two estimates;
    // below kSafety * length the sub-step is rejected. The last term of the expansion scales as
    // the seventh power of the sub-step (Rein & Spiegel 2015), but round-off puts a floor under
    // it when bodies pass close far from the origin, and the control would then shrink the
    // sub-step forever. The shortest dynamical time gives an error of about (length / tau)^7 / 7!
    // from far larger terms, but a body whose pull happens to vanish for a moment has a tau near
    // zero. Each estimate is sound where the other fails.
    double WantedLength(double length, int count) const {
        double wanted = length / kSafety;
        if (!(largestOfA > 0.0)) {
            return wanted; // nothing pulls (a lone body, or bodies out of each other's reach)
        }
        const double error = largestOfB6 / largestOfA;
        const double time = ShortestTimeOverLength(count);
        if (std::isnan(error) || std::isnan(time)) {
            wanted = length * kSafety * kSafety; // the expansion failed: try much shorter
        } else if (error > 0.0) {
            const double byLastTerm = length * std::pow(kTolerance / error, 1.0 / 7.0);
            wanted = std::min(wanted, std::max(byLastTerm, length * kStepPerTime * time));
        }
        return wanted;
    }

    // The two of count bodies closest to each other at the start of the sub-step.
    void FindClosestPair(int count) {
        double closest = std::numeric_limits<double>::infinity();
        closestFirst = 0;
        closestSecond = count > 1 ? 1 : 0;
        for (int i = 0; i < count; ++i) {
            for (int j = i + 1; j < count; ++j) {
                const double dx = x0[i] - x0[j];
                const double dy = x0[stride + i] - x0[stride + j];
                const double dz = x0[2 * stride + i] - x0[2 * stride + j];
                const double d2 = dx * dx + dy * dy + dz * dz;
                if (d2 < closest) {
                    closest = d2;
                    closestFirst = i;
                    closestSecond = j;
                }
            }
        }
    }

    double* block = nullptr;
    int stride = 8;
    double* x0 = nullptr; // positions and velocities at the start of the sub-step
    double* v0 = nullptr;
    double* cx = nullptr; // their compensations
    double* cv = nullptr;
    double* a0 = nullptr;     // accelerations at the start of the sub-step
    double* aStart = nullptr; // and at the start of the user's step
    double* acc = nullptr;    // of the node under way (serial path)
    double* delta = nullptr;  // the last node's change of g_7 (serial path)
    double* b[kTerms] = {};
    double* bLast[kTerms] = {};
    double* g[kTerms] = {};
    double* node[8] = {}; // positions at the nodes; node 0 is x0
    double* weight = nullptr;
    double* id = nullptr;
    double* potential = nullptr;
    double* largestA = nullptr; // per body, of the last pass (threaded path)
    double* largestB6 = nullptr;
    double* largestChange = nullptr;

    double dt = 0.0;       // s, of the attempt
    double nodeDt[8] = {}; // s, of each node from the attempt's start
    double ratioPower[kTerms] = {};
    double acceptDt = 0.0;   // s, of the accepted sub-step whose end is still to be taken over
    bool needStart = true;   // a0 is not yet evaluated at the start of the sub-step
    bool firstOfStep = true; // that start is the start of the user's step
    // Of the last pass, over every body.
    double largestOfA = 0.0;
    double largestOfB6 = 0.0;
    double largestOfChange = 0.0;
    // Kept between steps.
    bool fresh = true;       // the slots are to be loaded, and nothing is known of them
    bool haveLast = false;   // bLast holds an accepted sub-step's expansion
    double lastLength = 0.0; // s, of that sub-step
    double nextLength = 0.0; // s, the next sub-step's first try; 0 for none yet
    int closestFirst = -1;
    int closestSecond = -1;
    long long evaluations = 0;
    long long subSteps = 0;

    CForceKernel kernel;
};

CGaussRadauIntegrator::CGaussRadauIntegrator() : m_slots(kCapacity), m_work(std::make_unique<Work>()) {}

CGaussRadauIntegrator::~CGaussRadauIntegrator() = default;

void CGaussRadauIntegrator::Clear() {
    m_count = 0;
    Reset();
}

int CGaussRadauIntegrator::Add(const CCelestialBody& body) {
    if (m_count >= kCapacity) {
        return -1;
    }
    m_slots[m_count] = body;
    ++m_count;
    Reset();
    return 0;
}

int CGaussRadauIntegrator::GetCount() const {
    return m_count;
}

int CGaussRadauIntegrator::Get(int index, CCelestialBody& out) const {
    if (index < 0 || index >= m_count) {
        return -1;
    }
    out = m_slots[index];
    return 0;
}

void CGaussRadauIntegrator::Reset() {
    Work& w = *m_work;
    w.fresh = true;
    w.haveLast = false;
    w.nextLength = 0.0;
    w.closestFirst = -1;
    w.closestSecond = -1;
}

void CGaussRadauIntegrator::SetThreadCount(int threads) {
    m_threads = std::max(0, threads);
}

int CGaussRadauIntegrator::GetThreadCount() const {
    return m_threads;
}

long long CGaussRadauIntegrator::GetEvaluationCount() const {
    return m_work->evaluations;
}

long long CGaussRadauIntegrator::GetSubStepCount() const {
    return m_work->subSteps;
}

int CGaussRadauIntegrator::GetClosestPair(int& first, int& second) const {
    if (m_work->closestFirst < 0) {
        return -1;
    }
    first = m_work->closestFirst;
    second = m_work->closestSecond;
    return 0;
}

template <typename FirstPass, typename NextPass>
int CGaussRadauIntegrator::RunSubSteps(double dt, const FirstPass& firstPass, const NextPass& nextPass,
                                       int threads, CStepTargets* targets) {
    Work& w = *m_work;
    w.needStart = true;
    w.firstOfStep = true;
    double done = 0.0;
    double proposal = w.nextLength > 0.0 ? w.nextLength : dt;
    bool pendingAccept = false; // the last accepted sub-step's end is still to be taken over
    int attempts = 0;
    for (;;) {
        if (++attempts > kMaxSubSteps || !(proposal >= kMinSubStepFraction * dt)) {
            break;
        }
        // The sub-step to try: the proposal, or what is left of the step, in one piece when it
        // fits and in two halves when it would leave a sliver.
        const double remaining = dt - done;
        double length = proposal;
        bool last = false;
        if (length >= remaining) {
            length = remaining;
            last = true;
        } else if (2.0 * length > remaining) {
            length = remaining / 2.0;
        }
        const bool clamped = length < proposal;
        w.SetAttempt(length);

        firstPass(pendingAccept);
        pendingAccept = false;
        w.evaluations += (w.needStart ? 1 : 0) + kTerms;
        w.needStart = false;
        w.firstOfStep = false;
        double previous = std::numeric_limits<double>::infinity();
        for (int iteration = 1; iteration < kMaxCorrections; ++iteration) {
            const double change = w.largestOfChange / w.largestOfA;
            if (!(change >= kCorrectorTolerance) || (iteration > 2 && change >= previous)) {
                break;
            }
            previous = change;
            nextPass();
            w.evaluations += kTerms;
        }

        const double wanted = w.WantedLength(length, m_count);
        if (wanted < kSafety * length) {
            proposal = wanted; // rejected: the start and its accelerations stay
            continue;
        }

        pendingAccept = true;
        w.acceptDt = length;
        w.KeepExpansion();
        w.haveLast = true;
        w.lastLength = length;
        ++w.subSteps;
        // A sub-step cut short to land on the end says little about the size the motion allows.
        proposal = clamped ? std::max(wanted, proposal) : wanted;
        w.needStart = true;
        if (last) {
            w.nextLength = proposal;
            FinishStep(threads, targets);
            return 0;
        }
        done += length;
    }

    return GiveUp(pendingAccept);
}

void CGaussRadauIntegrator::FinishStep(int threads, CStepTargets* targets) {
    Work& w = *m_work;
    const int n = m_count;
    CCelestialBody* slots = m_slots.data();
    const auto accept = [&w](int i) { w.BodyAccept(i); };
    const int stride = w.stride;
    const auto finish = [&, stride](int i) {
        const CCelestialBody& body = slots[i];
        const CIntegrator::StartState start{
            body.GetPosition(), body.GetVelocity(),
            CVector3(w.aStart[i], w.aStart[stride + i], w.aStart[2 * stride + i]),
            -CForceKernel::kG * body.GetMass() * w.potential[i]};
        slots[i].SetPosition(CVector3(w.x0[i], w.x0[stride + i], w.x0[2 * stride + i]));
        slots[i].SetVelocity(CVector3(w.v0[i], w.v0[stride + i], w.v0[2 * stride + i]));
        slots[i].SetAcceleration(start.acceleration);
        slots[i].SetPotentialEnergy(start.potentialEnergy);
        if (targets != nullptr) {
            targets->BodyStepped(i, start, slots[i]);
        }
    };
    if (threads == 1) {
        w.SerialAccept(n);
        for (int i = 0; i < n; ++i) {
            finish(i);
        }
    } else {
        w.kernel.RunPhases(threads, n, accept, finish);
    }
}

int CGaussRadauIntegrator::GiveUp(bool pendingAccept) {
    Work& w = *m_work;
    // The pair closest where the step stopped, and the slots as the step found them.
    if (pendingAccept) {
        w.SerialAccept(m_count);
    }
    w.FindClosestPair(m_count);
    const int first = w.closestFirst;
    const int second = w.closestSecond;
    Reset();
    w.closestFirst = first;
    w.closestSecond = second;
    return kStepTooSmall;
}

int CGaussRadauIntegrator::Step(double dt, CStepTargets* targets) {
    const int n = m_count;
    if (n == 0) {
        return 0;
    }
    Work& w = *m_work;
    CCelestialBody* slots = m_slots.data();
    const int threads = w.kernel.ThreadsFor(n, m_threads);
    // Below the kernel's threading threshold (or on one thread) the updates run as plain loops;
    // a team would cost more than it shares.
    const bool serial = threads == 1;
    if (w.fresh) {
        w.kernel.FindNamesakes(slots, n);
        w.Layout(n);
        for (int i = 0; i < n; ++i) {
            w.Load(i, slots[i]);
        }
        w.fresh = false;
    }

    const auto start = [&w](int i) { w.BodyStart(i); };
    const auto accept = [&w](int i) { w.BodyAccept(i); };
    const auto c1 = [&w](int i) { w.BodyCorrect<1>(i); };
    const auto c2 = [&w](int i) { w.BodyCorrect<2>(i); };
    const auto c3 = [&w](int i) { w.BodyCorrect<3>(i); };
    const auto c4 = [&w](int i) { w.BodyCorrect<4>(i); };
    const auto c5 = [&w](int i) { w.BodyCorrect<5>(i); };
    const auto c6 = [&w](int i) { w.BodyCorrect<6>(i); };
    const auto c7 = [&w](int i) { w.BodyCorrect<7>(i); };
    // Each node's pairs, followed within their phase by the corrections that read them.
    const auto pairs = [&](int k, const auto& then) {
        return w.kernel.Pairs(w.NodeSources(k, n), false, then);
    };
    const CForceKernel::PairPhase t1 = pairs(1, c1), t2 = pairs(2, c2), t3 = pairs(3, c3), t4 = pairs(4, c4),
                                  t5 = pairs(5, c5), t6 = pairs(6, c6), t7 = pairs(7, c7);
    // A first pass from the predictor, after taking over the last accepted sub-step's end when
    // one is pending; then further passes of the corrector.
    const auto firstPass = [&](bool acceptFirst) {
        if (serial) {
            if (acceptFirst) {
                w.SerialAccept(n);
            }
            w.SerialStart(n);
            w.SerialPass(n);
            return;
        }
        // Node 0's pairs only where the start of the sub-step is still to be evaluated.
        const CForceKernel::PairPhase t0 =
            w.kernel.Pairs(w.NodeSources(0, n), w.firstOfStep, start, w.needStart);
        if (acceptFirst) {
            w.kernel.RunPhases(threads, n, accept, t0, t1, t2, t3, t4, t5, t6, t7);
        } else {
            w.kernel.RunPhases(threads, n, t0, t1, t2, t3, t4, t5, t6, t7);
        }
        w.GatherLargest(n);
    };
    const auto nextPass = [&] {
        if (serial) {
            w.SerialPass(n);
            return;
        }
        w.kernel.RunPhases(threads, n, t1, t2, t3, t4, t5, t6, t7);
        w.GatherLargest(n);
    };

    return RunSubSteps(dt, firstPass, nextPass, threads, targets);
}
