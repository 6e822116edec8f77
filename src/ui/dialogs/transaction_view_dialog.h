#pragma once

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QPushButton;
class QToolBar;
class TDataGrid;
class TMemoryTable;
class TSearchBox;
class Tdm;

// What the transaction view asks of the main window: its edit and delete commands on a row of the
// view, run on the window's error path.
class ITransactionViewHost {
public:
    virtual ~ITransactionViewHost() = default;
    virtual bool RunCommand(const std::function<void()>& command) = 0;
    // The transaction dialog for the current row of Dataset; true when it was changed.
    virtual bool EditCurrentTransaction(TMemoryTable& Dataset) = 0;
    // Asks and deletes the grid's selected transactions; true when something was deleted.
    virtual bool DeleteSelectedTransactions(TDataGrid* grid) = 0;
};

// The transactions of one category over a month, the year to date or the last twelve months, in a
// grid of their own with a search box; the user edits and deletes them from here.
class TfmTransactionView : public QDialog {
    Q_OBJECT
public:
    enum Range : int { vrMonth = 1, vrYearToDate = 2, vrTwelveMonths = 3 };
    // Prints the view's rows (as filtered, in the order shown) under a title. The printed reports
    // provide it; while none is given the "Print" button is hidden.
    using TPrintHandler = std::function<void(TMemoryTable& rows, const QString& title)>;

    // Opens the view of CategoryId (0: transactions without a category) over viewRange around aDate.
    static void ShowTransactionView(Tdm& dm, ITransactionViewHost& host, const QDate& aDate, int viewRange,
                                    int CategoryId, const TPrintHandler& print = {}, QWidget* parent = nullptr);
    // The first and last day of viewRange around aDate.
    static void RangeDates(const QDate& aDate, int viewRange, QDate& fromDate, QDate& toDate);
    static QString GetTitle(const Tdm& dm, const QDate& fromDate, const QDate& toDate, int CategoryId);

    TfmTransactionView(Tdm& dm, ITransactionViewHost& host, const QDate& fromDate, const QDate& toDate, int CategoryId,
                       const TPrintHandler& print, QWidget* parent = nullptr);
    ~TfmTransactionView() override;

    // Reads the rows again, keeping the selected transaction.
    void RefreshView();
    TMemoryTable* View() const { return FView.get(); }
    const QString& SearchString() const { return searchString; }

    QToolBar* tbView;
    QAction* btTransactionEdit;
    QAction* btTransactionDelete;
    QAction* btPrint;
    TSearchBox* edSearchTransactions;
    TDataGrid* grTransactionsView;
    QPushButton* btClose;

private:
    void SetView(std::unique_ptr<TMemoryTable> view);
    void EditSelected();
    void DeleteSelected();

    Tdm& FDm;
    ITransactionViewHost& FHost;
    QDate fromDate;
    QDate toDate;
    int FCategoryId;
    QString searchString;
    TPrintHandler FPrint;
    std::unique_ptr<TMemoryTable> FView;
};
