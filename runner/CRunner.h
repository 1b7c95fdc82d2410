#pragma once

#include <string>
#include <vector>

class CRunnerOptions;
class CRuvo01Doc;

// ruvo-run: loads a scenario through the document, runs it headless on the application's
// engine and prints the final state and its energy; or writes an example or a cluster.
// Main thread. Exit codes: 0 done, 1 the run failed or an output could not be written, 2 bad
// options, a bad input file or an output that cannot be created, 128 + n ended by signal n.
class CRunner {
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitRunFailed = 1;
    static constexpr int kExitBadInput = 2;
    static constexpr int kExitSignalBase = 128;

    CRunner() = default;
    virtual ~CRunner() = default;
    CRunner(const CRunner&) = delete;
    CRunner& operator=(const CRunner&) = delete;

    // args without the program name; returns the exit code.
    [[nodiscard]] int Main(const std::vector<std::string>& args);

private:
    [[nodiscard]] int RunScenario(const CRunnerOptions& options);
    [[nodiscard]] int WriteExample(const CRunnerOptions& options);
    [[nodiscard]] int WriteCluster(const CRunnerOptions& options);
    [[nodiscard]] int SaveMade(CRuvo01Doc& doc, const std::string& path);
};
