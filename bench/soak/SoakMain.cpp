// The soak: thousands of run cycles (run, pause, single step, resume, stop, abort, recording,
// edits, deletes and inserts during a run) on scenes of 40 and 200 bodies, every cycle checked,
// with the cycle rate and the resident memory at the start, after 100 cycles and at the end; then
// the memory a large recording holds and what is left of it once it is cleared.
//
//   ruvo_soak [cycles] [--seed N] [--record-steps N] [--threads N]
//
// Exits 1 when any cycle broke an invariant (the first few are printed), 2 on a bad argument.

#include "support/CRunSoak.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

constexpr int kDefaultCycles = 20000;
constexpr int kDefaultRecordSteps = 5000;
constexpr int kEarlyCycles = 100;
constexpr int kFailuresShown = 10;
constexpr int kRecordedBodies = 200;

// Resident set of this process (MB), from the kernel's page counts.
double ResidentMegabytes() {
    unsigned long long sizePages = 0;
    unsigned long long residentPages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return -1.0;
    }
    const int read = std::fscanf(statm, "%llu %llu", &sizePages, &residentPages);
    std::fclose(statm);
    if (read != 2) {
        return -1.0;
    }
    return static_cast<double>(residentPages) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

template <typename T> bool ParseWhole(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

int Usage() {
    std::fprintf(stderr, "uso: ruvo_soak [ciclos] [--seed N] [--record-steps N] [--threads N]\n");
    return 2;
}

void ShowFailure(const CRunSoak::Cycle& cycle) {
    std::printf("ciclo %d (%s):\n", cycle.number, cycle.commands.c_str());
    for (const std::string& problem : cycle.problems) {
        std::printf("  %s\n", problem.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    int cycles = kDefaultCycles;
    int recordSteps = kDefaultRecordSteps;
    CRunSoak::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            if (!ParseWhole(argv[++i], options.seed)) {
                return Usage();
            }
        } else if (arg == "--record-steps" && i + 1 < argc) {
            if (!ParseWhole(argv[++i], recordSteps)) {
                return Usage();
            }
        } else if (arg == "--threads" && i + 1 < argc) {
            if (!ParseWhole(argv[++i], options.threads)) {
                return Usage();
            }
        } else if (!ParseWhole(arg, cycles)) {
            return Usage();
        }
    }

    const double atStart = ResidentMegabytes();
    double early = 0.0;
    int failures = 0;
    const auto started = std::chrono::steady_clock::now();
    {
        CRunSoak soak(options);
        for (int i = 1; i <= cycles; ++i) {
            const CRunSoak::Cycle cycle = soak.RunCycle();
            if (!cycle.problems.empty() && ++failures <= kFailuresShown) {
                ShowFailure(cycle);
            }
            if (i == kEarlyCycles) {
                early = ResidentMegabytes();
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double atEnd = ResidentMegabytes();
        std::printf("semilla %llu, escenas de 40 y 200 cuerpos, hilos de calculo %s\n",
                    static_cast<unsigned long long>(options.seed),
                    options.threads > 0 ? std::to_string(options.threads).c_str() : "automatico");
        std::printf("%d ciclos en %.1f s: %.1f ciclos/s\n", cycles, seconds,
                    seconds > 0.0 ? cycles / seconds : 0.0);
        if (cycles >= kEarlyCycles) {
            std::printf("memoria residente: %.1f MB al inicio, %.1f MB tras %d ciclos, %.1f MB al final\n",
                        atStart, early, kEarlyCycles, atEnd);
        } else {
            std::printf("memoria residente: %.1f MB al inicio, %.1f MB al final\n", atStart, atEnd);
        }

        if (recordSteps > 0) {
            const CRunSoak::Cycle recorded = soak.RecordSteps(kRecordedBodies, recordSteps);
            const double withRecording = ResidentMegabytes();
            const int records = soak.GetDocument().GetSimulation().GetHistoryCount();
            // Loading the next scene empties the history, as opening a file does.
            soak.LoadNextScene();
            const double cleared = ResidentMegabytes();
            if (!recorded.problems.empty() && ++failures <= kFailuresShown) {
                ShowFailure(recorded);
            }
            std::printf("grabacion de %d pasos de %d cuerpos: %.1f MB; vaciada: %.1f MB\n", records,
                        kRecordedBodies, withRecording, cleared);
        }
    }
    if (failures > 0) {
        std::printf("%d ciclos fallaron\n", failures);
        return 1;
    }
    return 0;
}
