#include "support/CRunSoak.h"

#include "core/CSimulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// How often each command occurs in cycle logs, without its numbers ("editar 5" is an "editar").
void CountCommands(const std::string& log, std::map<std::string, int>& counts) {
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = std::min(log.find(", ", start), log.size());
        const std::string command = log.substr(start, end - start);
        ++counts[command.substr(0, command.find_last_not_of("0123456789- ") + 1)];
        start = end + 2;
    }
}

} // namespace

// Two hundred cycles of the soak through the run threads, alternating scenes of 40 and 200
// bodies: every cycle's invariants hold, and the mix did reach every command it claims to.
TEST(CRunSoakThreads, EveryCycleKeepsItsInvariants) {
    CRunSoak::Options options;
    options.seed = 20261222;
    options.sceneSizes = {40, 200};
    options.cyclesPerScene = 50;
    CRunSoak soak(options);
    std::map<std::string, int> commands;
    for (int i = 0; i < 200; ++i) {
        const CRunSoak::Cycle cycle = soak.RunCycle();
        CountCommands(cycle.commands, commands);
        EXPECT_TRUE(cycle.problems.empty())
            << "cycle " << cycle.number << " (" << cycle.commands << "):" << Joined(cycle.problems);
    }
    EXPECT_EQ(soak.GetCycleCount(), 200);
    for (const char* command : {"ejecutar", "reanudar", "pausa", "parar", "abortar", "insertar", "borrar",
                                "editar", "grabar", "no grabar", "paso", "parar en pausa", "escena de"}) {
        EXPECT_GT(commands[command], 0) << command;
    }
}

// A large recording is made and counted exactly, and loading the next scene empties it.
TEST(CRunSoakThreads, ARecordedRunHoldsEveryStepUntilTheSceneChanges) {
    CRunSoak::Options options;
    options.sceneSizes = {40};
    CRunSoak soak(options);
    const CRunSoak::Cycle recorded = soak.RecordSteps(200, 300);
    EXPECT_TRUE(recorded.problems.empty()) << Joined(recorded.problems);
    const CSimulation& engine = soak.GetDocument().GetSimulation();
    EXPECT_EQ(engine.GetHistoryCount(), 300);
    EXPECT_EQ(engine.GetRunState(), CSimulation::kPaused);
    EXPECT_EQ(soak.GetSceneSize(), 200);
    soak.LoadNextScene();
    EXPECT_EQ(engine.GetHistoryCount(), 0);
    EXPECT_EQ(soak.GetSceneSize(), 40);
    EXPECT_TRUE(soak.CheckLists().empty()) << Joined(soak.CheckLists());
}

// The list checks catch each way a body can go wrong behind the commands' back.
TEST(CRunSoak, ListChecksCatchDuplicateLostStrayAndMixedUpBodies) {
    struct Case {
        const char* name;
        std::function<void(CSimulation&)> spoil;
        const char* expected;
    };
    const Case cases[] = {
        {"a second body with id 2 in the working list",
         [](CSimulation& engine) {
             CCelestialBody copy;
             ASSERT_EQ(engine.GetBodyCopyById(2, copy), 0);
             ASSERT_EQ(0, engine.GetWorkingList().Insert(copy));
         },
         "la lista de trabajo tiene dos cuerpos con el id 2"},
        {"body 3 gone from both lists", [](CSimulation& engine) { engine.RemoveBody(3); },
         "a la lista inicial le falta el cuerpo 3"},
        {"a body nobody inserted",
         [](CSimulation& engine) {
             CCelestialBody stray;
             ASSERT_EQ(engine.InsertBody(stray, 77), 77);
         },
         "tiene el cuerpo 77"},
        {"body 1 carrying other data",
         [](CSimulation& engine) {
             CCelestialBody body;
             ASSERT_EQ(engine.GetBodyCopyById(1, body), 0);
             body.SetColour(body.GetColour() + 1000);
             engine.UpdateBody(body);
         },
         "el cuerpo 1 lleva los datos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRunSoak::Options options;
        options.sceneSizes = {6};
        CRunSoak soak(options);
        ASSERT_TRUE(soak.CheckLists().empty()) << Joined(soak.CheckLists());
        c.spoil(soak.GetDocument().GetSimulation());
        const std::vector<std::string> problems = soak.CheckLists();
        EXPECT_TRUE(AnyContains(problems, c.expected)) << Joined(problems);
    }
}
