#pragma once

#include "domain/business_model.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class IDialogHost;
class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Tdm;

// Lists the transactions that recurring schedules have due and lets the user tick which of them
// become real transactions, edit them first, or cancel. The rows are the window's own records until
// "Proceed": editing one and then cancelling stores nothing.
class TfmApproveTransactions : public QDialog {
    Q_OBJECT
public:
    // Hands every due occurrence of schedule atid (0: of all schedules) to the callback
    // (Tdm::TryProcessSchedule).
    using TProcessScheduleProc =
        std::function<int(const std::function<void(std::unique_ptr<TTransaction>)>& callback, int atid)>;
    // Stores the approved occurrences in one write transaction, all or none, moving each schedule's
    // next date on from the occurrence dates given beside them (Tdm::AddScheduledTransactions).
    using TAddTransactionsProc =
        std::function<int(const std::vector<TTransaction*>& list, const std::vector<QDate>& occurrences)>;

    // Collects the due occurrences and, when there are any, shows them. Returns the key of the last
    // transaction stored; 0 when nothing was due, the user cancelled or nothing was ticked. An error
    // of the store propagates with nothing stored.
    static int ShowForApprove(Tdm& dm, const TProcessScheduleProc& DMProc, const TAddTransactionsProc& AddTransProc,
                              int atid, IDialogHost* host = nullptr, QWidget* parent = nullptr);
    // The same with the data module's own operations.
    static int ShowForApprove(Tdm& dm, int atid, IDialogHost* host = nullptr, QWidget* parent = nullptr);

    TfmApproveTransactions(Tdm& dm, IDialogHost& host, QWidget* parent = nullptr);
    ~TfmApproveTransactions() override;

    // Adds a row for t, ticked.
    void AddRow(std::unique_ptr<TTransaction> t);
    int RowCount() const;
    // The row's transaction (owned by the window).
    TTransaction& RowTransaction(int row) const;
    // The transaction dialog on the row; redraws it after OK.
    void EditRow(int row);
    // The ticked rows' transactions, top to bottom, with the dates the schedules proposed them for.
    std::vector<TTransaction*> TickedTransactions(std::vector<QDate>* occurrences = nullptr) const;

    QTreeWidget* lvApprove;
    QCheckBox* ckSelectAll;
    QPushButton* btProceed;
    QPushButton* btCancel;

private:
    void FillRow(QTreeWidgetItem* item, const TTransaction& t) const;
    void SortRows();

    struct TRow {
        std::unique_ptr<TTransaction> transaction;
        QDate occurrence; // the date the schedule proposed; the user may change the transaction's own
    };

    Tdm& FDm;
    IDialogHost& FHost;
    std::vector<TRow> FRows; // by the index kept in each item's data
};
