#include "runner/CRunner.h"

#include <clocale>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Take the user's locale, as the application does, for the system's own messages; every
    // number the runner reads or writes stays in the point form regardless.
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    CRunner runner;
    return runner.Main(args);
}
