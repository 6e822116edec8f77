#pragma once

#include "ui/dialogs/dialog_host.h"
#include "ui/main/refresh_flags.h"

#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QSplitter;
class QToolButton;
class TDataGrid;
class TMemoryTable;
class TSearchBox;
class Tdm;

// The main window's operations the categories tab calls (TfmMain implements them).
class ICategoriesTabHost : public IDialogHost {
public:
    // Offers the budget-file manager when no file is open; true when one is open afterwards.
    virtual bool EnsureConnection() = 0;
    // Runs one command of the tab on the window's error path (ui::RunCommand): an error of the
    // store or an amount refused is shown once and ends the command.
    virtual bool RunCommand(const std::function<void()>& command) = 0;
    // Raises the refresh flags of mask and, when refresh is set, brings the stale views up to date.
    virtual void MarkDirty(int mask, bool refresh, bool force = false) = 0;
    virtual bool IsCategoriesTabActive() const = 0;
    // The transaction dialog for the current row of Dataset; true when it was changed.
    virtual bool EditCurrentTransaction(TMemoryTable& Dataset) = 0;
    // Asks and deletes the grid's selected transactions; true when something was deleted.
    virtual bool DeleteSelectedTransactions(TDataGrid* grid) = 0;
    // The transaction view of one category around the calendar's date: range 1 month, 2 year,
    // 3 the last twelve months.
    virtual void ShowCategoryTransactionView(int catid, int range) = 0;
    // Whether the host has the transaction view and the printed category reports. The tab offers the
    // commands that lead to them ("Month", "Year", "12 Months", "Show all for this month/year", the
    // double-click on a figure; "Print" and the summary reports) only when they do something.
    virtual bool HasCategoryTransactionView() const = 0;
    virtual bool HasCategoryReports() const = 0;
    // The quick-entry combo's "Add New..." command.
    virtual void QuickEntryAddNew() = 0;
    // The summary's selected row changed on the shown tab: the quick entry follows it when its type
    // is the quick entry's type.
    virtual void SelectQuickEntryCategory(int ctypeid, int catid) = 0;
    // The category chart for catid (-1: the summary is empty); ClearCategoryChart without a file.
    virtual void ShowCategoryChart(int catid) = 0;
    virtual void ClearCategoryChart() = 0;
    // "Change Background": the alternate row colour of grid.
    virtual void ChangeGridBackground(TDataGrid* grid) = 0;
};

// The categories tab: the category summary of the shown month and year to date, the selected
// category's transactions below it beside the category chart, and the commands on categories.
class TCategoriesTab : public QWidget {
    Q_OBJECT
public:
    TCategoriesTab(Tdm& dm, ICategoriesTabHost& host, QWidget* parent = nullptr);

    // ---- window operations ----
    void NewCategory(int aType);
    void EditCategoryById(int Id);
    void DeleteCategoryById(int catid);
    // Gives the grid's selected transactions the category catid (> 0).
    void SetCategoryOfSelected(TDataGrid* grid, int catid);
    // The refresh step of the categories flag: re-reads the summary, keeping its row (lastCategory
    // when the tab is not shown).
    void RefreshCategoriesView(int lastCategory);
    // "Month", "Year", "12 Months": range 1, 2, 3.
    void ShowTransactionsOfCategory(int range);
    // Key of the summary's selected row, -1 when none.
    int SelectedCategoryId() const;
    // Enables the commands of the transaction view and of the reports as far as the host has them;
    // run again once the report commands have filled pmCategoryReports.
    void UpdateCommandStates();

    // The chart goes into the lower right pane.
    void SetChartWidget(QWidget* chart);
    // Sizes the window keeps in its settings.
    int BottomPaneHeight() const;
    void SetBottomPaneHeight(int h);
    int ChartWidth() const;
    void SetChartWidth(int w);

    // Controls by their design names.
    TDataGrid* grCategories;
    TDataGrid* grTransCat;
    TSearchBox* edSearchCategories;
    QMenu* pmNewCategory;
    QMenu* pmCategoryReports; // filled by the report commands
    QMenu* pmCategoriesGrid;
    QMenu* pmSetCategory;
    QMenu* pmTransCatCategory;
    QAction* mnSummaryByGroup;
    QAction* mnSummaryByColor;
    QAction* mnSummary;
    QAction* mnShowMonth;
    QAction* mnShowYear;
    QAction* btMonth;
    QAction* btYear;
    QAction* bt12Months;
    QToolButton* btPrint;
    QWidget* paCategoriesBottom;
    QWidget* paCategoriesBottomGrid;

private:
    QWidget* BuildTopToolbar();
    QWidget* BuildBottomPane();
    void BuildGridMenu();
    void SetupSummaryGrid();
    void SetupTransCatGrid();
    void grCategoriesDblClick(int row);
    void SummaryRowChanged();
    void FillSetCategoryMenu(QMenu* menu);
    void EditTransCat();
    void DeleteTransCat();

    Tdm& FDm;
    ICategoriesTabHost& FHost;
    QSplitter* FVertical;
    QSplitter* FHorizontal;
    QWidget* FChart = nullptr;
    int FDblClickColumn = -1;
};
