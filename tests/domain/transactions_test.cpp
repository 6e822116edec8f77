/*
 * Tests of the budget data module's transaction handling, run on the BudgetTest fixture: periods,
 * type normalisation, storing and reading records, batch and multi-row commands, the search
 * filter, sorting and locating, category views, prompted deletion, behaviour with no budget file,
 * and amount range checks. Each test adds rows through fixture helpers or raw SQL via Exec. It
 * then sets a period with UpdateMonth or UpdateDays, because RefreshTransactions loads the
 * in-memory table tmTransactions for that period only. Failures are forced with SQL triggers that
 * RAISE(ABORT), so the tests can check that nothing partial stays behind.
 */
#include "budget_fixture.h"

#include "scripted_prompt.h"

#include "app/money.h"
#include "domain/display_format.h"

#include <QAbstractItemModelTester>

#include <climits>
#include <functional>
#include <limits>

using TransactionsTest = BudgetTest;

namespace {

// Collects the tid of every row in display order by reading each row by index, so tests can
// compare both which rows a view holds and their order.
QList<qint64> Ids(const TMemoryTable& t) {
    QList<qint64> ids;
    for (int row = 0; row < t.RecordCount(); ++row)
        ids << t.Value(row, QStringLiteral("tid")).toLongLong();
    return ids;
}

} // namespace

// The tester checks the model's consistency on every change and stops the test at the first
// violation. Rows on 31 January and 1 March frame the month, so only the two February rows,
// including the leap day, may appear. The end date of 1 March still excludes the 1 March row.
TEST_F(TransactionsTest, MonthOfFebruary2024HoldsExactlyItsTwentyNineDays) {
    QAbstractItemModelTester tester(dm->tmTransactions(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
    AddTransaction(QDate(2024, 1, 31), ttExpense, 0, 1, food);
    const int first = AddTransaction(QDate(2024, 2, 1), ttExpense, 0, 2, food);
    const int last = AddTransaction(QDate(2024, 2, 29), ttExpense, 0, 3, 99);
    AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 4, food);
    dm->UpdateMonth(QDate(2024, 2, 17));
    EXPECT_EQ(dm->Period().FromDate, QDate(2024, 2, 1));
    EXPECT_EQ(dm->Period().ToDate, QDate(2024, 3, 1));
    // Passing an id makes that row the current one, which AsInteger and AsText read below. The row
    // points at category 99, which was never added.
    dm->RefreshTransactions(last);
    const TMemoryTable& t = *dm->tmTransactions();
    EXPECT_EQ(Ids(t), QList<qint64>({first, last}));
    EXPECT_EQ(t.AsInteger(QStringLiteral("tid")), last);
    EXPECT_EQ(t.AsText(QStringLiteral("name")), QString()); // stale category key: no name
    // Row 0 is the 1 February row, whose category exists, so the joined name column holds the
    // category name.
    EXPECT_EQ(t.Value(0, QStringLiteral("name")).toString(), QStringLiteral("Food"));
    // The typeid column shows the type's display name rather than its stored number.
    EXPECT_EQ(t.DisplayText(0, t.FieldIndex(QStringLiteral("typeid"))), QStringLiteral("Expense"));
}

// An invalid end date gives just the start day (1 row). A range includes both ends (4 to 5 March
// gives 2). A reversed range gives no rows.
TEST_F(TransactionsTest, DayPeriods) {
    AddTransaction(QDate(2024, 3, 4), ttExpense, 0, 1, 0);
    AddTransaction(QDate(2024, 3, 5), ttExpense, 0, 1, 0);
    dm->UpdateDays(QDate(2024, 3, 4), QDate());
    dm->RefreshTransactions();
    EXPECT_EQ(dm->tmTransactions()->RecordCount(), 1);
    dm->UpdateDays(QDate(2024, 3, 4), QDate(2024, 3, 5));
    dm->RefreshTransactions();
    EXPECT_EQ(dm->tmTransactions()->RecordCount(), 2);
    dm->UpdateDays(QDate(2024, 3, 5), QDate(2024, 3, 4));
    dm->RefreshTransactions();
    EXPECT_EQ(dm->tmTransactions()->RecordCount(), 0);
}

// Each case lists the input type, category and amounts, then the type and amounts expected after
// FixTransactionType. For example, type 0 with food, in 30 and out 10, becomes a refund with in 20
// and out 0. Type 0 with the income category salary, in 10 and out 30, stays income with in -20. A
// given ttExpense keeps its amounts untouched. The unknown type 7 becomes an expense, and its
// equal amounts net to zero.
TEST_F(TransactionsTest, TypeNormalisation) {
    const int food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
    const int salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
    struct Case {
        int type, catid;
        double in, out;
        int wantType;
        double wantIn, wantOut;
    } cases[] = {
        {0, 0, 30, 10, ttIncome, 20, 0},     {0, food, 30, 10, ttRefund, 20, 0},
        {0, food, 10, 30, ttExpense, 0, 20}, {0, salary, 10, 30, ttIncome, -20, 0},
        {0, 0, 0, 5, ttExpense, 0, 5},       {ttExpense, 0, 30, 10, ttExpense, 30, 10},
        {7, 0, 5, 5, ttExpense, 0, 0},
    };
    for (const Case& c : cases) {
        TTransaction t;
        t.TransactionType = c.type;
        t.Category = c.catid;
        t.AmountIn = c.in;
        t.AmountOut = c.out;
        dm->FixTransactionType(t);
        // The streamed inputs name the failing case, since the loop gives no other label.
        EXPECT_EQ(t.TransactionType, c.wantType) << c.type << " " << c.catid << " " << c.in << " " << c.out;
        EXPECT_DOUBLE_EQ(t.AmountIn, c.wantIn);
        EXPECT_DOUBLE_EQ(t.AmountOut, c.wantOut);
    }
}

TEST_F(TransactionsTest, StoreReadUpdateAndDelete) {
    TTransaction t;
    // For a refund the amount goes into AmountIn. The 250-character note checks the length limit
    // that appears on read-back.
    dm->AssignTransaction(t, QDate(2024, 3, 2), ttRefund, 0, 12.3456, QString(250, u'x'));
    EXPECT_EQ(t.AmountIn, 12.3456);
    EXPECT_EQ(t.AmountOut, 0);
    t.Reference = QStringLiteral("REF-1");
    const int tid = dm->AddTransactionToDB(t);
    ASSERT_GT(tid, 0);
    EXPECT_TRUE(dm->Dirty());
    TTransaction back;
    ASSERT_TRUE(dm->GetTransactionData(tid, back));
    // The note comes back cut to 200 characters, and the four-decimal amount comes back unchanged.
    EXPECT_EQ(back.Notes.size(), 200);
    EXPECT_DOUBLE_EQ(back.AmountIn, 12.3456);
    EXPECT_EQ(back.TransactionType, ttRefund);

    // Editing the row selected in the view keeps its reference.
    dm->UpdateMonth(QDate(2024, 3, 1));
    dm->RefreshTransactions(tid);
    TTransaction edited;
    // FillTransaction reads the row that RefreshTransactions(tid) made current.
    ASSERT_TRUE(dm->FillTransaction(edited));
    edited.Notes = QStringLiteral("changed");
    dm->UpdateTransactionInDB(edited);
    ASSERT_TRUE(dm->GetTransactionData(tid, back));
    EXPECT_EQ(back.Notes, QStringLiteral("changed"));
    EXPECT_EQ(back.Reference, QStringLiteral("REF-1"));

    // Id 0 and an id that was never issued both report failure rather than filling the record.
    EXPECT_FALSE(dm->GetTransactionData(0, back));
    EXPECT_FALSE(dm->GetTransactionData(tid + 100, back));

    AddTransaction(QDate(2024, 3, 3), ttExpense, 0, 1, 0);
    AddTransaction(QDate(2024, 3, 3), ttExpense, 0, 1, 0);
    EXPECT_EQ(dm->GetTransactionCount(QDate(2024, 3, 3), QDate(2024, 3, 3)), 2);
    // The range covers one day at both ends, so it removes the two 3 March rows and keeps the 2
    // March row stored above.
    dm->DeleleTransactionsInDateRange(QDate(2024, 3, 3), QDate(2024, 3, 3));
    EXPECT_EQ(dm->GetTransactionCount(QDate(2024, 3, 1), QDate(2024, 3, 31)), 1);
    dm->DeleteTransaction(tid);
    EXPECT_EQ(dm->GetTransactionCount(QDate(2024, 3, 1), QDate(2024, 3, 31)), 0);
}

// The owned vector keeps the records alive, and list passes raw pointers, as AddTransactionsToDB
// takes.
TEST_F(TransactionsTest, BatchInsertIsAllOrNothing) {
    std::vector<std::unique_ptr<TTransaction>> owned;
    std::vector<TTransaction*> list;
    for (int i = 0; i < 3; ++i) {
        owned.push_back(std::make_unique<TTransaction>());
        owned.back()->Date = QDate(2024, 3, 1 + i);
        owned.back()->TransactionType = ttExpense;
        owned.back()->AmountOut = 1.25;
        list.push_back(owned.back().get());
    }
    // The call returns the number stored and writes each new Id back into its record, in insertion
    // order.
    EXPECT_EQ(dm->AddTransactionsToDB(list), 3);
    EXPECT_GT(list[2]->Id, list[0]->Id);
    EXPECT_EQ(dm->GetTransactionCount(QDate(2024, 3, 1), QDate(2024, 3, 31)), 3);

    // A failure halfway leaves none of the batch behind.
    Exec(QStringLiteral("CREATE TRIGGER no_fourth BEFORE INSERT ON transactions WHEN NEW.tdate = '2024-04-02' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The same records are sent again with April dates, still carrying their first Ids.
    for (int i = 0; i < 3; ++i)
        owned[static_cast<size_t>(i)]->Date = QDate(2024, 4, 1 + i);
    EXPECT_THROW(dm->AddTransactionsToDB(list), store::DbError);
    EXPECT_EQ(dm->GetTransactionCount(QDate(2024, 4, 1), QDate(2024, 4, 30)), 0);
    // The record that was inserted before the failure has its Id reset to 0 after the rollback.
    EXPECT_EQ(list[0]->Id, 0);
}

// A command that changes several rows: all of them, or on a failure at any row none of them.
struct MultiRowCase {
    // Used as the name suffix of each instantiated test.
    const char* name;
    bool deletes;        // the command removes the rows (else it moves them to another category)
    const char* trigger; // refuses the change of the row whose notes are 'second'
    // The command under test. It receives the module, the three transaction ids and the target
    // category.
    std::function<void(Tdm&, const QList<int>&, int catid)> run;
};

// Parameterised form of the fixture, so each MultiRowCase runs the same body.
class MultiRowCommandTest : public BudgetTest, public ::testing::WithParamInterface<MultiRowCase> {};

TEST_P(MultiRowCommandTest, AFailureAtOneRowLeavesEveryRowAsItWas) {
    const int food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
    const int car = AddCategory(QStringLiteral("Car"), ctExpenseCategory);
    const QList<int> tids{AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 1, food, QStringLiteral("first")),
                          AddTransaction(QDate(2024, 3, 2), ttExpense, 0, 2, food, QStringLiteral("second")),
                          AddTransaction(QDate(2024, 3, 3), ttExpense, 0, 3, food, QStringLiteral("third"))};
    // Reads the category straight from the table rather than from the in-memory view, so it sees
    // exactly what was stored.
    const auto categoryOf = [this](int tid) {
        return dm->GetOne(QStringLiteral("SELECT catid FROM transactions WHERE tid = :tid"), QString(), {{":tid", tid}})
            .toInt();
    };
    // Both cases name their trigger refuse_second, so the DROP below works for either.
    Exec(QString::fromLatin1(GetParam().trigger));
    EXPECT_THROW(GetParam().run(*dm, tids, car), store::DbError);
    EXPECT_EQ(dm->GetTransactionCount(QDate(2024, 3, 1), QDate(2024, 3, 31)), 3);
    for (int tid : tids)
        EXPECT_EQ(categoryOf(tid), food) << tid;
    // After the failure no database transaction may remain open, or later writes would join it.
    EXPECT_FALSE(dm->Connection().InTransaction());

    // Without the refusal the same command changes every row.
    Exec(QStringLiteral("DROP TRIGGER refuse_second"));
    GetParam().run(*dm, tids, car);
    EXPECT_EQ(dm->GetTransactionCount(QDate(2024, 3, 1), QDate(2024, 3, 31)), GetParam().deletes ? 0 : 3);
    if (!GetParam().deletes) {
        for (int tid : tids)
            EXPECT_EQ(categoryOf(tid), car) << tid;
    }
}

// The delete case ignores the category argument. The set-category case moves all rows to car.
INSTANTIATE_TEST_SUITE_P(
    Commands, MultiRowCommandTest,
    ::testing::Values(
        MultiRowCase{"Delete", true,
                     "CREATE TRIGGER refuse_second BEFORE DELETE ON transactions WHEN OLD.notes = 'second' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                     [](Tdm& dm, const QList<int>& tids, int) { dm.DeleteTransactions(tids); }},
        MultiRowCase{
            "SetCategory", false,
            "CREATE TRIGGER refuse_second BEFORE UPDATE ON transactions WHEN OLD.notes = 'second' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END",
            [](Tdm& dm, const QList<int>& tids, int catid) { dm.UpdateTransactionsCategoryInDB(tids, catid); }}),
    [](const ::testing::TestParamInfo<MultiRowCase>& info) { return std::string(info.param.name); });

// The filter searches notes, category names and amounts. Dates are not searched: "3" matches only
// d, whose amount is 3, not c dated 3 March.
TEST_F(TransactionsTest, SearchFilter) {
    const int food = AddCategory(QStringLiteral("Groceries"), ctExpenseCategory);
    const int a = AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 12, food, QStringLiteral("market"));
    const int b = AddTransaction(QDate(2024, 3, 2), ttExpense, 0, 12.5, 0, QStringLiteral("bakery"));
    const int c = AddTransaction(QDate(2024, 3, 3), ttIncome, 120, 0, 0, QStringLiteral("gift"));
    const int d = AddTransaction(QDate(2024, 3, 4), ttExpense, 0, 3, 0, QStringLiteral("tram 12"));
    dm->UpdateMonth(QDate(2024, 3, 1));
    dm->RefreshTransactions();
    struct Case {
        QString filter;
        QList<qint64> ids;
    } cases[] = {
        {QStringLiteral("  GROC "), {a}},
        {QStringLiteral("market_@_"), {a}},
        {QStringLiteral("ies_@_"), {a}}, // the category name ends in "ies"
        {QStringLiteral("gro_@_"), {}},
        {QStringLiteral("12.50"), {b}},
        {QStringLiteral("12"), {a, b, c, d}},
        {QStringLiteral("3"), {d}},
        {QString(), {a, b, c, d}},
    };
    for (const Case& cs : cases) {
        dm->SetViewFilter(veTransactions, cs.filter);
        EXPECT_EQ(Ids(*dm->tmTransactions()), cs.ids) << cs.filter.toStdString();
    }
    // The static TestFilter applies the same suffix rule to a single text without any table.
    EXPECT_TRUE(Tdm::TestFilter(QStringLiteral("ries_@_"), QStringLiteral("Groceries"), QString(), 0, 0));
    // A reload keeps the filter.
    dm->SetViewFilter(veTransactions, QStringLiteral("gift"));
    dm->RefreshTransactions();
    EXPECT_EQ(Ids(*dm->tmTransactions()), QList<qint64>({c}));
}

// All three rows lack a category, so only amounts and dates tell them apart.
TEST_F(TransactionsTest, SortLocateAndNeighbours) {
    const int a = AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 30, 0);
    const int b = AddTransaction(QDate(2024, 3, 2), ttExpense, 0, 10, 0);
    const int c = AddTransaction(QDate(2024, 3, 3), ttExpense, 0, 20, 0);
    dm->UpdateMonth(QDate(2024, 3, 1));
    // Sorting on outflow with true gives 30, 20, 10, that is a, c, b. The sort is set before the
    // refresh and applies to it.
    dm->SortMemoryDataset(QStringLiteral("outflow"), true);
    dm->RefreshTransactions();
    TMemoryTable& t = *dm->tmTransactions();
    EXPECT_EQ(Ids(t), QList<qint64>({a, c, b}));
    ASSERT_TRUE(dm->LocateDate(QDate(2024, 3, 2)));
    EXPECT_EQ(t.AsInteger(QStringLiteral("tid")), b);
    // A date with no row returns false and leaves the cursor on b.
    EXPECT_FALSE(dm->LocateDate(QDate(2024, 3, 9)));
    EXPECT_EQ(t.AsInteger(QStringLiteral("tid")), b);
    // The last row's neighbour is the one before it.
    EXPECT_EQ(dm->GetNeighbor(&t, QStringLiteral("tid")), c);
    t.First();
    // On the first row, a, the neighbour is the row after it, c.
    EXPECT_EQ(dm->GetNeighbor(&t, QStringLiteral("tid")), c);

    dm->SetViewFilter(veTransactions, QStringLiteral("10"));
    ASSERT_EQ(t.RecordCount(), 1);
    // With the filter leaving b as the only row, its own id comes back.
    EXPECT_EQ(dm->GetNeighbor(&t, QStringLiteral("tid")), b);
}

TEST_F(TransactionsTest, CategoryChangeOfTheSelectedRow) {
    const int food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
    const int tid = AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 5, 0);
    dm->UpdateMonth(QDate(2024, 3, 1));
    dm->RefreshTransactions(tid);
    // Changes the category of the current row, updating both the joined name in the view and the
    // stored record.
    dm->UpdateTransactionCategory(food);
    EXPECT_EQ(dm->tmTransactions()->AsText(QStringLiteral("name")), QStringLiteral("Food"));
    TTransaction back;
    ASSERT_TRUE(dm->GetTransactionData(tid, back));
    EXPECT_EQ(back.Category, food);
    // Reports whether any transaction uses the category, so it is true for food and false for an
    // id no row uses.
    EXPECT_TRUE(dm->CheckExistingTransactions(food));
    EXPECT_FALSE(dm->CheckExistingTransactions(food + 1));
}

TEST_F(TransactionsTest, TransactionViewByCategory) {
    const int food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
    AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 5, food);
    const int none = AddTransaction(QDate(2024, 3, 2), ttExpense, 0, 5, 0);
    AddTransaction(QDate(2024, 3, 3), ttExpense, 0, 5, food);
    // A raw insert with no catid column, so its category is NULL rather than 0.
    Exec(
        QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, typeid) VALUES ('2024-03-04', 0, 10000, 1)"));
    // Category -1 selects every category. The range includes both ends, so 1 to 3 March gives 3
    // rows and excludes the 4 March row.
    EXPECT_EQ(dm->GetTransactionView(QDate(2024, 3, 1), QDate(2024, 3, 3), -1, 0)->RecordCount(), 3);
    EXPECT_EQ(dm->GetTransactionView(QDate(2024, 3, 1), QDate(2024, 3, 31), food, 0)->RecordCount(), 2);
    // Category 0 selects rows with key 0 and rows with no key. The last argument makes the row
    // none current.
    auto unknown = dm->GetTransactionView(QDate(2024, 3, 1), QDate(2024, 3, 31), 0, none);
    EXPECT_EQ(unknown->RecordCount(), 2); // key 0 and no key
    EXPECT_EQ(unknown->AsInteger(QStringLiteral("tid")), none);
}

TEST_F(TransactionsTest, GridDeletionAsksFirst) {
    AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 5, 0);
    dm->UpdateMonth(QDate(2024, 3, 1));
    dm->RefreshTransactions();
    // Cleared first, so the Dirty check below can only come from the deletion.
    dm->SetDirty(false);
    ScriptedPrompt& prompt = host.prompt;
    // The first answer, NO, keeps the row and returns false. The second, YES, deletes it and marks
    // the module dirty. Both questions are recorded.
    prompt.QueueAnswer(idbutton::NO);
    EXPECT_FALSE(dm->DeleteMemoryRow(dm->tmTransactions()));
    EXPECT_EQ(dm->tmTransactions()->RecordCount(), 1);
    prompt.QueueAnswer(idbutton::YES);
    EXPECT_TRUE(dm->DeleteMemoryRow(dm->tmTransactions()));
    EXPECT_EQ(dm->tmTransactions()->RecordCount(), 0);
    EXPECT_TRUE(dm->Dirty());
    EXPECT_EQ(prompt.messages,
              QStringList({QStringLiteral("Delete this record?"), QStringLiteral("Delete this record?")}));
}

TEST_F(TransactionsTest, QuestionsGoToTheHostNotToTheProcessPrompt) {
    AddTransaction(QDate(2024, 3, 2), ttExpense, 0, 1, 0);
    dm->UpdateMonth(QDate(2024, 3, 1));
    dm->RefreshTransactions();
    ScriptedPrompt processPrompt; // installed over the host's
    // Only the host's prompt gets an answer, so the expected messages show which prompt was asked.
    host.prompt.QueueAnswer(idbutton::NO);
    EXPECT_FALSE(dm->DeleteMemoryRow(dm->tmTransactions()));
    EXPECT_EQ(host.prompt.messages, QStringList{QStringLiteral("Delete this record?")});
    EXPECT_TRUE(processPrompt.messages.isEmpty());
}

// Without a budget file, writes return 0, counts and running totals return 0, refreshes have no
// effect, and nothing becomes dirty.
TEST(TransactionsNoFile, OperationsDoNothingWithoutABudgetFile) {
    QTemporaryDir dir;
    // The ini file path points into an empty temporary directory, and no budget file is opened.
    Tdm dm(nullptr, dir.filePath(QStringLiteral("q.ini")));
    TTransaction t;
    EXPECT_EQ(dm.AddTransactionToDB(t), 0);
    EXPECT_EQ(dm.GetTransactionCount(QDate(2024, 1, 1), QDate(2024, 12, 31)), 0);
    dm.RefreshTransactions();
    dm.RefreshCategories();
    dm.RefreshActualTotals();
    EXPECT_EQ(dm.GetInitialRunningTotal(QDate(2024, 1, 1)), 0);
    dm.LoadCategories();
    // Loading categories still yields two expense categories without a file.
    EXPECT_EQ(dm.CategoriesExpense().size(), 2);
    EXPECT_FALSE(dm.Dirty());
}

// Every write of a transaction or a schedule refuses an amount that is no finite number within the
// amount range, with a message the user can read, and writes nothing.
TEST_F(TransactionsTest, AmountsThatAreNoNumberWithinTheRangeAreRefusedAtEveryWrite) {
    // The single transaction and single schedule each have outflow 5, stored as 50000 units. That
    // value is checked after every refused write.
    const int tid = AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 5, 0);
    const int atid = AddSchedule(QDate(2024, 3, 1), QDate(), 4, ttExpense, 0, 5);
    // Builds an income record whose AmountIn is the amount under test.
    const auto transaction = [](double amount) {
        auto t = std::make_unique<TTransaction>();
        t->Date = QDate(2024, 3, 2);
        t->TransactionType = ttIncome;
        t->AmountIn = amount;
        return t;
    };
    const struct {
        const char* name;
        std::function<void(double)> write;
    } writes[] = {
        {"AddTransactionToDB", [&](double v) { dm->AddTransactionToDB(*transaction(v)); }},
        {"AddTransactionsToDB",
         [&](double v) {
             // A valid record comes before the bad one, so a refused batch must also leave the
             // valid one unwritten.
             auto good = transaction(1), bad = transaction(v);
             dm->AddTransactionsToDB({good.get(), bad.get()});
         }},
        {"UpdateTransactionInDB",
         [&](double v) {
             TTransaction t;
             ASSERT_TRUE(dm->GetTransactionData(tid, t));
             t.AmountOut = v;
             dm->UpdateTransactionInDB(t);
         }},
        {"AssignTransaction (dialogs, quick entry)",
         [&](double v) {
             TTransaction t;
             dm->AssignTransaction(t, QDate(2024, 3, 3), ttExpense, 0, v, QStringLiteral("typed"));
             dm->AddTransactionToDB(t);
         }},
        {"AddScheduleToDB",
         [&](double v) {
             TSchedule s;
             dm->AssignSchedule(s, QDate(2024, 3, 3), QDate(), ttExpense, 7, 0, v, QString(), false);
             dm->AddScheduleToDB(s);
         }},
        {"UpdateScheduleInDB",
         [&](double v) {
             dm->RefreshRecurring();
             TSchedule s;
             ASSERT_TRUE(dm->tmSchedule()->Locate(QStringLiteral("atid"), atid));
             ASSERT_TRUE(dm->FillSchedule(s));
             s.AmountOut = v;
             dm->UpdateScheduleInDB(s);
         }},
        {"AddScheduledTransaction",
         [&](double v) {
             auto t = transaction(v);
             t->AutoId = atid;
             t->AutoScheduleId = 4;
             dm->AddScheduledTransaction(*t);
         }},
    };
    // NaN and both infinities, then finite values just beyond each limit, such as
    // 10000000000000.01 above the top and -9999999999999.01 below the bottom.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e30,
                             99999999999999999999.0,
                             10000000000000.01,
                             -9999999999999.01,
                             -1e20};
    for (const auto& w : writes) {
        for (const double v : values) {
            // Seventeen significant digits keep nearby values, such as 1e30 and
            // 99999999999999999999, distinct in failure messages.
            const std::string name = std::string(w.name) + " " + QString::number(v, 'g', 17).toStdString();
            try {
                w.write(v);
                // Reached only when the write did not throw AmountError. Any other exception
                // propagates and fails the test.
                ADD_FAILURE() << name << ": stored";
            } catch (const money::AmountError& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("is not a number between -9999999999999 and "
                                                                "10000000000000")))
                    << name << ": " << e.Message().toStdString();
            }
            // Still one transaction with 50000 units of outflow, so nothing was added or changed.
            EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) || ' ' || sum(outflow) FROM transactions")).toString(),
                      QStringLiteral("1 50000"))
                << name;
            // The schedule's next date stays 1 March, so a refused scheduled transaction does not
            // advance its schedule.
            EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) || ' ' || sum(outflow) || ' ' || max(tnext) FROM "
                                                "schedule"))
                          .toString(),
                      QStringLiteral("1 50000 2024-03-01"))
                << name;
        }
    }
    // The limits themselves are amounts.
    for (const double v : {10000000000000.0, -9999999999999.0})
        EXPECT_GT(dm->AddTransactionToDB(*transaction(v)), 0);
}

// Rows that no entry path accepts today but older versions stored (an amount that wrapped to the
// most negative 64-bit number): shown, searched and read into records without an error; storing
// them again is refused, and so is a schedule holding such an amount.
TEST_F(TransactionsTest, StoredAmountsBeyondTheRangeAreShownButNeverStoredAgain) {
    // Writes the most negative 64-bit value directly, bypassing the module's checks.
    Exec(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid, notes) "
                        "VALUES ('2024-03-01', -9223372036854775807 - 1, 0, 0, 0, 0, 'wrapped')"));
    Exec(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid, notes) "
                        "VALUES ('2024-03-02', 9223372036854775807, -9223372036854775807 - 1, 0, 0, 0, 'both')"));
    // A schedule with the same extreme inflow, to check that processing it is refused.
    Exec(QStringLiteral("INSERT INTO schedule (tnext, stype, inflow, outflow, typeid, hold) "
                        "VALUES ('2024-03-14', 0, -9223372036854775807 - 1, 0, 2, 0)"));
    dm->UpdateMonth(QDate(2024, 3, 1));
    dm->RefreshTransactions();
    TMemoryTable& t = *dm->tmTransactions();
    ASSERT_EQ(t.RecordCount(), 2);
    // The stored units are shown through the normal amount format without an error.
    EXPECT_EQ(t.DisplayText(0, t.FieldIndex(QStringLiteral("inflow"))),
              display::FormatUnits(display::AmountFormat(), LLONG_MIN));
    dm->SetViewFilter(veTransactions, QStringLiteral("12"));
    EXPECT_EQ(t.RecordCount(), 0);
    // The term is the leading digits of the shown most negative amount, so it matches both rows.
    dm->SetViewFilter(veTransactions, QStringLiteral("-922337203685477"));
    EXPECT_EQ(t.RecordCount(), 2); // the inflow of one, the outflow of the other
    dm->SetViewFilter(veTransactions, QString());
    t.First();
    TTransaction read;
    ASSERT_TRUE(dm->FillTransaction(read));
    // The row stored with typeid 0 and a negative inflow is read as an expense.
    EXPECT_EQ(read.TransactionType, ttExpense);
    // Reading succeeds, but writing the same record back is refused.
    EXPECT_THROW(dm->UpdateTransactionInDB(read), money::AmountError);
    t.Next();
    ASSERT_TRUE(dm->FillTransaction(read)); // a net that does not fit is left as it is
    EXPECT_EQ(read.Notes, QStringLiteral("both"));

    dm->RefreshRecurring();
    // Processing the schedule directly throws, since its amount is out of range.
    EXPECT_THROW(dm->ProcessSchedule(), money::AmountError);
    std::vector<std::unique_ptr<TTransaction>> proposals;
    // The callback receives each proposed transaction and takes ownership of it. Two are proposed.
    EXPECT_EQ(dm->TryProcessSchedule([&](std::unique_ptr<TTransaction> p) { proposals.push_back(std::move(p)); }), 2);
    std::vector<TTransaction*> list;
    for (const auto& p : proposals)
        list.push_back(p.get());
    // Storing the proposals is refused as well. The count stays at the two raw rows, and the
    // schedule's next date is unchanged.
    EXPECT_THROW(dm->AddScheduledTransactions(list), money::AmountError);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 2);
    EXPECT_EQ(dm->GetOneDate(QStringLiteral("SELECT tnext FROM schedule")), QDate(2024, 3, 14));
}
