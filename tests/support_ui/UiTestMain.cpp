// Test main for the widget tests: one QApplication with the OpenGL format the views need.
#include "shell/CRuvo01App.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    CRuvo01App::SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
