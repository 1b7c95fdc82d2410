#include "shell/CRuvo01App.h"

int main(int argc, char** argv) {
    CRuvo01App::SetDefaultSurfaceFormat();
    CRuvo01App app(argc, argv);
    if (!app.InitInstance(CRuvo01App::arguments().mid(1))) {
        return 1;
    }
    const int result = CRuvo01App::exec();
    app.ExitInstance();
    return result;
}
