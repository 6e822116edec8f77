#pragma once

#include <QWidget>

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
class TfmMain;
class Tdm;

// The "Transactions" tab (tsAllTransactions): the toolbar with the search box, the grid of the shown
// period, the day summary line and the compact layout's bottom totals.
class TTransactionsTab : public QWidget {
    Q_OBJECT
public:
    TTransactionsTab(TfmMain& main, Tdm& dm, QWidget* parent = nullptr);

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

    TfmMain& FMain;
    Tdm& FDm;
};
