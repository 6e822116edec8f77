#pragma once

#include "app/money.h"
#include "domain/query_table.h"

#include <QtGlobal>

#include <memory>

// The summary and report data sets: query tables the data module binds and re-runs, and windows
// show (Tdm::quCategories() and its siblings).
struct TReportDataSets {
    std::unique_ptr<TQueryTable> quCategories;
    std::unique_ptr<TQueryTable> quCategoriesColor;
    std::unique_ptr<TQueryTable> quMonthlyReport;
    std::unique_ptr<TQueryTable> quLast12MonthsReport;
    std::unique_ptr<TQueryTable> quTransCat;
    std::unique_ptr<TQueryTable> quCategoriesReport;
    std::unique_ptr<TQueryTable> quRunTotalReport;
    std::unique_ptr<TQueryTable> quInitialRunning;
    std::unique_ptr<TQueryTable> quExpensesPieChart;
};

// The net of the longer range (YTDNet) has one meaning wherever it is shown, on the categories tab
// and in every printed summary: for an income category what came in less what went out; for an
// expense category, and for transactions without an existing category, what was spent less what
// came back. Every summary data set computes it with kNetSignSql (on the joined category row c),
// whatever type code the data set shows, and the printed totals with NetUnits.
namespace summary {

inline constexpr const char* kNetSignSql = "CASE WHEN c.typeid = 2 THEN 1 ELSE -1 END";

// What the net of a band of summary rows means: income, spending, or (rows of both kinds) income
// less spending, which is the change of the balance.
enum class TNetSense { Income, Spending, Balance };

// The sense of a row of a category of this type (2 income; anything else spends).
inline TNetSense NetSenseOfCategoryType(int categoryType) {
    return categoryType == 2 ? TNetSense::Income : TNetSense::Spending;
}
// The sense of several rows together: their own when they share it, else the balance.
inline TNetSense CombinedSense(TNetSense a, TNetSense b) { return a == b ? a : TNetSense::Balance; }

// The net of in and out (ten-thousandths) in a sense; a net too large is money::AmountError.
inline qint64 NetUnits(TNetSense sense, qint64 in, qint64 out) {
    return sense == TNetSense::Spending ? money::SubtractUnits(out, in) : money::SubtractUnits(in, out);
}

} // namespace summary
