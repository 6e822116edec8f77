#include "ui/main/application_start.h"

#include "ui/application_language.h"
#include "ui/text_sections.h"

#include "app/utilities.h"
#include "app/version.h"
#include "domain/data_module.h"
#include "ui/command_runner.h"
#include "ui/crash_reporter.h"
#include "ui/gui_host.h"
#include "ui/main/main_window.h"
#include "ui/program_icon.h"
#include "ui/quillfen_application.h"
#include "ui/short_date_format.h"
#include "ui/single_instance_guard.h"
#include "update/self_install.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// The end of the run: the data module backs a changed file up and writes its launch count. Done here
// and not by its destructor, which must not touch the file. A store or file error at this point is
// written to standard error (the file itself stays consistent: commits are atomic and a backup copy
// is named only once complete); anything else is a fault for the crash reporter.
void EndDataModule(Tdm& dm) {
    try {
        dm.DataModuleDestroy();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (const std::optional<QString> message = ui::ExpectedErrorMessage(error))
            std::fputs(qPrintable(*message + QLatin1Char('\n')), stderr);
        else
            crash::ReportUnhandledError(crash::DescribeException(error));
    }
}

} // namespace

QString DefaultSettingsFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("quillfen.ini"));
}

namespace {

void WaitForRunningInstanceToEnd(const QString& serverName) {
    constexpr int kMaxWaitMs = 60000, kStepMs = 200;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kMaxWaitMs) {
        QLocalSocket probe;
        probe.connectToServer(serverName);
        if (!probe.waitForConnected(kStepMs))
            return;
        probe.abort();
        QThread::msleep(kStepMs);
    }
}

} // namespace

int RunQuillfen(TQuillfenApplication& app, const QString& settingsFile) {
    QCoreApplication::setApplicationName(QStringLiteral("Quillfen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLFEN_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quillfen"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillfen.Quillfen"));
    QApplication::setWindowIcon(ProgramIcon());
    crash::InstallTerminateHandler();

    // "setup <path>": this is a verified update that the old program started; it puts itself in place of
    // the old program and starts that. When it cannot, it goes on as a normal start.
    if (QString oldProgram; update::IsSetupCommand(QCoreApplication::arguments(), &oldProgram)) {
        if (update::CopyMe(update::RunningProgramPath(), oldProgram)) {
            // The old run is still ending (it backs the budget file up); a start before it has gone
            // would only hand over to it.
            WaitForRunningInstanceToEnd(TSingleInstanceGuard::DefaultServerName());
            if (update::StartMe(oldProgram))
                return 0;
        }
    }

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

    // A later start may hand over its command line while this one still asks for the budget file or
    // its password: what it names waits for the main window.
    QList<QStringList> handedOverEarly;
    const QMetaObject::Connection early =
        QObject::connect(&guard, &TSingleInstanceGuard::activationRequested,
                         [&handedOverEarly](const QStringList& handedOver) { handedOverEarly.append(handedOver); });

    TGuiTdmHost host;
    std::unique_ptr<Tdm> dm;
    bool haveBudgetFile = false;
    try {
        // The windows' texts follow the translator from here on; the saved language is set before
        // the first window (the budget-file choice) can show.
        RegisterProcessTextSections();
        dm = std::make_unique<Tdm>(&host, settingsFile.isEmpty() ? DefaultSettingsFile() : settingsFile);
        dm->ApplySavedLanguage();
        ApplyApplicationLanguage();
        // A budget file named on the command line (a double click in the file manager) is the one opened.
        for (qsizetype i = 1; i < arguments.size(); ++i)
            if (Tdm::IsBudgetFileName(arguments.at(i)) && QFileInfo(arguments.at(i)).isFile()) {
                dm->RequestBudgetFile(arguments.at(i));
                break;
            }
        // Chooses the budget file (asking through the host when it must) and loads it.
        haveBudgetFile = dm->DataModuleCreate();
    } catch (...) {
        crash::ReportUnhandledError(crash::DescribeException(std::current_exception()));
        return 1;
    }
    if (!haveBudgetFile) {
        EndDataModule(*dm); // no budget file chosen: the run ends; the data module still writes its state
        return 0;
    }

    int result = 0;
    {
        TfmMain window(*dm);
        QObject::disconnect(early);
        QObject::connect(&guard, &TSingleInstanceGuard::activationRequested, &window,
                         [&window](const QStringList& handedOver) {
                             window.BringToFront();
                             window.OpenStatementFromArguments(handedOver);
                         });
        window.show();
        window.OpenStatementFromArguments(arguments);
        for (const QStringList& handedOver : std::as_const(handedOverEarly))
            window.OpenStatementFromArguments(handedOver);
        result = app.exec();
    }
    // The window is gone; the data module backs the file up when it changed and writes its launch count.
    EndDataModule(*dm);
    dm.reset();
    return result;
}
