#pragma once

// What every reading must keep to, whatever the bytes: a crash, a sanitizer report or a broken
// promise below all stop the fuzzer with the input that caused it.

#include "app/money.h"
#include "import/date_helper.h"
#include "import/reader_types.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

inline void Require(bool condition, const char* what) {
    if (!condition)
        Broken(what);
}

// The same regional settings on every run, so that a finding can be replayed.
inline void Setup() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// No transaction reaches the caller with an amount that is not a finite number in the amount range,
// or with a date outside the years a statement may carry; a refused file hands nothing on; every
// left-out row is reported with a line.
inline void CheckResult(const TImportResult& result, bool datesRequired) {
    if (!result.Ok)
        Require(result.Transactions.empty(), "a refused file keeps transactions");
    int lastRow = 0;
    const bool oneAccount = result.Accounts().size() <= 1; // OFX hands over account by account
    for (const auto& T : result.Transactions) {
        Require(T != nullptr, "an empty transaction");
        for (const double amount : {T->AmountIn(), T->AmountOut()}) {
            Require(std::isfinite(amount), "an amount that is not finite");
            Require(amount >= 0, "a negative money in or out");
            Require(money::InRange(amount), "an amount outside the amount range");
        }
        Require(T->AmountIn() == 0 || T->AmountOut() == 0, "money both in and out");
        if (T->Date().isValid() || datesRequired)
            Require(TDateHelper::InAcceptedRange(T->Date()), "a date outside the accepted years");
        Require(T->Row() > lastRow || !oneAccount, "rows out of order");
        lastRow = T->Row();
        Require(std::isfinite(T->Price()) && std::isfinite(T->Quantity()) && std::isfinite(T->Commission()) &&
                    std::isfinite(T->SplitAmount()) && std::isfinite(T->AmountTransferred()),
                "a number beside the amount that is not finite");
    }
    for (const TImportProblem& problem : result.Problems) {
        Require(!problem.Message.isEmpty(), "a problem without a message");
        if (problem.RowLeftOut)
            Require(problem.Line > 0, "a row left out without its line");
    }
}

} // namespace fuzz
