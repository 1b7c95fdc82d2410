#include "runner/CRunner.h"

#include "core/CNumberText.h"
#include "document/CAtomicFile.h"
#include "document/CFileError.h"
#include "document/CRegularFile.h"
#include "document/CRuvo01Doc.h"
#include "document/CScenarioFile.h"
#include "runner/CCsvStateWriter.h"
#include "runner/CEnergyMeter.h"
#include "runner/CExampleScenarios.h"
#include "runner/CRunnerOptions.h"
#include "runner/CScenarioRun.h"
#include "runner/CStderrSink.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the outputs stand, which is what a signal does: before any output file is open it simply
// ends the process, whatever it is doing (reading a large scenario, say); while one may be open it
// only marks the command as interrupted, for the main thread to finish or drop the file; once an
// example or a cluster is written whole it ends the process again, the file kept.
constexpr int kNoOutputYet = 0;
constexpr int kOutputOpen = 1;
constexpr int kOutputWritten = 2;
std::atomic<int> g_outputs{kNoOutputYet};
std::atomic<bool> g_interrupted{false};
std::atomic<int> g_signal{SIGINT}; // the first signal taken, for the exit code
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler needs lock-free flags");

// Every signal whose default would end the process without a word and leave a temporary file:
// a closed terminal, a reader of the pipe gone, Ctrl+\\, and the user's own.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2};

// As a shell reports a process a signal ended.
int InterruptedExit() {
    return CRunner::kExitSignalBase + g_signal.load();
}

void ExitInterrupted(int signal, const char* text, std::size_t length) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, length);
    ::_exit(CRunner::kExitSignalBase + signal);
}

constexpr char kNothingWritten[] = "ruvo-run: interrumpido; no se ha escrito ninguna salida\n";
constexpr char kWritten[] = "ruvo-run: interrumpido\n";

extern "C" void OnInterrupt(int signal) {
    switch (g_outputs.load()) {
    case kNoOutputYet:
        ExitInterrupted(signal, kNothingWritten, sizeof kNothingWritten - 1);
        break;
    case kOutputWritten:
        ExitInterrupted(signal, kWritten, sizeof kWritten - 1);
        break;
    default:
        if (!g_interrupted.exchange(true)) {
            g_signal.store(signal);
        }
        break;
    }
}

// For the tests: RUVO_RUN_STOP_AT names a moment of writing an example or a cluster at which the
// runner stops itself (SIGSTOP), so that a signal sent to it while it is stopped is taken at that
// moment and no other: "start" (handlers in place), "built" (the document made, no file open yet),
// "writing" (the temporary file open, empty) or "written" (the file in place, the command done);
// and for a run, "printing" (its outputs in place, the final state about to be printed).
void StopIfAskedAt(const char* moment) {
    const char* asked = std::getenv("RUVO_RUN_STOP_AT");
    if (asked != nullptr && std::strcmp(asked, moment) == 0) {
        std::raise(SIGSTOP);
    }
}

void StopIfAskedWhileWriting(int) {
    StopIfAskedAt("writing");
}

// Ctrl+C, a kill or a hang-up stops the process in any phase; once an output file is open, it
// stops the engine cleanly instead, so no temporary file is left behind.
void InstallInterruptHandlers() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // One handler at a time: the first signal names the exit code.
    for (const int signal : kEndingSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : kEndingSignals) {
        sigaction(signal, &action, nullptr);
    }
}

void Complain(const std::string& text) {
    std::fprintf(stderr, "ruvo-run: %s\n", text.c_str());
}

// An output the atomic writer could not create now is refused before anything runs: a run of an
// hour must not end in "cannot write". The probe's temporary file is removed before a signal can
// end the process.
int CheckWritableTarget(const std::string& path, std::string& error) {
    g_outputs.store(kOutputOpen);
    int reason = 0;
    const int checked = CAtomicFile::Check(path, reason);
    g_outputs.store(kNoOutputYet);
    if (g_interrupted.load()) {
        ExitInterrupted(g_signal.load(), kNothingWritten, sizeof kNothingWritten - 1);
    }
    if (checked != 0) {
        error = "no se puede grabar el fichero " + path + ": " + CFileError::Text(reason);
        return -1;
    }
    return 0;
}

int CheckReadableFile(const std::string& path, std::string& error) {
    int reason = 0;
    const int fd = CRegularFile::OpenForReading(path, reason);
    if (fd < 0) {
        error = "no se puede abrir el fichero " + path + ": " + CFileError::Text(reason);
        return -1;
    }
    close(fd);
    return 0;
}

// Prints text on standard output and makes sure it got there: a full disk or a closed pipe is
// said, never a silent exit status.
int PrintOut(const std::string& text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (written && std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return 0;
    }
    const int reason = errno != 0 ? errno : EIO;
    std::clearerr(stdout);
    Complain("no se puede escribir la salida estándar: " + CFileError::Text(reason));
    return -1;
}

// Whether two paths name the same file, existing or not (a path that does not exist yet is
// compared by its absolute, normalised form).
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) {
        return true;
    }
    std::error_code leftError;
    std::error_code rightError;
    const std::filesystem::path left = std::filesystem::weakly_canonical(a, leftError);
    const std::filesystem::path right = std::filesystem::weakly_canonical(b, rightError);
    return !leftError && !rightError && left == right;
}

void PrintBodies(const CBodyList& state, std::string& out) {
    auto guard = state.Lock();
    for (int i = 0; i < state.GetCount(); ++i) {
        const CCelestialBody* body = state.GetPtrAt(i);
        const CVector3 p = body->GetPosition();
        const CVector3 v = body->GetVelocity();
        out += body->GetNameText();
        for (double value : {p.GetX(), p.GetY(), p.GetZ(), v.GetX(), v.GetY(), v.GetZ()}) {
            out += ' ';
            out += CNumberText::Exact(value);
        }
        out += '\n';
    }
}

} // namespace

int CRunner::Main(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fputs(CRunnerOptions::Usage().c_str(), stderr);
        return kExitBadInput;
    }
    CRunnerOptions options;
    std::string error;
    if (options.Parse(args, error) != 0) {
        Complain(error);
        Complain("véase ruvo-run --help");
        return kExitBadInput;
    }
    switch (options.m_mode) {
    case CRunnerOptions::Mode::Help:
        return PrintOut(CRunnerOptions::Usage()) == 0 ? kExitOk : kExitRunFailed;
    case CRunnerOptions::Mode::Version:
        return PrintOut(CRunnerOptions::VersionText()) == 0 ? kExitOk : kExitRunFailed;
    case CRunnerOptions::Mode::Example:
        return WriteExample(options);
    case CRunnerOptions::Mode::Cluster:
        return WriteCluster(options);
    case CRunnerOptions::Mode::Run:
        break;
    }
    return RunScenario(options);
}

int CRunner::WriteExample(const CRunnerOptions& options) {
    // Building the document writes nothing, so a signal until the file is opened just ends it.
    InstallInterruptHandlers();
    StopIfAskedAt("start");
    const std::vector<std::string> names = CExampleScenarios::Names();
    std::string error;
    if (std::find(names.begin(), names.end(), options.m_exampleName) == names.end()) {
        Complain("no hay ningún ejemplo llamado " + options.m_exampleName + " (hay " +
                 CExampleScenarios::NameList() + ")");
        return kExitBadInput;
    }
    if (CheckWritableTarget(options.m_outPath, error) != 0) {
        Complain(error);
        return kExitBadInput;
    }
    CStderrSink sink;
    const std::unique_ptr<CRuvo01Doc> doc =
        options.m_hasDate ? CExampleScenarios::MakeSolarSystemAt(options.m_date, error)
                          : CExampleScenarios::MakeExample(options.m_exampleName, error);
    if (doc == nullptr) {
        Complain(error);
        return kExitRunFailed;
    }
    return SaveMade(*doc, options.m_outPath);
}

int CRunner::WriteCluster(const CRunnerOptions& options) {
    InstallInterruptHandlers();
    StopIfAskedAt("start");
    std::string error;
    if (CheckWritableTarget(options.m_outPath, error) != 0) {
        Complain(error);
        return kExitBadInput;
    }
    CStderrSink sink;
    const std::unique_ptr<CRuvo01Doc> doc =
        CExampleScenarios::MakeCluster(options.m_clusterCount, options.m_seed, error);
    if (doc == nullptr) {
        Complain(error);
        return kExitRunFailed;
    }
    return SaveMade(*doc, options.m_outPath);
}

int CRunner::SaveMade(CRuvo01Doc& doc, const std::string& path) {
    // From here a temporary file may exist: a signal only marks the write as interrupted, and
    // the atomic writer either finishes the file or removes it.
    g_outputs.store(kOutputOpen);
    StopIfAskedAt("built");
    if (g_interrupted.load()) {
        Complain("interrumpido; no se ha escrito ninguna salida");
        return InterruptedExit();
    }
    std::string error;
    CAtomicFile::SetOpenedHook(&StopIfAskedWhileWriting);
    const int saved = CExampleScenarios::Save(doc, path, error);
    CAtomicFile::SetOpenedHook(nullptr);
    if (saved != 0) {
        if (!error.empty()) {
            Complain(error);
        }
    } else {
        // Whole: a signal from now on, until the process is gone, ends it at once as interrupted.
        g_outputs.store(kOutputWritten);
    }
    // A signal during the write: the file, if written, is complete; the command still counts as
    // interrupted.
    if (g_interrupted.load()) {
        Complain("interrumpido");
        return InterruptedExit();
    }
    if (saved != 0) {
        return kExitRunFailed;
    }
    StopIfAskedAt("written");
    return kExitOk;
}

namespace {

// The input must open and every output be creatable before the scenario is read.
int CheckRunFiles(const CRunnerOptions& options) {
    std::string error;
    if (CheckReadableFile(options.m_input, error) != 0) {
        Complain(error);
        return CRunner::kExitBadInput;
    }
    for (const std::string* target : {&options.m_csvPath, &options.m_savePath}) {
        if (!target->empty() && CheckWritableTarget(*target, error) != 0) {
            Complain(error);
            return CRunner::kExitBadInput;
        }
    }
    // The CSV would replace the scenario it was made from, or the saved final state.
    if (!options.m_csvPath.empty() &&
        (SameFile(options.m_csvPath, options.m_input) || SameFile(options.m_csvPath, options.m_savePath))) {
        Complain("--csv no puede escribir en el fichero de entrada ni en el de --save: " + options.m_csvPath);
        return CRunner::kExitBadInput;
    }
    return CRunner::kExitOk;
}

// Reads the scenario into a new doc; every problem found is said, with its line where it has one.
int LoadInput(CRuvo01Doc& doc, const std::string& input, CStderrSink& sink) {
    doc.OnNewDocument();
    // The reader's messages are held back and printed with the line where reading failed.
    sink.SetHolding(true);
    const int loaded = doc.LoadScenario(input);
    sink.SetHolding(false);
    const std::vector<std::string> held = sink.TakeHeld();
    const std::vector<CRuvo01Doc::FileProblem>& problems = doc.GetLastFileProblems();
    if (loaded != 0 && doc.GetLastReadError() == CScenarioFile::kReadTooLarge) {
        Complain("no se puede abrir el fichero " + input + ": pasa de 64 MiB, no es un escenario");
        return CRunner::kExitBadInput;
    }
    if (loaded != 0 && doc.GetLastReadError() == CScenarioFile::kReadNotRegular) {
        Complain("no se puede abrir el fichero " + input + ": no es un fichero normal");
        return CRunner::kExitBadInput;
    }
    if (!problems.empty()) {
        for (const CRuvo01Doc::FileProblem& problem : problems) {
            const std::string where = problem.line > 0 ? input + ":" + std::to_string(problem.line) : input;
            Complain(where + ": " + problem.message);
        }
        return CRunner::kExitBadInput;
    }
    if (!held.empty()) {
        for (const std::string& text : held) {
            Complain(input + ": " + text);
        }
        return CRunner::kExitBadInput;
    }
    if (loaded != 0) {
        Complain("no se puede abrir el fichero " + input);
        return CRunner::kExitBadInput;
    }
    return CRunner::kExitOk;
}

int ApplyTimeStep(CRuvo01Doc& doc, const CRunnerOptions& options) {
    if (!options.m_hasTimeStep) {
        return CRunner::kExitOk;
    }
    // In seconds, so the engine steps by exactly the given number.
    CTimeMeasure step;
    step.SetUnit(CTimeMeasure::kSeconds);
    step.SetValue(options.m_timeStep);
    if (doc.SetTimeStep(step) != 0) {
        Complain("--dt no es un paso de tiempo que se pueda usar: " + CNumberText::Exact(options.m_timeStep));
        return CRunner::kExitBadInput;
    }
    return CRunner::kExitOk;
}

// What the run leaves for the report: the state it started from and how far it went.
struct RunTally {
    CBodyList start;
    double startEnergy = 0.0; // J
    long long steps = 0;
    double wallSeconds = 0.0;
};

// Sets the engine up as the options ask, measures the starting state and runs every step, the
// CSV rows written as they come. kExitOk only when the run did all its steps.
int RunSteps(CRuvo01Doc& doc, const CRunnerOptions& options, CCsvStateWriter& csv, CEnergyMeter& meter,
             RunTally& tally) {
    CSimulation& engine = doc.GetSimulation();
    engine.SetThreadCount(options.m_threads);
    // Through the document, so that --save keeps the integrator the run used; without the option
    // the file's choice stands.
    if (options.m_hasIntegrator) {
        // No run is in progress yet, so the document takes it.
        (void)doc.SetIntegratorChoice(options.m_gaussRadau ? CSimulation::IntegratorChoice::kGaussRadau15
                                                           : CSimulation::IntegratorChoice::kRungeKutta4);
    }
    meter.SetThreadCount(options.m_threads);
    if (options.m_mergeOnContact) {
        doc.SetMergeOnContact(true);
    }

    tally.start.CopyFrom(engine.GetWorkingList());
    tally.start.SetTime(0.0);
    if (meter.Evaluate(tally.start, tally.startEnergy) != 0) {
        Complain("el escenario tiene más cuerpos de los que se pueden calcular");
        return CRunner::kExitBadInput;
    }
    if (!options.m_csvPath.empty()) {
        // A failed write is kept by the writer and reported at its commit.
        static_cast<void>(csv.WriteState(0, tally.start));
    }

    if (options.m_steps > 0) {
        CScenarioRun run;
        run.SetThreadCount(options.m_threads);
        run.SetCsv(options.m_csvPath.empty() ? nullptr : &csv, options.m_every);
        run.SetInterruptFlag(&g_interrupted);
        const int executed = run.Execute(doc, options.m_steps);
        tally.steps = run.GetStatesReceived();
        tally.wallSeconds = run.GetWallSeconds();
        if (executed != 0) {
            g_interrupted.store(true);
        }
        // Said as the status bar says it, beside the report rather than in it.
        for (const CSimulation::MergeEvent& merge : engine.TakeMerges()) {
            Complain(CSimulation::MergeMessage(merge));
        }
    }
    if (g_interrupted.load()) {
        Complain("interrumpido; no se ha escrito ninguna salida");
        return InterruptedExit(); // the CSV writer removes its temporary file
    }
    if (engine.EndedOnNonFiniteState()) {
        return CRunner::kExitRunFailed; // the engine has said which body, on standard error
    }
    if (tally.start.GetCount() > 0 && tally.steps != options.m_steps) {
        Complain("la ejecución acabó tras " + std::to_string(tally.steps) + " de " +
                 std::to_string(options.m_steps) + " pasos; no se ha escrito ninguna salida");
        return CRunner::kExitRunFailed;
    }
    return CRunner::kExitOk;
}

// The final state, then the time, steps, energy and its drift since the start, and the speed.
std::string FinalReport(const CSimulation& engine, const RunTally& tally, CEnergyMeter& meter) {
    CBodyList end;
    end.CopyFrom(engine.GetWorkingList());
    double endEnergy = 0.0;
    // The start state, with as many bodies, was evaluated.
    static_cast<void>(meter.Evaluate(end, endEnergy));
    const double startEnergy = tally.startEnergy;
    const double drift =
        startEnergy != 0.0 ? (endEnergy - startEnergy) / std::fabs(startEnergy) : endEnergy - startEnergy;

    std::string text;
    PrintBodies(end, text);
    text += "time=" + CNumberText::Exact(engine.GetSimulatedTime());
    text += " steps=" + std::to_string(tally.steps);
    text += " energy=" + CNumberText::Exact(endEnergy);
    text += " drift=" + CNumberText::Exact(drift) + "\n";
    const double wallSeconds = tally.wallSeconds;
    text += "steps_per_second=" +
            CNumberText::Brief(wallSeconds > 0.0 ? static_cast<double>(tally.steps) / wallSeconds : 0.0) +
            "\n";
    return text;
}

// Puts the CSV and the saved final state in place; kExitRunFailed when either could not be.
int WriteOutputs(const CRunnerOptions& options, CCsvStateWriter& csv, CRuvo01Doc& doc) {
    std::string error;
    int status = CRunner::kExitOk;
    if (!options.m_csvPath.empty() && csv.Commit(error) != 0) {
        Complain(error);
        status = CRunner::kExitRunFailed;
    }
    // The document has said why on standard error.
    if (!options.m_savePath.empty() && doc.SaveScenario(options.m_savePath) != 0) {
        status = CRunner::kExitRunFailed;
    }
    return status;
}

} // namespace

int CRunner::RunScenario(const CRunnerOptions& options) {
    // Before any temporary file exists, so that no signal can end the process and leave one.
    InstallInterruptHandlers();
    if (const int checked = CheckRunFiles(options); checked != kExitOk) {
        return checked;
    }
    CStderrSink sink;
    // The document holds the engine, a 1000-body integrator and ten states: too big for the stack.
    auto doc = std::make_unique<CRuvo01Doc>();
    if (const int loaded = LoadInput(*doc, options.m_input, sink); loaded != kExitOk) {
        return loaded;
    }
    if (const int stepSet = ApplyTimeStep(*doc, options); stepSet != kExitOk) {
        return stepSet;
    }

    CCsvStateWriter csv;
    // From here on an output may be open: a signal stops the run instead, and is looked at below.
    g_outputs.store(kOutputOpen);
    std::string error;
    if (!options.m_csvPath.empty() && csv.Open(options.m_csvPath, error) != 0) {
        Complain(error);
        return kExitBadInput;
    }
    CEnergyMeter meter;
    RunTally tally;
    if (const int ran = RunSteps(*doc, options, csv, meter, tally); ran != kExitOk) {
        return ran;
    }
    CSimulation& engine = doc->GetSimulation();
    // The budget ended the run as a pause; stopping now changes only the run state.
    engine.RequestStop();
    const std::string text = FinalReport(engine, tally, meter);

    // A signal since the run ended: nothing is kept yet.
    if (g_interrupted.load()) {
        Complain("interrumpido; no se ha escrito ninguna salida");
        return InterruptedExit();
    }
    int status = WriteOutputs(options, csv, *doc);
    // The outputs are complete: from now on a signal ends the process at once, with 128+n, so none
    // can slip in after the last look at the flag. One taken while they were written counts too.
    g_outputs.store(kOutputWritten);
    if (g_interrupted.load()) {
        Complain("interrumpido");
        return InterruptedExit();
    }
    StopIfAskedAt("printing");
    if (PrintOut(text) != 0) {
        status = kExitRunFailed;
    }
    return status;
}
