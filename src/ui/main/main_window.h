#pragma once

#include "domain/business_model.h"
#include "report/budget_reports.h"
#include "ui/dialogs/transaction_view_dialog.h"
#include "ui/main/categories_tab.h"
#include "ui/main/quick_entry_panel.h"
#include "ui/main/recurring_tab.h"
#include "ui/main/transactions_tab.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QChartView;
class QComboBox;
class QMenu;
class QMimeData;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class TCategoryCombo;
class TDataGrid;
class THelpLauncher;
class TMemoryTable;
class TOverviewTab;
class TSettingsStore;
class TSideBar;
class Tdm;

// The application's main window (fmMain): the sidebar with calendar, quick entry and totals on the
// left, the four tabs on the right, the main menu. Its tabs and sidebar are widgets of their own that
// call the public operations below; the window keeps the shown period, the refresh flags and the
// settings, and never touches the database itself.
class TfmMain : public QMainWindow,
                public ICategoriesTabHost,
                public IQuickEntryHost,
                public ITransactionsTabHost,
                public IRecurringTabHost,
                public ITransactionViewHost {
    Q_OBJECT
public:
    enum Tab : int { tabTransactions = 0, tabRecurring = 1, tabCategories = 2, tabOverview = 3 };
    static constexpr TColor kDefaultAlternateColor = 13434828; // CCFFCC

    explicit TfmMain(Tdm& dm, QWidget* parent = nullptr);
    ~TfmMain() override;

    TSettingsStore& Storage();
    Tdm& Dm() { return FDm; }

    // ---- period ----------------------------------------------------------------------------------
    void ChangeMonth();
    void DateUpdateCallback(const QDate& aDate);
    void GoToMonthOf(const QDate& date);
    void SetMonthBounds();
    void mcActivityCalendarClick();
    void mcActivityCalendarDblClick();
    // Leaves the single-day view for the whole month of the calendar's date.
    void ShowWholeMonth();
    QDate CalendarDate() const;

    // ---- start-up checks -------------------------------------------------------------------------
    void CheckForUpdate(bool silent, bool atstart);
    void CheckEmptyCategories();

    // ---- transactions and quick entry ------------------------------------------------------------
    bool AddTransaction(TTransaction& t) override;
    void ChangeViewForTransaction(const TTransaction& t);
    bool EditCurrentTransaction(TMemoryTable& Dataset) override;
    bool EditTransactionByDoubleClick(TDataGrid* grid) override;
    bool DeleteSelectedTransactions(TDataGrid* grid) override;
    bool ConfirmAmount(double aValue, const QString& aLabel, const QString& aTitle) override;
    void ClearSearchTransactionsTextBox();
    void rbClicked(QRadioButton* rb1);
    void NewTransaction() override;
    void ClearTransactionsSelection() override;
    void ShowDaySummary();
    QString QuickEntryCategoryText() const override;

    // ---- categories ------------------------------------------------------------------------------
    void RefreshAllCombos(QComboBox* currentControl, int NewId) override;
    void ResetCategoryCombo(int aType, TCategoryCombo* aComboBox, int NewId, int defaultItem);
    int AddCategory(int aType) override;
    int AddCategoryToComboBox(TCategoryCombo* cbControl, int aType) override;
    void EditCategoryById(int catid) override;
    void DeleteCategoryById(int catid) override;

    // ---- what the categories tab asks of the window --------------------------------------------------
    bool IsCategoriesTabActive() const override { return ActiveTab() == tabCategories; }
    void ShowCategoryTransactionView(int catid, int range) override;
    bool HasCategoryTransactionView() const override { return true; }
    bool HasCategoryReports() const override { return true; }
    void QuickEntryAddNew() override;
    void SelectQuickEntryCategory(int ctypeid, int catid) override;
    void ShowCategoryChart(int catid) override;
    void ClearCategoryChart() override;
    void ChangeGridBackground(TDataGrid* grid) override;

    // ---- charts and printed reports (main_window_reports.cpp) ----------------------------------------
    // The print preview of a report, with an open file.
    void PrintPreviewReport(const TReport& report);
    // The transactions tab's "Print": the shown period's transactions as the grid shows them.
    void PrintTransactions();
    // The categories tab's report menu and popup entries.
    void PrintCategoryReport(TReportKind kind);
    TOverviewTab* OverviewTab() const { return FOverview; }
    QChartView* CategoryChart() const { return Chart1; }

    // ---- recurring transactions (main_window_recurring.cpp) ----------------------------------------
    void EditSchedule(TMemoryTable* Dataset, bool isNew, const TBaseTransaction* transaction) override;
    void DeleteCurrentSchedule(TDataGrid* grid) override;
    void ProcessCurrentSchedule(TMemoryTable& Dataset, const QDate& date) override;
    void ChangeViewForSchedule(const TSchedule& t);
    void ClearSearchScheduleTextBox();
    void RecurCurrentTransaction() override;
    // The approval window for the due occurrences of schedule atid (0: of all); the key of the last
    // transaction stored, or 0.
    int ApproveDueTransactions(int atid);
    // The approval window on the one occurrence of held schedule s (dated s.Date, when that day has
    // come and lies within its end); on "Proceed" the transaction and s with its next date are
    // stored together. The key of the transaction stored, or 0.
    int ConfirmHeldOccurrence(const TSchedule& s);
    QDate ShownMonthStart() const override { return currentSDate; }
    QDate ShownMonthEnd() const override { return currentEDate; }
    bool IsRecurringTabActive() const override { return ActiveTab() == tabRecurring; }
    TRecurringTab* RecurringTab() const { return tsSchedule; }
    // Prints the transaction view's rows; set by the printed reports. While it is empty the view
    // offers no "Print".
    TfmTransactionView::TPrintHandler TransactionViewPrint;

    // ---- frame -----------------------------------------------------------------------------------
    // Runs a window command on the one error path (ui::RunCommand) with the data module's host.
    bool RunCommand(const std::function<void()>& command) override;
    // Raises the refresh flags of mask (refresh::Flag); with refresh the views of the active tab
    // are read again at once.
    void MarkDirty(int mask, bool refresh = false, bool force = false) override;
    void RefreshDirty(bool force);
    int DirtyFlags() const { return FDirty; }
    void ReloadBudgetFile();
    void DisableDataViews();
    // Ends the suspension of DisableDataViews (the reload does it); nothing when none is in force.
    void ResumeDataViews();
    // Offers the budget-file manager when no file is open; true when one is open afterwards.
    bool EnsureConnection() override;
    void UpdateCaption();
    // Shows the program in language code (nothing for an empty code or the current language): every
    // open window is translated again, the choice kept in the setting "language", the categories
    // and schedule types reloaded and the drop-downs refreshed.
    void SwitchLanguage(const QString& code);
    // Settings > Language > Add/Edit Translation...: the translation editor, then its language.
    void mnAddEditTranslationClick();
    void SetNetbookMode(bool on);
    bool NetbookMode() const { return FNetbookMode; }
    // Keeps the window on the screen it is on: no larger than the screen's free area and moved inside
    // it (a maximized or full-screen window is left alone).
    void FitToScreen();
    void ShowActualTotals();
    void ShowExpectedTotals();
    void ShowExpectedTotal();
    void mnGridBackgroundClick();
    // The grid whose alternate colour "Change Background" changes on the active tab.
    TDataGrid* BackgroundTargetGrid() const;
    void SetActiveTab(int index);
    int ActiveTab() const;
    void BringToFront();

    // ---- menu commands -----------------------------------------------------------------------------
    void mnFileAboutToShow();
    void BuildBudgetFileMenu();
    void BudgetFileItemClick(int tag);
    void mnOpenManagerClick();
    void mnBackupClick();
    void mnCompactClick();
    void mnSetPasswordClick();
    void mnRestoreClick();
    void mnSaveCopyClick();
    void mnBackupSettingsClick();
    void mnCategoriesSetupClick();
    void mnExportClick();
    void mnDeleteTransactionsClick();
    void mnOnlineHelpClick();
    void mnDocumentationClick();
    void mnSubmitBugClick();
    void mnAboutClick();
    void mnCheckForUpdatesClick();
    // Opens the help window at a topic path ("/budget-files.html", with or without the slash); an
    // empty path opens the default topic.
    void DisplayHelpTopic(const QString& topic);
    void mnNetbookClick();

    // ---- statement import (main_window_import.cpp) ------------------------------------------------
    void ImportStatement() override;
    // The import window on fileName (empty: its file dialog opens); afterwards the view moves to the
    // last transaction stored.
    void ImportStatementFile(const QString& fileName);
    void mnUndoImportClick();
    // Whether a dropped or handed-over file is a statement the import window reads.
    static bool IsStatementFile(const QString& fileName);
    // A command line (the program's own, or one a later start handed over) that names a statement
    // file opens the import window with it, once the current event has been handled and no dialog
    // is open any more (the start-up questions, a password prompt, another window's work): until
    // then the file waits (OpenStatementWhenFree).
    void OpenStatementFromArguments(const QStringList& arguments);
    // A drop of one statement file opens the import window with it; false for anything else.
    bool OpenDroppedStatement(const QMimeData* mime);
    // Opens the import window on fileName as soon as nothing else asks the user anything: no modal
    // dialog is active and the start-up questions are over. Files that arrive meanwhile wait in turn.
    void OpenStatementWhenFree(const QString& fileName);

    // ---- parts -----------------------------------------------------------------------------------
    TSideBar* SideBar() const { return paSideBar; }
    TQuickEntryPanel* QuickEntry() const;
    TTransactionsTab* TransactionsTab() const { return tsAllTransactions; }
    QTabWidget* PageControl() const { return pcMain; }
    TDataGrid* grTransactions() const;
    TCategoriesTab* CategoriesTab() const { return tsTransactionsByCategory; }
    QMenu* FileMenu() const { return mnFile; }

    // ---- state -----------------------------------------------------------------------------------
    int currentMonth = 0;
    QDate currentSDate;
    QDate currentEDate;
    bool DoubleClickDay = false;
    QDate DoubleClickDate;
    bool ActiveFirstTime = true;
    QString ReportCaption;
    QPointer<TDataGrid> gridUnderMouse;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreateImportMenuItems(QAction* import);
    void CreateTabs();
    TOverviewTab* CreateOverviewTab();
    void CreateChartsAndReports();
    void RestoreSettings();
    void SaveSettings();
    void FirstActivation();
    void pcMainChange();
    void RefreshCategoriesView();
    void RefreshOverview();
    void RefreshRecurringView();
    void FocusSearchBox();
    void UpdateCalendarCursor();
    void UpdatePeriodView();
    // The size of a first start: the design's size, wide enough to show the categories tab's columns
    // whole, within the screen's free area.
    QSize DefaultSize() const;
    void WatchGrids();
    TDataGrid* WheelTargetGrid() const;
    bool IsSmallScreen() const;
    // Runs a command that replaces or rewrites the budget file: hourglass and suspended views while it
    // runs, and the reload (also after an error, which then goes on to the application's handler).
    template <class F> void RunFileCommand(F&& command);
    // The transaction dialog on t; true when the user saved.
    bool EditTransactionDialog(TTransaction& t);

    // The Settings > Language menu: the languages that have a translation, the current one checked
    // (rebuilt each time it opens; the items after the separator stay).
    void FillLanguageMenu(QMenu* menu);
    // Rebuilds what the window composes from its texts after a change of language.
    void AfterTranslation();

    Tdm& FDm;
    std::unique_ptr<THelpLauncher> FHelp;
    bool FUpdateStarted = false; // the new program was started; the run is ending
    int FDirty = 0;
    bool FViewsDisabled = false;
    bool FNetbookMode = false;

    TSideBar* paSideBar = nullptr;
    QScrollArea* saSideBar = nullptr;
    QTabWidget* pcMain = nullptr;
    TTransactionsTab* tsAllTransactions = nullptr;
    TRecurringTab* tsSchedule = nullptr;
    TCategoriesTab* tsTransactionsByCategory = nullptr;
    QWidget* tsTotal = nullptr;
    TOverviewTab* FOverview = nullptr;
    QChartView* Chart1 = nullptr;

    QMenu* mnFile = nullptr;
    QAction* mnOpenManager = nullptr;
    QAction* mnOpenCurrent = nullptr;
    QAction* mnBackup = nullptr;
    QAction* mnCompact = nullptr;
    QAction* mnSetPassword = nullptr;
    QAction* mnRestore = nullptr;
    QAction* mnSaveCopy = nullptr;
    QAction* mnExit = nullptr;
    QMenu* mnView = nullptr;
    QAction* mnNetbook = nullptr;
    QMenu* mnSettings = nullptr;
    QMenu* mnTools = nullptr;
    QMenu* mnHelp = nullptr;
    QList<QAction*> FBudgetFileItems;
    QMenu* FOpenFileMenu = nullptr;

    // Statement files waiting for the import window (OpenStatementWhenFree) and the timer that
    // looks again while a dialog is open; the start-up questions are running while FStartupQuestions.
    void OpenPendingStatement();
    QStringList FPendingStatements;
    QTimer* FStatementRetry = nullptr;
    bool FStartupQuestions = false;
    bool FOpeningStatement = false;
};
