#include "core/CForceKernel.h"

#include "core/CCelestialBody.h"
#include "core/CForceHelpers.h"
#include "core/CForceTeam.h"
#include "core/CUsableCores.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#ifdef RUVO_HAVE_OPENMP
#define RUVO_PRAGMA(text) _Pragma(#text)
#define RUVO_OMP(text) RUVO_PRAGMA(omp text)
#else
// Without OpenMP the inner loop is left to the compiler.
#define RUVO_OMP(text)
#endif

namespace {

using Pull = CForceKernel::Pull;
using Sources = CForceKernel::Sources;
using Instructions = CForceKernel::Instructions;
constexpr int kChunk = CForceKernel::kChunk;

// The automatic count: one thread below kParallelPairs pairs an evaluation (about 125 bodies),
// where waking a team and its barriers cost more than the few microseconds of pairs they share;
// above, a thread for every kPairsPerThread pairs (every half as many where rows take each pair
// twice), which from 150 bodies takes every core there is but one on a machine of 15.
constexpr long kParallelPairs = 8000;
constexpr long kPairsPerThread = 1300;

// Tiles of bodies: wide enough that the inner loop runs in full vectors and the work of a row
// outweighs its set-up, and no more than about eight blocks, since every tile's partial sums
// travel to the thread that adds up its blocks: a thousand bodies in 36 tiles of 128 took a
// sixth less time on 8 and 14 threads than in 136 tiles of 64, and 4 % less on one. A multiple
// of 8, from the body count only.
constexpr int kSmallestBlock = 32;
constexpr int kLargestBlock = 128;
int BlockFor(int count) {
    const int wanted = ((count + 7) / 8 + 7) / 8 * 8;
    return std::clamp(wanted, kSmallestBlock, kLargestBlock);
}

// A scene of no more than a block is one row of every body: a tile of a handful of pairs a row
// would spend more on summing a vector's lanes than on the pairs. From where the automatic count
// starts to share the work (kParallelPairs) up to kRowsBelow bodies, too, each body takes every
// pair from its own side, in rows of kRowBodies: twice the pairs of the tiles, but no partial
// sums to carry between cores and add up, and many small rows to share. On a team that made an RK4 step of
// 150 bodies 1.3 times faster than the tiles, and of 300 bodies 1.2 times, though on one thread 1.25 and 1.4
// times slower; from about 500 bodies the tiles are faster on any team. A choice by the body count alone, so
// the sums stay the same whatever the threads.
constexpr int kRowsBelow = 480;
constexpr int kRowBodies = 8;
bool RowsFor(int count) {
    return count <= kSmallestBlock ||
           (static_cast<long>(count) * (count - 1) / 2 >= kParallelPairs && count < kRowsBelow);
}
int RowBodies(int count) {
    return count <= kSmallestBlock ? std::max(count, 1) : kRowBodies;
}
// The pieces of work of an evaluation of count bodies: rows, or the tiles of the triangle.
int TilesFor(int count) {
    if (RowsFor(count)) {
        return (count + RowBodies(count) - 1) / RowBodies(count);
    }
    const int blocks = (count + BlockFor(count) - 1) / BlockFor(count);
    return blocks * (blocks + 1) / 2;
}

// The pairs (i, j), i in [i0, i1), j in [j0, j1) (j > i in a tile of the diagonal), each taken
// once: i's partial sums go to row, j's to col, each four arrays of stride elements (x, y, z, u;
// u only with the potential). The pull of j on i and of i on j share the distance, its square
// root and the division. The column's sums build up on the stack and are written out once, so
// the shared partial sums take no read-modify-write traffic inside the loop.
template <bool kWithPotential, bool kCheckIds>
[[gnu::always_inline]] inline void PairTileBody(const Sources& s, int i0, int i1, int j0, int j1,
                                                bool diagonal, double* row, double* col, int stride) {
    const double* sx = s.x;
    const double* sy = s.y;
    const double* sz = s.z;
    const double* weight = s.weight;
    const double* id = s.id;
    alignas(64) double columnX[kLargestBlock];
    alignas(64) double columnY[kLargestBlock];
    alignas(64) double columnZ[kLargestBlock];
    alignas(64) double columnU[kLargestBlock];
    // Offset so that body j's partial sum is at [j].
    double* __restrict cx = columnX - j0;
    double* __restrict cy = columnY - j0;
    double* __restrict cz = columnZ - j0;
    double* __restrict cu = columnU - j0;
    for (int j = j0; j < j1; ++j) {
        cx[j] = 0.0;
        cy[j] = 0.0;
        cz[j] = 0.0;
        cu[j] = 0.0;
    }
    for (int i = i0; i < i1; ++i) {
        const double xi = sx[i];
        const double yi = sy[i];
        const double zi = sz[i];
        const double mi = weight[i];
        const double idi = id[i];
        double ax = 0.0;
        double ay = 0.0;
        double az = 0.0;
        double u = 0.0;
        const int first = diagonal ? i + 1 : j0;
        RUVO_OMP(simd reduction(+ : ax, ay, az, u))
        for (int j = first; j < j1; ++j) {
            const double dx = xi - sx[j];
            const double dy = yi - sy[j];
            const double dz = zi - sz[j];
            const double r2 = dx * dx + dy * dy + dz * dz;
            const double r = std::sqrt(r2);
            const double r3 = r2 * r;
            bool pulls = r > CForceKernel::kMinDistance;
            if constexpr (kCheckIds) {
                pulls = pulls & (id[j] != idi);
            }
            // A pair that does not pull gives 0 / (r^3 + 1) = 0; one that does, exactly 1 / r^3.
            // Selecting the operands keeps the division out of a branch, which would stop the
            // loop from vectorising, and never divides by the zero distance of coincident bodies.
            const double q = (pulls ? 1.0 : 0.0) / (r3 + (pulls ? 0.0 : 1.0));
            const double onI = weight[j] * q;
            const double onJ = mi * q;
            ax += dx * onI;
            ay += dy * onI;
            az += dz * onI;
            cx[j] -= dx * onJ;
            cy[j] -= dy * onJ;
            cz[j] -= dz * onJ;
            if constexpr (kWithPotential) {
                u += onI * r2;
                cu[j] += onJ * r2;
            }
        }
        const int l = i - i0;
        row[l] = ax;
        row[stride + l] = ay;
        row[2 * stride + l] = az;
        if constexpr (kWithPotential) {
            row[3 * stride + l] = u;
        }
    }
    const int width = j1 - j0;
    std::copy_n(columnX, width, col);
    std::copy_n(columnY, width, col + stride);
    std::copy_n(columnZ, width, col + 2 * stride);
    if constexpr (kWithPotential) {
        std::copy_n(columnU, width, col + 3 * stride);
    }
}

// Bodies [i0, i1) over every source of [j0, j1), each pair from both sides: the rows of a scene
// of a few bodies or of a few hundred (see RowsFor). Sources are taken one at a time for all
// bodies at once, so no lanes are summed, and each body's sum runs over the sources in index
// order. A body meets itself at distance 0, which the distance test drops. The
// sums go to row (four arrays of stride elements, body i at [i - i0]).
template <bool kWithPotential, bool kCheckIds>
[[gnu::always_inline]] inline void RowBody(const Sources& s, int i0, int i1, int j0, int j1, double* row,
                                           int stride) {
    const double* sx = s.x;
    const double* sy = s.y;
    const double* sz = s.z;
    const double* id = s.id;
    double* __restrict px = row - i0;
    double* __restrict py = row + stride - i0;
    double* __restrict pz = row + 2 * stride - i0;
    double* __restrict pu = row + 3 * stride - i0;
    for (int i = i0; i < i1; ++i) {
        px[i] = 0.0;
        py[i] = 0.0;
        pz[i] = 0.0;
        pu[i] = 0.0;
    }
    for (int j = j0; j < j1; ++j) {
        const double xj = sx[j];
        const double yj = sy[j];
        const double zj = sz[j];
        const double mj = s.weight[j];
        const double idj = id[j];
        RUVO_OMP(simd)
        for (int i = i0; i < i1; ++i) {
            const double dx = sx[i] - xj;
            const double dy = sy[i] - yj;
            const double dz = sz[i] - zj;
            const double r2 = dx * dx + dy * dy + dz * dz;
            const double r = std::sqrt(r2);
            const double r3 = r2 * r;
            bool pulls = r > CForceKernel::kMinDistance;
            if constexpr (kCheckIds) {
                pulls = pulls & (id[i] != idj);
            }
            const double f = (pulls ? mj : 0.0) / (r3 + (pulls ? 0.0 : 1.0));
            px[i] += dx * f;
            py[i] += dy * f;
            pz[i] += dz * f;
            if constexpr (kWithPotential) {
                pu[i] += f * r2;
            }
        }
    }
}

// The tile loop or, with kRows, the row one.
template <bool kWithPotential, bool kCheckIds, bool kRows>
[[gnu::always_inline]] inline void AnyTileBody(const Sources& s, int i0, int i1, int j0, int j1,
                                               bool diagonal, double* row, double* col, int stride) {
    if constexpr (kRows) {
        RowBody<kWithPotential, kCheckIds>(s, i0, i1, j0, j1, row, stride);
    } else {
        PairTileBody<kWithPotential, kCheckIds>(s, i0, i1, j0, j1, diagonal, row, col, stride);
    }
}

// The loop out of line, once for the baseline instruction set and once for 256-bit vectors, with
// and without fused multiply-adds: it is bound by square roots and divisions, and the wide
// vectors do twice as many of each per instruction. One version is chosen per kernel and every
// tile goes through it, so every thread runs the same instructions: that, with the fixed tiles,
// is what makes a step bit-identical whatever the thread count.
using TileFunction = void (*)(const Sources&, int, int, int, int, bool, double*, double*, int);

template <bool kWithPotential, bool kCheckIds, bool kRows>
[[gnu::noinline]] void PairTile(const Sources& s, int i0, int i1, int j0, int j1, bool diagonal, double* row,
                                double* col, int stride) {
    AnyTileBody<kWithPotential, kCheckIds, kRows>(s, i0, i1, j0, j1, diagonal, row, col, stride);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define RUVO_WIDE_TILES 1
template <bool kWithPotential, bool kCheckIds, bool kRows>
[[gnu::noinline, gnu::target("avx2")]] void PairTileWide(const Sources& s, int i0, int i1, int j0, int j1,
                                                         bool diagonal, double* row, double* col,
                                                         int stride) {
    AnyTileBody<kWithPotential, kCheckIds, kRows>(s, i0, i1, j0, j1, diagonal, row, col, stride);
}

template <bool kWithPotential, bool kCheckIds, bool kRows>
[[gnu::noinline, gnu::target("avx2,fma")]] void PairTileFused(const Sources& s, int i0, int i1, int j0,
                                                              int j1, bool diagonal, double* row, double* col,
                                                              int stride) {
    AnyTileBody<kWithPotential, kCheckIds, kRows>(s, i0, i1, j0, j1, diagonal, row, col, stride);
}
#endif

// The variants [rows][with potential][check ids] of one instruction set.
struct TileTable {
    TileFunction f[2][2][2];
};

// Every variant of the tile loop name, as a TileTable.
#define RUVO_TILE_TABLE(name)                                                                                \
    TileTable {                                                                                              \
        {                                                                                                    \
            {{name<false, false, false>, name<false, true, false>},                                          \
             {name<true, false, false>, name<true, true, false>}},                                           \
            {                                                                                                \
                {name<false, false, true>, name<false, true, true>}, {                                       \
                    name<true, false, true>, name<true, true, true>                                          \
                }                                                                                            \
            }                                                                                                \
        }                                                                                                    \
    }

bool Supports(Instructions instructions) {
    switch (instructions) {
    case Instructions::Baseline:
        return true;
#ifdef RUVO_WIDE_TILES
    case Instructions::Wide:
        return __builtin_cpu_supports("avx2");
    case Instructions::WideFused:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    default:
        return false;
#endif
    }
    return false;
}

TileTable TilesOf(Instructions instructions) {
#ifdef RUVO_WIDE_TILES
    if (instructions == Instructions::Wide) {
        return RUVO_TILE_TABLE(PairTileWide);
    }
    if (instructions == Instructions::WideFused) {
        return RUVO_TILE_TABLE(PairTileFused);
    }
#endif
    return RUVO_TILE_TABLE(PairTile);
}

// 256-bit vectors with fused multiply-adds where the processor has them: with each pair taken
// once the loop does more multiplications and additions than square roots and divisions, and
// fusing them made an evaluation a fifth faster here. Plain 256-bit vectors otherwise, and the
// baseline on processors without them.
Instructions ChooseInstructions() {
    for (Instructions instructions : {Instructions::WideFused, Instructions::Wide}) {
        if (Supports(instructions)) {
            return instructions;
        }
    }
    return Instructions::Baseline;
}

// Whether helper threads started from now on run below the threads of the display.
std::atomic<bool> yieldToDisplay{false};

int TileIndex(int blocks, int first, int second) {
    return first * blocks - first * (first - 1) / 2 + (second - first);
}

} // namespace

struct CForceKernel::Impl {
    Impl() : instructions(ChooseInstructions()), tiles(TilesOf(instructions)) {
        maxThreads = std::max(1, CUsableCores::Count() - 1);
        outliers.reserve(kCapacity);
    }

    // The work of count bodies: rows of block bodies, each over every source and summed in
    // place; or blocks of block bodies, tile (I, J) for I <= J, handed out off the diagonal first
    // (the diagonal's are half the work, which evens out the ends of the threads) and stored by
    // TileIndex, each with a row and a column part of four arrays of block elements.
    void Layout(int count) {
        if (count == layoutCount) {
            return;
        }
        layoutCount = count;
        rows = RowsFor(count);
        block = rows ? RowBodies(count) : BlockFor(count);
        blocks = (count + block - 1) / block;
        order.clear();
        for (int gap = 1; !rows && gap < blocks; ++gap) {
            for (int first = 0; first + gap < blocks; ++first) {
                order.emplace_back(first, first + gap);
            }
        }
        // The diagonal, or row b: bodies [b * block, (b + 1) * block).
        for (int first = 0; first < blocks; ++first) {
            order.emplace_back(first, first);
        }
        partial =
            rows ? nullptr : LineAligned(partialStorage, order.size() * 8 * static_cast<std::size_t>(block));
        // A block has a tile with every block, its own included: blocks tiles per call.
        for (auto& slot : finished) {
            for (Finished& count : slot) {
                count.value.store(0, std::memory_order_relaxed);
            }
        }
        sumStride = blocks * block;
        sums = LineAligned(sumStorage, 4 * static_cast<std::size_t>(sumStride));
        blockNamesake.assign(blocks, 0);
    }
    // count zeros in storage, from the start of a cache line. Blocks are a multiple of 8
    // bodies, so each block's parts and sums then fill whole lines and two threads working on
    // neighbouring blocks never write into the same line.
    static double* LineAligned(std::vector<double>& storage, std::size_t count) {
        constexpr std::size_t kLine = 64;
        storage.assign(count + kLine / sizeof(double), 0.0);
        void* start = storage.data();
        std::size_t space = storage.size() * sizeof(double);
        return static_cast<double*>(std::align(kLine, count * sizeof(double), start, space));
    }
    double* Part(int tile, int half) {
        return partial + (2 * static_cast<std::size_t>(tile) + half) * 4 * block;
    }
    const double* Part(int tile, int half) const {
        return partial + (2 * static_cast<std::size_t>(tile) + half) * 4 * block;
    }

    void RunTile(const PairPhase& p, int k) {
        const auto [first, second] = order[k];
        const int i0 = first * block;
        const int j0 = second * block;
        const int count = p.sources.count;
        const bool ids = blockNamesake[first] != 0 || blockNamesake[second] != 0;
        if (rows) {
            // A row's sums are whole at once: straight into sums.
            tiles.f[1][p.withPotential ? 1 : 0][ids ? 1 : 0](p.sources, i0, std::min(i0 + block, count), 0,
                                                             count, false, sums + i0, nullptr, sumStride);
            return;
        }
        const int tile = TileIndex(blocks, first, second);
        tiles.f[0][p.withPotential ? 1 : 0][ids ? 1 : 0](p.sources, i0, std::min(i0 + block, count), j0,
                                                         std::min(j0 + block, count), first == second,
                                                         Part(tile, 0), Part(tile, 1), block);
    }

    // Block b's sums: its tiles' partial sums added in tile order, one tile after another for
    // the whole block at once (a vector of bodies per addition), into sums.
    void Reduce(int b, int count, bool withPotential) {
        const int offset = b * block;
        const int n = std::min(block, count - offset);
        const int components = withPotential ? 4 : 3;
        for (int c = 0; c < 4; ++c) {
            std::fill_n(sums + c * sumStride + offset, n, 0.0);
        }
        const auto add = [&](const double* part) {
            for (int c = 0; c < components; ++c) {
                double* __restrict out = sums + c * sumStride + offset;
                const double* __restrict in = part + c * block;
                RUVO_OMP(simd)
                for (int l = 0; l < n; ++l) {
                    out[l] += in[l];
                }
            }
        };
        for (int other = 0; other < blocks; ++other) {
            if (other < b) {
                add(Part(TileIndex(blocks, other, b), 1));
            } else if (other == b) {
                const int tile = TileIndex(blocks, b, b);
                add(Part(tile, 0));
                add(Part(tile, 1));
            } else {
                add(Part(TileIndex(blocks, b, other), 0));
            }
        }
    }

    struct IdMark {
        unsigned generation = 0;
        int index = 0;
    };
    static constexpr int kIdTable = 4 * kCapacity;
    std::vector<IdMark> marks = std::vector<IdMark>(kIdTable);
    unsigned generation = 0;
    std::vector<std::pair<int, int>> outliers; // (id, slot) of ids outside the table
    std::vector<unsigned char> namesake = std::vector<unsigned char>(kCapacity);

    int layoutCount = -1;
    bool rows = false; // rows of bodies over every source instead of tiles
    int block = 16;
    int blocks = 0;
    std::vector<std::pair<int, int>> order;
    std::vector<double> partialStorage;
    double* partial = nullptr;
    int sumStride = 0;
    std::vector<double> sumStorage;
    double* sums = nullptr; // x, y, z, u of every body, sumStride apart
    std::vector<unsigned char> blockNamesake;
    // Per place in a list of phases, the tiles of each block finished so far, over every call
    // since the layout: a block is done when its count reaches a multiple of the blocks, so
    // nothing is reset between calls. A line each: every thread finishing a tile counts two of
    // them, and on one shared line those counts cost as much as a small tile's pairs.
    static constexpr int kMaxBlocks = (kCapacity + 31) / 32;
    struct alignas(64) Finished {
        std::atomic<std::uint64_t> value{0};
    };
    Finished finished[kMaxPhases][kMaxBlocks];

    Instructions instructions;
    TileTable tiles;
    CForceTeam team;
    std::unique_ptr<CForceHelpers> helpers; // created at the first parallel call
    int maxThreads = 1;
};

CForceKernel::CForceKernel() : m_impl(std::make_unique<Impl>()) {}

CForceKernel::~CForceKernel() = default;

// Ids below kIdTable, the engine's, are checked against a table stamped per call, so nothing is
// cleared or allocated; the rest are sorted in reserved storage.
void CForceKernel::FindNamesakes(const CCelestialBody* bodies, int count) {
    Impl& k = *m_impl;
    k.Layout(count);
    if (++k.generation == 0) {
        std::fill(k.marks.begin(), k.marks.end(), Impl::IdMark{});
        k.generation = 1;
    }
    k.outliers.clear();
    for (int i = 0; i < count; ++i) {
        k.namesake[i] = 0;
    }
    for (int i = 0; i < count; ++i) {
        const int bodyId = bodies[i].GetId();
        if (bodyId < 0 || bodyId >= Impl::kIdTable) {
            k.outliers.emplace_back(bodyId, i);
            continue;
        }
        Impl::IdMark& mark = k.marks[bodyId];
        if (mark.generation == k.generation) {
            k.namesake[i] = 1;
            k.namesake[mark.index] = 1;
        } else {
            mark = {k.generation, i};
        }
    }
    std::sort(k.outliers.begin(), k.outliers.end());
    for (std::size_t j = 1; j < k.outliers.size(); ++j) {
        if (k.outliers[j].first == k.outliers[j - 1].first) {
            k.namesake[k.outliers[j].second] = 1;
            k.namesake[k.outliers[j - 1].second] = 1;
        }
    }
    // A tile compares ids only where one of its bodies has a namesake: elsewhere the only body
    // sharing an id is the body itself, never paired with itself.
    std::fill(k.blockNamesake.begin(), k.blockNamesake.end(), 0);
    for (int i = 0; i < count; ++i) {
        k.blockNamesake[i / k.block] |= k.namesake[i];
    }
}

int CForceKernel::TileCount() const {
    return static_cast<int>(m_impl->order.size());
}

// A row's follow-up runs as soon as the row is summed; a block's on the thread that finishes the
// last of the block's tiles, which has seen the others' partial sums through the count it adds to.
void CForceKernel::RunTiles(const Phase& phase, int first, int last) {
    const PairPhase& p = *static_cast<const PairPhase*>(phase.phase);
    Impl& k = *p.kernel->m_impl;
    Impl::Finished* finished = k.finished[phase.slot];
    const int count = p.sources.count;
    for (int t = first; t < last; ++t) {
        k.RunTile(p, t);
        if (k.rows) {
            p.then(p.thenArg, t * k.block, std::min((t + 1) * k.block, count));
            continue;
        }
        const auto [a, b] = k.order[t];
        for (const int block : {a, b}) {
            const std::uint64_t before = finished[block].value.fetch_add(1, std::memory_order_acq_rel);
            if ((before + 1) % static_cast<std::uint64_t>(k.blocks) == 0) {
                k.Reduce(block, count, p.withPotential);
                p.then(p.thenArg, block * k.block, std::min((block + 1) * k.block, count));
            }
            if (a == b) {
                break;
            }
        }
    }
}

void CForceKernel::RunThen(const Phase& phase, int first, int last) {
    const PairPhase& p = *static_cast<const PairPhase*>(phase.phase);
    p.then(p.thenArg, first, last);
}

CForceKernel::Pull CForceKernel::Pulled(int i, bool withPotential) const {
    const Impl& k = *m_impl;
    const double* sums = k.sums + i;
    return {sums[0], sums[k.sumStride], sums[2 * k.sumStride], withPotential ? sums[3 * k.sumStride] : 0.0};
}

int CForceKernel::ThreadsFor(int count, int requested) const {
    // Never more threads than tiles to share, nor than the cores but one.
    const int limit = std::max(1, std::min(m_impl->maxThreads, TilesFor(count)));
    if (requested > 0) {
        return std::min(requested, limit);
    }
    const long pairs = static_cast<long>(count) * (count - 1) / 2;
    if (pairs < kParallelPairs) {
        return 1;
    }
    // Rows take each pair twice: a thread for half as many.
    const long perThread = RowsFor(count) ? kPairsPerThread / 2 : kPairsPerThread;
    return static_cast<int>(std::clamp<long>(pairs / perThread, 1, limit));
}

void CForceKernel::SetYieldToDisplay(bool yield) {
    yieldToDisplay.store(yield, std::memory_order_relaxed);
}

CForceKernel::Instructions CForceKernel::GetInstructions() const {
    return m_impl->instructions;
}

bool CForceKernel::SetInstructions(Instructions instructions) {
    if (!Supports(instructions)) {
        return false;
    }
    m_impl->instructions = instructions;
    m_impl->tiles = TilesOf(instructions);
    return true;
}

void CForceKernel::RunPhaseList(int threads, Phase* phases, int phaseCount) {
    Impl& k = *m_impl;
    for (int slot = 0; slot < phaseCount; ++slot) {
        phases[slot].slot = slot;
    }
    if (threads > 1) {
        if (!k.helpers || k.helpers->Requested() != threads - 1) {
            k.helpers.reset();
            k.helpers =
                std::make_unique<CForceHelpers>(threads - 1, yieldToDisplay.load(std::memory_order_relaxed));
        }
        k.team.Begin(phaseCount, threads);
        auto job = [&](int self) { k.team.RunPhases(self, phases, phaseCount); };
        k.helpers->Run(job);
        return;
    }
    for (int phase = 0; phase < phaseCount; ++phase) {
        phases[phase].run(phases[phase], 0, phases[phase].count);
    }
}
