#include "ui/program_icon.h"

static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

QIcon ProgramIcon() {
    InitIconResources(); // the icons live in this static library's resources
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/quillfen-%1.png").arg(size), QSize(size, size));
    return icon;
}
