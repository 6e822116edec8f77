#pragma once

#include "domain/business_model.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QModelIndex;
class QPushButton;
class QStyleOptionViewItem;
class QLabel;
class QToolBar;
class TDataGrid;
class TMemoryTable;
class TSearchBox;
class Tdm;

// What the recurring tab asks of the window it sits in (TfmMain implements it).
class IRecurringTabHost {
public:
    virtual ~IRecurringTabHost() = default;
    // Runs a command on the window's error path (ui::RunCommand).
    virtual bool RunCommand(const std::function<void()>& command) = 0;
    // Offers the budget-file manager when no file is open; true when one is open afterwards.
    virtual bool EnsureConnection() = 0;
    // The add/edit/process flow of a schedule: the selected row of Dataset (not new), a new one
    // (transaction: made from that transaction, or nullptr).
    virtual void EditSchedule(TMemoryTable* Dataset, bool isNew, const TBaseTransaction* transaction) = 0;
    virtual void DeleteCurrentSchedule(TDataGrid* grid) = 0;
    // Makes the due occurrences of the selected schedule; a valid date is first set as its next date.
    virtual void ProcessCurrentSchedule(TMemoryTable& Dataset, const QDate& date) = 0;
    virtual void ChangeGridBackground(TDataGrid* grid) = 0;
    // The first and last day of the calendar's month.
    virtual QDate ShownMonthStart() const = 0;
    virtual QDate ShownMonthEnd() const = 0;
    virtual bool IsRecurringTabActive() const = 0;
    // The selected schedule's category is chosen in the quick entry when the types agree.
    virtual void SelectQuickEntryCategory(int ctypeid, int catid) = 0;
};

// The texts of the recurring tab and of the main window's commands on schedules and on a range of
// transactions (main_window_recurring.cpp), by number.
namespace rtt {
enum : int {
    Recurring = 29200,
    RecurringCount,
    New,
    Edit,
    Delete,
    Process,
    ProcessToday,
    ProcessAsToday,
    ChangeBackground,
    AddRecurring,
    AddRecurringHelp,
    SearchHint,
    Hold,
    MsgProcessToday,
    MsgDeleteItem,
    MsgBackupMissing,
};
} // namespace rtt
QString RecurringText(int id);

// The "Recurring" tab (tsSchedule): every schedule of the budget file with its hold mark, the ones
// that are due or ended coloured, and the commands on them.
class TRecurringTab : public QWidget {
    Q_OBJECT
public:
    TRecurringTab(IRecurringTabHost& host, Tdm& dm, QWidget* parent = nullptr);

    // The tab's caption for n due held schedules.
    static QString Caption(int dueHeld);
    // The row's colours: fuchsia when held and due, grey when ended, yellow or lime amounts when due
    // in the shown month. Public so that tests can read them without a screen.
    void CellParams(const QModelIndex& index, QStyleOptionViewItem& option) const;

    TDataGrid* grSchedule;
    TSearchBox* edSearchSchedule;
    QToolBar* tbSchedule;
    QAction* btNew;
    QAction* btEdit;
    QAction* btDelete;
    QAction* btProcess;
    QAction* btProcessToday;
    QMenu* pmSchedule;
    QAction* mnProcessAsToday;
    QAction* mnChangeBackground;

private:
    void EditSelected();
    void DeleteSelected();
    void Process(bool today);
    void RowChanged();

    IRecurringTabHost& FHost;
    Tdm& FDm;
};

// The sidebar's quick-entry page while the recurring tab is shown: what recurring transactions are,
// and the button that adds one.
class TAddSchedulePage : public QWidget {
    Q_OBJECT
public:
    explicit TAddSchedulePage(QWidget* parent = nullptr);

    QLabel* laHelp;
    QPushButton* btAddRecurring;

signals:
    void addRecurringRequested();
};
