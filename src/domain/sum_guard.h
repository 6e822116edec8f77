#pragma once

// Sums of stored amounts done by the engine. SQLite's sum() of integers stops with the error
// "integer overflow" when a total does not fit in 64 bits, and plain arithmetic on integers ("inflow -
// outflow") falls back to floating point instead. Neither may reach the user as a crash report or
// as a wrong number: both become money::AmountError with the one message for a total too large.

#include "app/money.h"
#include "store/database.h"

#include <QVariant>

#include <cmath>
#include <utility>

namespace sums {

inline bool IsSumOverflow(const store::DbError& e) {
    return e.message().contains(QLatin1String("integer overflow"), Qt::CaseInsensitive);
}

// Runs f (which reads sums from the engine); an overflow of the engine's sum() becomes money::TotalTooLarge.
template <class F> decltype(auto) Guard(F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (const store::DbError& e) {
        if (IsSumOverflow(e))
            throw money::TotalTooLarge();
        throw;
    }
}

// A money sum the engine handed back as a floating-point value: within 64 bits it is rounded to
// ten-thousandths; beyond them the total did not fit.
inline qint64 UnitsFromReal(double value) {
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit)
        throw money::TotalTooLarge();
    return static_cast<qint64>(std::llround(value));
}

// A sum read with GetOne: NULL is 0, an integer is taken as it is, a real as above.
inline qint64 UnitsFromValue(const QVariant& value) {
    if (value.typeId() == QMetaType::Double)
        return UnitsFromReal(value.toDouble());
    return value.toLongLong();
}

} // namespace sums
