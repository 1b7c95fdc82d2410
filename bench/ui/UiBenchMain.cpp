// Main of the user-interface benchmarks: one QApplication on a real display for every benchmark.
#include "core/CForceKernel.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // As the program itself runs: the engine's helper threads give way to the display.
    CForceKernel::SetYieldToDisplay(true);
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
