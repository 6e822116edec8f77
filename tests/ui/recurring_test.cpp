// The recurring tab, the schedule dialog and the approval of due occurrences, driven as a user
// drives them: the toolbar's commands, the dialogs' controls and the answers to their questions.

#include "main_window_fixture.h"

#include "ui/dialogs/approve_transactions_dialog.h"
#include "ui/dialogs/schedule_dialog.h"
#include "ui/dialogs/transaction_dialog.h"
#include "ui/main/recurring_tab.h"
#include "ui/main/sidebar.h"
#include "ui/main/transactions_tab.h"
#include "ui/widgets/search_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Schedule type codes: a test below chooses "Monthly" in the dialog and finds stype = 4 in the
// table.
constexpr int kMonthly = 4, kDaily = 0, kRandom = 6;

class RecurringTest : public MainWindowTest {
protected:
    TRecurringTab* tab() { return window->RecurringTab(); }
    TDataGrid* scheduleGrid() { return tab()->grSchedule; }

    int FoodId() { return dm->FindCategoryByName(QStringLiteral("Food"))->Id; }

    // Writes the schedule straight to the database, then marks everything dirty so that the window
    // reloads before the test drives it; returns the new atid. Only expenses get the Food
    // category, others get 0.
    int StoreSchedule(const QDate& next, int code, double amount, bool hold = false, const QDate& end = QDate(),
                      int type = ttExpense) {
        TSchedule s;
        s.Date = next;
        s.EndDate = end;
        s.ScheduleType = code;
        s.TransactionType = type;
        s.Category = type == ttExpense ? FoodId() : 0;
        (type == ttExpense ? s.AmountOut : s.AmountIn) = amount;
        s.Hold = hold;
        const int id = dm->AddScheduleToDB(s);
        window->MarkDirty(refresh::All, true);
        return id;
    }

    int Count(const QString& sql) { return dm->GetOne(sql).toInt(); }
    int TransactionCount() { return Count(QStringLiteral("SELECT count(*) FROM transactions")); }
    QDate NextDate(int atid) {
        return dm->GetOneDate(QStringLiteral("SELECT tnext FROM schedule WHERE atid = :a"), QString(), {{":a", atid}});
    }
    // The dates a schedule proposes from next up to today.
    static QList<QDate> Occurrences(QDate next, int code, const QDate& today) {
        QList<QDate> dates;
        while (next.isValid() && next <= today) {
            dates << next;
            next = Tdm::GetNextScheduleDate(next, code);
        }
        return dates;
    }

    // Locate makes the schedule the model's current row and FollowModelRow selects it in the grid,
    // so the tab's commands act on it.
    void SelectSchedule(int atid) {
        window->SetActiveTab(TfmMain::tabRecurring);
        ASSERT_TRUE(dm->tmSchedule()->Locate(QStringLiteral("atid"), atid));
        scheduleGrid()->FollowModelRow(dm->tmSchedule()->CurrentRow());
    }

    // Answers the approval window: unticks the rows whose dates are in untick, then proceeds.
    void ApproveWhenShown(int* shownRows, QList<QDate> untick = {}) {
        WhenModal(QStringLiteral("TfmApproveTransactions"), [shownRows, untick](QWidget* w) {
            auto* dlg = qobject_cast<TfmApproveTransactions*>(w);
            *shownRows = dlg->RowCount();
            for (int row = 0; row < dlg->RowCount(); ++row)
                if (untick.contains(dlg->RowTransaction(row).Date))
                    dlg->lvApprove->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
            QTest::mouseClick(dlg->btProceed, Qt::LeftButton);
        });
    }

    // Builds the style option as for a selected cell of the schedule grid, then lets the tab's
    // CellParams set its colours, which the tests read back.
    QStyleOptionViewItem CellOption(int row, const QString& field) {
        QStyleOptionViewItem option;
        option.initFrom(scheduleGrid());
        option.state |= QStyle::State_Selected;
        const QModelIndex index = scheduleGrid()->model()->index(row, scheduleGrid()->ColumnOfField(field));
        tab()->CellParams(index, option);
        return option;
    }
};

TEST_F(RecurringTest, SaveAndProcessAMonthlyScheduleThatStartedTwoMonthsAgoApprovesItsThreeOccurrences) {
    const QDate start = Today().addMonths(-2);
    window->SetActiveTab(TfmMain::tabRecurring);
    // The recurring tab puts the sidebar on its add-schedule page.
    EXPECT_EQ(window->SideBar()->pcAdd->currentWidget(), window->SideBar()->tsAddSchedule);
    int shown = -1;
    WhenModal(QStringLiteral("TfmSchedule"), [&](QWidget* w) {
        auto* dlg = qobject_cast<TfmSchedule*>(w);
        dlg->edDate->setDate(start);
        dlg->cbScheduleType->setCurrentIndex(dlg->cbScheduleType->findText(QStringLiteral("Monthly")));
        dlg->cbCategory->setCurrentIndex(dlg->cbCategory->findText(QStringLiteral("Food")));
        // The amount 25 is checked below as outflow = 250000; amounts are stored multiplied by
        // 10000, as 12.5 becomes 125000 and 33.25 becomes 332500 in other tests.
        QTest::keyClicks(dlg->edAmount, QStringLiteral("25"));
        EXPECT_TRUE(dlg->btSaveAndProcess->isEnabled());
        // The approval answer is armed inside the schedule dialog's answer, because the approval
        // window opens only when Save and Process is clicked.
        ApproveWhenShown(&shown);
        QTest::mouseClick(dlg->btSaveAndProcess, Qt::LeftButton);
    });
    // The sidebar's "Add Recurring" is the same command as "New".
    QTest::mouseClick(window->SideBar()->tsAddSchedule->btAddRecurring, Qt::LeftButton);

    const QList<QDate> dates = Occurrences(start, kMonthly, Today());
    ASSERT_EQ(dates.size(), 3);
    EXPECT_EQ(shown, 3);
    // atid > 0 selects transactions linked to a schedule.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM transactions WHERE atid > 0 AND outflow = 250000")), 3);
    ASSERT_EQ(dm->tmSchedule()->RecordCount(), 1);
    const int atid = static_cast<int>(dm->tmSchedule()->Value(0, QStringLiteral("atid")).toLongLong());
    // The next date moves to the one after the last approved occurrence.
    EXPECT_EQ(NextDate(atid), Tdm::GetNextScheduleDate(dates.last(), kMonthly));
    // The last stored transaction is shown on the transactions tab.
    EXPECT_EQ(window->ActiveTab(), TfmMain::tabTransactions);
    // The last stored transaction is the current row of the transactions model.
    EXPECT_EQ(dm->tmTransactions()->AsDate(QStringLiteral("tdate")), dates.last());
}

TEST_F(RecurringTest, AnUntickedOccurrenceIsProposedAgainNextTime) {
    const QDate start = Today().addMonths(-1);
    const int atid = StoreSchedule(start, kMonthly, 10);
    const QList<QDate> dates = Occurrences(start, kMonthly, Today());
    ASSERT_EQ(dates.size(), 2);
    SelectSchedule(atid);

    int shown = -1;
    // Unticks the second of the two dates, so only the first is stored and the next date stops at
    // the unticked one.
    ApproveWhenShown(&shown, {dates.last()});
    QTest::mouseClick(tab()->tbSchedule->widgetForAction(tab()->btProcess), Qt::LeftButton);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(TransactionCount(), 1);
    EXPECT_EQ(NextDate(atid), dates.last());

    SelectSchedule(atid);
    shown = -1;
    ApproveWhenShown(&shown);
    QTest::mouseClick(tab()->tbSchedule->widgetForAction(tab()->btProcess), Qt::LeftButton);
    // The second run proposes only the date left over from the first.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(TransactionCount(), 2);
    EXPECT_EQ(NextDate(atid), Tdm::GetNextScheduleDate(dates.last(), kMonthly));
}

TEST_F(RecurringTest, EditingARowAndCancellingStoresNothingAndAnEditedRowIsStoredAsEdited) {
    const int atid = StoreSchedule(Today().addDays(-1), kDaily, 10);
    // Cancelled after an edit: nothing stored, the next date unmoved.
    WhenModal(QStringLiteral("TfmApproveTransactions"), [](QWidget* w) {
        auto* dlg = qobject_cast<TfmApproveTransactions*>(w);
        WhenModal(QStringLiteral("TfmTransaction"), [](QWidget* t) {
            auto* edit = qobject_cast<TfmTransaction*>(t);
            edit->edAmount->SetValue(99);
            QTest::mouseClick(edit->btSave, Qt::LeftButton);
        });
        // EditRow opens the transaction dialog, answered just above, which sets the amount to 99
        // before the approval is cancelled.
        dlg->EditRow(0);
        EXPECT_EQ(dlg->RowTransaction(0).AmountOut, 99);
        QTest::mouseClick(dlg->btCancel, Qt::LeftButton);
    });
    // Cancelling returns 0 after the edit, and nothing is stored.
    EXPECT_EQ(window->ApproveDueTransactions(atid), 0);
    EXPECT_EQ(TransactionCount(), 0);
    EXPECT_EQ(NextDate(atid), Today().addDays(-1));

    // Edited (amount and date) and approved: the edit is stored, and the schedule moves on from the
    // day it proposed, so nothing comes again and nothing is skipped.
    WhenModal(QStringLiteral("TfmApproveTransactions"), [this](QWidget* w) {
        auto* dlg = qobject_cast<TfmApproveTransactions*>(w);
        // A daily schedule from yesterday proposes two rows: yesterday and today.
        ASSERT_EQ(dlg->RowCount(), 2);
        WhenModal(QStringLiteral("TfmTransaction"), [this](QWidget* t) {
            auto* edit = qobject_cast<TfmTransaction*>(t);
            edit->edAmount->SetValue(12.5);
            // The edited row's date moves 20 days back, yet the next date expected below is
            // tomorrow: the schedule advances from the day it proposed, today, not from the edited
            // date.
            edit->edDate->setDate(Today().addDays(-20));
            QTest::mouseClick(edit->btSave, Qt::LeftButton);
        });
        dlg->EditRow(1);
        QTest::mouseClick(dlg->btProceed, Qt::LeftButton);
    });
    EXPECT_GT(window->ApproveDueTransactions(atid), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM transactions WHERE outflow = 125000")), 1);
    EXPECT_EQ(NextDate(atid), Today().addDays(1));
}

TEST_F(RecurringTest, AFailureAfterTheFirstApprovedRowStoresNoneAndMovesNoDate) {
    const int atid = StoreSchedule(Today().addDays(-3), kDaily, 10);
    // The trigger aborts any insert once the table holds a row, so the second of the approved rows
    // fails; the checks require that none is stored and the next date stays put.
    dm->ExecuteSql(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON transactions WHEN "
                       "(SELECT count(*) FROM transactions) >= 1 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    int shown = -1;
    ApproveWhenShown(&shown);
    SelectSchedule(atid);
    QTest::mouseClick(tab()->tbSchedule->widgetForAction(tab()->btProcess), Qt::LeftButton);
    // A daily schedule from three days ago proposes four rows: three, two and one day ago, and
    // today.
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(TransactionCount(), 0);
    EXPECT_EQ(NextDate(atid), Today().addDays(-3));
    // The store's error is shown once, as its own message.
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("disk full")));
    // Nothing was stored, so the window stays on the recurring tab.
    EXPECT_EQ(window->ActiveTab(), TfmMain::tabRecurring);
}

TEST_F(RecurringTest, AHeldScheduleMakesOneOccurrenceOnlyWhenConfirmed) {
    const QDate due = Today().addMonths(-1);
    const int atid = StoreSchedule(due, kMonthly, 40, true);
    // The tab title counts the one due schedule.
    EXPECT_EQ(window->PageControl()->tabText(TfmMain::tabRecurring), QStringLiteral("Recurring (1)"));
    // Never proposed for approval.
    EXPECT_EQ(window->ApproveDueTransactions(0), 0);
    EXPECT_EQ(TransactionCount(), 0);

    // "Process" offers its one occurrence; cancelled, nothing is stored.
    SelectSchedule(atid);
    WhenModal(QStringLiteral("TfmApproveTransactions"), [](QWidget* w) {
        auto* dlg = qobject_cast<TfmApproveTransactions*>(w);
        EXPECT_EQ(dlg->RowCount(), 1);
        QTest::mouseClick(dlg->btCancel, Qt::LeftButton);
    });
    QTest::mouseClick(tab()->tbSchedule->widgetForAction(tab()->btProcess), Qt::LeftButton);
    EXPECT_EQ(TransactionCount(), 0);
    EXPECT_EQ(NextDate(atid), due);

    int shown = -1;
    ApproveWhenShown(&shown);
    // The same command again, now proceeding, stores the one occurrence.
    QTest::mouseClick(tab()->tbSchedule->widgetForAction(tab()->btProcess), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(TransactionCount(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM transactions WHERE atid = %1").arg(atid)), 1);
    EXPECT_EQ(NextDate(atid), Tdm::GetNextScheduleDate(due, kMonthly));
    EXPECT_EQ(window->ActiveTab(), TfmMain::tabTransactions);
    EXPECT_EQ(dm->tmTransactions()->AsDate(QStringLiteral("tdate")), due);

    // Once its next date lies ahead, "Process" does nothing and "Process Today" (Yes) makes today's.
    const QDate ahead = Today().addDays(7);
    // Updates every schedule row; the held one is the only one.
    dm->ExecuteSql(QStringLiteral("UPDATE schedule SET tnext = :d"), {{":d", ahead}});
    window->MarkDirty(refresh::All, true);
    // With nothing due, the count disappears from the tab title.
    EXPECT_EQ(window->PageControl()->tabText(TfmMain::tabRecurring), QStringLiteral("Recurring"));
    SelectSchedule(atid);
    // Process stores nothing once the next date is ahead.
    QTest::mouseClick(tab()->tbSchedule->widgetForAction(tab()->btProcess), Qt::LeftButton);
    EXPECT_EQ(TransactionCount(), 1);
    // Queued for the question that Process Today asks before it proposes today's occurrence.
    prompt.QueueAnswer(idbutton::YES);
    ApproveWhenShown(&shown);
    QTest::mouseClick(tab()->tbSchedule->widgetForAction(tab()->btProcessToday), Qt::LeftButton);
    EXPECT_EQ(TransactionCount(), 2);
    EXPECT_EQ(
        Count(
            QStringLiteral("SELECT count(*) FROM transactions WHERE tdate = '%1'").arg(Today().toString(Qt::ISODate))),
        1);
    // The next date moves on from today, not from the later stored date.
    EXPECT_EQ(NextDate(atid), Tdm::GetNextScheduleDate(Today(), kMonthly));
}

// "Save && Process" on a new held schedule: its first occurrence, once confirmed, belongs to the
// schedule stored in the same step.
TEST_F(RecurringTest, ANewHeldScheduleSavedAndProcessedConfirmsItsFirstOccurrence) {
    int shown = -1;
    WhenModal(QStringLiteral("TfmSchedule"), [&](QWidget* w) {
        auto* dlg = qobject_cast<TfmSchedule*>(w);
        QTest::mouseClick(dlg->btToday, Qt::LeftButton);
        dlg->cbScheduleType->setCurrentIndex(dlg->cbScheduleType->findText(QStringLiteral("Monthly")));
        QTest::keyClicks(dlg->edAmount, QStringLiteral("80"));
        // Clicked on its indicator, since a click on the empty width of a stretched check box does
        // nothing.
        ClickIndicator(dlg->ckScheduleHold);
        ApproveWhenShown(&shown);
        QTest::mouseClick(dlg->btSaveAndProcess, Qt::LeftButton);
    });
    window->RecurringTab()->btNew->trigger();
    EXPECT_EQ(shown, 1);
    // The only held schedule is the one just saved.
    const int atid = dm->GetOne(QStringLiteral("SELECT atid FROM schedule WHERE hold = 1")).toInt();
    ASSERT_GT(atid, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM transactions WHERE atid = %1 AND outflow = 800000").arg(atid)),
              1);
    EXPECT_EQ(NextDate(atid), Tdm::GetNextScheduleDate(Today(), kMonthly));
}

TEST_F(RecurringTest, TheGridColoursDueHeldEndedAndThisMonthsRows) {
    const int held = StoreSchedule(Today().addDays(-1), kMonthly, 5, true);
    const int ended = StoreSchedule(Today().addDays(-1), kMonthly, 6, false, Today().addDays(-10));
    // A date inside the current month: tomorrow, or today when today is the month's last day, e.g.
    // on the 31st of a 31-day month.
    const QDate laterThisMonth = Today().day() < Today().daysInMonth() ? Today().addDays(1) : Today();
    const int thisMonth = StoreSchedule(laterThisMonth, kMonthly, 7, false);
    const int income = StoreSchedule(laterThisMonth, kMonthly, 8, false, QDate(), ttIncome);
    const int random = StoreSchedule(laterThisMonth, kRandom, 9, false);
    window->SetActiveTab(TfmMain::tabRecurring);
    auto rowOf = [this](int atid) {
        EXPECT_TRUE(dm->tmSchedule()->Locate(QStringLiteral("atid"), atid));
        return dm->tmSchedule()->CurrentRow();
    };
    // Moves the current row to a schedule whose cells are not checked, since the current row is
    // coloured differently.
    dm->tmSchedule()->Locate(QStringLiteral("atid"), random); // none of the rows below is the selected one
    struct Case {
        int atid;
        QString field;
        QColor background; // invalid: none set
    };
    // An invalid colour means no background brush is expected.
    const Case cases[] = {
        {held, QStringLiteral("hold"), QColor(0xFF, 0x00, 0xFF)},
        {held, QStringLiteral("notes"), QColor(0xFF, 0x00, 0xFF)},
        {ended, QStringLiteral("outflow"), QColor()},
        {thisMonth, QStringLiteral("outflow"), QColor(Qt::yellow)},
        {thisMonth, QStringLiteral("inflow"), QColor()}, // an amount of 0 keeps its colour
        {income, QStringLiteral("inflow"), QColor(0x00, 0xFF, 0x00)},
        {random, QStringLiteral("outflow"), QColor()},
    };
    for (const Case& c : cases) {
        const int row = rowOf(c.atid);
        // Each cell is checked while another row is current: the random schedule for most cases,
        // the held one when the random row itself is checked.
        dm->tmSchedule()->Locate(QStringLiteral("atid"), c.atid == random ? held : random);
        const QStyleOptionViewItem option = CellOption(row, c.field);
        SCOPED_TRACE(c.field.toStdString() + " of " + std::to_string(c.atid));
        if (c.background.isValid())
            EXPECT_EQ(option.backgroundBrush.color(), c.background);
        else
            EXPECT_EQ(option.backgroundBrush.style(), Qt::NoBrush);
    }
    // An ended schedule is drawn grey and shows no next date.
    const int endedRow = rowOf(ended);
    dm->tmSchedule()->Locate(QStringLiteral("atid"), random);
    const QStyleOptionViewItem grey = CellOption(endedRow, QStringLiteral("name"));
    // The ended row's text uses the palette's disabled text colour.
    EXPECT_EQ(grey.palette.color(QPalette::Text), grey.palette.color(QPalette::Disabled, QPalette::Text));
    EXPECT_EQ(dm->tmSchedule()->DisplayText(endedRow, dm->tmSchedule()->FieldIndex(QStringLiteral("tnext"))),
              QString());
    // On the selected row of a held, due schedule only the hold cell keeps the warning colour.
    const int heldRow = rowOf(held);
    // rowOf has just made the held row current, so these two cells are checked as on the selected
    // row.
    EXPECT_EQ(CellOption(heldRow, QStringLiteral("hold")).backgroundBrush.color(), QColor(0xFF, 0x00, 0xFF));
    EXPECT_EQ(CellOption(heldRow, QStringLiteral("notes")).backgroundBrush.style(), Qt::NoBrush);
}

TEST_F(RecurringTest, RecurTurnsTheSelectedTransactionIntoASchedule) {
    const int tid = StoreTransaction(Today().addDays(-3), ttExpense, FoodId(), 33.25, QStringLiteral("gym"));
    window->MarkDirty(refresh::All, true);
    ASSERT_TRUE(dm->tmTransactions()->Locate(QStringLiteral("tid"), tid));
    grid()->FollowModelRow(dm->tmTransactions()->CurrentRow());
    WhenModal(QStringLiteral("TfmSchedule"), [](QWidget* w) {
        auto* dlg = qobject_cast<TfmSchedule*>(w);
        // A schedule made from a transaction opens as Random with no end date and the
        // transaction's amount, category and notes.
        EXPECT_EQ(dlg->cbScheduleType->currentText(), QStringLiteral("Random"));
        EXPECT_FALSE(dlg->ckEndDate->isChecked());
        EXPECT_EQ(dlg->edAmount->Value(), 33.25);
        EXPECT_EQ(dlg->cbCategory->currentText(), QStringLiteral("Food"));
        EXPECT_EQ(dlg->edNotes->toPlainText(), QStringLiteral("gym"));
        dlg->cbScheduleType->setCurrentIndex(dlg->cbScheduleType->findText(QStringLiteral("Monthly")));
        QTest::mouseClick(dlg->btSave, Qt::LeftButton);
    });
    QTest::mouseClick(window->TransactionsTab()->tbTransactions->widgetForAction(window->TransactionsTab()->btRecur),
                      Qt::LeftButton);
    // Stored as monthly (stype 4), with 33.25 kept as 332500, the notes and the Food category.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM schedule WHERE stype = 4 AND outflow = 332500 AND "
                                   "notes = 'gym' AND catid = %1")
                        .arg(FoodId())),
              1);
    // Recur adds a schedule but no transaction.
    EXPECT_EQ(TransactionCount(), 1);
}

TEST_F(RecurringTest, DeletingTheLastScheduleSelectsTheOneBefore) {
    const int first = StoreSchedule(Today().addDays(5), kMonthly, 1);
    const int last = StoreSchedule(Today().addDays(6), kMonthly, 2);
    SelectSchedule(last);
    prompt.QueueAnswer(idbutton::YES);
    QTest::mouseClick(tab()->tbSchedule->widgetForAction(tab()->btDelete), Qt::LeftButton);
    // The delete command asks this question, answered by the queued Yes.
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("Delete selected item?"));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM schedule")), 1);
    // After deleting the last row, the current row moves to the one before it.
    EXPECT_EQ(dm->tmSchedule()->AsInteger(QStringLiteral("atid")), first);
}

TEST_F(RecurringTest, SearchAndSortOfTheScheduleList) {
    StoreSchedule(Today().addDays(3), kMonthly, 20);
    const int other = StoreSchedule(Today().addDays(2), kMonthly, 35.5);
    window->SetActiveTab(TfmMain::tabRecurring);
    tab()->edSearchSchedule->setFocus();
    // "35" matches only the schedule of 35.5.
    QTest::keyClicks(tab()->edSearchSchedule, QStringLiteral("35"));
    ASSERT_EQ(dm->tmSchedule()->RecordCount(), 1);
    EXPECT_EQ(dm->tmSchedule()->AsInteger(QStringLiteral("atid")), other);
    tab()->edSearchSchedule->ClearSearch();
    EXPECT_EQ(dm->tmSchedule()->RecordCount(), 2);
    // A title click sorts through the data module, which keeps the sort for the next load.
    QHeaderView* header = scheduleGrid()->horizontalHeader();
    const int column = scheduleGrid()->ColumnOfField(QStringLiteral("tnext"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 5));
    EXPECT_EQ(dm->tmSchedule()->SortField(), QStringLiteral("tnext"));
    // Ascending by next date, the schedule due in two days comes before the one due in three.
    EXPECT_EQ(dm->tmSchedule()->Value(0, QStringLiteral("atid")).toLongLong(), other);
    window->MarkDirty(refresh::Recurring, true);
    // A reload keeps the order, since the sort is held by the data module.
    EXPECT_EQ(dm->tmSchedule()->Value(0, QStringLiteral("atid")).toLongLong(), other);
}

// The run's first activation: a fresh window on a file with due occurrences shows the approval once.
TEST_F(RecurringTest, FirstActivationShowsTheApprovalOnceWhenSomethingIsDue) {
    // The window is closed before the schedule is added, so the window opened below has its first
    // activation with something due.
    CloseWindow();
    TSchedule s;
    s.Date = Today().addDays(-1);
    s.ScheduleType = kDaily;
    s.TransactionType = ttExpense;
    s.AmountOut = 3;
    dm->AddScheduleToDB(s);
    int shown = 0;
    WhenModal(QStringLiteral("TfmApproveTransactions"), [&shown](QWidget* w) {
        ++shown;
        QTest::mouseClick(qobject_cast<TfmApproveTransactions*>(w)->btProceed, Qt::LeftButton);
    });
    OpenWindow();
    // Waits at most 100 × 20 ms, two seconds, for the approval window.
    for (int i = 0; i < 100 && shown == 0; ++i)
        QTest::qWait(20);
    EXPECT_EQ(shown, 1);
    // A daily schedule from yesterday gives two transactions, yesterday's and today's.
    EXPECT_EQ(TransactionCount(), 2);
    // Showing the window again is no first activation.
    window->hide();
    window->show();
    QTest::qWait(50);
    // No approval window comes up on this second show.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(TransactionCount(), 2);
}

TEST_F(RecurringTest, FirstActivationShowsNothingWhenNothingIsDue) {
    CloseWindow();
    TSchedule s;
    s.Date = Today().addDays(1);
    s.ScheduleType = kDaily;
    s.TransactionType = ttExpense;
    s.AmountOut = 3;
    dm->AddScheduleToDB(s);
    bool modalSeen = false;
    OpenWindow();
    // Polls the modal widget for 20 × 10 ms, so a window shown even briefly is seen.
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(10);
        modalSeen = modalSeen || QApplication::activeModalWidget() != nullptr;
    }
    EXPECT_FALSE(modalSeen);
    EXPECT_EQ(TransactionCount(), 0);
}

} // namespace

namespace {

// The schedule dialog on its own: what it opens with and how its buttons behave.
TEST_F(RecurringTest, TheScheduleDialogOpensAndSavesAsItShould) {
    struct Case {
        const char* name;
        int code;
        int type;
        QDate start, end;
        QString kind;       // selected when the dialog opens
        bool processButton; // enabled when it opens
    };
    const QDate today = Today();
    const Case cases[] = {
        {"made from a transaction", kRandom, ttExpense, today, QDate(), QStringLiteral("Random"), true},
        {"code outside the table", 99, ttExpense, today, QDate(), QStringLiteral("Monthly"), true},
        {"starts tomorrow", kMonthly, ttExpense, today.addDays(1), QDate(), QStringLiteral("Monthly"), false},
        {"ends before it starts", kMonthly, ttExpense, today, today.addDays(-1), QStringLiteral("Monthly"), false},
        {"a refund", kMonthly, ttRefund, today, QDate(), QStringLiteral("Monthly"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedule s;
        s.Date = c.start;
        s.EndDate = c.end;
        s.ScheduleType = c.code;
        s.TransactionType = c.type;
        (c.type == ttExpense ? s.AmountOut : s.AmountIn) = 12;
        // Captures the case by reference, which holds because EditSchedule below returns before
        // the loop moves on.
        WhenModal(QStringLiteral("TfmSchedule"), [&c](QWidget* w) {
            auto* dlg = qobject_cast<TfmSchedule*>(w);
            EXPECT_EQ(dlg->cbScheduleType->currentText(), c.kind);
            EXPECT_EQ(dlg->ckEndDate->isChecked(), c.end.isValid());
            EXPECT_EQ(dlg->btSaveAndProcess->isEnabled(), c.processButton);
            EXPECT_EQ(dlg->btSaveAndProcess->isDefault(), c.processButton);
            EXPECT_EQ(dlg->btSave->isDefault(), !c.processButton);
            EXPECT_TRUE(dlg->rbOutFlow->isChecked() || c.type == ttIncome);
            EXPECT_EQ(dlg->edAmount->Value(), 12);
            QTest::mouseClick(dlg->btSave, Qt::LeftButton);
        });
        EXPECT_EQ(TfmSchedule::EditSchedule(*dm, s, window.get(), window.get()), TfmSchedule::resSave);
        // Saved as an expense (a refund too) with the amount as outflow; the end date as it was.
        EXPECT_EQ(s.TransactionType, ttExpense);
        EXPECT_EQ(s.AmountOut, 12);
        EXPECT_EQ(s.AmountIn, 0);
        EXPECT_EQ(s.EndDate, c.end);
    }
    // "Today" brings a start date of tomorrow back and enables "Save && Process" again.
    TSchedule s;
    s.Date = today.addDays(1);
    s.ScheduleType = kMonthly;
    s.AmountOut = 1;
    WhenModal(QStringLiteral("TfmSchedule"), [](QWidget* w) {
        auto* dlg = qobject_cast<TfmSchedule*>(w);
        EXPECT_FALSE(dlg->btSaveAndProcess->isEnabled());
        QTest::mouseClick(dlg->btToday, Qt::LeftButton);
        EXPECT_TRUE(dlg->btSaveAndProcess->isEnabled());
        QTest::mouseClick(dlg->btSaveAndProcess, Qt::LeftButton);
    });
    EXPECT_EQ(TfmSchedule::EditSchedule(*dm, s, window.get(), window.get()), TfmSchedule::resSaveAndProcess);
    // Today set the start date back to today.
    EXPECT_EQ(s.Date, today);
    // A zero amount is saved only after Yes; No keeps the dialog open.
    TSchedule zero;
    zero.ScheduleType = kMonthly;
    // Answers are used in order: No to the first Save, which keeps the dialog open, Yes to the
    // second.
    prompt.QueueAnswer(idbutton::NO);
    prompt.QueueAnswer(idbutton::YES);
    WhenModal(QStringLiteral("TfmSchedule"), [](QWidget* w) {
        auto* dlg = qobject_cast<TfmSchedule*>(w);
        QTest::mouseClick(dlg->btSave, Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        QTest::mouseClick(dlg->btSave, Qt::LeftButton);
    });
    EXPECT_EQ(TfmSchedule::EditSchedule(*dm, zero, window.get(), window.get()), TfmSchedule::resSave);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("The recurring amount was not set. Continue?"));
}

// A random schedule stores today's transaction even though its next date lies 40 days back.
TEST_F(RecurringTest, ProcessingARandomScheduleStoresTodaysTransaction) {
    const int atid = StoreSchedule(Today().addDays(-40), kRandom, 15);
    SelectSchedule(atid);
    QTest::mouseClick(tab()->tbSchedule->widgetForAction(tab()->btProcess), Qt::LeftButton);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM transactions WHERE tdate = '%1' AND atid = %2")
                        .arg(Today().toString(Qt::ISODate))
                        .arg(atid)),
              1);
    EXPECT_EQ(window->ActiveTab(), TfmMain::tabTransactions);
}

TEST_F(RecurringTest, UntickingEveryRowStoresNothing) {
    const int atid = StoreSchedule(Today().addDays(-2), kDaily, 10);
    WhenModal(QStringLiteral("TfmApproveTransactions"), [](QWidget* w) {
        auto* dlg = qobject_cast<TfmApproveTransactions*>(w);
        // Select All starts ticked; clicking it unticks every row before proceeding.
        EXPECT_TRUE(dlg->ckSelectAll->isChecked());
        QTest::mouseClick(dlg->ckSelectAll, Qt::LeftButton);
        QTest::mouseClick(dlg->btProceed, Qt::LeftButton);
    });
    EXPECT_EQ(window->ApproveDueTransactions(atid), 0);
    EXPECT_EQ(TransactionCount(), 0);
    // Nothing stored, so the next date stays two days back.
    EXPECT_EQ(NextDate(atid), Today().addDays(-2));
}

TEST_F(RecurringTest, TheScheduleSortIsKeptAcrossRuns) {
    StoreSchedule(Today().addDays(3), kMonthly, 20);
    const int other = StoreSchedule(Today().addDays(2), kMonthly, 35.5);
    window->SetActiveTab(TfmMain::tabRecurring);
    scheduleGrid()->SortBy({{QStringLiteral("tnext"), false}});
    CloseWindow();
    // The data module's sort is cleared and reloaded while no window exists, so the tnext sort
    // seen afterwards comes from what the reopened window applies.
    dm->SortMemoryDatasetRecurring(QString(), false);
    dm->RefreshRecurring();
    OpenWindow();
    EXPECT_EQ(dm->tmSchedule()->SortField(), QStringLiteral("tnext"));
    EXPECT_EQ(dm->tmSchedule()->Value(0, QStringLiteral("atid")).toLongLong(), other);
}

} // namespace
