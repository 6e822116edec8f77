/*
 * Turns the data module's report data sets into chart series: one category over its last six
 * months, twelve months of totals with a running balance, and an expenses pie for a month, the
 * year to date or the last twelve months. Months are single integers (year × 12 + month − 1), so
 * ranges and labels step by plain arithmetic. Query rows are matched to months in order, and a
 * month without a row stays at zero. Sums are kept as integer units and turned into decimals only
 * when stored. Each builder binds its parameters, opens its data set and reads it in one pass.
 */
#include "report/chart_data.h"

#include "app/text_section.h"

#include "app/money.h"
#include "domain/data_module.h"
#include "domain/display_format.h"

namespace charts {

TChartTexts& ChartTexts() {
    static TChartTexts texts;
    return texts;
}

// For example, March 2024 gives 2024 × 12 + 2 = 24290, and consecutive months differ by one across
// year ends.
int MonthNumber(const QDate& date) {
    return date.year() * 12 + date.month() - 1;
}

QDate MonthStart(int month) {
    // Floor division keeps negative numbers right. Month −1 gives year (−1 − 11) / 12 = −1 and
    // month −1 + 12 + 1 = 12, i.e. December of year −1. Month 24290 gives year 2024, month 3.
    const int year = month >= 0 ? month / 12 : (month - 11) / 12;
    return QDate(year, month - year * 12 + 1, 1);
}

// Short month name, a comma and a two-digit year, e.g. "Mar,24" for 24290 in an English locale.
QString MonthLabel(int month, const QLocale& locale) {
    const QDate d = MonthStart(month);
    return locale.monthName(d.month(), QLocale::ShortFormat) + u',' +
           QString::number(d.year() % 100).rightJustified(2, u'0');
}

namespace {

// The data set's amount of a month row as ten-thousandths.
qint64 Units(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

// A colour that shows on the white chart: white and the window colour count as none.
bool IsOwnColor(TColor c) {
    return c != clWhite && c != clWindow && !IsSystemColor(c);
}

} // namespace

// A negative catid, no connection or an invalid month give an empty line.
TCategoryLine CategoryLine(Tdm& dm, int catid, const QDate& shownMonth, const QLocale& locale) {
    TCategoryLine line;
    if (catid < 0 || !dm.CheckConnection() || !shownMonth.isValid())
        return line;
    const bool expense = dm.GetCategoryTypeById(0, catid) == ctExpenseCategory;
    const int last = MonthNumber(shownMonth);
    // Six months ending with the shown one. to_date is the first day after it, so the range is
    // half-open.
    const int first = last - 5;
    TQueryTable& q = *dm.quCategoriesReport();
    dm.RefreshParameter(q, ":catid", qint64(catid));
    dm.RefreshParameter(q, ":from_date", MonthStart(first));
    dm.RefreshParameter(q, ":to_date", MonthStart(last + 1));
    dm.OpenReportDataSet(q);
    const TColor back = dm.GetCategoryBackColor(0, catid);
    // A category left at the window colour is drawn in chart blue.
    line.Color = back == clWindow ? clChartBlue : back;
    int row = 0;
    for (int m = first; m <= last; ++m) {
        qint64 value = 0;
        // Rows are expected in ym order. A month with no row keeps 0 and the row index stays put,
        // so a later month can still match that row.
        if (row < q.RecordCount() && q.Value(row, QStringLiteral("ym")).toLongLong() == m)
            value = Units(q.Value(row++, QStringLiteral("amount")));
        if (expense)
            value = -value; // spending upwards
        line.Points.push_back({m, MonthLabel(m, locale), money::FromUnits(value)});
    }
    return line;
}

TTotalsOverview TotalsOverview(Tdm& dm, const QDate& shownMonth, const QLocale& locale, const TChartTexts& texts) {
    TTotalsOverview totals;
    totals.Title = texts.TotalsTitle;
    if (!dm.CheckConnection() || !shownMonth.isValid())
        return totals;
    const int last = MonthNumber(shownMonth);
    // Twelve months ending with the shown month.
    const int first = last - 11;
    TQueryTable& q = *dm.quRunTotalReport();
    dm.RefreshParameter(q, ":from_date", MonthStart(first));
    dm.RefreshParameter(q, ":to_date", MonthStart(last + 1));
    dm.OpenReportDataSet(q);
    // The running total starts from the balance before the first month. Each month then adds its
    // net: inflow plus expected inflow, minus outflow and expected outflow. For example, start
    // 100, in 50, out 80 gives net −30 and running 70.
    qint64 running = money::ToUnits(dm.GetInitialRunningTotal(MonthStart(first)));
    int row = 0;
    for (int m = first; m <= last; ++m) {
        qint64 in = 0, out = 0;
        if (row < q.RecordCount() && q.Value(row, QStringLiteral("ym")).toLongLong() == m) {
            in = Units(q.Value(row, QStringLiteral("inflow")));
            out = Units(q.Value(row, QStringLiteral("outflow")));
            ++row;
        }
        double expectedIn = 0, expectedOut = 0;
        // Each month's expected totals are added to the booked ones, so planned amounts count in
        // both the net and the running total.
        dm.GetExpectedTotals(MonthStart(m), expectedIn, expectedOut);
        in = money::AddUnits(in, money::ToUnits(expectedIn));
        out = money::AddUnits(out, money::ToUnits(expectedOut));
        const qint64 net = money::SubtractUnits(in, out);
        running = money::AddUnits(running, net);
        totals.Months.push_back({m, MonthLabel(m, locale), money::FromUnits(in), money::FromUnits(out),
                                 money::FromUnits(net), money::FromUnits(running)});
    }
    return totals;
}

TExpensesPie ExpensesPie(Tdm& dm, const QDate& shownMonth, TPiePeriod period, TPieBreakdown breakdown, bool top10,
                         const QLocale& locale, const TChartTexts& texts) {
    TExpensesPie pie;
    if (!dm.CheckConnection() || !shownMonth.isValid())
        return pie;
    // The day is dropped so that every range starts on the 1st.
    const QDate monthStart(shownMonth.year(), shownMonth.month(), 1);
    pie.Title = texts.ExpensesFor + u' ' + locale.monthName(monthStart.month(), QLocale::LongFormat) +
                QStringLiteral(", ") + QString::number(monthStart.year());
    QDate from = monthStart;
    if (period == TPiePeriod::YearToDate) {
        from = QDate(monthStart.year(), 1, 1);
        pie.Title += QStringLiteral(", ") + texts.YearToDate;
    } else if (period == TPiePeriod::Last12Months) {
        // Twelve months including the shown one; to is always the first day of the following
        // month.
        from = monthStart.addMonths(-11);
        pie.Title += QStringLiteral(", ") + texts.Last12Months;
    }
    const QDate to = monthStart.addMonths(1);
    const bool groups = breakdown == TPieBreakdown::Groups;
    pie.Title += QStringLiteral(", ") + (groups ? texts.ByGroups : texts.ByCategories);

    {
        // The enclosing braces end the statement before the pie table is reused. Rows with typeid
        // 2 sum into Income and all others into Expenses, whose sign is flipped so that spending
        // is positive.
        auto st =
            dm.GetDataSet(QStringLiteral("SELECT sum(CASE WHEN typeid = 2 THEN inflow - outflow ELSE 0 END), "
                                         "sum(CASE WHEN typeid = 2 THEN 0 ELSE inflow - outflow END) FROM transactions "
                                         "WHERE tdate >= :from_date AND tdate < :to_date"),
                          {{":from_date", from}, {":to_date", to}});
        if (st && st->Step()) {
            pie.Income = money::FromUnits(st->Int64(0));
            pie.Expenses = -money::FromUnits(st->Int64(1));
        }
    }
    // When income exceeds spending a net-income slice is appended later, so one fewer category
    // slice is kept.
    const int limit = pie.Income > pie.Expenses ? 9 : 10;

    TQueryTable& q = *dm.quExpensesPieChart();
    // One table serves both breakdowns, so it is closed and given the breakdown's SQL before its
    // parameters are bound and it is opened.
    q.Close();
    q.SetSql(ExpensesPieSql(groups));
    dm.RefreshParameter(q, ":from_date", from);
    dm.RefreshParameter(q, ":to_date", to);
    dm.OpenReportDataSet(q);
    // Expense is inflow minus outflow and so negative for spending; the ascending sort puts the
    // largest spending first, which is what top10 keeps.
    q.SortByFields(QStringLiteral("expense"));

    qint64 other = 0;
    int added = 0;
    for (int row = 0; row < q.RecordCount(); ++row) {
        const qint64 value = -Units(q.Value(row, QStringLiteral("expense")));
        if (value <= 0)
            continue; // refunds outweigh the spending
        TSlice slice;
        slice.Value = money::FromUnits(value);
        if (groups) {
            const QVariant name = q.Value(row, QStringLiteral("groupname"));
            // A null groupname shows as Unknown and an empty one as Unassigned; the chart colour
            // is keyed by that label.
            slice.Label = name.isNull()               ? texts.Unknown
                          : name.toString().isEmpty() ? texts.Unassigned
                                                      : name.toString();
            slice.Color = dm.ChartColor(QStringLiteral("group:") + slice.Label);
        } else {
            const int catid = static_cast<int>(q.Value(row, QStringLiteral("catid")).toLongLong());
            const auto category = dm.GetCategoryById(0, catid);
            // A catid of 0 or less is Unknown. A known category uses its own colour, else its
            // default colour, else a chart colour keyed by its id. An id with no category is
            // labelled "Category #id".
            if (catid <= 0) {
                slice.Label = texts.Unknown;
                slice.Color = dm.ChartColor(QStringLiteral("unknown"));
            } else if (category) {
                slice.Label = category->Name;
                slice.Color = IsOwnColor(category->BackColor) ? category->BackColor
                              : IsOwnColor(category->BackColorDefault)
                                  ? category->BackColorDefault
                                  : dm.ChartColor(QStringLiteral("category:%1").arg(catid));
            } else {
                slice.Label = texts.Category + QStringLiteral(" #") + QString::number(catid);
                slice.Color = dm.ChartColor(QStringLiteral("category:%1").arg(catid));
            }
        }
        // Without top10 every positive slice is kept. With it, slices past the limit are summed
        // into one Other slice, added only when non-zero.
        if (!top10 || added < limit) {
            pie.Slices.push_back(slice);
            ++added;
        } else {
            other = money::AddUnits(other, value);
        }
    }
    if (other != 0)
        pie.Slices.push_back({texts.Other, dm.ChartColor(QStringLiteral("other")), money::FromUnits(other)});
    const qint64 income = money::ToUnits(pie.Income);
    const qint64 expenses = money::ToUnits(pie.Expenses);
    // Compared in units: spending under income adds a Net income slice in the window colour, and
    // spending over income fills IncomeSlices with the income and the overspent difference. Equal
    // amounts add neither. For example, income 1000 and expenses 1200 give Overspent 200.
    if (expenses < income)
        pie.Slices.push_back({texts.NetIncome, clWindow, money::FromUnits(income - expenses)});
    else if (expenses > income)
        pie.IncomeSlices = {
            {texts.Income, dm.ChartColor(QStringLiteral("income")), pie.Income},
            {texts.Overspent, dm.ChartColor(QStringLiteral("overspent")), money::FromUnits(expenses - income)}};
    return pie;
}

// Built once. It binds each id to a field of the object ChartTexts() returns, so a translation
// overwrites those texts.
TTextSection& ChartTextSection() {
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TCharts"));
        TChartTexts& t = ChartTexts();
        section.Bind(34001, t.TotalsTitle);
        section.Bind(34002, t.Income);
        section.Bind(34003, t.Expenses);
        section.Bind(34004, t.NetIncome);
        section.Bind(34005, t.RunningTotal);
        section.Bind(34006, t.ExpensesFor);
        section.Bind(34007, t.YearToDate);
        section.Bind(34008, t.Last12Months);
        section.Bind(34009, t.ByGroups);
        section.Bind(34010, t.ByCategories);
        section.Bind(34011, t.Unknown);
        section.Bind(34012, t.Unassigned);
        section.Bind(34013, t.Category);
        section.Bind(34014, t.Other);
        section.Bind(34015, t.Overspent);
        return section;
    }();
    return section;
}

// Both queries leave out typeid 2 and sum inflow minus outflow per group name or per catid. The
// group query's LEFT JOIN keeps transactions with no matching category under a null groupname.
QString ExpensesPieSql(bool groups) {
    return groups ? QStringLiteral("SELECT c.groupname AS groupname, sum(t.inflow - t.outflow) AS expense "
                                   "FROM transactions t LEFT JOIN categories c ON c.catid = t.catid "
                                   "WHERE t.typeid <> 2 AND t.tdate >= :from_date AND t.tdate < :to_date "
                                   "GROUP BY c.groupname")
                  : QStringLiteral("SELECT t.catid AS catid, sum(t.inflow - t.outflow) AS expense "
                                   "FROM transactions t WHERE t.typeid <> 2 AND t.tdate >= :from_date "
                                   "AND t.tdate < :to_date GROUP BY t.catid");
}

} // namespace charts
