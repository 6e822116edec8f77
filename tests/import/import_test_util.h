/*
 * Shared helpers for the import tests: a total and a count over a result's transactions that skip
 * split parts, a money comparison, a text dump of the error and of each problem line for failure
 * messages, and a gtest PrintTo that shows QString values in quotes.
 */
#pragma once

#include "import/reader_types.h"

#include <QString>

#include <cmath>

namespace import_test {

// Sum of the amounts of the whole records (split parts carry no amount of their own).
inline double SumOfAmounts(const TImportResult& result) {
    double sum = 0;
    for (const auto& T : result.Transactions)
        if (!T->SplitPart())
            sum += T->Amount();
    return sum;
}

inline int CountWhole(const TImportResult& result) {
    int n = 0;
    for (const auto& T : result.Transactions)
        n += T->SplitPart() ? 0 : 1;
    return n;
}

// The tolerance is just over half a cent.
inline bool SameMoney(double a, double b) { return std::abs(a - b) < 0.0051; }

inline QString ProblemsText(const TImportResult& result) {
    QString text = result.Error;
    for (const auto& p : result.Problems)
        text += QStringLiteral("\n  line %1: %2").arg(p.Line).arg(p.Message);
    return text;
}

} // namespace import_test

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
