#include "app/version.h"
#include "ui/main/application_start.h"
#include "ui/quillfen_application.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // Answered before the application object exists, so that it works without a display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quillfen %s\n", QUILLFEN_VERSION);
            return 0;
        }
    TQuillfenApplication app(argc, argv);
    return RunQuillfen(app);
}
