#include "cli/cli_app.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Reports and charts need fonts and painting; without a display they draw offscreen.
    std::unique_ptr<QCoreApplication> app;
    if (TCliApp::CommandDraws(TCliApp::CommandOf(arguments))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The same settings folder as the GUI, so the default budget file is the one it opens.
    QCoreApplication::setApplicationName(QStringLiteral("Quillfen"));
    QCoreApplication::setOrganizationName(QString());
    arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return TCliApp().Run(arguments);
}
