// quillfen-help: the help window of Quillfen. Started by the program with a topic path; while it
// runs, the program sends "show TOPIC" lines on its standard input.
//
//   quillfen-help [--help-folder DIR] [TOPIC]

#include "app/install_layout.h"
#include "help/help_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// The folder of the installed manual: help/ beside the program in the build folder, or the installed
// share folder.
QString FindManualFolder() {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& folder :
         {here.filePath(QStringLiteral("help")), here.filePath(QStringLiteral(QUILLFEN_HELP_FILES_FROM_VIEWER))})
        if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("quillfen.qch"))))
            return QDir::cleanPath(folder);
    return QString();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillfen"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quillfen Help"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillfen.Quillfen"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The help window of Quillfen."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("help-folder"),
                                          QStringLiteral("The folder of quillfen.qhc and quillfen.qch."),
                                          QStringLiteral("dir"));
    parser.addOption(folderOption);
    parser.addPositionalArgument(QStringLiteral("topic"), QStringLiteral("The page to show, e.g. /import.html."));
    parser.process(app);

    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : FindManualFolder();
    const QString collection = PrepareUserCollection(
        folder, QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("help")));
    if (collection.isEmpty()) {
        fprintf(stderr, "quillfen-help: the manual (quillfen.qhc, quillfen.qch) was not found\n");
        return 1;
    }
    const QString qch = QDir(QFileInfo(collection).absolutePath()).filePath(QStringLiteral("quillfen.qch"));
    TfmHelp window(collection, qch);
    if (!window.IsReady())
        fprintf(stderr, "quillfen-help: %s\n", qPrintable(window.SetupError()));
    window.show();
    window.DisplayTopic(parser.positionalArguments().value(0));

    // Later requests of the program, one per line.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
        char buffer[1024];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false); // the program went away; the window stays until closed
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            window.HandleCommand(QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
        }
    });
    return app.exec();
}
