#include "shell/CRuvo01App.h"

int main(int argc, char** argv) {
    CRuvo01App::SetDefaultSurfaceFormat();
    CRuvo01App app(argc, argv);
    return 0;
}
