/*
 * Tests the charts functions, which turn the budget data of the BudgetTest fixture into chart
 * data. The data covers month numbers and labels, a six-month line for one category, a
 * twelve-month overview with expected scheduled amounts and a running total, and the expenses pie
 * with its Other, Net Income and Overspent slices. Each test adds categories and transactions
 * through the fixture, computes a charts structure, and checks its numbers. Later tests hand those
 * structures to the Fill functions and check the QChart built from them, its series, axes and
 * saved image. One test also checks the pie query's plan.
 */
#include "budget_fixture.h"

#include "report/chart_data.h"
#include "report/chart_view.h"

#include <QChart>
#include <QImage>
#include <QPieSeries>
#include <QPieSlice>
#include <QTemporaryDir>

namespace {

using ChartTest = BudgetTest;

// A fixed US English locale, so labels and titles do not depend on the machine's settings.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// Months are numbered consecutively: 24287 is December 2023, one before January 2024. Taking off
// 12 * 15 goes back fifteen years to "Dec,08". The day of the month plays no part.
TEST(ChartMonths, NumbersAndLabels) {
    EXPECT_EQ(charts::MonthNumber(QDate(2024, 1, 31)), 24288);
    EXPECT_EQ(charts::MonthStart(24288), QDate(2024, 1, 1));
    EXPECT_EQ(charts::MonthStart(24287), QDate(2023, 12, 1));
    EXPECT_EQ(charts::MonthLabel(24288, kUs), QStringLiteral("Jan,24"));
    EXPECT_EQ(charts::MonthLabel(24287 - 12 * 15, kUs), QStringLiteral("Dec,08"));
}

std::vector<double> Values(const charts::TCategoryLine& line) {
    std::vector<double> v;
    for (const charts::TPoint& p : line.Points)
        v.push_back(p.Value);
    return v;
}

// For 15 March 2024 the window runs October 2023 to March 2024. In March, food spending of 40 less
// the 30 refund gives 10. The 500 salary in January lands at index 3. Food carries its own colour;
// salary has none and gets clChartBlue. An id of -1 gives no points.
TEST_F(ChartTest, CategoryLineSixMonthsSpendingUpwards) {
    TCategory food;
    food.Name = QStringLiteral("Food");
    food.CategoryType = ctExpenseCategory;
    food.BackColor = RgbToColor(0x336699);
    const int foodId = dm->AddCategory(food, true);
    const int salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
    AddTransaction(QDate(2024, 3, 2), ttExpense, 0, 40, foodId);
    AddTransaction(QDate(2024, 3, 9), ttRefund, 30, 0, foodId);
    AddTransaction(QDate(2024, 4, 1), ttExpense, 0, 99, foodId);  // after the shown month
    AddTransaction(QDate(2023, 9, 30), ttExpense, 0, 99, foodId); // before the six months
    AddTransaction(QDate(2024, 1, 31), ttIncome, 500, 0, salary);

    const charts::TCategoryLine line = charts::CategoryLine(*dm, foodId, QDate(2024, 3, 15), kUs);
    EXPECT_EQ(Values(line), (std::vector<double>{0, 0, 0, 0, 0, 10}));
    ASSERT_EQ(line.Points.size(), 6u);
    EXPECT_EQ(line.Points.front().Label, QStringLiteral("Oct,23"));
    EXPECT_EQ(line.Points.back().Label, QStringLiteral("Mar,24"));
    EXPECT_EQ(line.Color, RgbToColor(0x336699));

    const charts::TCategoryLine income = charts::CategoryLine(*dm, salary, QDate(2024, 3, 15), kUs);
    EXPECT_EQ(Values(income), (std::vector<double>{0, 0, 0, 500, 0, 0}));
    EXPECT_EQ(income.Color, charts::clChartBlue);

    EXPECT_TRUE(charts::CategoryLine(*dm, -1, QDate(2024, 3, 15)).Points.empty());
}

// For 1 March 2024 the twelve months run April 2023 to March 2024. The March 2023 income of 100
// opens the running total. March 2024 comes to 500 in against 200 spent plus 50 scheduled: net
// 250, running 70 + 250 = 320.
TEST_F(ChartTest, TotalsTwelveMonthsWithExpectedAmountsAndRunningTotal) {
    AddTransaction(QDate(2023, 3, 15), ttIncome, 100, 0, 0); // before the twelve months: the opening balance
    AddTransaction(QDate(2023, 6, 10), ttExpense, 0, 30, 0);
    AddTransaction(QDate(2024, 3, 5), ttIncome, 500, 0, 0);
    AddTransaction(QDate(2024, 3, 7), ttExpense, 0, 200, 0);
    AddSchedule(QDate(2024, 3, 20), QDate(), Tdm::GetScheduleIdByIndex(7), ttExpense, 0, 50); // monthly
    const charts::TTotalsOverview t = charts::TotalsOverview(*dm, QDate(2024, 3, 1), kUs);
    EXPECT_EQ(t.Title, QStringLiteral("Actual Plus Expected Overview"));
    ASSERT_EQ(t.Months.size(), 12u);
    EXPECT_EQ(t.Months.front().Label, QStringLiteral("Apr,23"));
    const struct {
        int index;
        double in, out, net, running;
    } cases[] = {
        {0, 0, 0, 0, 100},        // nothing: the running total stays at the opening balance
        {2, 0, 30, -30, 70},      // June 2023
        {10, 0, 0, 0, 70},        // February 2024
        {11, 500, 250, 250, 320}, // March 2024 with 50 still expected
    };
    for (const auto& c : cases) {
        const charts::TTotalsMonth& m = t.Months[static_cast<size_t>(c.index)];
        EXPECT_DOUBLE_EQ(m.In, c.in) << c.index;
        EXPECT_DOUBLE_EQ(m.Out, c.out) << c.index;
        EXPECT_DOUBLE_EQ(m.Net, c.net) << c.index;
        EXPECT_DOUBLE_EQ(m.Running, c.running) << c.index;
    }
}

// Twelve expense categories and income in March (income 1000, expenses 400) and April (income 400,
// expenses 1000); a category whose refunds outweigh its spending.
class PieTest : public BudgetTest {
protected:
    // March spending over the twelve categories is 415; refunds net 5 - 20 = -15, giving the
    // expenses of 400. April is each amount times 2.5, 1037.5, with refunds of 37.5 - 75, giving
    // 1000.
    void SetUp() override {
        BudgetTest::SetUp();
        const int salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
        const double march[] = {60, 55, 50, 45, 40, 35, 30, 25, 25, 20, 15, 15};
        for (int i = 0; i < 12; ++i) {
            // Names are zero-padded to two digits: C01 to C12.
            cats.push_back(AddCategory(QStringLiteral("C%1").arg(i + 1, 2, 10, QLatin1Char('0')), ctExpenseCategory));
            AddTransaction(QDate(2024, 3, 1 + i), ttExpense, 0, march[i], cats.back());
            AddTransaction(QDate(2024, 4, 1 + i), ttExpense, 0, march[i] * 2.5, cats.back());
        }
        const int refunds = AddCategory(QStringLiteral("Refunds"), ctExpenseCategory);
        AddTransaction(QDate(2024, 3, 20), ttExpense, 0, 5, refunds);
        AddTransaction(QDate(2024, 3, 21), ttRefund, 20, 0, refunds);
        AddTransaction(QDate(2024, 4, 20), ttExpense, 0, 37.5, refunds); // April's twelve come to 1037.5
        AddTransaction(QDate(2024, 4, 21), ttRefund, 75, 0, refunds);
        AddTransaction(QDate(2024, 3, 25), ttIncome, 1000, 0, salary);
        AddTransaction(QDate(2024, 4, 25), ttIncome, 400, 0, salary);
    }
    std::vector<int> cats;
};

double Sum(const std::vector<charts::TSlice>& slices) {
    double s = 0;
    for (const auto& slice : slices)
        s += slice.Value;
    return s;
}

// March: the nine largest sum to 365 and the last three form Other, 50. Income 1000 less expenses
// 400 adds Net Income, 600. The refunds category, net -15, gets no slice. Without a top cut all
// twelve appear beside Net Income, summing 415 + 600.
TEST_F(PieTest, TopNineOtherAndNetIncome) {
    const charts::TExpensesPie pie = charts::ExpensesPie(*dm, QDate(2024, 3, 10), charts::TPiePeriod::Month,
                                                         charts::TPieBreakdown::Categories, true, kUs);
    EXPECT_EQ(pie.Title, QStringLiteral("Expenses for March, 2024, by categories"));
    EXPECT_DOUBLE_EQ(pie.Income, 1000);
    EXPECT_DOUBLE_EQ(pie.Expenses, 400);
    ASSERT_EQ(pie.Slices.size(), 11u); // 9 categories, Other, Net Income
    EXPECT_EQ(pie.Slices[0].Label, QStringLiteral("C01"));
    EXPECT_DOUBLE_EQ(pie.Slices[0].Value, 60);
    EXPECT_EQ(pie.Slices[9].Label, QStringLiteral("Other"));
    EXPECT_DOUBLE_EQ(pie.Slices[9].Value, 50); // 20 + 15 + 15
    EXPECT_EQ(pie.Slices[10].Label, QStringLiteral("Net Income"));
    EXPECT_DOUBLE_EQ(pie.Slices[10].Value, 600);
    EXPECT_EQ(pie.Slices[10].Color, clWindow);
    EXPECT_TRUE(pie.IncomeSlices.empty());
    for (const auto& s : pie.Slices)
        EXPECT_NE(s.Label, QStringLiteral("Refunds"));

    const charts::TExpensesPie all = charts::ExpensesPie(*dm, QDate(2024, 3, 10), charts::TPiePeriod::Month,
                                                         charts::TPieBreakdown::Categories, false, kUs);
    EXPECT_EQ(all.Slices.size(), 13u); // every category with spending and Net Income, no Other
    EXPECT_DOUBLE_EQ(Sum(all.Slices), 415 + 600);
    // The palette's white (and colours as light) would vanish on the white chart.
    for (const auto& s : all.Slices) {
        // Net Income is skipped because it takes clWindow on purpose.
        if (s.Label != QStringLiteral("Net Income")) {
            EXPECT_NE(s.Color, RgbToColor(0xFFFFFF)) << s.Label.toStdString();
        }
    }
}

// April spends 1000 against 400 income, so there is no Net Income slice. Ten categories and Other
// make 11 slices. The income pie shows Income 400 and Overspent 1000 - 400.
TEST_F(PieTest, TopTenOtherAndTheIncomePieWhenOverspent) {
    const charts::TExpensesPie pie = charts::ExpensesPie(*dm, QDate(2024, 4, 10), charts::TPiePeriod::Month,
                                                         charts::TPieBreakdown::Categories, true, kUs);
    EXPECT_DOUBLE_EQ(pie.Income, 400);
    EXPECT_DOUBLE_EQ(pie.Expenses, 1000);
    ASSERT_EQ(pie.Slices.size(), 11u); // 10 categories and Other
    EXPECT_EQ(pie.Slices[10].Label, QStringLiteral("Other"));
    EXPECT_DOUBLE_EQ(pie.Slices[10].Value, 37.5 + 37.5); // the two smallest of 150, 137.5, ..., 37.5
    ASSERT_EQ(pie.IncomeSlices.size(), 2u);
    EXPECT_EQ(pie.IncomeSlices[0].Label, QStringLiteral("Income"));
    EXPECT_DOUBLE_EQ(pie.IncomeSlices[0].Value, 400);
    EXPECT_EQ(pie.IncomeSlices[1].Label, QStringLiteral("Overspent"));
    EXPECT_DOUBLE_EQ(pie.IncomeSlices[1].Value, 600);
}

// Year to date through April, expenses 400 + 1000 equal income 1000 + 400. The one group slice
// nets all categories, refunds included, to 1400.
TEST_F(PieTest, PeriodsAndGroups) {
    const charts::TExpensesPie ytd = charts::ExpensesPie(*dm, QDate(2024, 4, 10), charts::TPiePeriod::YearToDate,
                                                         charts::TPieBreakdown::Groups, false, kUs);
    EXPECT_EQ(ytd.Title, QStringLiteral("Expenses for April, 2024, Year to date, by groups"));
    EXPECT_DOUBLE_EQ(ytd.Expenses, 1400);
    EXPECT_DOUBLE_EQ(ytd.Income, 1400);
    ASSERT_EQ(ytd.Slices.size(), 1u); // every category is ungrouped; equal totals add neither extra
    EXPECT_EQ(ytd.Slices[0].Label, QStringLiteral("Unassigned"));
    EXPECT_DOUBLE_EQ(ytd.Slices[0].Value, 1415 - 15 + 0);   // the refunds category nets out to -15 + -37.5
    // This uncategorised 7 becomes an Unknown group. Expenses now exceed income by 7, and the
    // income pie of two slices appears.
    AddTransaction(QDate(2024, 4, 28), ttExpense, 0, 7, 0); // no category
    const charts::TExpensesPie twelve = charts::ExpensesPie(*dm, QDate(2024, 4, 10), charts::TPiePeriod::Last12Months,
                                                            charts::TPieBreakdown::Groups, false, kUs);
    EXPECT_EQ(twelve.Title, QStringLiteral("Expenses for April, 2024, Last 12 Months, by groups"));
    ASSERT_EQ(twelve.Slices.size(), 2u);
    EXPECT_EQ(twelve.Slices[1].Label, QStringLiteral("Unknown"));
    EXPECT_DOUBLE_EQ(twelve.Slices[1].Value, 7);
    EXPECT_EQ(twelve.IncomeSlices.size(), 2u);
}

// Categories without a colour get one on the first draw. A second draw hands out none, since
// MaxColorUsed stays put, and gives every slice the same colour as before, the first being palette
// colour 0. The colours also survive LoadCategories.
TEST_F(PieTest, SlicesWithoutAColourKeepTheOneHandedToThem) {
    const auto draw = [this] {
        return charts::ExpensesPie(*dm, QDate(2024, 3, 10), charts::TPiePeriod::Month,
                                   charts::TPieBreakdown::Categories, true, kUs);
    };
    const charts::TExpensesPie first = draw();
    const int used = dm->MaxColorUsed();
    const charts::TExpensesPie second = draw();
    EXPECT_EQ(dm->MaxColorUsed(), used); // nothing new was handed out
    ASSERT_EQ(first.Slices.size(), second.Slices.size());
    for (size_t i = 0; i < first.Slices.size(); ++i)
        EXPECT_EQ(first.Slices[i].Color, second.Slices[i].Color) << i;
    EXPECT_EQ(first.Slices[0].Color, Tdm::GetColor(0));
    EXPECT_NE(first.Slices[0].Color, first.Slices[1].Color);
    // A reload of the category lists keeps them too.
    dm->LoadCategories();
    EXPECT_EQ(draw().Slices[0].Color, first.Slices[0].Color);
}

// A pie over a year of a large file reads the index alone, never the table rows.
TEST_F(PieTest, ThePieQueryReadsOnlyTheAmountsIndex) {
    // EXPLAIN QUERY PLAN runs on the pie SQL with both dates bound. The last column of each plan
    // row is its detail text, which must name the covering index for both breakdowns.
    for (const bool groups : {false, true}) {
        auto st =
            dm->GetDataSet(QStringLiteral("EXPLAIN QUERY PLAN ") + charts::ExpensesPieSql(groups),
                           {{":from_date", QStringLiteral("2024-01-01")}, {":to_date", QStringLiteral("2025-01-01")}});
        ASSERT_TRUE(st);
        QStringList plan;
        while (st->Step())
            plan << st->Text(st->ColumnCount() - 1);
        const QString text = plan.join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("SEARCH TABLE transactions AS t USING COVERING INDEX tdate_amounts")))
            << text.toStdString();
    }
}

// The April pie is overspent, so the chart gets an income series beside the expenses. SaveChart
// must write an 800 by 500 PNG. Every fourth pixel each way is sampled, 200 * 125 samples, and
// more than 1000 must be non-white.
TEST_F(PieTest, DrawnPieHasTheSlicesAndPaints) {
    const charts::TExpensesPie pie = charts::ExpensesPie(*dm, QDate(2024, 4, 10), charts::TPiePeriod::Month,
                                                         charts::TPieBreakdown::Categories, true, kUs);
    QChart chart;
    charts::SetChartLook(chart, true);
    charts::FillExpensesChart(chart, pie, kUs);
    ASSERT_EQ(chart.series().size(), 2); // expenses and income
    auto* expenses = qobject_cast<QPieSeries*>(chart.series().at(0));
    ASSERT_NE(expenses, nullptr);
    EXPECT_EQ(expenses->count(), 11);
    EXPECT_TRUE(expenses->slices().at(0)->isExploded());
    QTemporaryDir tmp;
    const QString png = tmp.filePath(QStringLiteral("pie.png"));
    charts::SaveChart(chart, QSize(800, 500), png);
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(800, 500));
    EXPECT_EQ(image.pixelColor(400, 250).isValid(), true);
    int coloured = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            coloured += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(coloured, 1000);
    EXPECT_EQ(chart.series().size(), 2); // the chart is still the caller's
}

// The four flags select what FillTotalsChart draws; with all false only the title is set.
// Refilling the same chart must replace its series and axes rather than add to them, so three
// category fills still leave one series and two axes.
TEST_F(ChartTest, NoSeriesWhenEveryBoxIsUnchecked) {
    QChart chart;
    charts::FillTotalsChart(chart, charts::TotalsOverview(*dm, QDate(2024, 3, 1)), {false, false, false, false});
    EXPECT_EQ(chart.title(), QStringLiteral("Actual Plus Expected Overview"));
    EXPECT_TRUE(chart.series().isEmpty());
    charts::FillTotalsChart(chart, charts::TotalsOverview(*dm, QDate(2024, 3, 1)), {true, false, false, true});
    EXPECT_EQ(chart.series().size(), 3); // the bars, the running total and its square markers
    EXPECT_EQ(chart.axes().size(), 2);
    charts::FillTotalsChart(chart, charts::TotalsOverview(*dm, QDate(2024, 3, 1)), {true, true, true, true});
    EXPECT_EQ(chart.axes().size(), 2); // a redraw replaces the axes
    QChart line;
    for (int i = 0; i < 3; ++i)
        charts::FillCategoryChart(line, charts::CategoryLine(*dm, 0, QDate(2024, 3, 1)));
    EXPECT_EQ(line.axes().size(), 2);
    EXPECT_EQ(line.series().size(), 1);
}

} // namespace
