#pragma once

#include <cstdio>
#include <cstdlib>

// A scene the program could not build would measure something else: the benchmark program
// stops with the reason instead.
inline void BenchRequire(bool done, const char* what) {
    if (!done) {
        std::fprintf(stderr, "benchmark scene not built: %s\n", what);
        std::exit(EXIT_FAILURE);
    }
}
