#include "ui/main/application_start.h"

#include "app/utilities.h"
#include "domain/data_module.h"
#include "ui/crash_reporter.h"
#include "ui/gui_host.h"
#include "ui/main/main_window.h"
#include "ui/quillfen_application.h"
#include "ui/short_date_format.h"
#include "ui/single_instance_guard.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

QString DefaultSettingsFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("quillfen.ini"));
}

int RunQuillfen(TQuillfenApplication& app, const QString& settingsFile) {
    QCoreApplication::setApplicationName(QStringLiteral("Quillfen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLFEN_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quillfen"));
    crash::InstallTerminateHandler();

    // "setup <path>" installs a downloaded update; until the updater exists such a start simply
    // goes on as a normal one.

    // Nothing may be read or written before this point: a second start only hands over to the first.
    // Files named on the command line go over with their full path: the running instance may have
    // been started in another folder.
    QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (QFileInfo(arguments.at(i)).isFile())
            arguments[i] = QFileInfo(arguments.at(i)).absoluteFilePath();
    TSingleInstanceGuard guard;
    if (!guard.TryBecomePrimary(arguments))
        return 0;

    SetShortDateFormat(GetShortDateFormat());

    TGuiTdmHost host;
    std::unique_ptr<Tdm> dm;
    bool haveBudgetFile = false;
    try {
        dm = std::make_unique<Tdm>(&host, settingsFile.isEmpty() ? DefaultSettingsFile() : settingsFile);
        // Chooses the budget file (asking through the host when it must) and loads it.
        haveBudgetFile = dm->DataModuleCreate();
    } catch (...) {
        crash::ReportUnhandledError(crash::DescribeException(std::current_exception()));
        return 1;
    }
    if (!haveBudgetFile)
        return 0; // no budget file chosen: the run ends; the data module still writes its state

    int result = 0;
    {
        TfmMain window(*dm);
        QObject::connect(&guard, &TSingleInstanceGuard::activationRequested, &window,
                         [&window](const QStringList& handedOver) {
                             window.BringToFront();
                             window.OpenStatementFromArguments(handedOver);
                         });
        window.show();
        window.OpenStatementFromArguments(arguments);
        result = app.exec();
    }
    // The window is gone; the data module backs the file up when it changed and writes its launch count.
    dm.reset();
    return result;
}
