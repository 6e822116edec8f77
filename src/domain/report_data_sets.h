#pragma once

#include "domain/query_table.h"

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
