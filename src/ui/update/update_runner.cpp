/*
 * Runs one update check for the user. It builds a TSelfUpdater request from the product site
 * settings and starts the version check under a modal progress window, which closes when the
 * updater signals checked. If a newer version is found, it hands the updater to a TfmSelfUpdate
 * dialog that does the rest. The check's outcome, and then the dialog's result, are mapped onto
 * TSelfUpdater::Result codes, and errorText is filled from whichever stage ran last.
 */
#include "ui/update/update_runner.h"

#include "app/settings_store.h"
#include "app/version.h"
#include "ui/update/update_dialogs.h"
#include "update/self_install.h"
#include "update/update_settings.h"

#include <QDir>
#include <QProgressDialog>
#include <QStandardPaths>

TUpdateRunner::TUpdateRunner(TSettingsStore& store, QWidget* parent) : FStore(store), FParent(parent) {
}

QString TUpdateRunner::DownloadFolder() {
    // The cache location plus the subfolder "update"; QDir::filePath only joins the path and does
    // not create the folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("update"));
}

TSelfUpdater::TRequest TUpdateRunner::Request(const TSettingsStore& store) {
    const QString site = update::ProductSite(store);
    TSelfUpdater::TRequest r;
    r.Version = QuillfenVersion();
    r.VersionURL = QUrl(site + update::kVersionFilePath);
    r.SetupURL = QUrl(site + update::kSetupPath);
    r.SetupName = update::kSetupName;
    r.DownloadFolder = DownloadFolder();
    r.PublicKey = update::ReleasePublicKey(store);
    r.AllowPlainHttp = update::PlainHttpAllowed(store);
    return r;
}

int TUpdateRunner::DoUpdate(QString* errorText) {
    TSelfUpdater updater(Request(FStore));
    {
        // A modal window while the version file is read: the user sees what happens and may stop it.
        QProgressDialog waiting(TfmUpdateCheck::CheckingText(), TfmUpdateCheck::CancelText(), 0, 0, FParent);
        waiting.setObjectName(QStringLiteral("fmUpdateChecking"));
        waiting.setWindowTitle(TfmUpdateCheck::CaptionText());
        // Zero makes the window appear at once instead of after Qt's usual delay.
        waiting.setMinimumDuration(0);
        waiting.setAutoReset(false);
        waiting.setAutoClose(false);
        // Connected before CheckVersion starts, so a finished check ends exec() with Accepted,
        // while the Cancel button rejects it.
        QObject::connect(&updater, &TSelfUpdater::checked, &waiting, &QProgressDialog::accept);
        updater.CheckVersion();
        // If the check already settled inside CheckVersion, the window is never shown; a rejected
        // window stops the updater and counts as "later".
        if (updater.CheckOutcome() == TSelfUpdater::Check::Pending && waiting.exec() != QDialog::Accepted) {
            updater.Cancel();
            return TSelfUpdater::urLater;
        }
    }
    // Set from the check even when it succeeds; the dialog's failure text replaces it if the
    // dialog runs.
    if (errorText)
        *errorText = updater.ErrorText();
    switch (updater.CheckOutcome()) {
    case TSelfUpdater::Check::UpToDate:
        return TSelfUpdater::urUpToDate;
    case TSelfUpdater::Check::Newer:
        break;
    default:
        // Every other outcome, such as a failed read of the version file, counts as no update
        // available.
        return TSelfUpdater::urNotAvailable;
    }
    const QString program = update::RunningProgramPath();
    const QString downloadPage = update::ProductSite(FStore) + update::kDownloadPagePath;
    TfmSelfUpdate dialog(
        updater, update::CanReplaceInPlace(program), downloadPage,
        [program](const QString& file) { return update::StartSetup(file, program); }, FParent);
    dialog.exec();
    if (errorText)
        *errorText = dialog.FailureText();
    switch (dialog.Result()) {
    case TfmSelfUpdate::soConfirmed:
        return TSelfUpdater::urStarted;
    case TfmSelfUpdate::soLater:
        return TSelfUpdater::urLater;
    default:
        return TSelfUpdater::urNotAvailable;
    }
}
