#include "ui/main/application_start.h"
#include "ui/quillfen_application.h"

int main(int argc, char* argv[]) {
    TQuillfenApplication app(argc, argv);
    return RunQuillfen(app);
}
