#include "ui/crash_reporter.h"

#include "app/money.h"
#include "app/version.h"
#include "app/user_prompt.h"
#include "app/utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace crash {

namespace {

const QString kCrashTitle = QStringLiteral("Quillfen has met an unexpected error and could not finish the last "
                                           "command:\n\n%1\n\n");
const QString kReportWritten = QStringLiteral("A crash report was written to %1.");
const QString kReportNotWritten = QStringLiteral("No crash report could be written.");

// A report shown from inside another report (an error in the message box itself) only goes to the
// file and stderr, so the handler cannot recurse.
bool g_reporting = false;

QString DataFolderForReports() {
    // Never ask the user for a folder while reporting an error: fall back to the temporary folder.
    const QString folder = GetDocumentsFolder() + QStringLiteral("Quillfen");
    if (QDir().mkpath(folder))
        return folder;
    return GetTempFolder();
}

QString VersionText() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(QUILLFEN_VERSION) : version;
}

} // namespace

QString WriteCrashReport(const QString& folder, const QString& errorText, const QDateTime& when) {
    if (!QDir().mkpath(folder))
        return QString();
    const QString base =
        QDir(folder).filePath(QStringLiteral("crash_") + when.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString path = base + QStringLiteral(".txt");
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("_%1.txt").arg(n);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    QTextStream out(&file);
    out << "Quillfen crash report\n";
    out << "Time: " << when.toString(Qt::ISODate) << '\n';
    out << "Version: " << VersionText() << '\n';
    out << "Qt: " << qVersion() << '\n';
    out << "Error: " << errorText << '\n';
    out.flush();
    return file.commit() ? path : QString();
}

QString DescribeException(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error (not a standard exception)");
    }
}

void ReportUnhandledError(const QString& errorText) {
    try {
        const QString report = WriteCrashReport(DataFolderForReports(), errorText);
        std::fprintf(stderr, "Quillfen: unhandled error: %s\n", errorText.toLocal8Bit().constData());
        if (g_reporting)
            return;
        g_reporting = true;
        const QString text =
            kCrashTitle.arg(errorText) +
            (report.isEmpty() ? kReportNotWritten : kReportWritten.arg(QDir::toNativeSeparators(report)));
        ShowMessageBox(text, mb::ICONERROR);
        g_reporting = false;
    } catch (...) {
        g_reporting = false;
        std::fprintf(stderr, "Quillfen: the error could not be reported\n");
    }
}

bool RunGuarded(const std::function<bool()>& dispatch) {
    try {
        return dispatch();
    } catch (const money::AmountError& e) {
        // An amount refused at the store or a total too large to calculate: nothing was written, and
        // the message says all there is to say. No crash report for it.
        ShowMessageBox(e.Message(), mb::ICONERROR);
        return false;
    } catch (...) {
        ReportUnhandledError(DescribeException(std::current_exception()));
        return false;
    }
}

void InstallTerminateHandler() {
    std::set_terminate([] {
        static bool terminating = false;
        if (!terminating) {
            terminating = true;
            ReportUnhandledError(DescribeException(std::current_exception()));
        }
        std::abort();
    });
}

} // namespace crash
