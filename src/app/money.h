#pragma once

#include <QtGlobal>

#include <cmath>

// Money is kept in the budget file as an exact count of ten-thousandths (the precision of the
// original currency type). Records carry doubles; these two conversions are the only place where
// one becomes the other, so rounding happens exactly once at the store boundary.
namespace money {

inline constexpr qint64 kScale = 10000;

inline qint64 ToUnits(double value) {
    return static_cast<qint64>(std::llround(value * static_cast<double>(kScale)));
}

inline double FromUnits(qint64 units) {
    return static_cast<double>(units) / static_cast<double>(kScale);
}

} // namespace money
