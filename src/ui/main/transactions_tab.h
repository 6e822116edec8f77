#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QStyleOptionViewItem;
class TBottomTotalsPanel;
class TDataGrid;
class TSearchBox;
class QComboBox;
class TMemoryTable;
class Tdm;

// What the transactions tab asks of the window it sits in.
class ITransactionsTabHost {
public:
    virtual ~ITransactionsTabHost() = default;
    // Runs a command on the window's error path.
    virtual bool RunCommand(const std::function<void()>& command) = 0;
    virtual void NewTransaction() = 0;
    // The statement import window.
    virtual void ImportStatement() = 0;
    virtual bool EditCurrentTransaction(TMemoryTable& Dataset) = 0;
    virtual bool EditTransactionByDoubleClick(TDataGrid* grid) = 0;
    virtual bool DeleteSelectedTransactions(TDataGrid* grid) = 0;
    // "Recur": a new recurring transaction made from the selected transaction.
    virtual void RecurCurrentTransaction() = 0;
    virtual void ChangeGridBackground(TDataGrid* grid) = 0;
    // The new-category dialog of the type; the new category's id, or 0.
    virtual int AddCategory(int aType) = 0;
    virtual void RefreshAllCombos(QComboBox* currentControl, int NewId) = 0;
    // Raises refresh flags (refresh::Flag).
    virtual void MarkDirty(int mask, bool refresh, bool force = false) = 0;
    // The category chosen in the quick entry, whose rows the grid marks.
    virtual QString QuickEntryCategoryText() const = 0;
};

// The "Transactions" tab (tsAllTransactions): the toolbar with the search box, the grid of the shown
// period, the day summary line and the compact layout's bottom totals.
class TTransactionsTab : public QWidget {
    Q_OBJECT
public:
    TTransactionsTab(ITransactionsTabHost& host, Tdm& dm, QWidget* parent = nullptr);

    // The day summary line (the bottom panel's copy is filled by the main window).
    void SetDaySummary(const QString& label, const QString& figures);
    // The period line above the grid: the shown month, or the one day of the single-day view with
    // the command that shows the whole month again.
    void SetPeriod(const QString& text, bool singleDay);
    // Rebuilds "Change Category To..." for the selected row.
    void BuildChangeCategoryMenu();

    TDataGrid* grTransactions;
    TSearchBox* edSearchTransactions;
    QToolBar* tbTransactions;
    QAction* btNew;
    QAction* btEdit;
    QAction* btDelete;
    QAction* btRecur;
    QAction* btPrint;
    QAction* btImport;
    QMenu* pmTransCategory;
    QMenu* mnChangeCategory;
    QFrame* paPeriod;
    QLabel* laPeriod;
    QToolButton* btWholeMonth;
    QFrame* paDaySummary;
    QLabel* laDailyTotalLabel;
    QLabel* laDailyTotal;
    TBottomTotalsPanel* paBottomTotals;

private:
    // Deletes the selected rows (toolbar, menu and the Delete key) as one window command.
    void DeleteSelected();
    void CellParams(const QModelIndex& index, QStyleOptionViewItem& option) const;

    ITransactionsTabHost& FHost;
    Tdm& FDm;
};
