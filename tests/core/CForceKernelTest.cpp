#include "core/CForceKernel.h"

#include "core/CCelestialBody.h"
#include "core/CClusterGenerator.h"
#include "core/CUsableCores.h"
#include "support/CgroupFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pull = CForceKernel::Pull;
using Instructions = CForceKernel::Instructions;

// Bodies as the integrators hand them to the kernel: structure of arrays, omitted bodies
// weightless.
struct Scene {
    explicit Scene(std::vector<CCelestialBody> list) : bodies(std::move(list)) {
        for (const CCelestialBody& body : bodies) {
            const CVector3 p = body.GetPosition();
            x.push_back(p.x);
            y.push_back(p.y);
            z.push_back(p.z);
            weight.push_back(body.GetOmit() ? 0.0 : body.GetMass());
            id.push_back(static_cast<double>(body.GetId()));
        }
    }
    CForceKernel::Sources Sources() const {
        return {x.data(), y.data(), z.data(), weight.data(), id.data(), static_cast<int>(bodies.size())};
    }
    std::vector<CCelestialBody> bodies;
    std::vector<double> x, y, z, weight, id;
};

// Every body's pull the plain way: each body over all sources in index order, one division by
// r^3 per source, the rules for close sources and namesakes written out.
std::vector<Pull> PlainPulls(const Scene& s) {
    const int n = static_cast<int>(s.bodies.size());
    std::vector<Pull> pulls(n);
    for (int i = 0; i < n; ++i) {
        Pull p{0.0, 0.0, 0.0, 0.0};
        for (int j = 0; j < n; ++j) {
            const double dx = s.x[i] - s.x[j];
            const double dy = s.y[i] - s.y[j];
            const double dz = s.z[i] - s.z[j];
            const double r2 = dx * dx + dy * dy + dz * dz;
            const double r = std::sqrt(r2);
            if (j == i || r <= CForceKernel::kMinDistance || s.id[j] == s.id[i]) {
                continue;
            }
            const double f = s.weight[j] / (r2 * r);
            p.x += dx * f;
            p.y += dy * f;
            p.z += dz * f;
            p.u += f * r2;
        }
        pulls[i] = p;
    }
    return pulls;
}

std::vector<Pull> KernelPulls(CForceKernel& kernel, const Scene& s, int threads, bool withPotential) {
    const int n = static_cast<int>(s.bodies.size());
    std::vector<Pull> pulls(n);
    kernel.FindNamesakes(s.bodies.data(), n);
    const auto read = [&](int i) { pulls[i] = kernel.Pulled(i, withPotential); };
    kernel.RunPhases(threads, n, kernel.Pairs(s.Sources(), withPotential, read));
    return pulls;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const Pull& a, const Pull& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.u, b.u);
}

// A cluster with what takes the other paths of the loop: an omitted body, namesakes (which do
// not pull each other), a pair closer than the minimum distance, and two coincident bodies.
std::vector<CCelestialBody> Cluster(int count, unsigned seed) {
    std::vector<CCelestialBody> bodies;
    EXPECT_EQ(count, CClusterGenerator::Generate(count, seed, bodies));
    if (count >= 8) {
        bodies[1].SetOmit(1);
        bodies[3].SetId(bodies[count - 2].GetId());
        bodies[4].SetPosition(bodies[5].GetPosition() + CVector3(0.004, 0.0, 0.0));
        bodies[6].SetPosition(bodies[7].GetPosition());
    }
    return bodies;
}

} // namespace

// Each pair taken once gives every body the sum the plain loop gives, up to the order of the
// additions, on every instruction set the processor has; and bit for bit the same sums whatever
// the number of threads, in scenes of one row, of many rows and of many tiles.
TEST(CForceKernel, PairsTakenOnceAgreeWithThePlainLoopWhateverTheThreads) {
    for (int count : {1, 2, 10, 17, 150, 300, 600, 1000}) {
        SCOPED_TRACE(count);
        const Scene scene(Cluster(count, 40 + count));
        const std::vector<Pull> plain = PlainPulls(scene);
        for (Instructions set : {Instructions::Baseline, Instructions::Wide, Instructions::WideFused}) {
            SCOPED_TRACE(static_cast<int>(set));
            CForceKernel kernel;
            if (!kernel.SetInstructions(set)) {
                continue;
            }
            const std::vector<Pull> one = KernelPulls(kernel, scene, 1, true);
            for (int i = 0; i < count; ++i) {
                const Pull& a = one[i];
                const Pull& b = plain[i];
                const double size = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
                const double error = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                                               (a.z - b.z) * (a.z - b.z));
                ASSERT_LE(error, 1e-14 * size) << i;
                ASSERT_LE(std::fabs(a.u - b.u), 1e-14 * b.u) << i;
            }
            for (int threads : {2, 8, 14}) {
                SCOPED_TRACE(threads);
                const std::vector<Pull> many = KernelPulls(kernel, scene, threads, true);
                for (int i = 0; i < count; ++i) {
                    ASSERT_TRUE(SameBits(many[i], one[i])) << i;
                }
            }
            // Without the potential the pulls are those of the evaluation with it.
            const std::vector<Pull> bare = KernelPulls(kernel, scene, 8, false);
            for (int i = 0; i < count; ++i) {
                ASSERT_TRUE(SameBits(bare[i].x, one[i].x) && SameBits(bare[i].y, one[i].y) &&
                            SameBits(bare[i].z, one[i].z))
                    << i;
            }
        }
    }
}

// The pairs that must not pull: coincident bodies, bodies closer than the minimum distance and
// namesakes, each alone with one body that does pull, whose pull is then the whole sum.
TEST(CForceKernel, PairsThatDoNotPull) {
    struct Case {
        const char* what;
        CVector3 second;
        int secondId;
    };
    const Case cases[] = {
        {"coincident", {0, 0, 0}, 1},
        {"closer than the minimum distance", {0.005, 0, 0}, 1},
        {"namesakes", {10, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CCelestialBody> bodies(3);
        bodies[0].SetId(0);
        bodies[0].SetMass(2e20);
        bodies[1].SetId(c.secondId);
        bodies[1].SetMass(3e20);
        bodies[1].SetPosition(c.second);
        bodies[2].SetId(2);
        bodies[2].SetMass(5e20);
        bodies[2].SetPosition({0, 100, 0});
        const Scene scene(bodies);
        CForceKernel kernel;
        const std::vector<Pull> pulls = KernelPulls(kernel, scene, 1, true);
        // Body 0 feels body 2 only, at (0, -100, 0) from it.
        EXPECT_DOUBLE_EQ(pulls[0].x, 0.0);
        EXPECT_DOUBLE_EQ(pulls[0].y, 5e20 * -100.0 / 1e6);
        EXPECT_DOUBLE_EQ(pulls[0].u, 5e20 / 100.0);
        EXPECT_DOUBLE_EQ(pulls[1].u, 5e20 / (bodies[1].GetPosition() - bodies[2].GetPosition()).Length());
        EXPECT_DOUBLE_EQ(pulls[2].u,
                         2e20 / 100.0 + 3e20 / (bodies[1].GetPosition() - bodies[2].GetPosition()).Length());
    }
}

// Each thread takes its own share of a phase's chunks first and then what is left of the others':
// every body still runs exactly once in every phase and sees what the phase before wrote for any
// body, with teams smaller than the chunks, larger than them, and larger than the cores (whose
// late helpers leave their share to the others), and a pair phase gives the bits of one thread.
TEST(CForceKernel, EveryBodyOnceInEveryPhaseWhateverTheTeam) {
    for (int count : {1, 9, 17, 300}) {
        SCOPED_TRACE(count);
        const Scene scene(Cluster(count, 7 + count));
        CForceKernel kernel;
        const std::vector<Pull> one = KernelPulls(kernel, scene, 1, true);
        for (int threads : {2, 3, 14, 40, 80}) {
            SCOPED_TRACE(threads);
            for (int round = 0; round < 3; ++round) {
                std::vector<std::atomic<int>> first(count), last(count);
                std::vector<int> value(count, 0), next(count, -1);
                const auto write = [&](int i) {
                    first[i].fetch_add(1);
                    value[i] = i + 1;
                };
                // Reads another body's value, written in the phase before by whichever thread.
                const auto read = [&](int i) { next[i] = value[(i + 1) % count]; };
                const auto tally = [&](int i) { last[i].fetch_add(1); };
                kernel.RunPhases(threads, count, write, read, tally);
                for (int i = 0; i < count; ++i) {
                    ASSERT_EQ(first[i].load(), 1) << i;
                    ASSERT_EQ(last[i].load(), 1) << i;
                    ASSERT_EQ(next[i], (i + 1) % count + 1) << i;
                }
            }
            const std::vector<Pull> many = KernelPulls(kernel, scene, threads, true);
            for (int i = 0; i < count; ++i) {
                ASSERT_TRUE(SameBits(many[i], one[i])) << i;
            }
        }
    }
}

// A thread count asked for is honoured from a few tiles of pairs up, as far as the cores allow;
// ten bodies make one row, which one thread takes. The automatic count starts at one thread for
// a handful of bodies, grows with the pairs and stays within the cores this process may use, one
// left over.
TEST(CForceKernel, ThreadsFollowTheRequestAndTheWork) {
    const CForceKernel kernel;
    const int cores = CUsableCores::Count();
    ASSERT_GE(cores, 1);
    const int most = std::max(1, cores - 1);
    for (int count : {50, 150, 300, 1000}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(kernel.ThreadsFor(count, 1), 1);
        EXPECT_EQ(kernel.ThreadsFor(count, 2), std::min(2, most));
        EXPECT_EQ(kernel.ThreadsFor(count, 3), std::min(3, most));
        EXPECT_LE(kernel.ThreadsFor(count, 1000), most);
        const int automatic = kernel.ThreadsFor(count, 0);
        EXPECT_GE(automatic, 1);
        EXPECT_LE(automatic, most);
    }
    EXPECT_EQ(kernel.ThreadsFor(10, 4), 1);
    EXPECT_EQ(kernel.ThreadsFor(10, 0), 1);
    // A hundred bodies are still quicker on one thread than on any team.
    EXPECT_EQ(kernel.ThreadsFor(100, 0), 1);
    EXPECT_LE(kernel.ThreadsFor(150, 0), kernel.ThreadsFor(300, 0));
    EXPECT_LE(kernel.ThreadsFor(300, 0), kernel.ThreadsFor(1000, 0));
    EXPECT_GE(kernel.ThreadsFor(1000, 0), std::min(most, 8));
}

namespace {

// The nice value of every thread of this process but the calling one, by thread id.
std::map<id_t, int> OtherThreadsNice() {
    std::map<id_t, int> nice;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const auto tid = static_cast<id_t>(std::stoi(task.path().filename().string()));
        if (tid == static_cast<id_t>(gettid())) {
            continue;
        }
        errno = 0;
        const int value = getpriority(PRIO_PROCESS, tid);
        if (errno == 0) {
            nice[tid] = value;
        }
    }
    return nice;
}

} // namespace

// Asked to yield to the display, a team's helpers run kYieldNice below the thread that started
// them, which keeps its own priority; otherwise they run level with it.
TEST(CForceKernel, HelpersYieldToTheDisplayOnlyWhenAsked) {
    const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (own + CForceKernel::kYieldNice > 19) {
        GTEST_SKIP() << "already too low to go lower";
    }
    const Scene scene(Cluster(300, 7));
    for (const bool yield : {false, true}) {
        SCOPED_TRACE(yield);
        CForceKernel::SetYieldToDisplay(yield);
        const std::map<id_t, int> before = OtherThreadsNice();
        CForceKernel kernel;
        const std::vector<Pull> pulls = KernelPulls(kernel, scene, 4, false);
        // The team's three helpers: threads that were not there before.
        std::vector<int> helpers;
        for (const auto& [tid, nice] : OtherThreadsNice()) {
            if (before.count(tid) == 0) {
                helpers.push_back(nice);
            }
        }
        EXPECT_EQ(helpers, std::vector<int>(3, yield ? own + CForceKernel::kYieldNice : own));
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), own);
        // The team's work is the same at either priority.
        const std::vector<Pull> alone = KernelPulls(kernel, scene, 1, false);
        for (std::size_t i = 0; i < pulls.size(); ++i) {
            ASSERT_TRUE(SameBits(pulls[i], alone[i])) << i;
        }
    }
    CForceKernel::SetYieldToDisplay(false);
}

TEST(CForceKernel, ReadsTheCpuQuotaOfTheGroupAndItsAncestors) {
    struct Case {
        const char* name;
        std::string selfCgroup;
        std::vector<std::pair<std::string, std::string>> files; // below the cgroup root
        int cores;                                              // 0: no quota
    };
    const std::string v1Lines = "9:name=systemd:/\n5:cpu,cpuacct:/docker/abc\n4:memory:/docker/abc\n0::/\n";
    const Case cases[] = {
        {"v2 whole cores", "0::/app\n", {{"app/cpu.max", "400000 100000\n"}}, 4},
        {"v2 a part of a core rounds up", "0::/app\n", {{"app/cpu.max", "150000 100000\n"}}, 2},
        {"v2 less than a core is one", "0::/app\n", {{"app/cpu.max", "20000 100000\n"}}, 1},
        {"v2 max", "0::/app\n", {{"app/cpu.max", "max 100000\n"}, {"cpu.max", "max 100000\n"}}, 0},
        {"v2 parent binds an unlimited child",
         "0::/a/b\n",
         {{"a/cpu.max", "300000 100000\n"}, {"a/b/cpu.max", "max 100000\n"}},
         3},
        {"v2 the smaller of child and parent",
         "0::/a/b\n",
         {{"a/cpu.max", "800000 100000\n"}, {"a/b/cpu.max", "200000 100000\n"}},
         2},
        {"v1 quota",
         v1Lines,
         {{"cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "250000\n"},
          {"cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}},
         3},
        {"v1 mounted as cpu",
         v1Lines,
         {{"cpu/docker/abc/cpu.cfs_quota_us", "100000\n"}, {"cpu/docker/abc/cpu.cfs_period_us", "100000\n"}},
         1},
        {"v1 no quota",
         v1Lines,
         {{"cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "-1\n"},
          {"cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}},
         0},
        {"v1 quota without a period", v1Lines, {{"cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "100000\n"}}, 0},
        {"not numbers", "0::/\n", {{"cpu.max", "mucho 100000\n"}}, 0},
        {"trailing garbage", "0::/\n", {{"cpu.max", "200000x 100000\n"}}, 0},
        {"zero period", "0::/\n", {{"cpu.max", "200000 0\n"}}, 0},
        {"no files", v1Lines, {}, 0},
        {"no cgroup file", "", {{"cpu.max", "200000 100000\n"}}, 0},
        {"malformed lines", "nonsense\n5:cpu\n", {{"cpu/cpu.cfs_quota_us", "100000\n"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CgroupFolder folder;
        if (!c.selfCgroup.empty()) {
            folder.Write("proc-self-cgroup", c.selfCgroup);
        }
        for (const auto& [file, text] : c.files) {
            folder.Write("cgroup/" + file, text);
        }
        EXPECT_EQ(CUsableCores::ReadCgroupCores(folder.SelfCgroup(), folder.Root()), c.cores);
    }
}
