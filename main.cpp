#include "core/CForceKernel.h"
#include "shell/CCommandLine.h"
#include "shell/CRuvo01App.h"

#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    // The command line is read before the application object, which needs a display: --help,
    // --version and a refused option answer on any terminal.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    CCommandLine commandLine;
    commandLine.Parse(arguments);
    switch (commandLine.GetAction()) {
    case CCommandLine::Action::Help:
        std::fputs(CCommandLine::HelpText().toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CCommandLine::Action::Version:
        std::fputs(CCommandLine::VersionText().toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CCommandLine::Action::Refuse:
        std::fprintf(stderr, "ruvo: %s\n", commandLine.GetError().toLocal8Bit().constData());
        return CCommandLine::kExitBadOption;
    case CCommandLine::Action::Start:
        break;
    }

    // The window draws every state while the engine computes: the engine's helper threads give
    // way to the display thread and its rasteriser.
    CForceKernel::SetYieldToDisplay(true);
    CRuvo01App::SetDefaultSurfaceFormat();
    CRuvo01App app(argc, argv);
    if (!app.InitInstance(commandLine.GetFiles())) {
        return 1;
    }
    const int result = CRuvo01App::exec();
    app.ExitInstance();
    return result;
}
