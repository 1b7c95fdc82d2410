// Test main for the widget tests: the application object (which builds nothing until its
// start-up runs) with the OpenGL format the views need.
#include "shell/CRuvo01App.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    CRuvo01App::SetDefaultSurfaceFormat();
    CRuvo01App app(argc, argv);
    return RUN_ALL_TESTS();
}
