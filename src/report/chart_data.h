#pragma once

// The figures of the three charts: the selected category's last six months, the twelve months of
// actual plus expected totals with the running total, and the expenses pie. They are computed from
// the data module's data sets without any widget, so that tests can hold them against hand-computed
// values; chart_view.h draws them with Qt Charts.

#include "domain/business_model.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <vector>

class Tdm;
class TTextSection;

namespace charts {

// The texts of the charts, in English; the translator overwrites them in one place.
struct TChartTexts {
    QString TotalsTitle = QStringLiteral("Actual Plus Expected Overview");
    QString Income = QStringLiteral("Income");
    QString Expenses = QStringLiteral("Expenses");
    QString NetIncome = QStringLiteral("Net Income");
    QString RunningTotal = QStringLiteral("Running Total");
    QString ExpensesFor = QStringLiteral("Expenses for");
    QString YearToDate = QStringLiteral("Year to date");
    QString Last12Months = QStringLiteral("Last 12 Months");
    QString ByGroups = QStringLiteral("by groups");
    QString ByCategories = QStringLiteral("by categories");
    QString Unknown = QStringLiteral("Unknown");
    QString Unassigned = QStringLiteral("Unassigned");
    QString Category = QStringLiteral("Category");
    QString Other = QStringLiteral("Other");
    QString Overspent = QStringLiteral("Overspent");
};
TChartTexts& ChartTexts();
// The section TCharts of the language text, bound to ChartTexts().
TTextSection& ChartTextSection();

inline constexpr TColor clChartBlue = 0x00FF0000;  // the category line without a colour of its own
inline constexpr TColor clChartGreen = 0x00008000; // income bars
inline constexpr TColor clChartRed = 0x000000FF;   // expense bars

// A month as year * 12 + month - 1 (January 2024 is 24288), and back to its first day.
int MonthNumber(const QDate& date);
QDate MonthStart(int month);
// "Mar,24": the month's short name and two-digit year.
QString MonthLabel(int month, const QLocale& locale = QLocale());

struct TPoint {
    int Month = 0;
    QString Label;
    double Value = 0;
};

// The category chart: one point per month for the six months up to the shown one; an expense
// category's spending is drawn upwards.
struct TCategoryLine {
    TColor Color = clChartBlue;
    std::vector<TPoint> Points;
};
// Empty (no points) for catid < 0 or without an open file.
TCategoryLine CategoryLine(Tdm& dm, int catid, const QDate& shownMonth, const QLocale& locale = QLocale());

// The totals overview: twelve months up to the shown one, actual plus expected.
struct TTotalsMonth {
    int Month = 0;
    QString Label;
    double In = 0, Out = 0, Net = 0, Running = 0;
};
struct TTotalsOverview {
    QString Title;
    std::vector<TTotalsMonth> Months;
};
TTotalsOverview TotalsOverview(Tdm& dm, const QDate& shownMonth, const QLocale& locale = QLocale(),
                               const TChartTexts& texts = ChartTexts());

enum class TPiePeriod { Month, YearToDate, Last12Months };
enum class TPieBreakdown { Categories, Groups };

struct TSlice {
    QString Label;
    TColor Color = clWindow; // clWindow: the window's own colour (the "Net Income" slice)
    double Value = 0;
};
// The expenses pie and, when the expenses exceed the income, the second pie "Income" with the
// slices "Income" and "Overspent".
struct TExpensesPie {
    QString Title;
    double Income = 0, Expenses = 0;
    std::vector<TSlice> Slices;
    std::vector<TSlice> IncomeSlices;
};
// top10: at most 10 slices (9 when there is a net income) and the rest as "Other".
TExpensesPie ExpensesPie(Tdm& dm, const QDate& shownMonth, TPiePeriod period, TPieBreakdown breakdown, bool top10,
                         const QLocale& locale = QLocale(), const TChartTexts& texts = ChartTexts());
// The pie's query (:from_date, :to_date): the spending per category or per group, answered from the
// index tdate_amounts alone.
QString ExpensesPieSql(bool groups);

} // namespace charts
