// The main window's commands on recurring transactions (the recurring tab, "Recur", the approval of
// due occurrences), the bulk delete of a date range and the transaction view of a category.

#include "ui/main/main_window.h"

#include "app/user_prompt.h"
#include "domain/data_module.h"
#include "domain/display_format.h"
#include "ui/dialogs/approve_transactions_dialog.h"
#include "ui/dialogs/bulk_delete_dialog.h"
#include "ui/dialogs/schedule_dialog.h"
#include "ui/dialogs/transaction_view_dialog.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/recurring_tab.h"
#include "ui/wait_cursor.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/search_box.h"

#include <QFileInfo>
#include <QTabWidget>

namespace {

// The schedule kind that EditSchedule and ProcessCurrentSchedule handle apart from the others. Its
// date is set to FDm.Today(), and processing stores one transaction together with the schedule
// instead of opening the approval dialog.
constexpr int kRandomSchedule = 6;

} // namespace

// ---- the recurring list -------------------------------------------------------------------------

void TfmMain::RefreshRecurringView() {
    // Without a connection, the recurring rows are not reloaded. The tab caption is still written
    // from the data module's due-schedule count.
    if (FDm.CheckConnection())
        FDm.RefreshRecurring(0);
    pcMain->setTabText(tabRecurring, TRecurringTab::Caption(FDm.getDueScheduleCount()));
}

void TfmMain::ClearSearchScheduleTextBox() {
    tsSchedule->edSearchSchedule->ClearSearch();
}

// The search text is kept only while the schedule still passes the schedule filter. Otherwise it
// is cleared so the saved row can show. If Locate finds no row with this atid, the grid keeps its
// position.
void TfmMain::ChangeViewForSchedule(const TSchedule& t) {
    TSearchBox* box = tsSchedule->edSearchSchedule;
    // While the box shows its hint, nothing is tested against the filter.
    if (!box->ShowsHint()) {
        const QString name = FDm.GetCategoryNameById(0, t.Category);
        if (!Tdm::TestFilter(FDm.Period().Filters[veSchedule], name, t.Notes, t.AmountIn, t.AmountOut))
            ClearSearchScheduleTextBox();
    }
    MarkDirty(refresh::Recurring | refresh::ScheduleTotals, true);
    if (FDm.tmSchedule()->Locate(QStringLiteral("atid"), t.Id))
        tsSchedule->grSchedule->FollowModelRow(FDm.tmSchedule()->CurrentRow());
}

// Callers treat a positive result as the id of a stored transaction and read that transaction
// back.
int TfmMain::ApproveDueTransactions(int atid) {
    return TfmApproveTransactions::ShowForApprove(FDm, atid, this, this);
}

// Returns 0 without a dialog when no occurrence is due. For example, a held schedule dated 10
// March with today 12 March and end 1 April passes the test. With today 5 March, or with an end
// date of 1 March, it returns 0.
int TfmMain::ConfirmHeldOccurrence(const TSchedule& s) {
    // Its one occurrence comes once its day has come, never after its end, and only from a kind
    // that has a next date.
    if (!s.Date.isValid() || FDm.Today() < s.Date || (s.EndDate.isValid() && s.Date > s.EndDate))
        return 0;
    // A kind with no next date would leave nothing to move the schedule on to, so it yields no
    // occurrence.
    const QDate next = Tdm::GetNextScheduleDate(s.Date, s.ScheduleType);
    if (!next.isValid())
        return 0;
    TTransaction proposal;
    Tdm::FillTransactionFromSchedule(s, proposal);
    // AutoScheduleId is filled from the schedule's kind, not from s.Id.
    proposal.AutoScheduleId = s.ScheduleType;
    // The int argument is ignored. Each call hands the dialog a fresh copy of proposal and reports
    // one proposal offered.
    const auto propose = [&proposal](const std::function<void(std::unique_ptr<TTransaction>)>& callback, int) {
        callback(std::make_unique<TTransaction>(proposal));
        return 1;
    };
    // Confirmed: the transaction (as the user may have edited it) and the schedule's next date, one
    // step on from the occurrence, are stored together.
    const auto store = [this, &s, next](const std::vector<TTransaction*>& list, const std::vector<QDate>&) {
        // s is captured by reference, so the move happens on a copy. The caller's s keeps the
        // occurrence date.
        TSchedule moved = s;
        moved.Date = next;
        // Succeeds (1) only when the dialog returned at least one transaction and the combined
        // store gave a positive id. The list of dates is not used.
        return list.empty() || FDm.StoreScheduleWithTransaction(moved, *list.front()) <= 0 ? 0 : 1;
    };
    return TfmApproveTransactions::ShowForApprove(FDm, propose, store, s.Id, this, this);
}

// Shows the transactions tab on the stored transaction t (its month, its row).
static void ShowStoredTransaction(TfmMain& w, Tdm& dm, int tid, const QDate& date) {
    // The tab changes even when tid is 0 or less. Only a positive id moves the view to date's
    // month and selects the row.
    w.SetActiveTab(TfmMain::tabTransactions);
    if (tid <= 0)
        return;
    // The month is changed and marked for refresh before tid is searched for. If the row is not
    // found, the grid selection is left alone.
    w.GoToMonthOf(date);
    w.MarkDirty(refresh::All, true);
    if (dm.tmTransactions()->Locate(QStringLiteral("tid"), tid))
        w.grTransactions()->FollowModelRow(dm.tmTransactions()->CurrentRow());
}

// The schedule comes from Dataset's current row when isNew is false, from transaction when one is
// given, or starts empty. Only resSave and resSaveAndProcess store anything. Any other dialog
// result leaves the data unchanged.
void TfmMain::EditSchedule(TMemoryTable* Dataset, bool isNew, const TBaseTransaction* transaction) {
    if (!FDm.CheckConnection())
        return;
    TSchedule s;
    if (!isNew) {
        // A missing dataset, no current row, or a failed fill ends the edit without a dialog.
        if (!Dataset || Dataset->CurrentRow() < 0 || !FDm.FillSchedule(s, Dataset))
            return;
    } else if (transaction) {
        Tdm::FillScheduleFromTransaction(*transaction, s);
    }
    // Set before the dialog opens, so the dialog shows today's date for this kind.
    if (s.ScheduleType == kRandomSchedule)
        s.Date = FDm.Today();

    const int result = TfmSchedule::EditSchedule(FDm, s, this, this);
    if (result == TfmSchedule::resSave) {
        // A positive id means the schedule already exists and is updated. Otherwise it is added.
        if (s.Id > 0)
            FDm.UpdateScheduleInDB(s);
        else
            FDm.AddScheduleToDB(s);
        ChangeViewForSchedule(s);
        return;
    }
    if (result != TfmSchedule::resSaveAndProcess)
        return;
    // There is no separate Add or Update here: StoreScheduleWithTransaction stores the schedule
    // and its one transaction in one step.
    if (s.ScheduleType == kRandomSchedule) {
        // A random schedule makes one transaction today; it and the schedule are stored together.
        TTransaction t;
        Tdm::FillTransactionFromSchedule(s, t);
        const int tid = FDm.StoreScheduleWithTransaction(s, t);
        ChangeViewForSchedule(s);
        ShowStoredTransaction(*this, FDm, tid, t.Date);
        return;
    }
    if (s.Id > 0)
        FDm.UpdateScheduleInDB(s);
    else
        FDm.AddScheduleToDB(s);
    ChangeViewForSchedule(s);
    // Held schedules go through ConfirmHeldOccurrence. All others go through the approval dialog
    // for s.Id. A result of 0 or less leaves the view on the schedule.
    const int tid = s.Hold ? ConfirmHeldOccurrence(s) : ApproveDueTransactions(s.Id);
    if (tid > 0) {
        TTransaction t;
        FDm.GetTransactionData(tid, t);
        // Repeated after the dialog has stored its changes, so the recurring views are marked
        // again before the transactions tab is shown.
        ChangeViewForSchedule(s);
        ShowStoredTransaction(*this, FDm, tid, t.Date);
    }
}

// A valid date overrides the schedule's own date. For the random kind it even overrides today:
// given 15 May, the stored transaction is dated 15 May. Rows without a positive id are not
// processed.
void TfmMain::ProcessCurrentSchedule(TMemoryTable& Dataset, const QDate& date) {
    if (!FDm.CheckConnection() || Dataset.CurrentRow() < 0)
        return;
    TSchedule s;
    if (!FDm.FillSchedule(s, &Dataset) || s.Id <= 0)
        return;
    const bool random = s.ScheduleType == kRandomSchedule;
    if (random)
        s.Date = FDm.Today();
    if (date.isValid())
        s.Date = date;
    if (random) {
        TTransaction t;
        Tdm::FillTransactionFromSchedule(s, t);
        const int tid = FDm.StoreScheduleWithTransaction(s, t);
        ChangeViewForSchedule(s);
        ShowStoredTransaction(*this, FDm, tid, t.Date);
        return;
    }
    if (s.Hold) {
        // A date given by "Process Today" counts only once the occurrence is confirmed.
        const int tid = ConfirmHeldOccurrence(s);
        if (tid > 0) {
            TTransaction t;
            FDm.GetTransactionData(tid, t);
            ChangeViewForSchedule(s);
            ShowStoredTransaction(*this, FDm, tid, t.Date);
        }
        return;
    }
    // A date given by "Process Today" is stored as the next date first.
    FDm.UpdateScheduleInDB(s);
    ChangeViewForSchedule(s);
    // The approval dialog then works from the next date just stored.
    const int tid = ApproveDueTransactions(s.Id);
    if (tid > 0) {
        TTransaction t;
        FDm.GetTransactionData(tid, t);
        ShowStoredTransaction(*this, FDm, tid, t.Date);
    }
}

// The neighbour is read before the delete, while the deleted row still exists, so the selection
// can move to it afterwards.
void TfmMain::DeleteCurrentSchedule(TDataGrid* grid) {
    if (!FDm.CheckConnection() || !grid || !grid->Table() || grid->Table()->CurrentRow() < 0)
        return;
    TMemoryTable* table = grid->Table();
    const int key = static_cast<int>(table->AsInteger(QStringLiteral("atid")));
    // A row without a positive key, or any answer but Yes, deletes nothing.
    if (key <= 0 || ShowMessageBox(RecurringText(rtt::MsgDeleteItem), mb::YESNO | mb::ICONQUESTION) != idbutton::YES)
        return;
    const int neighbour = FDm.GetNeighbor(table, QStringLiteral("atid"));
    try {
        FDm.DeleteSchedule(key);
    } catch (...) {
        MarkDirty(refresh::Recurring | refresh::ScheduleTotals, true);
        throw;
    }
    MarkDirty(refresh::Recurring | refresh::ScheduleTotals, true);
    // A neighbour of 0, or one that cannot be found after the reload, leaves the grid where the
    // refresh put it.
    if (neighbour > 0 && table->Locate(QStringLiteral("atid"), neighbour))
        grid->FollowModelRow(table->CurrentRow());
}

// Needs a current transaction row with a positive id. The schedule editor then opens as a new
// schedule filled from that transaction.
void TfmMain::RecurCurrentTransaction() {
    if (!FDm.CheckConnection() || FDm.tmTransactions()->CurrentRow() < 0)
        return;
    TTransaction t;
    if (!FDm.FillTransaction(t) || t.Id <= 0)
        return;
    EditSchedule(FDm.tmSchedule(), true, &t);
}

// ---- bulk delete ----------------------------------------------------------------------------------

void TfmMain::mnDeleteTransactionsClick() {
    if (!FDm.CheckConnection())
        return;
    // The range dialog is given the earliest stored date.
    const TBulkDeleteRange range = TfmBulkDelete::GetBulkDeleteRange(FDm.GetEarliestDate(), this);
    if (!range.ok)
        return;
    const QString from = display::ShortDate(range.fromDate);
    const QString to = display::ShortDate(range.toDate);
    // Rows are counted before the question is asked. A count of 0 only tells the user so, and
    // nothing is deleted.
    const int count = FDm.GetTransactionCount(range.fromDate, range.toDate);
    if (count <= 0) {
        ShowMessageBox(mwText(mwt::MsgNoTransactionsBetween).arg(from, to), mb::ICONINFORMATION);
        return;
    }
    // count fills %1, and from and to fill %2 and %3.
    if (ShowMessageBox(mwText(mwt::MsgDeleteTransactionsBetween).arg(count).arg(from, to),
                       mb::YESNO | mb::ICONWARNING) != idbutton::YES)
        return;
    // Answering No skips the copy and goes straight to the delete.
    if (ShowMessageBox(mwText(mwt::MsgBackupBeforeDelete), mb::YESNO | mb::ICONINFORMATION) == idbutton::YES) {
        // The copy is made (and the file opened again) before the first row goes; without the copy
        // nothing is deleted.
        bool made = false;
        try {
            TWaitCursor wait;
            DisableDataViews();
            QString copy;
            made = FDm.DoBackup(true, &copy) && QFileInfo::exists(copy);
        } catch (...) {
            // The file is opened again on the exception path too, so it is not left closed, and
            // the exception is passed on.
            ReloadBudgetFile();
            throw;
        }
        // The backup closes the file; the reload opens it again.
        ReloadBudgetFile();
        // Both the copy file on disk and the reopened connection must exist, or the delete is
        // called off.
        if (!made || !FDm.CheckConnection()) {
            ShowMessageBox(RecurringText(rtt::MsgBackupMissing), mb::ICONERROR);
            return;
        }
    }
    {
        // The wait cursor covers only the delete; the message boxes before it show the normal
        // cursor.
        TWaitCursor wait;
        FDm.DeleleTransactionsInDateRange(range.fromDate, range.toDate);
    }
    MarkDirty(refresh::All, true);
}

// ---- the transaction view -------------------------------------------------------------------------

void TfmMain::ShowCategoryTransactionView(int catid, int range) {
    if (!FDm.CheckConnection())
        return;
    // After the view closes, everything is marked for refresh.
    TfmTransactionView::ShowTransactionView(FDm, *this, CalendarDate(), range, catid, TransactionViewPrint, this);
    MarkDirty(refresh::All, true);
}
