#pragma once

#include "sky/CSolarSystemEphemeris.h"

#include <set>
#include <string>
#include <vector>

// The command line of ruvo-run, parsed and checked before any file is touched, so a bad
// option never leaves a half-done output behind. Plain data; main thread.
class CRunnerOptions {
public:
    enum class Mode { Help, Version, Run, Cluster, Example };

    static constexpr long long kDefaultSteps = 1000;
    static constexpr int kMaxThreads = 1024;

    // Fills the fields from the arguments (without the program name): 0, or -1 with a message
    // in error naming the offending option.
    [[nodiscard]] int Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
    // "ruvo-run <version>", one line.
    static std::string VersionText();

    Mode m_mode = Mode::Help;
    // Run mode.
    std::string m_input;
    long long m_steps = kDefaultSteps;
    bool m_hasTimeStep = false;
    double m_timeStep = 0.0; // seconds
    std::string m_csvPath;
    long long m_every = 1;
    int m_threads = 0; // 0: the engine chooses
    // --integrator: without it the file's integrator, else Runge-Kutta 4.
    bool m_hasIntegrator = false;
    bool m_gaussRadau = false;     // --integrator radau
    bool m_mergeOnContact = false; // --fusionar; otherwise the scenario's own choice
    std::string m_savePath;
    // Cluster and example modes.
    int m_clusterCount = 0;
    unsigned long long m_seed = 1;
    std::string m_exampleName;
    // --fecha: the solar system at that date (UTC) instead of the bundled one.
    bool m_hasDate = false;
    CSolarSystemEphemeris::Date m_date;
    std::string m_outPath;

private:
    // The value of option name into its field: 0, or -1 with the message in error.
    [[nodiscard]] int TakeValue(const std::string& name, const std::string& value, std::string& error);
    // What --cluster or --example (given: seen holds the options given) allows beside it.
    [[nodiscard]] int CheckGeneration(const std::set<std::string>& seen,
                                      const std::vector<std::string>& positional, std::string& error);
    // What a run of a scenario file needs: one file, and no option of the other modes.
    [[nodiscard]] int CheckRun(const std::set<std::string>& seen, const std::vector<std::string>& positional,
                               std::string& error);
};
