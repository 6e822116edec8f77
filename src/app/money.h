#pragma once

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <stdexcept>

// Money is kept in the budget file as an exact count of ten-thousandths. Records carry doubles;
// these conversions are the only place where one becomes the other, so rounding happens exactly
// once at the store boundary, and a value that cannot be stored exactly is refused there instead of
// wrapping into another number.
namespace money {

inline constexpr qint64 kScale = 10000;

// The range of an amount field: anything outside it is refused at every entry path.
inline constexpr double kMinAmount = -9999999999999.0;
inline constexpr double kMaxAmount = 10000000000000.0;

// An amount that is not a finite number inside the amount range, or a sum that does not fit.
class AmountError : public std::range_error {
public:
    explicit AmountError(const QString& message) : std::range_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

inline bool InRange(double value) {
    return std::isfinite(value) && value >= kMinAmount && value <= kMaxAmount;
}

// The message for a value outside the amount range, naming the value as the user gave it.
inline QString OutOfRangeMessage(const QString& shown) {
    return QStringLiteral("The amount %1 is not a number between -9999999999999 and 10000000000000.").arg(shown);
}

inline void CheckRange(double value) {
    if (!InRange(value))
        throw AmountError(OutOfRangeMessage(QString::number(value, 'g', 17)));
}

inline qint64 ToUnits(double value) {
    CheckRange(value);
    return static_cast<qint64>(std::llround(value * static_cast<double>(kScale)));
}

inline double FromUnits(qint64 units) {
    return static_cast<double>(units) / static_cast<double>(kScale);
}

// A sum of stored amounts that does not fit in the stored form, wherever it was calculated.
inline AmountError TotalTooLarge() {
    return AmountError(QStringLiteral("A total is too large to be calculated."));
}

// Sums of stored amounts: one that does not fit is an error the user sees, never a wrapped number.
inline qint64 AddUnits(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw TotalTooLarge();
    return sum;
}

inline qint64 SubtractUnits(qint64 a, qint64 b) {
    qint64 difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        throw TotalTooLarge();
    return difference;
}

} // namespace money
