#pragma once

#include "domain/business_model.h"
#include "domain/memory_table.h"

#include <QDate>
#include <QString>

#include <array>
#include <memory>

// The shown period: its dates, search texts and sort, the table of its transactions and the totals
// computed over it. Owned by the data module, which alone writes it; windows read it through
// Tdm::Period() and show the table through Tdm::tmTransactions().
struct TPeriodView {
    QDate FromDate;                 // first day of the shown period
    QDate ToDate;                   // the day after its last day
    std::array<QString, 5> Filters; // trimmed, lower-cased search text per TViewEntity
    QString SortMemoryDatasetBy;
    bool SortMemoryDatasetOrder = false; // true = descending
    double TotalIn = 0;
    double TotalOut = 0;
    double NetIncome = 0;
    double RunningTotal = 0;
    double ExpectedIn = 0;
    double ExpectedOut = 0;
    TDailyTotals DailyTotals;
    std::unique_ptr<TMemoryTable> tmTransactions;
};
