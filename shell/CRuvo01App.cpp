#include "shell/CRuvo01App.h"

#include <QSurfaceFormat>

CRuvo01App::CRuvo01App(int& argc, char** argv) : QApplication(argc, argv) {}

void CRuvo01App::SetDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setSamples(0);
    QSurfaceFormat::setDefaultFormat(format);
}
