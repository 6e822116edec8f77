#pragma once

// The budget's five printed reports as declarations over the report model: the transactions of the
// shown period and four summaries of the categories. They read the data module's data sets as its
// refresh operations bound them (Tdm::RefreshTransactions, Tdm::RefreshCategories).

#include "report/report_model.h"

#include <optional>

class TMemoryTable;
class Tdm;
class TTextSection;

// The texts of the reports, in English; the translator overwrites them in one place.
struct TReportTexts {
    QString Transactions = QStringLiteral("Transactions");
    QString Date = QStringLiteral("Date");
    QString Category = QStringLiteral("Category");
    QString Group = QStringLiteral("Group");
    QString Notes = QStringLiteral("Notes");
    QString In = QStringLiteral("In");
    QString Out = QStringLiteral("Out");
    QString Count = QStringLiteral("Count");
    QString YTDIn = QStringLiteral("YTD In");
    QString YTDOut = QStringLiteral("YTD Out");
    QString YTDNet = QStringLiteral("YTD Net");
    QString Type = QStringLiteral("Type");
    QString Total = QStringLiteral("Total");
    QString TotalByGroup = QStringLiteral("Total by group");
    QString TotalByType = QStringLiteral("Total by type");
    QString GrandTotal = QStringLiteral("Grand total");
    QString Page = QStringLiteral("Page");
    QString Of = QStringLiteral("of");
    QString MonthlySummary = QStringLiteral("Monthly Summary");
    QString MonthlySummaryCategories = QStringLiteral("Monthly Summary - Categories");
    QString YearToDate = QStringLiteral("Year to date");
    QString Last12Months = QStringLiteral("Last 12 Months");
    QString CategoriesByColor = QStringLiteral("Monthly Summary - Categories grouped by Color");
    QString SearchFor = QStringLiteral("search for");
    QString Unknown = QStringLiteral("Unknown");
};

// The process-wide report texts (what the translator overwrites).
TReportTexts& ReportTexts();
// The section TReports of the language text, bound to ReportTexts().
TTextSection& ReportTextSection();

enum class TReportKind { Transactions, Categories, Categories12Months, CategoriesByColor, Summary };

namespace report {

// The names quillfen-cli takes: transactions, categories, categories-12-months, categories-by-color,
// summary.
std::optional<TReportKind> KindOfName(const QString& name);
QString NameOfKind(TReportKind kind);
// The title each report prints.
QString TitleOf(TReportKind kind, const TReportTexts& texts = ReportTexts());

// The month as the period line shows it: "March, 2024" (the locale's month name).
QString MonthPeriod(const QDate& month, const QLocale& locale = QLocale());
// The period line of the transactions report: caption when it is not empty; else the day (single-day
// view) or the month, followed by the search text when there is one.
QString TransactionsPeriod(const QString& caption, bool singleDay, const QDate& date, const QString& search,
                           const QLocale& locale = QLocale(), const TReportTexts& texts = ReportTexts());

// The transactions report over the visible rows of a transactions table (fields tdate, name, notes,
// inflow, outflow), in the order the table shows them.
TReport TransactionsReport(const TMemoryTable& rows, const QString& title, const QString& period,
                           const TReportTexts& texts = ReportTexts());

// A category report (any kind but Transactions) from the data module's data sets for the shown
// month: the summary kind over the categories tab's summary as shown (filter and sort), the others
// over their report data set, opened or re-run and sorted as the report groups it.
TReport CategoryReport(Tdm& dm, TReportKind kind, const QString& period, const TReportTexts& texts = ReportTexts());

} // namespace report
