/*
 * Tests the schedule side of Tdm: GetNextScheduleDate's date steps, the list of schedule types and
 * their names, a schedule's round trip through the database and the tmSchedule memory table, and
 * the catch-up that turns due occurrences into transactions. TryProcessSchedule only proposes
 * occurrences, handing each to a callback that Proposals collects. AddScheduledTransaction(s),
 * ProcessSchedule and StoreScheduleWithTransaction write them and move the schedule's tnext. The
 * storage tests force failures with SQL triggers, count commits with an SQLite commit hook, and
 * kill a forked child in the middle of a write to check that an approval is stored whole or not at
 * all.
 */
#include "budget_fixture.h"
#include "scripted_tdm_host.h"

#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using ScheduleTest = BudgetTest;

namespace {

// Schedule type codes as GetNextScheduleDate and the type list take them; other codes are used
// below as bare numbers.
constexpr int kDaily = 0, kWeekly = 1, kSemiMonthly = 3, kMonthly = 4, kYearly = 5, kRandom = 6, kFourWeeks = 11,
              kThreeWeeks = 12;

// Owns each proposed transaction, in the order the callback receives them. The callback captures
// this, so it must not outlive the Proposals object.
struct Proposals {
    std::vector<std::unique_ptr<TTransaction>> items;
    Tdm::TScheduleItemCallback Callback() {
        return [this](std::unique_ptr<TTransaction> t) { items.push_back(std::move(t)); };
    }
};

} // namespace

TEST(ScheduleDates, NextDates) {
    // Each case pins one step from a start date. Monthly and yearly steps clamp to the month's
    // last day and then step on from the clamped day, so 31 Jan 2023 goes to 28 Feb and then to 28
    // Mar, not back to the 31st. The semi-monthly cases cover month starts, mid-months, month ends
    // in leap and common years, and the turn of the year. Random, the unknown code 15 and an
    // invalid start all give an invalid date.
    struct Case {
        QDate from;
        int code;
        QDate next;
    } cases[] = {
        {QDate(2023, 1, 31), kMonthly, QDate(2023, 2, 28)},
        {QDate(2023, 2, 28), kMonthly, QDate(2023, 3, 28)},
        {QDate(2024, 1, 31), kMonthly, QDate(2024, 2, 29)},
        {QDate(2024, 2, 29), kMonthly, QDate(2024, 3, 29)},
        {QDate(2024, 2, 29), kYearly, QDate(2025, 2, 28)},
        {QDate(2025, 2, 28), kYearly, QDate(2026, 2, 28)},
        {QDate(2024, 1, 16), kSemiMonthly, QDate(2024, 2, 1)},
        {QDate(2024, 1, 31), kSemiMonthly, QDate(2024, 2, 15)},
        {QDate(2024, 1, 1), kSemiMonthly, QDate(2024, 1, 16)},
        {QDate(2024, 2, 1), kSemiMonthly, QDate(2024, 2, 15)},
        {QDate(2024, 2, 15), kSemiMonthly, QDate(2024, 3, 1)},
        {QDate(2024, 2, 29), kSemiMonthly, QDate(2024, 3, 14)},
        {QDate(2023, 1, 15), kSemiMonthly, QDate(2023, 1, 30)},
        {QDate(2023, 1, 30), kSemiMonthly, QDate(2023, 2, 14)},
        {QDate(2023, 2, 14), kSemiMonthly, QDate(2023, 2, 28)},
        {QDate(2023, 2, 28), kSemiMonthly, QDate(2023, 3, 14)},
        {QDate(2023, 12, 31), kSemiMonthly, QDate(2024, 1, 15)},
        {QDate(2024, 1, 1), kFourWeeks, QDate(2024, 1, 29)},
        {QDate(2024, 1, 1), kThreeWeeks, QDate(2024, 1, 22)},
        {QDate(2024, 12, 31), kDaily, QDate(2025, 1, 1)},
        {QDate(2024, 1, 1), 2, QDate(2024, 1, 15)},
        {QDate(2024, 1, 1), 13, QDate(2024, 2, 5)},
        {QDate(2024, 1, 1), 14, QDate(2024, 2, 12)},
        {QDate(2023, 8, 31), 7, QDate(2023, 10, 31)},
        {QDate(2023, 11, 30), 8, QDate(2024, 2, 29)},
        {QDate(2023, 10, 31), 9, QDate(2024, 2, 29)},
        {QDate(2023, 8, 31), 10, QDate(2024, 2, 29)},
        {QDate(2024, 1, 1), kRandom, QDate()},
        {QDate(2024, 1, 1), 15, QDate()},
        {QDate(), kDaily, QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tdm::GetNextScheduleDate(c.from, c.code), c.next)
            << c.from.toString(Qt::ISODate).toStdString() << " code " << c.code;
}

TEST_F(ScheduleTest, TypeListAndNames) {
    ASSERT_EQ(dm->ScheduleTypes().size(), 15);
    // Codes in type-list order: index 0 is the random code 6, and index 7 is the monthly code 4.
    const int codes[15] = {6, 0, 1, 2, 3, 12, 11, 4, 13, 14, 5, 7, 8, 9, 10};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(Tdm::GetScheduleIndexById(codes[i]), i);
        if (i > 0) {
            EXPECT_EQ(Tdm::GetScheduleIdByIndex(i), codes[i]);
        }
    }
    // Index 0 and any index outside 0 to 14 give the random code 6, which is why the loop skips
    // the index-to-code check at i = 0; an unknown code gives index -1.
    EXPECT_EQ(Tdm::GetScheduleIdByIndex(0), 6);
    EXPECT_EQ(Tdm::GetScheduleIdByIndex(15), 6);
    EXPECT_EQ(Tdm::GetScheduleIdByIndex(-1), 6);
    EXPECT_EQ(Tdm::GetScheduleIndexById(15), -1);
    EXPECT_EQ(dm->GetScheduleNameById(4), QStringLiteral("Monthly"));
    // Names fall back to '#' plus the code for an unknown id, and to an empty string for an index
    // past the list; index 14 is code 10.
    EXPECT_EQ(dm->GetScheduleNameById(99), QStringLiteral("#99"));
    EXPECT_EQ(dm->GetScheduleNameByIndex(14), QStringLiteral("Every half-year"));
    EXPECT_EQ(dm->GetScheduleNameByIndex(15), QString());
}

TEST_F(ScheduleTest, StoreLoadAndShow) {
    const int food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
    TSchedule s;
    // The fifth argument is a type-list index, so 7 becomes code 4 (monthly); for an expense the
    // amount lands in AmountOut.
    dm->AssignSchedule(s, QDate(2024, 3, 5), QDate(2024, 12, 31), ttExpense, 7, dm->GetCategoryIndex(1, food), 42.5,
                       QStringLiteral("rent"), true);
    EXPECT_EQ(s.ScheduleType, kMonthly);
    EXPECT_EQ(s.Category, food);
    const int atid = dm->AddScheduleToDB(s);
    ASSERT_GT(atid, 0);
    // Adds a random schedule and one whose end date falls before its next date; the raw insert
    // then adds a row with the unknown type 99 and no tnext.
    const int random = AddSchedule(QDate(2024, 3, 1), QDate(2024, 4, 1), kRandom, ttIncome, 3, 0);
    const int ranOut = AddSchedule(QDate(2024, 3, 10), QDate(2024, 3, 1), kWeekly, ttIncome, 3, 0);
    Exec(QStringLiteral("INSERT INTO schedule (tnext, stype, inflow, outflow, typeid, hold) "
                        "VALUES (NULL, 99, 0, 0, 1, 0)"));
    // Loading with an atid makes that schedule's row current, and FillSchedule reads the schedule
    // back from it.
    dm->LoadrecurringToMemoryTable(atid);
    TMemoryTable& t = *dm->tmSchedule();
    ASSERT_EQ(t.RecordCount(), 4);
    EXPECT_EQ(t.AsInteger(QStringLiteral("atid")), atid);
    TSchedule back;
    ASSERT_TRUE(dm->FillSchedule(back));
    EXPECT_EQ(back.Date, QDate(2024, 3, 5));
    EXPECT_EQ(back.EndDate, QDate(2024, 12, 31));
    EXPECT_TRUE(back.Hold);
    EXPECT_DOUBLE_EQ(back.AmountOut, 42.5);
    // Display text turns the type code and the category into their names and a held flag into a
    // check mark.
    EXPECT_EQ(t.DisplayText(t.CurrentRow(), t.FieldIndex(QStringLiteral("stype"))), QStringLiteral("Monthly"));
    EXPECT_EQ(t.DisplayText(t.CurrentRow(), t.FieldIndex(QStringLiteral("name"))), QStringLiteral("Food"));
    EXPECT_EQ(t.DisplayText(t.CurrentRow(), t.FieldIndex(QStringLiteral("hold"))), QStringLiteral("\u2713"));

    ASSERT_TRUE(t.Locate(QStringLiteral("atid"), random));
    // Neither a random schedule nor one that has run out shows a next date.
    EXPECT_EQ(t.DisplayText(t.CurrentRow(), t.FieldIndex(QStringLiteral("tnext"))), QString());
    EXPECT_TRUE(t.IsNull(QStringLiteral("tend"))); // random schedules show no end
    ASSERT_TRUE(t.Locate(QStringLiteral("atid"), ranOut));
    EXPECT_EQ(t.DisplayText(t.CurrentRow(), t.FieldIndex(QStringLiteral("tnext"))), QString());
    t.Last();
    // The raw row comes last; its unknown type shows as 'Type #99', unlike the '#99' from
    // GetScheduleNameById.
    EXPECT_EQ(t.DisplayText(t.CurrentRow(), t.FieldIndex(QStringLiteral("stype"))), QStringLiteral("Type #99"));
    EXPECT_TRUE(t.IsNull(QStringLiteral("tnext"))); // no next date stays none
    EXPECT_EQ(t.DisplayText(t.CurrentRow(), t.FieldIndex(QStringLiteral("tnext"))), QString());

    back.Notes = QStringLiteral("changed");
    dm->UpdateScheduleInDB(back);
    dm->RefreshRecurring();
    ASSERT_TRUE(t.Locate(QStringLiteral("atid"), atid));
    EXPECT_EQ(t.AsText(QStringLiteral("notes")), QStringLiteral("changed"));
    dm->DeleteSchedule(atid);
    dm->RefreshRecurring();
    EXPECT_EQ(dm->getScheduleCount(), 3);

    TTransaction fromSchedule;
    back.Id = 7;
    // The schedule's Id becomes the transaction's AutoId. Going back, the transaction yields a
    // random schedule with no end date and no Id.
    Tdm::FillTransactionFromSchedule(back, fromSchedule);
    EXPECT_EQ(fromSchedule.AutoId, 7);
    EXPECT_EQ(fromSchedule.Date, back.Date);
    TSchedule made;
    Tdm::FillScheduleFromTransaction(fromSchedule, made);
    EXPECT_EQ(made.ScheduleType, kRandom);
    EXPECT_FALSE(made.EndDate.isValid());
    EXPECT_EQ(made.Id, 0);
}

TEST_F(ScheduleTest, DueOccurrencesStopAtTodayTheEndDateAndAThousand) {
    const QDate today = dm->Today();
    // A daily schedule due ten days back proposes every day from then to today inclusive, which is
    // 11. An end date three days back cuts that to 8, and a start 1500 days back is capped at
    // 1000. Held, random, future and run-out schedules propose nothing.
    struct Case {
        QDate next, end;
        int code;
        bool hold;
        int expected;
    } cases[] = {
        {today.addDays(-10), QDate(), kDaily, false, 11},
        {today.addDays(-10), today.addDays(-3), kDaily, false, 8},
        {today.addDays(-1500), QDate(), kDaily, false, 1000},
        {today, QDate(), kDaily, true, 0},
        {today.addDays(-5), QDate(), kRandom, false, 0},
        {today.addDays(1), QDate(), kDaily, false, 0},
        {today.addDays(-5), today.addDays(-6), kDaily, false, 0},
        {QDate(2024, 1, 31), QDate(), kMonthly, false, 2}, // 31 Jan and 29 Feb; 29 Mar is after today
    };
    for (const Case& c : cases) {
        Exec(QStringLiteral("DELETE FROM schedule"));
        // After the type come inflow, outflow, category and hold, so 9.99 here is the outflow that
        // AmountOut must show.
        const int atid = AddSchedule(c.next, c.end, c.code, ttExpense, 0, 9.99, 0, c.hold);
        Proposals p;
        EXPECT_EQ(dm->TryProcessSchedule(p.Callback(), atid), c.expected) << c.next.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(static_cast<int>(p.items.size()), c.expected);
        if (!p.items.empty()) {
            // The first proposal falls on the stored next date, and each carries the schedule's
            // atid and its type code.
            EXPECT_EQ(p.items.front()->Date, c.next);
            EXPECT_EQ(p.items.front()->AutoId, atid);
            EXPECT_EQ(p.items.front()->AutoScheduleId, c.code);
            EXPECT_DOUBLE_EQ(p.items.back()->AmountOut, 9.99);
        }
    }
    // Proposing stores nothing.
    EXPECT_EQ(dm->GetTransactionCount(QDate(2000, 1, 1), QDate(2100, 1, 1)), 0);
}

TEST_F(ScheduleTest, AllSchedulesAreProposedInTableOrder) {
    const QDate today = dm->Today();
    // The daily schedule from yesterday gives 2, the random and held ones give none and the weekly
    // income gives 1: three in all, with the income last because it was added last.
    AddSchedule(today.addDays(-1), QDate(), kDaily, ttExpense, 0, 1);
    AddSchedule(today, QDate(), kRandom, ttExpense, 0, 1);
    AddSchedule(today, QDate(), kWeekly, ttExpense, 0, 1, 0, true);
    AddSchedule(today, QDate(), kWeekly, ttIncome, 2, 0);
    Proposals p;
    EXPECT_EQ(dm->TryProcessSchedule(p.Callback()), 3);
    ASSERT_EQ(p.items.size(), 3u);
    EXPECT_EQ(p.items[2]->TransactionType, ttIncome);
}

TEST_F(ScheduleTest, AcceptingAProposalMovesTheNextDateOnlyForward) {
    dm->SetToday(QDate(2024, 3, 5));
    const int atid = AddSchedule(QDate(2024, 3, 5), QDate(), kMonthly, ttExpense, 0, 50);
    Proposals p;
    ASSERT_EQ(dm->TryProcessSchedule(p.Callback(), atid), 1);
    // A copy of the proposal, accepted a second time after tnext has already moved.
    TTransaction stale = *p.items.front();
    EXPECT_GT(dm->AddScheduledTransaction(*p.items.front()), 0);
    const auto next = [&] {
        return dm->GetOneDate(QStringLiteral("SELECT tnext FROM schedule WHERE atid = :a"), QString(), {{":a", atid}});
    };
    EXPECT_EQ(next(), QDate(2024, 4, 5));
    // Accepting the stale copy stores a second transaction but leaves tnext at 5 Apr rather than
    // moving it a further month.
    EXPECT_GT(dm->AddScheduledTransaction(stale), 0);
    EXPECT_EQ(next(), QDate(2024, 4, 5));
    EXPECT_EQ(dm->GetTransactionCount(QDate(2024, 3, 5), QDate(2024, 3, 5)), 2);
}

TEST_F(ScheduleTest, StoringCatchUpWritesTransactionsAndTheNextDate) {
    const QDate today = dm->Today();
    // A weekly schedule from 14 days back is due on that day, seven days back and today: three
    // transactions, with tnext moving to a week after today. The held schedule stores nothing.
    const int atid = AddSchedule(today.addDays(-14), QDate(), kWeekly, ttExpense, 0, 10);
    AddSchedule(today, QDate(), kWeekly, ttExpense, 0, 10, 0, true);
    dm->RefreshRecurring();
    EXPECT_EQ(dm->ProcessSchedule(), 3);
    EXPECT_EQ(dm->GetTransactionCount(today.addDays(-14), today), 3);
    EXPECT_EQ(dm->GetOneDate(QStringLiteral("SELECT tnext FROM schedule WHERE atid = :a"), QString(), {{":a", atid}}),
              today.addDays(7));
    // A second run finds nothing more to do.
    dm->RefreshRecurring();
    EXPECT_EQ(dm->ProcessSchedule(), 0);
}

// The catch-up reports its progress to the host between schedules and stops there when asked: the
// schedules before are caught up whole, the ones after are untouched.
TEST_F(ScheduleTest, CatchUpReportsProgressAndStopsBetweenSchedulesWhenCancelled) {
    // The same budget file, opened by a data module with a host that hears the progress.
    ScriptedTdmHost host;
    // Replaces the fixture's data module with one whose host records progress and can cancel,
    // opened on the fixture's budget file.
    dm = std::make_unique<Tdm>(&host, dir.filePath(QStringLiteral("progress.ini")));
    dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(fileName, QStringLiteral("test"))));
    dm->LoadDatabase();
    ASSERT_TRUE(dm->CheckConnection());
    dm->LoadScheduleTypes();
    dm->SetToday(QDate(2024, 3, 15));
    const QDate today = dm->Today();
    const int first = AddSchedule(today.addDays(-14), QDate(), kWeekly, ttExpense, 0, 10);
    const int second = AddSchedule(today.addDays(-7), QDate(), kWeekly, ttExpense, 0, 20);
    const auto next = [&](int atid) {
        return dm->GetOneDate(QStringLiteral("SELECT tnext FROM schedule WHERE atid = :a"), QString(), {{":a", atid}});
    };
    dm->RefreshRecurring();
    // Cancelling at the report of one done lets the first schedule store its three occurrences and
    // move on. The second schedule keeps its date of seven days back.
    host.cancelAt = 1;
    EXPECT_EQ(dm->ProcessSchedule(), 3);
    EXPECT_EQ(next(first), today.addDays(7));
    EXPECT_EQ(next(second), today.addDays(-7));
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 3);
    // Each pair is a count followed by the total of two schedules; the reports reach 2 of 2 even
    // after the cancel.
    const std::vector<std::pair<int, int>> cancelled{{0, 2}, {1, 2}, {2, 2}};
    EXPECT_EQ(host.progress, cancelled);

    host.cancelAt = -1;
    host.progress.clear();
    dm->RefreshRecurring();
    // The second run stores the remaining schedule's two occurrences, seven days back and today,
    // and still reports against both schedules.
    EXPECT_EQ(dm->ProcessSchedule(), 2);
    EXPECT_EQ(next(second), today.addDays(7));
    const std::vector<std::pair<int, int>> whole{{0, 2}, {1, 2}, {2, 2}};
    EXPECT_EQ(host.progress, whole);
}

TEST_F(ScheduleTest, DueHeldSchedulesAreCounted) {
    const QDate today = dm->Today();
    AddSchedule(today, QDate(), kWeekly, ttExpense, 0, 1, 0, true);            // due, held
    AddSchedule(today.addDays(1), QDate(), kWeekly, ttExpense, 0, 1, 0, true); // not yet due
    AddSchedule(today, QDate(), kRandom, ttExpense, 0, 1, 0, true);            // random: never
    AddSchedule(today, today.addDays(-1), kWeekly, ttExpense, 0, 1, 0, true);  // ran out
    AddSchedule(today, QDate(), kWeekly, ttExpense, 0, 1, 0, false);           // not held
    dm->RefreshRecurring();
    // Only the held schedule that is due today counts; the future, random and run-out ones do not.
    // TryProcessSchedule proposes only the schedule without hold.
    EXPECT_EQ(dm->getDueScheduleCount(), 1);
    Proposals p;
    EXPECT_EQ(dm->TryProcessSchedule(p.Callback()), 1); // only the one without hold
}

TEST_F(ScheduleTest, ScheduleViewFilterAndSort) {
    const int rent = AddCategory(QStringLiteral("Rent"), ctExpenseCategory);
    AddSchedule(QDate(2024, 3, 1), QDate(), kMonthly, ttExpense, 0, 900, rent);
    AddSchedule(QDate(2024, 3, 2), QDate(), kMonthly, ttIncome, 2500, 0);
    dm->RefreshRecurring();
    // true sorts descending, which puts 2 Mar before 1 Mar.
    dm->SortMemoryDatasetRecurring(QStringLiteral("tnext"), true);
    EXPECT_EQ(dm->tmSchedule()->Value(0, QStringLiteral("tnext")).toDate(), QDate(2024, 3, 2));
    // The text filter leaves one schedule and stays in force after RefreshRecurring.
    dm->SetViewFilter(veSchedule, QStringLiteral("RENT"));
    EXPECT_EQ(dm->getScheduleCount(), 1);
    dm->RefreshRecurring();
    EXPECT_EQ(dm->getScheduleCount(), 1);
    dm->SetViewFilter(veSchedule, QStringLiteral("25"));
    // The filter on '25' leaves the income schedule current, with its inflow of 2500.
    EXPECT_EQ(dm->tmSchedule()->AsMoney(QStringLiteral("inflow")), 2500);
}

// NULL, the zero date or unreadable text in tnext mean "no next date". Read as today, such a
// schedule made a new transaction at every approval, since nothing ever moves a NULL on.
TEST_F(ScheduleTest, AScheduleWithoutANextDateProposesAndExpectsNothing) {
    const char* const stored[] = {"NULL", "'1899-12-30'", "'1899-12-29'", "'soon'", "''"};
    for (const char* next : stored) {
        SCOPED_TRACE(next);
        Exec(QStringLiteral("DELETE FROM schedule"));
        // Each stored value is tried with one held and one unheld daily schedule.
        for (const int hold : {0, 1})
            Exec(QStringLiteral("INSERT INTO schedule (tnext, stype, inflow, outflow, typeid, hold) "
                                "VALUES (%1, %2, 0, 30000, 1, %3)")
                     .arg(QLatin1String(next))
                     .arg(kDaily)
                     .arg(hold));
        // Two rounds of proposing and approving, in which nothing may be proposed, so neither
        // round stores anything.
        for (int approval = 0; approval < 2; ++approval) {
            Proposals p;
            EXPECT_EQ(dm->TryProcessSchedule(p.Callback()), 0);
            for (const auto& t : p.items)
                dm->AddScheduledTransaction(*t);
        }
        dm->RefreshRecurring();
        EXPECT_EQ(dm->ProcessSchedule(), 0);
        EXPECT_EQ(dm->getDueScheduleCount(), 0);
        EXPECT_TRUE(dm->tmSchedule()->IsNull(QStringLiteral("tnext")));
        double in = -1, out = -1;
        // The expected outflow stays 0 even though each row stores an outflow.
        dm->GetExpectedTotals(dm->Today(), in, out);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 0);
    }
}

namespace {
int g_commits = 0;
// Commit hook that counts each commit; returning 0 lets the commit go ahead, since a nonzero
// result turns it into a rollback.
int CountCommit(void*) {
    ++g_commits;
    return 0;
}
} // namespace

TEST_F(ScheduleTest, AnApprovalIsStoredInOneCommitAndAllOrNothing) {
    const QDate today = dm->Today();
    // Weekly from 21 days back proposes four occurrences and daily from two days back proposes
    // three: seven in all.
    const int weekly = AddSchedule(today.addDays(-21), QDate(), kWeekly, ttExpense, 0, 10);
    const int daily = AddSchedule(today.addDays(-2), QDate(), kDaily, ttIncome, 1, 0);
    Proposals p;
    ASSERT_EQ(dm->TryProcessSchedule(p.Callback()), 7);
    std::vector<TTransaction*> list;
    for (const auto& t : p.items)
        list.push_back(t.get());
    const auto next = [&](int atid) {
        return dm->GetOneDate(QStringLiteral("SELECT tnext FROM schedule WHERE atid = :a"), QString(), {{":a", atid}});
    };

    // A failure in the middle (here: the fifth insert) stores none of it and moves no date.
    Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON transactions WHEN NEW.inflow > 0 AND "
                        "NEW.tdate = '%1' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
             .arg(today.addDays(-1).toString(Qt::ISODate)));
    // The trigger refuses only the income occurrence dated yesterday, and the whole batch must
    // fail with no row kept and no tnext moved.
    EXPECT_THROW(dm->AddScheduledTransactions(list), store::DbError);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 0);
    EXPECT_EQ(next(weekly), today.addDays(-21));
    EXPECT_EQ(next(daily), today.addDays(-2));

    Exec(QStringLiteral("DROP TRIGGER refuse"));
    g_commits = 0;
    // The hook is set only around the successful call, so the count covers just its commits, and
    // it must be exactly one.
    sqlite3_commit_hook(dm->Connection().Handle(), CountCommit, nullptr);
    EXPECT_EQ(dm->AddScheduledTransactions(list), 7);
    sqlite3_commit_hook(dm->Connection().Handle(), nullptr, nullptr);
    EXPECT_EQ(g_commits, 1);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 7);
    // Both schedules move past today, weekly to a week ahead and daily to tomorrow, and each
    // transaction object gets its new Id.
    EXPECT_EQ(next(weekly), today.addDays(7));
    EXPECT_EQ(next(daily), today.addDays(1));
    for (const TTransaction* t : list)
        EXPECT_GT(t->Id, 0);
}

namespace {
// Ends the process as a kill would: no clean-up, no commit, no rollback.
void KillNow(sqlite3_context*, int, sqlite3_value**) {
    raise(SIGKILL);
}
} // namespace

// An approval killed after its first row was written leaves the file as it was: no transaction and
// no moved next date. The approval runs in a child process that is killed from inside its write
// transaction (right after the first insert); the next open rolls the interrupted write back.
TEST_F(ScheduleTest, AnApprovalKilledHalfWayLeavesNothingStored) {
    const QDate today = dm->Today();
    const int weekly = AddSchedule(today.addDays(-21), QDate(), kWeekly, ttExpense, 0, 10);
    const int daily = AddSchedule(today.addDays(-2), QDate(), kDaily, ttIncome, 1, 0);
    const auto next = [&](int atid) {
        return dm->GetOneDate(QStringLiteral("SELECT tnext FROM schedule WHERE atid = :a"), QString(), {{":a", atid}});
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never returns to the test: it ends by SIGKILL or by _exit, which skips atexit
    // handlers and the test framework's clean-up. Exit codes 3 and 4 tell a failed open from a
    // write that was not interrupted.
    if (child == 0) {
        // The child approves every proposal with a connection of its own, as the approval window does.
        ScriptedTdmHost childHost;
        Tdm other(&childHost, dir.filePath(QStringLiteral("child.ini")));
        other.SetCurrentBudgetFile(
            other.AppendBudgetFile(std::make_unique<TBudgetFile>(fileName, QStringLiteral("c"))));
        other.LoadDatabase();
        other.SetToday(today);
        if (!other.CheckConnection())
            _exit(3);
        Proposals p;
        other.TryProcessSchedule(p.Callback());
        std::vector<TTransaction*> list;
        std::vector<QDate> occurrences;
        for (const auto& t : p.items) {
            list.push_back(t.get());
            occurrences.push_back(t->Date);
        }
        // Registers kill_now on the child's own connection. The temp trigger, which only that
        // connection sees, calls it after the first row lands in transactions.
        sqlite3_create_function(other.Connection().Handle(), "kill_now", 0, SQLITE_UTF8, nullptr, KillNow, nullptr,
                                nullptr);
        other.Connection().Execute(
            QStringLiteral("CREATE TEMP TRIGGER kill_after_first AFTER INSERT ON main.transactions "
                           "BEGIN SELECT kill_now(); END"));
        other.AddScheduledTransactions(list, occurrences);
        _exit(4); // not reached: the first insert ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit prints its code here instead of a signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // Opened again, as the next run does.
    dm->DBConnectionClose();
    dm->LoadDatabase();
    ASSERT_TRUE(dm->CheckConnection());
    // The reopened file must pass the integrity check and hold no transaction, with both dates
    // where they were.
    EXPECT_EQ(dm->GetOne(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 0);
    EXPECT_EQ(next(weekly), today.addDays(-21));
    EXPECT_EQ(next(daily), today.addDays(-2));
    // The same approval, not interrupted, stores all seven.
    Proposals again;
    ASSERT_EQ(dm->TryProcessSchedule(again.Callback()), 7);
    std::vector<TTransaction*> list;
    for (const auto& t : again.items)
        list.push_back(t.get());
    // Run without interruption, the same approval stores all seven, and weekly moves to a week
    // ahead.
    EXPECT_EQ(dm->AddScheduledTransactions(list), 7);
    EXPECT_EQ(next(weekly), today.addDays(7));
}

// The schedule moves on from the day it proposed, not from a date the user gave the transaction.
TEST_F(ScheduleTest, AnApprovedProposalWithAnEditedDateMovesTheScheduleFromItsOwnDay) {
    const QDate today = dm->Today();
    const int monthly = AddSchedule(today.addMonths(-1), QDate(), kMonthly, ttExpense, 0, 10);
    Proposals p;
    // Monthly from a month ago proposes that day and today: 2.
    ASSERT_EQ(dm->TryProcessSchedule(p.Callback(), monthly), 2);
    const QDate proposed = p.items[0]->Date;
    p.items[0]->Date = today.addMonths(-3); // edited back before approving
    // The second argument gives the proposed day for each transaction. tnext is derived from that
    // day, not from the edited date three months back.
    EXPECT_EQ(dm->AddScheduledTransactions({p.items[0].get()}, {proposed}), 1);
    EXPECT_EQ(
        dm->GetOneDate(QStringLiteral("SELECT tnext FROM schedule WHERE atid = :a"), QString(), {{":a", monthly}}),
        Tdm::GetNextScheduleDate(proposed, kMonthly));
    Proposals after;
    // Today's occurrence is still proposed, so tnext moved by only one step.
    EXPECT_EQ(dm->TryProcessSchedule(after.Callback(), monthly), 1);
    // One date per transaction, or none at all.
    EXPECT_THROW(dm->AddScheduledTransactions({p.items[1].get(), p.items[0].get()}, {proposed}), std::invalid_argument);
}

// A held schedule's confirmed occurrence and its new next date are one write: both or neither.
TEST_F(ScheduleTest, AScheduleAndItsTransactionAreStoredTogether) {
    const QDate today = dm->Today();
    TSchedule s;
    s.Date = today;
    s.ScheduleType = kMonthly;
    s.TransactionType = ttExpense;
    s.AmountOut = 5;
    s.Hold = true;
    TTransaction t;
    // The transaction is filled from the schedule dated today; the schedule's date is then moved a
    // month on, which is the tnext to be stored.
    Tdm::FillTransactionFromSchedule(s, t);
    s.Date = Tdm::GetNextScheduleDate(today, kMonthly);
    Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON transactions BEGIN SELECT RAISE(ABORT, 'full'); END"));
    // With every insert refused, nothing is written and neither Id is set.
    EXPECT_THROW(dm->StoreScheduleWithTransaction(s, t), store::DbError);
    EXPECT_EQ(s.Id, 0);
    EXPECT_EQ(t.Id, 0);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM schedule")).toInt(), 0);

    Exec(QStringLiteral("DROP TRIGGER refuse"));
    // On success it returns the new tid and sets s.Id to the new schedule's atid.
    const int tid = dm->StoreScheduleWithTransaction(s, t);
    EXPECT_GT(tid, 0);
    EXPECT_GT(s.Id, 0);
    // The transaction belongs to the schedule that was new in the same write.
    EXPECT_EQ(
        dm->GetOne(QStringLiteral("SELECT atid FROM transactions WHERE tid = :t"), QString(), {{":t", tid}}).toInt(),
        s.Id);
    EXPECT_EQ(dm->GetOneDate(QStringLiteral("SELECT tnext FROM schedule WHERE atid = :a"), QString(), {{":a", s.Id}}),
              Tdm::GetNextScheduleDate(today, kMonthly));
}
