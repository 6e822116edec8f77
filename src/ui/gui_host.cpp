#include "ui/gui_host.h"

#include "app/utilities.h"
#include "ui/dialogs/budget_file_manager_dialog.h"
#include "ui/dialogs/db_password_dialog.h"
#include "ui/dialogs/initial_setup_dialog.h"
#include "ui/dialogs/welcome_dialog.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QProgressDialog>
#include <QUrl>

TGuiTdmHost::TGuiTdmHost() : FPreviousPrompt(CurrentUserPrompt()) {
    SetUserPrompt(this);
    SetUrlOpener(&OpenWithDesktop);
}

TGuiTdmHost::~TGuiTdmHost() {
    delete FProgress;
    SetUrlOpener(nullptr);
    SetUserPrompt(FPreviousPrompt);
}

QWidget* TGuiTdmHost::DialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

int TGuiTdmHost::MessageBox(const QString& text, int flags, const QString& caption) {
    // A prompt installed after this host (a scripted one, say) answers in its place, so the data
    // module's questions and the windows' own reach the user by one route.
    IUserPrompt* installed = CurrentUserPrompt();
    if (installed != this)
        return installed->MessageBox(text, flags, caption);
    return ExecMessageBox(DialogParent(), text, flags, caption);
}

QString TGuiTdmHost::ChooseFolder(const QString& prompt, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(DialogParent(), prompt, startFolder);
}

bool TGuiTdmHost::GetPassword(QString& password) {
    return TfmDBPassword::GetPassword(password, DialogParent());
}

TBudgetFile* TGuiTdmHost::ChooseBudgetFile(Tdm& dm, TBudgetFile* current) {
    return TfmBudgetFileManager::GetBudgetFile(dm, current, DialogParent());
}

int TGuiTdmHost::AskBudgetFile(Tdm& dm, TBudgetFile& aBudgetFile, QString& backup, int dialogType) {
    return TfmWelcome::doWelcome(dm, aBudgetFile, backup, dialogType, DialogParent());
}

bool TGuiTdmHost::RunInitialCategorySetup(Tdm&, const std::function<bool(const QString&)>& exists,
                                          const std::function<int(TCategory&)>& add) {
    return TfmInitialSetup::GetInitialCategories(add, exists, DialogParent());
}

bool TGuiTdmHost::ReportProgress(const QString& what, int done, int total) {
    if (done >= total) {
        delete FProgress;
        return true;
    }
    if (!FProgress) {
        FProgress =
            new QProgressDialog(what, QApplication::translate("QProgressDialog", "Cancel"), 0, total, DialogParent());
        FProgress->setWindowModality(Qt::ApplicationModal);
        FProgress->setAutoClose(false);
        FProgress->setAutoReset(false);
        FProgress->setMinimumDuration(500);
    }
    FProgress->setLabelText(what);
    FProgress->setMaximum(total);
    // setValue on a modal dialog lets the dialog itself paint and take the Cancel click; input to
    // every other window stays blocked while it is shown.
    FProgress->setValue(done);
    return !FProgress->wasCanceled();
}

bool OpenWithDesktop(const QString& target) {
    // An absolute path is opened as a file, anything else as a web address.
    const QUrl url = QUrl::fromUserInput(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}
