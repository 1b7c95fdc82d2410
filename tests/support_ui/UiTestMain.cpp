// Test main for the widget tests: the application object (which builds nothing until its
// start-up runs) with the OpenGL format the views need.
#include "shell/CRuvo01App.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Mesa's driver keeps a few allocations made once per process in its own statics, and is unloaded
// when the application closes its display: LeakSanitizer would then no longer see those statics
// and report the allocations. Marked never to be unloaded, they stay reachable.
void KeepOpenGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    CRuvo01App::SetDefaultSurfaceFormat();
    int result = 0;
    {
        CRuvo01App app(argc, argv);
        result = RUN_ALL_TESTS();
        KeepOpenGlDriversLoaded();
    }
#if defined(__SANITIZE_ADDRESS__)
    // Looked for now, once the application is gone and before the driver's exit handlers end its
    // worker threads: a leak check that stops the world while those threads end can crash.
    __lsan_do_leak_check();
#endif
    return result;
}
