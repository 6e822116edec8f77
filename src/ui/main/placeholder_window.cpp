/*
 * A main window that shows the current budget file's alias, location and open state, and offers
 * File and Settings menu commands on it. Each command that replaces or rewrites the file runs
 * through RunFileCommand. That method shows a wait cursor during the command, then reloads the
 * file. ShowBudgetFile then refreshes the labels, caption and menu state, also when the command
 * throws. File menu actions are enabled from the data module's connection each time that menu
 * opens. All visible texts come from one fixed table keyed by the local enum.
 */
#include "ui/main/placeholder_window.h"

#include "app/user_prompt.h"
#include "domain/data_module.h"
#include "ui/dialogs/backup_setup_dialog.h"
#include "ui/dialogs/budget_file_manager_dialog.h"
#include "ui/dialogs/set_db_password_dialog.h"
#include "ui/wait_cursor.h"
#include "ui/window_texts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

// Keys into the text table below; each new text needs both an entry here and a row in Texts().
enum {
    txProduct = 1,
    txCaption,
    txFileMenu,
    txOpenManager,
    txOpenCurrent,
    txBackup,
    txCompact,
    txSetPassword,
    txRestore,
    txSaveCopy,
    txExit,
    txSettingsMenu,
    txBackupSettings,
    txBudgetFile,
    txLocation,
    txState,
    txOpen,
    txNotOpen,
    txNone,
    txFilter,
    txBackupDone,
    txCompacted,
    txPasswordSet,
    txRestored,
    txNotRestored,
    txCopySaved,
    txCopyFailed,
};

// Built once, on the first call, and never changed afterwards.
const TWindowTexts& Texts() {
    static const TWindowTexts texts{
        {txProduct, QStringLiteral("Quillfen")},
        {txCaption, QStringLiteral("%s - %s")},
        {txFileMenu, QStringLiteral("&File")},
        {txOpenManager, QStringLiteral("Open Manager...")},
        {txOpenCurrent, QStringLiteral("Open current")},
        {txBackup, QStringLiteral("Backup")},
        {txCompact, QStringLiteral("Compact")},
        {txSetPassword, QStringLiteral("Set Password...")},
        {txRestore, QStringLiteral("Restore from backup...")},
        {txSaveCopy, QStringLiteral("Save Copy To...")},
        {txExit, QStringLiteral("E&xit")},
        {txSettingsMenu, QStringLiteral("&Settings")},
        {txBackupSettings, QStringLiteral("Backup Settings...")},
        {txBudgetFile, QStringLiteral("Budget file:")},
        {txLocation, QStringLiteral("Location:")},
        {txState, QStringLiteral("State:")},
        {txOpen, QStringLiteral("Open")},
        {txNotOpen, QStringLiteral("Not open")},
        {txNone, QStringLiteral("(none)")},
        {txFilter, QStringLiteral("Quillfen Files (*.qfdb *.mdb)")},
        {txBackupDone, QStringLiteral("The backup for your database is complete.")},
        {txCompacted, QStringLiteral("The database is compacted.")},
        {txPasswordSet, QStringLiteral("New password has been set for current database.")},
        {txRestored, QStringLiteral("The database was restored from selected source. Previous database is moved "
                                    "to the Recycle Bin.")},
        {txNotRestored, QStringLiteral("The database was not restored.")},
        {txCopySaved, QStringLiteral("The database copy was saved.")},
        {txCopyFailed, QStringLiteral("The database copy was not completed.")},
    };
    return texts;
}

} // namespace

// CreateMenu has to run before ShowBudgetFile, which enables and hides menu actions through the
// member pointers that CreateMenu sets.
TfmPlaceholderMain::TfmPlaceholderMain(Tdm& dm, QWidget* parent) : QMainWindow(parent), FDm(dm) {
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("fmMain"));

    auto* central = new QWidget(this);
    laAlias = new QLabel(central);
    laAlias->setObjectName(QStringLiteral("laAlias"));
    QFont bold = laAlias->font();
    bold.setBold(true);
    // The alias is shown bold at 1.3 times the default size, so for example 9 pt becomes 11.7 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    laAlias->setFont(bold);
    laFileName = new QLabel(central);
    laFileName->setObjectName(QStringLiteral("laFileName"));
    laFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laState = new QLabel(central);
    laState->setObjectName(QStringLiteral("laState"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->addRow(tx[txBudgetFile], laAlias);
    form->addRow(tx[txLocation], laFileName);
    form->addRow(tx[txState], laState);
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(form);
    layout->addStretch();
    setCentralWidget(central);

    CreateMenu();
    resize(640, 320);
    ShowBudgetFile();
}

void TfmPlaceholderMain::CreateMenu() {
    const TWindowTexts& tx = Texts();
    mnFile = menuBar()->addMenu(tx[txFileMenu]);
    mnFile->setObjectName(QStringLiteral("mnFile"));
    // Adds an action under an object name and connects it to a no-argument member slot. The
    // returned action is kept in a field so that mnFileAboutToShow can enable or hide it.
    auto add = [this](QMenu* menu, const QString& name, const QString& text, void (TfmPlaceholderMain::*slot)()) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    mnOpenManager =
        add(mnFile, QStringLiteral("mnOpenManager"), tx[txOpenManager], &TfmPlaceholderMain::mnOpenManagerClick);
    mnFile->addSeparator();
    mnOpenCurrent =
        add(mnFile, QStringLiteral("mnOpenCurrent"), tx[txOpenCurrent], &TfmPlaceholderMain::ReloadBudgetFile);
    mnBackup = add(mnFile, QStringLiteral("mnBackup"), tx[txBackup], &TfmPlaceholderMain::mnBackupClick);
    mnCompact = add(mnFile, QStringLiteral("mnCompact"), tx[txCompact], &TfmPlaceholderMain::mnCompactClick);
    mnFile->addSeparator();
    mnSetPassword =
        add(mnFile, QStringLiteral("mnSetPassword"), tx[txSetPassword], &TfmPlaceholderMain::mnSetPasswordClick);
    mnFile->addSeparator();
    mnRestore = add(mnFile, QStringLiteral("mnRestore"), tx[txRestore], &TfmPlaceholderMain::mnRestoreClick);
    mnSaveCopy = add(mnFile, QStringLiteral("mnSaveCopy"), tx[txSaveCopy], &TfmPlaceholderMain::mnSaveCopyClick);
    mnFile->addSeparator();
    // Exit is wired by hand because QWidget::close does not fit the add helper's member-slot type.
    mnExit = mnFile->addAction(tx[txExit]);
    mnExit->setObjectName(QStringLiteral("mnExit"));
    connect(mnExit, &QAction::triggered, this, &QWidget::close);
    connect(mnFile, &QMenu::aboutToShow, this, &TfmPlaceholderMain::mnFileAboutToShow);

    QMenu* mnSettings = menuBar()->addMenu(tx[txSettingsMenu]);
    mnSettings->setObjectName(QStringLiteral("mnSettings"));
    mnBackupSettings = add(mnSettings, QStringLiteral("mnBackupSettings"), tx[txBackupSettings],
                           &TfmPlaceholderMain::mnBackupSettingsClick);
    // Sets the actions' state once now, since aboutToShow only fires when the menu opens.
    mnFileAboutToShow();
}

void TfmPlaceholderMain::mnFileAboutToShow() {
    // Backup, compact, save copy and password need an open connection. Open current is shown only
    // while none is open. The manager, restore and backup settings stay available either way.
    const bool open = FDm.CheckConnection();
    mnBackup->setEnabled(open);
    mnCompact->setEnabled(open);
    mnSaveCopy->setEnabled(open);
    mnSetPassword->setEnabled(open);
    mnOpenCurrent->setVisible(!open);
}

void TfmPlaceholderMain::UpdateCaption() {
    const TWindowTexts& tx = Texts();
    if (!FDm.CurrentBudgetFile) {
        setWindowTitle(tx[txProduct]);
        return;
    }
    // The template's two %s are replaced left to right, first by the alias, then by the product
    // name. With alias "Home" and the template "%s - %s", the title becomes "Home - " followed by
    // the product name.
    QString caption = tx[txCaption];
    caption.replace(caption.indexOf(QStringLiteral("%s")), 2, FDm.CurrentBudgetFile->Alias);
    caption.replace(caption.indexOf(QStringLiteral("%s")), 2, tx[txProduct]);
    setWindowTitle(caption);
}

void TfmPlaceholderMain::ShowBudgetFile() {
    const TWindowTexts& tx = Texts();
    // Without a current budget file, the alias label shows "(none)" and the location is empty; the
    // state label follows the connection, not the file.
    const TBudgetFile* current = FDm.CurrentBudgetFile;
    laAlias->setText(current ? current->Alias : tx[txNone]);
    laFileName->setText(current ? QDir::toNativeSeparators(current->FileName) : QString());
    laState->setText(FDm.CheckConnection() ? tx[txOpen] : tx[txNotOpen]);
    UpdateCaption();
    mnFileAboutToShow();
}

void TfmPlaceholderMain::ReloadBudgetFile() {
    // The local object's destructor shows the file again whether InitData returns or throws.
    struct ShowAfterwards {
        TfmPlaceholderMain* window;
        ~ShowAfterwards() { window->ShowBudgetFile(); }
    } showAfterwards{this};
    FDm.InitData();
}

void TfmPlaceholderMain::BringToFront() {
    // A minimized window is restored with showNormal, since show alone keeps it minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TfmPlaceholderMain::RunFileCommand(const std::function<void(TWaitCursor&)>& command) {
    // The wait cursor lives inside the try block, so it is gone before the reload on both paths.
    // On failure the reload runs first and the exception is then rethrown unchanged.
    try {
        TWaitCursor wait;
        command(wait);
    } catch (...) {
        ReloadBudgetFile();
        throw;
    }
    ReloadBudgetFile();
}

void TfmPlaceholderMain::mnOpenManagerClick() {
    // When a file is chosen, the switch runs as a file command, so the window is reloaded and
    // refreshed afterwards.
    TBudgetFile* chosen = TfmBudgetFileManager::GetBudgetFile(FDm, FDm.CurrentBudgetFile, this);
    if (chosen) {
        RunFileCommand([&](TWaitCursor&) { FDm.ChangeDatabaseTo(chosen); });
        return;
    }
    // Without a budget file there is nothing to show: the run ends, as at start-up.
    if (!FDm.CurrentBudgetFile)
        close();
    else
        ShowBudgetFile(); // the manager may have renamed or removed entries
}

void TfmPlaceholderMain::mnBackupClick() {
    if (!FDm.CheckConnection())
        return;
    // With no backup settings stored, the settings dialog opens first, and the backup goes ahead
    // only if settings were saved there.
    FDm.ReadBackupSettings(false);
    if (!FDm.BackupSettingsSet) {
        mnBackupSettingsClick();
        if (!FDm.BackupSettingsSet)
            return;
    }
    RunFileCommand([this](TWaitCursor& wait) {
        const bool done = FDm.DoBackup(true);
        wait.Restore();
        // A failed copy is reported by the data module with its reason.
        if (done)
            ShowMessageBox(Texts()[txBackupDone], mb::ICONINFORMATION);
    });
}

void TfmPlaceholderMain::mnCompactClick() {
    if (!FDm.CheckConnection())
        return;
    RunFileCommand([this](TWaitCursor& wait) {
        const bool done = FDm.CompactDatabase();
        wait.Restore();
        if (done)
            ShowMessageBox(Texts()[txCompacted], mb::ICONINFORMATION);
    });
}

void TfmPlaceholderMain::mnSetPasswordClick() {
    if (!FDm.CheckConnection())
        return;
    QString password;
    const bool confirmed = TfmSetDBPassword::GetPassword(password, this);
    // The password dialog runs before the file command, and the command runs even when the dialog
    // was cancelled. In that case confirmed is false and nothing is set, but the file is still
    // reloaded.
    RunFileCommand([&](TWaitCursor& wait) {
        if (confirmed && FDm.SetDBPassword(password)) {
            wait.Restore();
            ShowMessageBox(Texts()[txPasswordSet], mb::ICONINFORMATION);
        }
    });
}

void TfmPlaceholderMain::mnRestoreClick() {
    const TWindowTexts& tx = Texts();
    FDm.ReadBackupSettings(false);
    // The open dialog starts in the backup location. This command needs no open connection, only a
    // current file name to restore onto.
    QFileDialog dialog(this, QString(), FDm.BackupSettings.Location, tx[txFilter]);
    dialog.setObjectName(QStringLiteral("dlgRestore"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("qfdb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString backup = dialog.selectedFiles().constFirst();
    const QString target = FDm.GetDBFileName();

    // restored stays false unless RestoreDatabase ran and returned true. So a choice that is not a
    // file, an empty target or a failed restore all end with the not-restored message.
    bool restored = false;
    // Without a current budget file there is no place to restore to.
    if (QFileInfo(backup).isFile() && !target.isEmpty()) {
        RunFileCommand([&](TWaitCursor&) { restored = FDm.RestoreDatabase(backup, target); });
    }
    ShowMessageBox(restored ? tx[txRestored] : tx[txNotRestored], mb::ICONINFORMATION);
}

void TfmPlaceholderMain::mnSaveCopyClick() {
    if (!FDm.CheckConnection())
        return;
    const TWindowTexts& tx = Texts();
    const QString current = FDm.GetDBFileName();
    QFileDialog dialog(this, QString(), current, tx[txFilter]);
    dialog.setObjectName(QStringLiteral("dlgSaveCopy"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("qfdb"));
    // The dialog opens on the current file's own name, so the user edits that path rather than
    // typing one from scratch.
    dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString target = dialog.selectedFiles().constFirst();
    RunFileCommand([&](TWaitCursor& wait) {
        const bool saved = FDm.SaveDatabaseCopyTo(target);
        wait.Restore();
        ShowMessageBox(saved ? tx[txCopySaved] : tx[txCopyFailed], saved ? mb::ICONINFORMATION : mb::ICONERROR);
    });
}

void TfmPlaceholderMain::mnBackupSettingsClick() {
    FDm.ReadBackupSettings(false);
    // The dialog edits a copy. Only when it is accepted does the copy replace the data module's
    // settings and get written, so cancelling leaves them as read above.
    store::TBackupSettings settings = FDm.BackupSettings;
    if (TfmBackupSetup::GetSettings(settings, this)) {
        FDm.BackupSettings = settings;
        FDm.WriteBackupSettings();
    }
}
