// The main window's menus and commands: the File menu's whole-file operations, the tools, the help
// items, and the transaction and category operations the tabs and dialogs call.

#include "ui/main/main_window.h"

#include "app/settings_store.h"
#include "app/user_prompt.h"
#include "app/utilities.h"
#include "domain/data_module.h"
#include "domain/display_format.h"
#include "ui/command_runner.h"
#include "ui/dialogs/backup_setup_dialog.h"
#include "ui/dialogs/budget_file_manager_dialog.h"
#include "ui/dialogs/category_dialog.h"
#include "ui/dialogs/set_db_password_dialog.h"
#include "ui/dialogs/transaction_dialog.h"
#include "ui/main/activity_calendar.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/quick_entry_panel.h"
#include "ui/main/sidebar.h"
#include "ui/main/transactions_tab.h"
#include "ui/wait_cursor.h"
#include "ui/widgets/caption_text.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/color_convert.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/search_box.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Base for the tags on the budget-file entries of the File menu: the submenu's own action carries
// the base, and each file entry carries base + 1 + its position in FDm.BudgetFiles(), so
// BudgetFileItemClick can recover the position. For example, the third file (position 2) gets tag
// 1003.
constexpr int kBudgetFileTagBase = 1000;

// Compares two paths as files. When both exist, their canonical paths resolve links and relative
// parts, so two spellings of one file are equal. Otherwise it falls back to cleaned absolute
// paths, because a missing file has no canonical path and two missing files would then compare
// equal.
bool SameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

// ---- menus ---------------------------------------------------------------------------------------

void TfmMain::CreateMenus() {
    // Makes a named action with translated text and routes its trigger through RunCommand, so each
    // command added this way runs under the host's error handling; handler is a member-function
    // pointer called on this.
    auto add = [this](QMenu* menu, const QString& name, int text, auto handler) {
        QAction* action = menu->addAction(mwText(text));
        action->setObjectName(name);
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
        return action;
    };

    mnFile = menuBar()->addMenu(mwText(mwt::MenuFile));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    mnOpenManager = add(mnFile, QStringLiteral("mnOpenManager"), mwt::OpenManager, &TfmMain::mnOpenManagerClick);
    mnFile->addSeparator();
    mnOpenCurrent = add(mnFile, QStringLiteral("mnOpenCurrent"), mwt::OpenCurrent, &TfmMain::ReloadBudgetFile);
    mnBackup = add(mnFile, QStringLiteral("mnBackup"), mwt::Backup, &TfmMain::mnBackupClick);
    mnCompact = add(mnFile, QStringLiteral("mnCompact"), mwt::Compact, &TfmMain::mnCompactClick);
    mnFile->addSeparator();
    mnSetPassword = add(mnFile, QStringLiteral("mnSetPassword"), mwt::SetPassword, &TfmMain::mnSetPasswordClick);
    mnFile->addSeparator();
    mnRestore = add(mnFile, QStringLiteral("mnRestore"), mwt::RestoreFromBackup, &TfmMain::mnRestoreClick);
    mnSaveCopy = add(mnFile, QStringLiteral("mnSaveCopy"), mwt::SaveCopyTo, &TfmMain::mnSaveCopyClick);
    mnFile->addSeparator();
    // Exit goes through the same wrapper, so the window's close also runs under RunCommand.
    mnExit = add(mnFile, QStringLiteral("mnExit"), mwt::Exit, &QWidget::close);
    mnExit->setShortcut(QKeySequence::Quit);
    // The File menu is brought up to date each time it opens, since the open file and the list of
    // budget files can change between showings.
    connect(mnFile, &QMenu::aboutToShow, this, &TfmMain::mnFileAboutToShow);

    mnView = menuBar()->addMenu(mwText(mwt::MenuView));
    mnView->setObjectName(QStringLiteral("mnView"));
    const int viewTexts[] = {mwt::ViewTransactions, mwt::ViewRecurring, mwt::ViewCategories, mwt::ViewOverview};
    // One entry per tab index 0 to 3, with that tab's icon; viewTexts must stay in tab order for
    // texts and icons to match.
    for (int tab = 0; tab < 4; ++tab) {
        QAction* item = mnView->addAction(pcMain->tabIcon(tab), mwText(viewTexts[tab]));
        item->setObjectName(QStringLiteral("mnViewTab%1").arg(tab));
        connect(item, &QAction::triggered, this, [this, tab] { SetActiveTab(tab); });
    }
    mnView->addSeparator();
    mnNetbook = add(mnView, QStringLiteral("mnNetbook"), mwt::Netbook, &TfmMain::mnNetbookClick);
    mnNetbook->setCheckable(true);
    // The check mark is taken from FNetbookMode on every opening rather than kept in the action.
    connect(mnView, &QMenu::aboutToShow, this, [this] { mnNetbook->setChecked(FNetbookMode); });

    mnSettings = menuBar()->addMenu(mwText(mwt::MenuSettings));
    mnSettings->setObjectName(QStringLiteral("mnSettings"));
    add(mnSettings, QStringLiteral("mnGridBackground"), mwt::GridBackgroundColor, &TfmMain::mnGridBackgroundClick);
    mnSettings->addSeparator();
    add(mnSettings, QStringLiteral("mnBackupSettings"), mwt::BackupSettings, &TfmMain::mnBackupSettingsClick);
    mnSettings->addSeparator();
    QMenu* mnLanguage = mnSettings->addMenu(mwText(mwt::Language));
    mnLanguage->setObjectName(QStringLiteral("mnLanguage"));
    QAction* mnAddEditTranslation = mnLanguage->addAction(mwText(mwt::AddEditTranslation));
    mnAddEditTranslation->setObjectName(QStringLiteral("mnAddEditTranslation"));
    // Connected directly rather than through add, so this handler does not run under RunCommand.
    connect(mnAddEditTranslation, &QAction::triggered, this, &TfmMain::mnAddEditTranslationClick);
    // The language list is filled again on every opening of the submenu.
    connect(mnLanguage, &QMenu::aboutToShow, this, [this, mnLanguage] { FillLanguageMenu(mnLanguage); });

    mnTools = menuBar()->addMenu(mwText(mwt::MenuTools));
    mnTools->setObjectName(QStringLiteral("mnTools"));
    add(mnTools, QStringLiteral("mnCategoriesSetup"), mwt::CategoriesSetup, &TfmMain::mnCategoriesSetupClick);
    mnTools->addSeparator();
    add(mnTools, QStringLiteral("mnExport"), mwt::ExportToCsv, &TfmMain::mnExportClick);
    QAction* import = mnTools->addAction(mwText(mwt::ImportStatement));
    import->setObjectName(QStringLiteral("mnImport"));
    // The import entry is set up by CreateImportMenuItems and is not wired through add.
    CreateImportMenuItems(import);
    mnTools->addSeparator();
    add(mnTools, QStringLiteral("mnDeleteTransactions"), mwt::DeleteTransactions, &TfmMain::mnDeleteTransactionsClick);

    mnHelp = menuBar()->addMenu(mwText(mwt::MenuHelp));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    QAction* online = add(mnHelp, QStringLiteral("mnOnlineHelp"), mwt::OnlineHelp, &TfmMain::mnOnlineHelpClick);
    QFont bold = online->font();
    bold.setBold(true);
    online->setFont(bold);
    QAction* documentation =
        add(mnHelp, QStringLiteral("mnDocumentation"), mwt::Documentation, &TfmMain::mnDocumentationClick);
    documentation->setShortcut(QKeySequence(Qt::Key_F1));
    add(mnHelp, QStringLiteral("mnSubmitBug"), mwt::SubmitBug, &TfmMain::mnSubmitBugClick);
    add(mnHelp, QStringLiteral("mnCheckForUpdates"), mwt::CheckForUpdates, &TfmMain::mnCheckForUpdatesClick);
    mnHelp->addSeparator();
    add(mnHelp, QStringLiteral("mnAbout"), mwt::AboutProgram, &TfmMain::mnAboutClick);

    // Run once here so the enabled states and budget-file entries are correct before the menu is
    // first opened.
    mnFileAboutToShow();
}

// File-level commands need an open connection. The reload entry appears only when no connection is
// open, and it calls ReloadBudgetFile.
void TfmMain::mnFileAboutToShow() {
    const bool open = FDm.CheckConnection();
    mnBackup->setEnabled(open);
    mnCompact->setEnabled(open);
    mnSaveCopy->setEnabled(open);
    mnSetPassword->setEnabled(open);
    mnOpenCurrent->setVisible(!open);
    BuildBudgetFileMenu();
}

// Removes the entries from the previous build, then inserts fresh ones. With fewer than two budget
// files there are no entries. Two or three files go straight into the File menu; four or more go
// into an "open file" submenu.
void TfmMain::BuildBudgetFileMenu() {
    // Only entries placed straight into the File menu are tracked here; entries in the submenu are
    // parented to it and go when it is deleted below.
    for (QAction* item : std::as_const(FBudgetFileItems)) {
        mnFile->removeAction(item);
        item->deleteLater();
    }
    FBudgetFileItems.clear();
    if (FOpenFileMenu) {
        mnFile->removeAction(FOpenFileMenu->menuAction());
        FOpenFileMenu->deleteLater();
        FOpenFileMenu = nullptr;
    }
    // Reads the list only after the old entries are gone, so a shrinking list leaves no stale
    // items behind.
    const auto& files = FDm.BudgetFiles();
    if (files.size() < 2)
        return;
    // Right after "Open Manager...": the entries themselves, or with four and more a submenu.
    const QList<QAction*> actions = mnFile->actions();
    // Old entries are already removed, so index 0 is the Open Manager entry and index 1 is the
    // separator after it. Inserting before that separator puts the file entries right after Open
    // Manager.
    QAction* before = actions.size() > 1 ? actions.at(1) : nullptr;
    QMenu* target = mnFile;
    if (files.size() >= 4) {
        FOpenFileMenu = new QMenu(mwText(mwt::OpenFile), mnFile);
        FOpenFileMenu->setObjectName(QStringLiteral("mnOpenFile"));
        FOpenFileMenu->menuAction()->setData(kBudgetFileTagBase);
        mnFile->insertMenu(before, FOpenFileMenu);
        target = FOpenFileMenu;
        // Inside the submenu, a null anchor appends each entry in list order.
        before = nullptr;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const TBudgetFile* entry = files[i].get();
        // Null slots in the list get no entry, but they still use up their position, so the tags
        // stay aligned with the list.
        if (!entry)
            continue;
        auto* item = new QAction(mwText(mwt::OpenAlias) + QLatin1Char(' ') + CaptionText(entry->Alias), target);
        // The tag keeps the list position, not the running count of entries. For example, the
        // entry at i = 0 gets tag 1001.
        const int tag = kBudgetFileTagBase + 1 + static_cast<int>(i);
        item->setData(tag);
        item->setStatusTip(entry->FileName);
        item->setToolTip(entry->FileName);
        item->setCheckable(true);
        // The current file is found by pointer identity with the data module's current entry.
        item->setChecked(entry == FDm.CurrentBudgetFile());
        connect(item, &QAction::triggered, this,
                [this, tag] { RunCommand([this, tag] { BudgetFileItemClick(tag); }); });
        target->insertAction(before, item);
        if (target == mnFile)
            FBudgetFileItems << item;
    }
}

// ---- whole-file commands -------------------------------------------------------------------------

bool TfmMain::RunCommand(const std::function<void()>& command) {
    // Delegates to the shared runner with the data module's host and passes on its result.
    return ui::RunCommand(FDm.Host(), command);
}

// Suspends the data views, runs the command under a wait cursor, and then always reloads the file.
// On failure the reload also runs before the error is rethrown. The wait cursor ends with the try
// block, before any reload starts.
template <class F> void TfmMain::RunFileCommand(F&& command) {
    try {
        TWaitCursor wait;
        DisableDataViews();
        // The command gets the wait cursor so it can restore the normal cursor before showing a
        // message box.
        command(wait);
    } catch (...) {
        ReloadBudgetFile();
        throw;
    }
    ReloadBudgetFile();
}

void TfmMain::ReloadBudgetFile() {
    // The reload ends the suspension the file command began (or its own, when none did). The views
    // come back whether or not the reload succeeded; of several errors the first is passed on. None
    // of this runs in a destructor: the refresh reads the file and can fail.
    DisableDataViews();
    // Holds the first error, so the later steps still run and the views come back before anything
    // is rethrown.
    std::exception_ptr failure;
    try {
        // Each refresh below runs only when InitData left a connection open.
        FDm.InitData();
        if (FDm.CheckConnection()) {
            // A reloaded file starts in the month view of the calendar's month.
            DoubleClickDay = false;
            // The calendar cursor is set before UpdateMonth reads CalendarDate, so the month
            // loaded is the one the calendar shows.
            UpdateCalendarCursor();
            FDm.UpdateMonth(CalendarDate());
            FDm.RefreshTransactions(0);
            FDm.RefreshCategories(-1);
            FDm.LoadrecurringToMemoryTable(0);
        }
        // Skipped while ActiveFirstTime is set; otherwise the data module restores the last
        // transaction and reports dates through DateUpdateCallback.
        if (!ActiveFirstTime)
            FDm.RestoreLastTransactionId([this](QDate date) { DateUpdateCallback(date); });
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // The combos are refreshed even when the reload failed, so they match whatever data is now
        // loaded.
        RefreshAllCombos(nullptr, 0);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // Not guarded: this ends the DisableDataViews at the top on every path.
    ResumeDataViews();
    UpdateCaption();
    try {
        MarkDirty(refresh::All, true);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // Only the first error is passed on; later ones are dropped.
    if (failure)
        std::rethrow_exception(failure);
}

// With no file open, the user is offered the manager. The connection is checked again because the
// user may cancel, and the manager may close the window when no file is left.
bool TfmMain::EnsureConnection() {
    if (!FDm.CheckConnection())
        mnOpenManagerClick();
    return FDm.CheckConnection();
}

void TfmMain::BudgetFileItemClick(int tag) {
    // Turns a tag back into a list position; for example, tag 1001 gives position 0. If the list
    // has changed since the menu was built, an out-of-range position or null slot is ignored.
    const int position = tag - kBudgetFileTagBase - 1;
    if (position < 0 || position >= static_cast<int>(FDm.BudgetFiles().size()) || !FDm.BudgetFiles()[position])
        return;
    TBudgetFile* entry = FDm.BudgetFiles()[position].get();
    try {
        RunFileCommand([&](TWaitCursor&) { FDm.ChangeDatabaseTo(entry); });
    } catch (...) {
        // CheckEmptyCategories runs after the switch whether it succeeded or failed.
        CheckEmptyCategories();
        throw;
    }
    CheckEmptyCategories();
}

void TfmMain::mnOpenManagerClick() {
    // Returns null when the user cancels. The manager gets the current file and can rename
    // entries.
    TBudgetFile* chosen = TfmBudgetFileManager::GetBudgetFile(FDm, FDm.CurrentBudgetFile(), this);
    if (!chosen) {
        // Without a budget file there is nothing to show: the run ends, as at start-up.
        if (!FDm.CurrentBudgetFile())
            close();
        else
            UpdateCaption(); // the manager may have renamed entries
        return;
    }
    try {
        RunFileCommand([&](TWaitCursor&) { FDm.ChangeDatabaseTo(chosen); });
    } catch (...) {
        CheckEmptyCategories();
        throw;
    }
    CheckEmptyCategories();
}

// Backup settings are read fresh. If none are set, the settings dialog is shown, and the backup is
// dropped if they are still unset afterwards.
void TfmMain::mnBackupClick() {
    if (!FDm.CheckConnection())
        return;
    FDm.ReadBackupSettings(false);
    if (!FDm.BackupSettingsSet()) {
        mnBackupSettingsClick();
        if (!FDm.BackupSettingsSet())
            return;
    }
    RunFileCommand([this](TWaitCursor& wait) {
        // A failed DoBackup shows no message here, but the file is still reloaded by
        // RunFileCommand.
        if (FDm.DoBackup(true)) {
            wait.Restore();
            ShowMessageBox(mwText(mwt::MsgBackupComplete), mb::ICONINFORMATION);
        }
    });
}

void TfmMain::mnCompactClick() {
    if (!FDm.CheckConnection())
        return;
    RunFileCommand([this](TWaitCursor& wait) {
        if (FDm.CompactDatabase()) {
            wait.Restore();
            ShowMessageBox(mwText(mwt::MsgCompacted), mb::ICONINFORMATION);
        }
    });
}

void TfmMain::mnSetPasswordClick() {
    if (!FDm.CheckConnection())
        return;
    QString password;
    // The password dialog runs before RunFileCommand. A cancelled dialog still goes through it, so
    // the file is reloaded even though no password is set.
    const bool confirmed = TfmSetDBPassword::GetPassword(password, this);
    RunFileCommand([&](TWaitCursor& wait) {
        if (confirmed && FDm.SetDBPassword(password)) {
            wait.Restore();
            ShowMessageBox(mwText(mwt::MsgPasswordSet), mb::ICONINFORMATION);
        }
    });
}

// Needs no open connection: the dialog starts in the backup location from the settings, and the
// restore targets the current file's name.
void TfmMain::mnRestoreClick() {
    FDm.ReadBackupSettings(false);
    QFileDialog dialog(this, QString(), FDm.BackupSettings().Location, mwText(mwt::BudgetFileFilter));
    dialog.setObjectName(QStringLiteral("dlgRestore"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("qfdb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString backup = dialog.selectedFiles().constFirst();
    // This name is empty when there is no current file, and then nothing is restored.
    const QString target = FDm.GetDBFileName();
    bool restored = false;
    // Restoring a file onto itself would move the only copy away first.
    if (QFileInfo(backup).isFile() && !target.isEmpty() && !SameFile(backup, target))
        RunFileCommand([&](TWaitCursor&) { restored = FDm.RestoreDatabase(backup, target); });
    // The result is reported in every case, including when the chosen path is not a file or is the
    // open file itself.
    ShowMessageBox(restored ? mwText(mwt::MsgRestored) : mwText(mwt::MsgNotRestored), mb::ICONINFORMATION);
}

void TfmMain::mnSaveCopyClick() {
    if (!FDm.CheckConnection())
        return;
    const QString current = FDm.GetDBFileName();
    QFileDialog dialog(this, QString(), current, mwText(mwt::BudgetFileFilter));
    dialog.setObjectName(QStringLiteral("dlgSaveCopy"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("qfdb"));
    // The dialog proposes the open file's own name, which the same-file check below turns down.
    dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString target = dialog.selectedFiles().constFirst();
    // Saving over the open file itself would first move that file to the trash.
    if (SameFile(target, current)) {
        ShowMessageBox(mwText(mwt::MsgCopyFailed), mb::ICONERROR);
        return;
    }
    // The reload that follows runs whether or not the copy succeeded.
    RunFileCommand([&](TWaitCursor& wait) {
        const bool saved = FDm.SaveDatabaseCopyTo(target);
        wait.Restore();
        ShowMessageBox(saved ? mwText(mwt::MsgCopySaved) : mwText(mwt::MsgCopyFailed),
                       saved ? mb::ICONINFORMATION : mb::ICONERROR);
    });
}

void TfmMain::mnBackupSettingsClick() {
    FDm.ReadBackupSettings(false);
    // Edits a copy, so a cancelled dialog leaves the stored settings untouched. An accepted one is
    // both assigned and written out.
    store::TBackupSettings settings = FDm.BackupSettings();
    if (TfmBackupSetup::GetSettings(settings, this)) {
        FDm.BackupSettings() = settings;
        FDm.WriteBackupSettings();
    }
}

// ---- other commands ------------------------------------------------------------------------------

void TfmMain::mnCategoriesSetupClick() {
    if (!FDm.CheckConnection())
        return;
    // Combos and category views are refreshed only when the setup reports a change.
    if (FDm.CategoriesInitialSetup()) {
        RefreshAllCombos(nullptr, 0);
        MarkDirty(refresh::Categories, true);
    }
}

void TfmMain::mnExportClick() {
    if (!FDm.CheckConnection())
        return;
    // On the categories tab the export is the categories summary for the calendar's month; on any
    // other tab it is the transactions.
    const bool categories = ActiveTab() == tabCategories;
    const QDate date = CalendarDate();
    const QString alias = FDm.CurrentBudgetFile() ? FDm.CurrentBudgetFile()->Alias : QString();
    // The proposed name combines the file's alias, the kind of export, and the calendar month as
    // year and full month name in the current locale. The alias is empty when there is no current
    // file.
    const QString proposed = mwText(mwt::ExportName)
                                 .arg(alias, mwText(categories ? mwt::ExportCategories : mwt::ExportTransactions),
                                      QLocale().toString(date, QStringLiteral("yyyy MMMM")));
    QFileDialog dialog(this, QString(), QDir(GetDocumentsFolder()).filePath(proposed), mwText(mwt::CsvFilter));
    dialog.setObjectName(QStringLiteral("dlgExport"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().constFirst();
    // The export runs under a wait cursor only; no views are suspended and nothing is reloaded.
    TWaitCursor wait;
    if (categories)
        FDm.ExportCategoriesSummaryToFile(date, name);
    else
        FDm.ExportTransactionsToFile(name);
}

// Picks the grid whose background the Settings command changes. The recurring tab gives the
// schedule grid. The categories tab gives the transactions-by-category grid when it has focus, and
// otherwise the categories grid. Every other tab gives the transactions grid. A lookup that finds
// no grid returns null.
TDataGrid* TfmMain::BackgroundTargetGrid() const {
    switch (ActiveTab()) {
    case tabRecurring:
        return tsSchedule->findChild<TDataGrid*>(QStringLiteral("grSchedule"));
    case tabCategories: {
        auto* transCat = tsTransactionsByCategory->findChild<TDataGrid*>(QStringLiteral("grTransCat"));
        if (transCat && transCat->hasFocus())
            return transCat;
        return tsTransactionsByCategory->findChild<TDataGrid*>(QStringLiteral("grCategories"));
    }
    default:
        return grTransactions();
    }
}

void TfmMain::mnGridBackgroundClick() {
    ChangeGridBackground(BackgroundTargetGrid());
}

void TfmMain::ChangeGridBackground(TDataGrid* target) {
    if (!target)
        return;
    // The custom colours offer the default and the colours the grids use now.
    QColorDialog::setCustomColor(0, colorconv::ToQColor(kDefaultAlternateColor));
    int slot = 1;
    for (const QString& name :
         {QStringLiteral("grTransactions"), QStringLiteral("grSchedule"), QStringLiteral("grCategories")}) {
        const auto* grid = findChild<TDataGrid*>(name);
        if (grid && grid->AlternateRowColor() != kDefaultAlternateColor)
            QColorDialog::setCustomColor(slot++, colorconv::ToQColor(grid->AlternateRowColor()));
    }
    // An invalid colour means the dialog was cancelled, and the grid keeps its colour.
    const QColor chosen = QColorDialog::getColor(colorconv::ToQColor(target->AlternateRowColor()), this);
    if (chosen.isValid())
        target->SetAlternateRowColor(colorconv::FromQColor(chosen));
}

// ---- transactions --------------------------------------------------------------------------------

bool TfmMain::ConfirmAmount(double aValue, const QString& aLabel, const QString& aTitle) {
    // Only a zero amount needs confirmation; the question defaults to No, so pressing Enter turns
    // the zero amount down.
    if (aValue != 0)
        return true;
    return ShowMessageBox(aLabel, mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2, aTitle) == idbutton::YES;
}

bool TfmMain::AddTransaction(TTransaction& t) {
    // A result below 1 counts as failure, and then the quick entry keeps its contents.
    if (FDm.AddTransactionToDB(t) < 1)
        return false;
    QuickEntry()->ClearEntry();
    ChangeViewForTransaction(t);
    return true;
}

void TfmMain::ChangeViewForTransaction(const TTransaction& t) {
    // The view moves to the transaction's month first. If a search is active and the transaction
    // would not pass the transactions filter, the search is cleared so the transaction stays
    // visible.
    GoToMonthOf(t.Date);
    TSearchBox* box = tsAllTransactions->edSearchTransactions;
    if (!box->ShowsHint()) {
        const QString name = FDm.GetCategoryNameById(0, t.Category);
        if (!Tdm::TestFilter(FDm.Period().Filters[veTransactions], name, t.Notes, t.AmountIn, t.AmountOut))
            ClearSearchTransactionsTextBox();
    }
    // Everything except the recurring view is marked for refresh.
    MarkDirty(refresh::All & ~refresh::Recurring, true);
    // The grid follows the row only when the transaction's id is found in the table.
    if (FDm.tmTransactions()->Locate(QStringLiteral("tid"), t.Id))
        grTransactions()->FollowModelRow(FDm.tmTransactions()->CurrentRow());
}

QString TfmMain::QuickEntryCategoryText() const {
    return QuickEntry()->cbCategory->currentText();
}

void TfmMain::ClearTransactionsSelection() {
    grTransactions()->ClearRowSelection();
}

void TfmMain::ClearSearchTransactionsTextBox() {
    tsAllTransactions->edSearchTransactions->ClearSearch();
}

bool TfmMain::EditTransactionDialog(TTransaction& t) {
    return TfmTransaction::EditTransaction(FDm, t, this, this);
}

void TfmMain::NewTransaction() {
    // May open the budget file manager first; nothing happens if no file is open afterwards.
    if (!EnsureConnection())
        return;
    TTransaction t;
    if (EditTransactionDialog(t))
        AddTransaction(t);
}

bool TfmMain::EditCurrentTransaction(TMemoryTable& Dataset) {
    // Returns false without a dialog when no row is current.
    if (!FDm.CheckConnection() || Dataset.CurrentRow() < 0)
        return false;
    TTransaction t;
    FDm.FillTransaction(t, &Dataset);
    if (!EditTransactionDialog(t))
        return false;
    // The dialog's changes are written and then shown; the update's own result is not checked.
    FDm.UpdateTransactionInDB(t);
    ChangeViewForTransaction(t);
    return true;
}

bool TfmMain::EditTransactionByDoubleClick(TDataGrid* grid) {
    if (!FDm.CheckConnection() || !grid || !grid->Table())
        return false;
    // The grid reports double-clicks on data rows only, and the click made that row current.
    TMemoryTable* table = grid->Table();
    // Rows with no positive tid are not edited.
    if (table->CurrentRow() < 0 || table->AsInteger(QStringLiteral("tid")) <= 0)
        return false;
    return EditCurrentTransaction(*table);
}

bool TfmMain::DeleteSelectedTransactions(TDataGrid* grid) {
    if (!FDm.CheckConnection() || !grid || !grid->Table())
        return false;
    TMemoryTable* table = grid->Table();
    const QList<int> rows = grid->SelectedRows();
    // Key and date come from the current row and are used when fewer than two rows are selected.
    const int tid = table->CurrentRow() >= 0 ? static_cast<int>(table->AsInteger(QStringLiteral("tid"))) : 0;
    QDate lastDate = table->CurrentRow() >= 0 ? table->AsDate(QStringLiteral("tdate")) : QDate();
    // Needs either several selected rows or a current row with a positive tid. For example, no
    // selection and a current row with tid 42 deletes transaction 42.
    if (!(rows.size() > 1 || tid > 0))
        return false;
    if (ShowMessageBox(mwText(mwt::MsgDeleteSelected), mb::YESNO | mb::ICONQUESTION) != idbutton::YES)
        return false;

    // Read what goes before anything changes: the rows' keys and dates, and the row to select after.
    QList<QPair<int, QDate>> victims;
    if (rows.size() < 2) {
        victims << qMakePair(tid, lastDate);
    } else {
        // Every selected row is read by index before the delete, because the delete changes the
        // table's rows.
        for (int row : rows)
            victims << qMakePair(static_cast<int>(table->Value(row, QStringLiteral("tid")).toLongLong()),
                                 table->Value(row, QStringLiteral("tdate")).toDate());
    }
    // The grid shows the outcome once, when the update ends; it ends in every case, but not from a
    // destructor, since ending it runs the views' slots.
    table->BeginUpdate();
    const auto deleteAndShow = [&]() -> bool {
        // The neighbouring row is read before the delete, so the selection can move to a surviving
        // transaction afterwards.
        const int neighbour = FDm.GetNeighbor(table, QStringLiteral("tid"));
        QList<int> keys;
        for (const auto& victim : victims)
            keys << victim.first;
        // The last victim's date decides which month is shown after the delete.
        lastDate = victims.last().second;
        try {
            // One operation: every selected row goes, or (on an engine error) none does.
            FDm.DeleteTransactions(keys);
        } catch (const store::DbError& e) {
            MarkDirty(refresh::All, true);
            ShowMessageBox(QString::fromUtf8(e.what()), mb::OK | mb::ICONERROR);
            return false;
        }
        try {
            GoToMonthOf(lastDate);
        } catch (...) {
            MarkDirty(refresh::All, true);
            throw;
        }
        MarkDirty(refresh::All, true);
        // With no positive neighbour id, no row is located.
        if (neighbour > 0)
            table->Locate(QStringLiteral("tid"), neighbour);
        return true;
    };
    bool deleted = false;
    try {
        deleted = deleteAndShow();
    } catch (...) {
        // EndUpdate runs on both paths and is not in a destructor, since it runs the views' slots.
        table->EndUpdate();
        throw;
    }
    table->EndUpdate();
    return deleted;
}

void TfmMain::rbClicked(QRadioButton* rb1) {
    QuickEntry()->rbClicked(rb1);
}

// ---- categories ----------------------------------------------------------------------------------

void TfmMain::ResetCategoryCombo(int aType, TCategoryCombo* aComboBox, int NewId, int defaultItem) {
    // Does nothing for a null combo. It sets the type tag, reloads the categories for that type,
    // and then selects, in order of preference: NewId, the previously selected category (only when
    // NewId is 0), or the fallback defaultItem.
    if (!aComboBox)
        return;
    aComboBox->SetTag(aType);
    int remembered = 0;
    // The remembered id is kept across the reload, so the same category is selected again even if
    // its index has moved.
    if (NewId == 0 && aComboBox->currentIndex() >= 0)
        remembered = aComboBox->CurrentCategoryId();
    if (const TCategoryList* list = FDm.GetCategoryList(aType))
        aComboBox->SetCategories(*list);
    else
        aComboBox->ClearItems();
    int index = -1;
    // A NewId below 0 selects no category by id and also remembers nothing.
    if (NewId >= 1)
        index = FDm.GetCategoryIndex(aType, NewId);
    else if (remembered >= 1)
        index = FDm.GetCategoryIndex(aType, remembered);
    // An index of -1 clears the selection before the fallback below.
    aComboBox->setCurrentIndex(index);
    // A defaultItem past the end falls back to index 0. For example, defaultItem 5 with three
    // items selects index 0.
    if (aComboBox->currentIndex() < 0 && defaultItem >= 0 && aComboBox->count() > 0)
        aComboBox->setCurrentIndex(defaultItem < aComboBox->count() ? defaultItem : 0);
}

void TfmMain::RefreshAllCombos(QComboBox* currentControl, int NewId) {
    // Only the quick-entry combo is reset here; the other category views are refreshed through
    // MarkDirty.
    TCategoryCombo* quick = QuickEntry()->cbCategory;
    // NewId is used only when the caller is the quick-entry combo; otherwise its current category
    // id is kept. For example, RefreshAllCombos(nullptr, 0) reselects the category already shown.
    const int key = currentControl == quick ? NewId : quick->CurrentCategoryId();
    ResetCategoryCombo(quick->Tag(), quick, key, 0);
    MarkDirty(refresh::Categories, true);
}

// The second argument is ignored; the entry type comes from the quick-entry panel.
int TfmMain::AddCategoryToComboBox(TCategoryCombo* cbControl, int) {
    TQuickEntryPanel* quick = QuickEntry();
    const int type = quick->GetEntryType();
    int key = 0;
    // May open the budget file manager; the check is repeated because the user may end up with no
    // file.
    if (!FDm.CheckConnection())
        EnsureConnection();
    if (FDm.CheckConnection())
        key = AddCategory(type);
    // When no category is added, the combo goes back to the index saved in lastFirstItemIndex, if
    // that index is in range.
    const int last = quick->lastFirstItemIndex;
    if (key <= 0) {
        if (last >= 0 && last < cbControl->count())
            cbControl->setCurrentIndex(last);
        return 0;
    }
    // A category of the other kind switches the quick entry to that kind.
    const int newType = FDm.GetCategoryTypeById(0, key);
    // Entry type 3 uses list type 1. When a new category of type 1 or 2 differs from the list
    // type, the matching flow radio button is clicked: 2 selects inflow and 1 selects outflow.
    const int listType = type == 3 ? 1 : type;
    if (newType != listType && (newType == 1 || newType == 2))
        quick->rbClicked(newType == 2 ? quick->rbInFlow : quick->rbOutFlow);
    // The combo is refilled before the new category's index is looked up, so the index refers to
    // the refreshed list.
    RefreshAllCombos(nullptr, 0);
    int index = FDm.GetCategoryIndex(cbControl->Tag(), key);
    if (index < 0)
        index = last;
    if (index >= 0 && index < cbControl->count())
        cbControl->setCurrentIndex(index);
    return key;
}

int TfmMain::AddCategory(int aType) {
    // A type of zero or below returns -1 without opening the dialog.
    if (aType <= 0)
        return -1;
    return TfmCategory::AddCategories(FDm, aType, this);
}

void TfmMain::EditCategoryById(int catid) {
    tsTransactionsByCategory->EditCategoryById(catid);
}

void TfmMain::DeleteCategoryById(int catid) {
    tsTransactionsByCategory->DeleteCategoryById(catid);
}

void TfmMain::QuickEntryAddNew() {
    // The new category is added only once a budget file is open.
    if (EnsureConnection())
        AddCategoryToComboBox(QuickEntry()->cbCategory, QuickEntry()->GetEntryType());
}

void TfmMain::SelectQuickEntryCategory(int ctypeid, int catid) {
    TQuickEntryPanel* quick = QuickEntry();
    // Entry type 2 uses list 2; every other entry type uses list 1. The request is ignored when
    // its category type differs or the id is not positive.
    const int listType = quick->GetEntryType() == 2 ? 2 : 1;
    if (ctypeid != listType || catid <= 0)
        return;
    const int index = FDm.GetCategoryIndex(quick->cbCategory->Tag(), catid);
    // A category not found in the combo leaves the current selection unchanged.
    if (index >= 0)
        quick->cbCategory->setCurrentIndex(index);
}
