/*
 * Checks the figures the data module derives from transactions: the category summary with its
 * month and year-to-date columns, the printed reports and their type codes, the month's actual and
 * expected totals, overflow errors, and the cached balance before a date. Fixtures seed categories
 * and transactions, set the current month, then call a refresh or report method and read the
 * resulting memory table. Rows converts the stored ten-thousandths to units so expectations can be
 * written as plain amounts.
 */
#include "budget_fixture.h"

#include "app/money.h"

#include <QAbstractItemModelTester>

#include <functional>
#include <map>

using TotalsTest = BudgetTest;

namespace {

struct SummaryRow {
    qint64 catid;
    QVariant ctypeid;
    QString name;
    qint64 tcount;
    double inflow, outflow, inflowYTD, outflowYTD, net;
};

std::vector<SummaryRow> Rows(const TMemoryTable& t) {
    std::vector<SummaryRow> rows;
    for (int r = 0; r < t.RecordCount(); ++r) {
        // Money columns hold whole ten-thousandths; dividing by 10000.0 gives units, and YTDNet is
        // read into net.
        const auto m = [&](const char* f) { return t.Value(r, QString::fromLatin1(f)).toLongLong() / 10000.0; };
        rows.push_back({t.Value(r, QStringLiteral("catid")).toLongLong(), t.Value(r, QStringLiteral("ctypeid")),
                        t.Value(r, QStringLiteral("name")).toString(), t.Value(r, QStringLiteral("tcount")).toLongLong(),
                        m("inflow"), m("outflow"), m("inflowYTD"), m("outflowYTD"), m("YTDNet")});
    }
    return rows;
}

} // namespace

// March 2024 with spending and a refund in an expense category, income, an unused category and a
// transaction whose category was deleted.
class SummaryTest : public BudgetTest {
protected:
    void SetUp() override {
        // The current month becomes March 2024, so the 31 December and 1 April rows fall outside
        // it.
        BudgetTest::SetUp();
        food = AddCategory(QStringLiteral("Food"), ctExpenseCategory, QStringLiteral("Home"));
        salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
        unused = AddCategory(QStringLiteral("Unused"), ctExpenseCategory);
        const int gone = AddCategory(QStringLiteral("Gone"), ctExpenseCategory);
        // The id is kept before deletion so tests can find the row whose category no longer
        // exists; its transaction stays.
        stale = gone;
        AddTransaction(QDate(2023, 12, 31), ttExpense, 0, 1000, food);  // last year: not counted
        AddTransaction(QDate(2024, 1, 10), ttExpense, 0, 60, food);
        AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 40, food);
        AddTransaction(QDate(2024, 3, 31), ttRefund, 30, 0, food);
        AddTransaction(QDate(2024, 4, 1), ttExpense, 0, 7, food);       // next month: not counted
        AddTransaction(QDate(2024, 2, 25), ttIncome, 500, 0, salary);
        AddTransaction(QDate(2024, 3, 10), ttExpense, 0, 5, gone);
        dm->DeleteCategory(gone);
        dm->UpdateMonth(QDate(2024, 3, 20));
    }
    int food = 0, salary = 0, unused = 0, stale = 0;
};

TEST_F(SummaryTest, CategorySummaryWithYearToDate) {
    // Built before the refresh so every model signal the refresh emits is checked; any
    // inconsistency fails the test at once.
    QAbstractItemModelTester tester(dm->quCategories(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Passing salary asks the refresh to select that category again afterwards.
    dm->RefreshCategories(salary);
    const auto rows = Rows(*dm->quCategories());
    ASSERT_EQ(rows.size(), 4u);
    // catid, type, name, count, month in/out, YTD in/out, net
    EXPECT_EQ(rows[0].catid, food);
    EXPECT_EQ(rows[0].ctypeid.toInt(), 1);
    EXPECT_EQ(rows[0].tcount, 2);
    EXPECT_DOUBLE_EQ(rows[0].inflow, 30);
    EXPECT_DOUBLE_EQ(rows[0].outflow, 40);
    EXPECT_DOUBLE_EQ(rows[0].inflowYTD, 30);
    EXPECT_DOUBLE_EQ(rows[0].outflowYTD, 100);
    EXPECT_DOUBLE_EQ(rows[0].net, 70);
    // Salary's only income is in February, so the month shows nothing while the year to date holds
    // 500.
    EXPECT_EQ(rows[1].catid, salary);
    EXPECT_EQ(rows[1].tcount, 0);
    EXPECT_DOUBLE_EQ(rows[1].inflow, 0);
    EXPECT_DOUBLE_EQ(rows[1].inflowYTD, 500);
    EXPECT_DOUBLE_EQ(rows[1].net, 500);
    EXPECT_EQ(rows[2].catid, unused);
    EXPECT_EQ(rows[2].tcount, 0);
    EXPECT_DOUBLE_EQ(rows[2].outflowYTD, 0);
    EXPECT_DOUBLE_EQ(rows[2].net, 0);
    // The deleted category still has a row, with no type and no name, counting its 10 March
    // expense.
    EXPECT_EQ(rows[3].catid, stale);
    EXPECT_TRUE(rows[3].ctypeid.isNull());
    EXPECT_EQ(rows[3].name, QString());
    EXPECT_EQ(rows[3].tcount, 1);
    EXPECT_DOUBLE_EQ(rows[3].net, 5);
    EXPECT_EQ(dm->quCategories()->Value(3, QStringLiteral("groupname")).toString(), QString());
    EXPECT_EQ(dm->quCategories()->Value(0, QStringLiteral("groupname")).toString(), QStringLiteral("Home"));
    EXPECT_EQ(dm->quCategories()->AsInteger(QStringLiteral("catid")), salary); // selected again
    const TMemoryTable& q = *dm->quCategories();
    EXPECT_EQ(q.DisplayText(1, q.FieldIndex(QStringLiteral("ctypeid"))), QStringLiteral("Income"));
    // A zero count is displayed as a single space.
    EXPECT_EQ(q.DisplayText(1, q.FieldIndex(QStringLiteral("tcount"))), QStringLiteral(" "));
    EXPECT_EQ(q.Field(q.FieldIndex(QStringLiteral("YTDNet"))).Tag, 100);

    // The detail follows the selected category.
    EXPECT_EQ(dm->quTransCat()->RecordCount(), 0);
    dm->LocateCategory(food);
    EXPECT_EQ(dm->quTransCat()->RecordCount(), 2);
    // The detail lists the 1 March expense first.
    EXPECT_EQ(dm->quTransCat()->Value(0, QStringLiteral("tdate")).toDate(), QDate(2024, 3, 1));
}

TEST_F(SummaryTest, TwelveMonthsAndReportCodes) {
    dm->RefreshCategories();
    // With March 2024 current, the twelve-month report starts on 1 April 2023 and the monthly
    // report covers 1 January up to 1 April.
    EXPECT_EQ(dm->quLast12MonthsReport()->Param(":from_date").toDate(), QDate(2023, 4, 1));
    EXPECT_EQ(dm->quMonthlyReport()->Param(":from_date").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(dm->quMonthlyReport()->Param(":to_date").toDate(), QDate(2024, 4, 1));
    dm->OpenReportDataSet(*dm->quLast12MonthsReport());
    auto rows = Rows(*dm->quLast12MonthsReport());
    ASSERT_EQ(rows.size(), 4u);
    // Report rows carry their own type codes: food's 20 maps to "Expense", salary's 10 to
    // "Income", and the deleted category's 2 maps to an empty name.
    EXPECT_EQ(rows[0].ctypeid.toInt(), 20);
    // 1000 in December 2023 plus 60 and 40 in 2024; the 7 on 1 April lies past the end.
    EXPECT_DOUBLE_EQ(rows[0].outflowYTD, 1100); // includes December 2023
    EXPECT_EQ(rows[1].ctypeid.toInt(), 10);
    EXPECT_EQ(rows[3].ctypeid.toInt(), 2);
    EXPECT_EQ(dm->GetCTypeIdNameInReport(10), QStringLiteral("Income"));
    EXPECT_EQ(dm->GetCTypeIdNameInReport(20), QStringLiteral("Expense"));
    EXPECT_EQ(dm->GetCTypeIdNameInReport(2), QString());

    dm->quMonthlyReport()->SortByFields(QStringLiteral("ctypeid,groupname,name"));
    dm->OpenReportDataSet(*dm->quMonthlyReport());
    rows = Rows(*dm->quMonthlyReport());
    ASSERT_EQ(rows.size(), 4u);
    // Sorted by code first: 2, then 10, then the two expense categories ordered by group.
    EXPECT_EQ(rows[0].catid, stale);
    EXPECT_EQ(rows[1].catid, salary);
    EXPECT_EQ(rows[2].catid, unused); // an empty group sorts before "Home"
    EXPECT_EQ(rows[3].catid, food);

    dm->OpenReportDataSet(*dm->quCategoriesColor());
    EXPECT_EQ(dm->quCategoriesColor()->RecordCount(), 4);
    // The colour report lists the same four categories but has no group column.
    EXPECT_EQ(dm->quCategoriesColor()->FieldIndex(QStringLiteral("groupname")), -1);
}

// The net of every printed summary reads as the categories tab shows it: income less outflow for an
// income category, spending less refunds for an expense category and for a deleted category.
TEST_F(SummaryTest, ReportNetAgreesWithTheCategoriesSummary) {
    dm->RefreshCategories();
    // operator[] would insert 0 for a missing id, so the size check below also guards against
    // extra rows.
    std::map<qint64, double> shown;
    for (const SummaryRow& r : Rows(*dm->quCategories()))
        shown[r.catid] = r.net;
    EXPECT_DOUBLE_EQ(shown[food], 70);
    EXPECT_DOUBLE_EQ(shown[salary], 500);
    EXPECT_DOUBLE_EQ(shown[stale], 5);
    for (TQueryTable* report : {dm->quMonthlyReport(), dm->quCategoriesColor()}) {
        dm->OpenReportDataSet(*report);
        const auto rows = Rows(*report);
        ASSERT_EQ(rows.size(), shown.size());
        for (const SummaryRow& r : rows)
            EXPECT_DOUBLE_EQ(r.net, shown[r.catid]) << r.catid;
    }
    dm->OpenReportDataSet(*dm->quLast12MonthsReport());
    for (const SummaryRow& r : Rows(*dm->quLast12MonthsReport()))
        EXPECT_DOUBLE_EQ(r.net, r.catid == salary ? r.inflowYTD - r.outflowYTD : r.outflowYTD - r.inflowYTD) << r.catid;

    // Bands of rows: one kind keeps its sense, both kinds together give the change of the balance.
    using summary::TNetSense;
    const struct {
        TNetSense a, b, combined;
        qint64 in, out, net;
    } cases[] = {
        {TNetSense::Spending, TNetSense::Spending, TNetSense::Spending, 300000, 1000000, 700000},
        {TNetSense::Income, TNetSense::Income, TNetSense::Income, 5000000, 0, 5000000},
        {TNetSense::Income, TNetSense::Spending, TNetSense::Balance, 5300000, 1000000, 4300000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summary::CombinedSense(c.a, c.b), c.combined);
        EXPECT_EQ(summary::NetUnits(c.combined, c.in, c.out), c.net);
    }
    EXPECT_EQ(summary::NetSenseOfCategoryType(ctIncomeCategory), TNetSense::Income);
    EXPECT_EQ(summary::NetSenseOfCategoryType(ctExpenseCategory), TNetSense::Spending);
    // A type of 0, as for a deleted category, falls back to spending.
    EXPECT_EQ(summary::NetSenseOfCategoryType(0), TNetSense::Spending);
}

TEST_F(SummaryTest, SummaryFilterOnNameAndAmounts) {
    dm->RefreshCategories();
    struct Case {
        QString filter;
        int rows;
    } cases[] = {{QStringLiteral("FOO"), 1}, {QStringLiteral("40"), 1}, {QStringLiteral("3"), 1},
                 {QStringLiteral("0"), 3},   {QStringLiteral("home"), 0}, {QString(), 4}};
    for (const Case& c : cases) {
        dm->SetViewFilter(veCategories, c.filter);
        EXPECT_EQ(dm->quCategories()->RecordCount(), c.rows) << c.filter.toStdString();
    }
}

TEST_F(SummaryTest, MonthSeries) {
    dm->RefreshParameter(*dm->quCategoriesReport(), ":catid", food);
    dm->RefreshParameter(*dm->quCategoriesReport(), ":from_date", QDate(2023, 12, 1));
    // RefreshParameter reports true when the value changes and false when it is already set.
    EXPECT_TRUE(dm->RefreshParameter(*dm->quCategoriesReport(), ":to_date", QDate(2024, 5, 1)));
    EXPECT_FALSE(dm->RefreshParameter(*dm->quCategoriesReport(), ":to_date", QDate(2024, 5, 1)));
    dm->OpenReportDataSet(*dm->quCategoriesReport());
    const TMemoryTable& t = *dm->quCategoriesReport();
    ASSERT_EQ(t.RecordCount(), 4);
    // ym is year * 12 + month - 1, so December 2023 is 2023 * 12 + 11 and January 2024 is 2024 *
    // 12; February has no food rows and is absent, leaving December, January, March and April.
    EXPECT_EQ(t.Value(0, QStringLiteral("ym")).toLongLong(), 2023 * 12 + 11);
    EXPECT_EQ(t.Value(1, QStringLiteral("ym")).toLongLong(), 2024 * 12);
    // -100000 ten-thousandths is -10, the refund of 30 less the expense of 40.
    EXPECT_EQ(t.Value(2, QStringLiteral("amount")).toLongLong(), -100000); // March: 30 - 40
    dm->RefreshParameter(*dm->quRunTotalReport(), ":from_date", QDate(2024, 1, 1));
    dm->RefreshParameter(*dm->quRunTotalReport(), ":to_date", QDate(2024, 4, 1));
    dm->OpenReportDataSet(*dm->quRunTotalReport());
    ASSERT_EQ(dm->quRunTotalReport()->RecordCount(), 3);
    // January to March give three rows; February holds the 500 salary, that is 5000000
    // ten-thousandths.
    EXPECT_EQ(dm->quRunTotalReport()->Value(1, QStringLiteral("inflow")).toLongLong(), 5000000);
}

TEST_F(SummaryTest, ActualAndRunningTotals) {
    dm->RefreshActualTotals();
    // The refund is March's only inflow; outflow is 40 for food plus 5 for the deleted category.
    EXPECT_DOUBLE_EQ(dm->Period().TotalIn, 30);
    EXPECT_DOUBLE_EQ(dm->Period().TotalOut, 45);
    EXPECT_DOUBLE_EQ(dm->Period().NetIncome, -15);
    // The running total includes everything up to the end of March, whatever the category, but not
    // the April row.
    EXPECT_DOUBLE_EQ(dm->Period().RunningTotal, 500 - 1000 - 60 - 40 + 30 - 5);
    EXPECT_DOUBLE_EQ(dm->Period().DailyTotals.GetTotalExpense(1), 40);
    EXPECT_DOUBLE_EQ(dm->Period().DailyTotals.GetTotalRefund(31), 30);
    EXPECT_DOUBLE_EQ(dm->Period().DailyTotals.GetTotalExpense(10), 5); // deleted category counts as expense
    EXPECT_DOUBLE_EQ(dm->Period().DailyTotals.GetTotalExpense(2), 0);
    // Days 1, 10 and 31 hold the only March rows.
    EXPECT_EQ(dm->Period().DailyTotals.Count(), 3);
    // The balance before 1 March leaves out March itself.
    EXPECT_DOUBLE_EQ(dm->GetInitialRunningTotal(QDate(2024, 3, 1)), 500 - 1000 - 60);
    EXPECT_DOUBLE_EQ(dm->GetInitialRunningTotal(QDate(2000, 1, 1)), 0);
}

TEST_F(TotalsTest, IncomeCategoryOutflowCountsOnlyInTheTotals) {
    const int salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
    AddTransaction(QDate(2024, 3, 3), ttExpense, 0, 20, salary);
    dm->UpdateMonth(QDate(2024, 3, 1));
    dm->RefreshActualTotals();
    // An expense booked to an income category raises the total outflow but lands in none of the
    // daily buckets.
    EXPECT_DOUBLE_EQ(dm->Period().TotalOut, 20);
    EXPECT_DOUBLE_EQ(dm->Period().DailyTotals.GetTotalExpense(3), 0);
    EXPECT_DOUBLE_EQ(dm->Period().DailyTotals.GetTotalIncome(3), 0);
    EXPECT_DOUBLE_EQ(dm->Period().DailyTotals.GetTotalRefund(3), 0);
}

// Adding 0.1 a thousand times as doubles does not reach exactly 100, so EXPECT_EQ rather than
// EXPECT_DOUBLE_EQ shows the sums are made in whole units.
TEST_F(TotalsTest, SumsAreExact) {
    std::vector<TTransaction> items(1000);
    std::vector<TTransaction*> list;
    for (int i = 0; i < 1000; ++i) {
        // i % 28 spreads the rows over 1 to 28 March.
        items[static_cast<size_t>(i)].Date = QDate(2024, 3, 1 + i % 28);
        items[static_cast<size_t>(i)].TransactionType = ttExpense;
        items[static_cast<size_t>(i)].AmountOut = 0.1;
        list.push_back(&items[static_cast<size_t>(i)]);
    }
    ASSERT_EQ(dm->AddTransactionsToDB(list), 1000);
    dm->UpdateMonth(QDate(2024, 3, 1));
    dm->RefreshActualTotals();
    EXPECT_EQ(dm->Period().TotalOut, 100.0);
    EXPECT_EQ(dm->Period().RunningTotal, -100.0);
}

TEST_F(TotalsTest, ExpectedTotals) {
    struct Case {
        QDate next, end;
        int code;
        double expected;
    } cases[] = {
        {QDate(2024, 3, 3), QDate(), 1, 5 * 10},          // 3, 10, 17, 24, 31
        {QDate(2024, 3, 3), QDate(2024, 3, 20), 1, 3 * 10}, // 3, 10, 17
        {QDate(2024, 3, 3), QDate(), 6, 0},                 // random
        {QDate(2024, 2, 25), QDate(), 1, 5 * 10},           // 25 Feb is stepped over: 3, 10, 17, 24, 31 Mar
        {QDate(2024, 3, 31), QDate(), 4, 10},               // once
        {QDate(2024, 4, 1), QDate(), 0, 0},                 // starts later
        {QDate(2024, 1, 15), QDate(2024, 3, 1), 4, 0},      // 15 Mar is past the end
        {QDate(2024, 3, 1), QDate(), 3, 20},                // semi-monthly: 1 and 16
    };
    for (const Case& c : cases) {
        // Each case starts from an empty schedule so only its own entry is counted.
        Exec(QStringLiteral("DELETE FROM schedule"));
        AddSchedule(c.next, c.end, c.code, ttExpense, 1, 10, 0, true);
        double in = -1, out = -1;
        // Although the date is 15 March, the cases count occurrences through 31 March, so the
        // whole month of the date is used.
        EXPECT_TRUE(dm->GetExpectedTotals(QDate(2024, 3, 15), in, out));
        EXPECT_DOUBLE_EQ(out, c.expected) << c.next.toString(Qt::ISODate).toStdString() << " code " << c.code;
        // The schedule's inflow is a tenth of its outflow, so the expected inflow follows from the
        // same count.
        EXPECT_DOUBLE_EQ(in, c.expected / 10);
    }
    dm->UpdateMonth(QDate(2024, 3, 1));
    // The schedule left from the last case, semi-monthly on the 1st and the 16th, gives 2 * 10.
    dm->RefreshExpectedTotals();
    EXPECT_DOUBLE_EQ(dm->Period().ExpectedOut, 20);
}

// Amounts that older versions stored beyond the range (or many amounts near its limit) add up to
// totals that do not fit in 64 bits: every sum, whether the engine's or the data module's, is then
// the one clear error, never a wrapped or rounded number.
TEST_F(TotalsTest, TotalsThatDoNotFitAreAnErrorNeverAWrappedNumber) {
    const int lottery = AddCategory(QStringLiteral("Lottery"), ctIncomeCategory);
    // Two of these add up to 1.2e19, above the 64-bit maximum of about 9.22e18.
    const QString big = QStringLiteral("6000000000000000000");
    const QString max = QStringLiteral("9223372036854775807");
    // The minimum is written as -max - 1 because its magnitude has no positive 64-bit literal; max
    // - min then overflows as a net.
    const QString min = QStringLiteral("(-9223372036854775807 - 1)");
    const struct {
        const char* name;
        QStringList rows; // "tdate, inflow, outflow"
        std::function<void()> sum;
    } cases[] = {
        {"day totals of two days",
         {"'2024-03-01', " + big + ", 0", "'2024-03-02', " + big + ", 0"},
         [&] { dm->RefreshActualTotals(); }},
        {"category summary",
         {"'2024-03-01', " + big + ", 0", "'2024-03-02', " + big + ", 0"},
         [&] { dm->RefreshCategories(); }},
        {"running balance from month sums",
         {"'2024-02-01', " + big + ", 0", "'2024-02-02', " + big + ", 0"},
         [&] { dm->GetInitialRunningTotal(QDate(2024, 3, 1)); }},
        {"running balance inside the month",
         {"'2024-03-01', " + big + ", 0", "'2024-03-02', " + big + ", 0"},
         [&] { dm->GetInitialRunningTotal(QDate(2024, 3, 20)); }},
        {"month series",
         {"'2024-03-01', " + big + ", 0", "'2024-03-02', " + big + ", 0"},
         [&] {
             dm->RefreshParameter(*dm->quRunTotalReport(), ":from_date", QDate(2024, 1, 1));
             dm->RefreshParameter(*dm->quRunTotalReport(), ":to_date", QDate(2025, 1, 1));
             dm->OpenReportDataSet(*dm->quRunTotalReport());
         }},
        {"a net that the engine takes to floating point",
         {"'2024-02-01', " + max + ", " + min},
         [&] { dm->GetInitialRunningTotal(QDate(2024, 3, 1)); }},
        {"a net beyond 64 bits in the summary",
         {"'2024-03-01', " + max + ", " + min},
         [&] { dm->RefreshCategories(); }},
    };
    dm->UpdateMonth(QDate(2024, 3, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table so only its own rows are summed.
        Exec(QStringLiteral("DELETE FROM transactions"));
        for (const QString& row : c.rows)
            Exec(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid) VALUES (") +
                 row + QStringLiteral(", %1, 2, 0)").arg(lottery));
        try {
            c.sum();
            // Reached only when the sum returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const money::AmountError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("A total is too large to be calculated."));
        }
    }
    // Sums that fit are as before.
    Exec(QStringLiteral("DELETE FROM transactions"));
    // 1e13 in ten-thousandths is 1e17 per row; the 2e17 total fits easily.
    AddTransaction(QDate(2024, 3, 1), ttIncome, 10000000000000.0, 0, lottery);
    AddTransaction(QDate(2024, 3, 2), ttIncome, 10000000000000.0, 0, lottery);
    dm->RefreshActualTotals();
    EXPECT_DOUBLE_EQ(dm->Period().TotalIn, 20000000000000.0);
    EXPECT_DOUBLE_EQ(dm->Period().RunningTotal, 20000000000000.0);
}

TEST(DailyTotals, Lookup) {
    TDailyTotals totals;
    // A second Add for the same day makes a second entry; lookup returns the first, with Expense
    // 1.
    totals.Add(5).Expense = 1;
    totals.Add(5).Expense = 2;
    EXPECT_DOUBLE_EQ(totals.GetTotal(5)->Expense, 1);
    EXPECT_DOUBLE_EQ(totals.GetTotalExpense(6), 0);
    // A day with no entry yields a null pointer from GetTotal and 0 from the typed getters.
    EXPECT_EQ(totals.GetTotal(6), nullptr);
    TCategoryImportPatterns patterns;
    EXPECT_EQ(patterns.Add().PatternType, 1);
}

// The balance before a date is served from month sums kept between calls; after every kind of
// change to the file it must still equal a plain SUM over the table, for dates on month boundaries,
// inside months, before the first and after the last transaction.
class RunningTotalCache : public BudgetTest {
protected:
    void SetUp() override {
        BudgetTest::SetUp();
        // The rows span a year end, a leap day and the smallest amount of one ten-thousandth, so
        // month sums must be exact at each edge.
        food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
        AddTransaction(QDate(2023, 12, 31), ttExpense, 0, 1000, food);
        AddTransaction(QDate(2024, 1, 1), ttIncome, 2500.25, 0, 0);
        AddTransaction(QDate(2024, 1, 10), ttExpense, 0, 60.1, food);
        AddTransaction(QDate(2024, 2, 29), ttRefund, 30, 0, food);
        AddTransaction(QDate(2024, 3, 15), ttExpense, 0, 0.0001, food);
    }

    static qint64 Fresh(store::Database& db, const QDate& date) {
        // A plain sum over the table with no cache, used as the reference.
        store::Statement st =
            db.Prepare(QStringLiteral("SELECT sum(inflow - outflow) FROM transactions WHERE tdate < :d"));
        st.Bind(":d", date);
        return st.Step() ? st.Int64(0) : 0;
    }

    // Compares the cached and the plain sum on every date that matters for the rows above.
    void ExpectMatches(const char* step) {
        // Dates before all rows, on and after each transaction day, on month starts, and after all
        // rows.
        const QDate dates[] = {QDate(2000, 1, 1),  QDate(2023, 12, 31), QDate(2024, 1, 1),  QDate(2024, 1, 2),
                               QDate(2024, 1, 10), QDate(2024, 1, 11),  QDate(2024, 2, 1),  QDate(2024, 2, 29),
                               QDate(2024, 3, 1),  QDate(2024, 3, 15),  QDate(2024, 3, 16), QDate(2024, 4, 1),
                               QDate(2099, 1, 1)};
        for (const QDate& d : dates) {
            EXPECT_EQ(dm->NetBefore(d), Fresh(dm->Connection(), d))
                << step << " before " << d.toString(Qt::ISODate).toStdString();
            // The money form of the balance must equal the plain sum converted from units.
            EXPECT_EQ(dm->GetInitialRunningTotal(d), money::FromUnits(Fresh(dm->Connection(), d))) << step;
        }
    }

    int food = 0;
};

TEST_F(RunningTotalCache, EqualsAFreshSumAfterEveryChange) {
    ExpectMatches("start");
    const int added = AddTransaction(QDate(2024, 1, 20), ttExpense, 0, 12.34, food);
    ExpectMatches("insert");

    TTransaction t;
    ASSERT_TRUE(dm->GetTransactionData(added, t));
    // Moving the row to another month changes two month sums at once.
    t.Date = QDate(2024, 3, 1); // moves to another month
    t.AmountOut = 99.99;
    dm->UpdateTransactionInDB(t);
    ExpectMatches("update");

    dm->DeleteTransaction(added);
    ExpectMatches("delete");
    // The range covers all of February and removes only the refund on the 29th.
    dm->DeleleTransactionsInDateRange(QDate(2024, 2, 1), QDate(2024, 2, 29));
    ExpectMatches("delete range");

    std::vector<TTransaction> items(3);
    std::vector<TTransaction*> list;
    for (size_t i = 0; i < items.size(); ++i) {
        // The batch lands in November 2023, before every existing row, so every later balance
        // shifts.
        items[i].Date = QDate(2023, 11, 1 + static_cast<int>(i));
        items[i].TransactionType = ttIncome;
        items[i].AmountIn = 0.1;
        list.push_back(&items[i]);
    }
    dm->AddTransactionsToDB(list);
    ExpectMatches("batch insert");

    dm->DeleteAllTransactions();
    ExpectMatches("delete all");
}

TEST_F(RunningTotalCache, SeesWritesOfAnotherConnection) {
    ExpectMatches("start");
    // Another program (the command-line tool, say) writes to the same file while we keep it open.
    store::Database other;
    // The fixture file has no key, so an empty key opens it.
    other.Open(fileName, QString());
    // 70000 ten-thousandths is 7; the cache must see changes it did not make itself.
    other.Execute(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow) VALUES ('2024-01-05', 70000, 0)"));
    ExpectMatches("insert by another connection");
    other.Execute(QStringLiteral("UPDATE transactions SET tdate = '2023-06-01' WHERE tdate = '2024-01-10'"));
    ExpectMatches("update by another connection");
    other.Execute(QStringLiteral("DELETE FROM transactions WHERE tdate = '2024-02-29'"));
    ExpectMatches("delete by another connection");
}

TEST_F(RunningTotalCache, OddStoredDatesAndAmountsCountAsInAPlainSum) {
    // Rows other tools may leave: a time of day, a month without a day, a day 00, a number instead of
    // a text, no date, a blob, a missing amount (the row then adds nothing to inflow - outflow).
    Exec(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow) VALUES "
                        "('2024-01-31 23:59:59', 10000, 0), ('2024-02', 20000, 0), ('2024-03-00', 40000, 0), "
                        "(20240101, 80000, 0), (NULL, 160000, 0), (x'323032342d3031', 320000, 0), "
                        "('2024-01-03', NULL, 640000)"));
    ExpectMatches("odd rows");
    // Dates just after the partial month and the day-00 rows.
    const QDate extra[] = {QDate(2024, 2, 2), QDate(2024, 3, 2)};
    for (const QDate& d : extra)
        EXPECT_EQ(dm->NetBefore(d), Fresh(dm->Connection(), d)) << d.toString(Qt::ISODate).toStdString();
}

TEST_F(RunningTotalCache, InsideAnOpenTransactionAndAfterItsRollback) {
    ExpectMatches("start");
    {
        // The guard is never committed, so leaving the block rolls the insert back.
        store::TransactionGuard guard(dm->Connection());
        AddTransaction(QDate(2024, 1, 15), ttIncome, 5000, 0, 0);
        ExpectMatches("inside the transaction");
    } // rolled back
    // Balances cached inside the transaction must not outlive the rollback.
    ExpectMatches("after the rollback");
}

TEST_F(RunningTotalCache, AnotherFileNeverSeesTheSumsOfTheFirst) {
    // The second file is opened afresh like the first, so their change counters start out equal.
    const QString otherFile = dir.filePath(QStringLiteral("other.qfdb"));
    ASSERT_TRUE(dm->CreateDataBaseFile(otherFile));
    TBudgetFile* other = dm->AppendBudgetFile(std::make_unique<TBudgetFile>(otherFile, QStringLiteral("other")));
    dm->ChangeDatabaseTo(other);
    // ChangeDatabaseTo only picks the file; LoadDatabase opens it before rows are written.
    dm->LoadDatabase();
    Exec(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow) VALUES ('2024-01-05', 0, 30000)"));
    TBudgetFile* first = dm->GetBudgetFileByFileName(fileName);
    ASSERT_NE(first, nullptr);
    dm->ChangeDatabaseTo(first);
    dm->LoadDatabase();
    ExpectMatches("first file, reopened");
    dm->ChangeDatabaseTo(other);
    dm->LoadDatabase();
    ExpectMatches("second file");
    // The second file's single 3 outflow, 30000 ten-thousandths, is its whole balance before
    // February.
    EXPECT_EQ(dm->NetBefore(QDate(2024, 2, 1)), -30000);
}
