#include "cli/cli_app.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The same settings folder as the GUI, so the default budget file is the one it opens.
    QCoreApplication::setApplicationName(QStringLiteral("Quillfen"));
    QCoreApplication::setOrganizationName(QString());
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return TCliApp().Run(arguments);
}
