#pragma once

#include <QApplication>

// The application object: settings, the one document, the main window, the idle refresh.
class CRuvo01App : public QApplication {
    Q_OBJECT
public:
    CRuvo01App(int& argc, char** argv);

    // The OpenGL format every context uses: 2.1 compatibility, depth 24, no multisampling.
    // Must run before the QApplication is created.
    static void SetDefaultSurfaceFormat();
};
