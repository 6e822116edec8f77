// The main window's Help menu: the manual, the product site's pages, the about box and the update
// check.

#include "ui/main/main_window.h"

#include "app/settings_store.h"
#include "app/user_prompt.h"
#include "app/utilities.h"
#include "app/version.h"
#include "domain/data_module.h"
#include "ui/help_launcher.h"
#include "ui/main/about_box.h"
#include "ui/message_box.h"
#include "ui/update/update_dialogs.h"
#include "ui/update/update_runner.h"
#include "update/self_updater.h"
#include "update/update_settings.h"
#include "update/update_texts.h"

#include <QDate>

namespace {

const QString kLastUpdateKey = QStringLiteral("lastupdate");
// Day numbers of "lastupdate" count whole days from 30 December 1899.
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kCheckEveryDays = 30;

} // namespace

void TfmMain::mnOnlineHelpClick() {
    OpenURL(update::ProductSite(Storage()) + QStringLiteral("/gettips?version=") + QuillfenVersion());
}

void TfmMain::mnSubmitBugClick() {
    OpenURL(update::ProductSite(Storage()) + QStringLiteral("/feedback"));
}

void TfmMain::mnDocumentationClick() {
    DisplayHelpTopic(QString());
}

void TfmMain::DisplayHelpTopic(const QString& topic) {
    if (!FHelp)
        FHelp = std::make_unique<THelpLauncher>();
    if (!FHelp->DisplayTopic(topic))
        ShowMessageBox(QStringLiteral("The help window could not be started (%1 is missing). The manual is also on "
                                      "the web: %2")
                           .arg(QStringLiteral("quillfen-help"), update::ProductSite(Storage())),
                       mb::ICONERROR);
}

void TfmMain::mnAboutClick() {
    TfmAbout::ShowForm(this, update::ProductSite(Storage()));
}

void TfmMain::mnCheckForUpdatesClick() {
    CheckForUpdate(false, false);
}

void TfmMain::CheckForUpdate(bool silent, bool atstart) {
    TSettingsStore& store = Storage();
    const QDate today = QDate::currentDate();
    if (silent) {
        bool ok = false;
        const qint64 day = store.ReadString(kLastUpdateKey).trimmed().toLongLong(&ok);
        const qint64 last = ok ? day : kDayZero.daysTo(today) - (kCheckEveryDays + 1);
        if (kDayZero.daysTo(today) - last <= kCheckEveryDays)
            return;
    }
    TUpdateSettings settings = update::ReadUpdateSettings(store);
    bool withDialog = true;
    if (silent && atstart) {
        if (!settings.DoQuietly)
            return;
        withDialog = false;
    } else if (silent && settings.DoQuietly) {
        return;
    }
    if (withDialog) {
        const bool check = TfmUpdateCheck::CheckForUpdate(settings, this);
        update::WriteUpdateSettings(store, settings);
        if (!check) {
            store.WriteString(kLastUpdateKey, QString::number(kDayZero.daysTo(today)));
            return;
        }
    }
    int result = TSelfUpdater::urNotAvailable;
    QString error;
    {
        struct WriteLastUpdate { // also after an error of the updater
            TSettingsStore& store;
            qint64 day;
            ~WriteLastUpdate() { store.WriteString(kLastUpdateKey, QString::number(day)); }
        } last{store, kDayZero.daysTo(today)};
        result = TUpdateRunner(store, this).DoUpdate(&error);
    }
    if (result == TSelfUpdater::urStarted) {
        // The new program takes over; this run ends normally (queued: the check may run inside closeEvent).
        FUpdateStarted = true;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (!withDialog) // a quiet check says nothing about its result
        return;
    if (result == TSelfUpdater::urUpToDate) {
        ShowMessageBox(QStringLiteral("The application is up to date"), mb::ICONINFORMATION);
    } else if (result == TSelfUpdater::urNotAvailable) {
        // A refused or failed download names its reason; a site that did not answer gets the usual words.
        const bool plain = error.isEmpty() || error == update::texts::NotAvailable();
        ShowMessageBox(plain ? update::texts::NotAvailable() : error, plain ? mb::ICONINFORMATION : mb::ICONWARNING);
    }
}
