#pragma once

// One formatter for every number and date the program shows or writes: grids, CSV exports, reports
// and the command line all go through it, so "1,234.50" looks the same everywhere.

#include <QDate>
#include <QLocale>
#include <QString>

namespace display {

// Amounts: thousands separator, two decimals, a leading minus for negatives, a single blank for zero.
inline QString AmountFormat() {
    return QStringLiteral(",0.00;-,0.00; ");
}
// Counts: zero shown blank.
inline QString CountFormat() {
    return QStringLiteral("0;-0; ");
}
// Search texts and the numbers they are compared with: at most two decimals, no grouping.
inline QString SearchFormat() {
    return QStringLiteral("0.##");
}

// Formats value with a pattern of up to three sections "positive;negative;zero". In a section, "0" is
// a digit always shown, "#" a digit shown only when not zero, "," anywhere asks for thousands
// separators and "." places the decimal separator; other characters are copied as they are. With a
// negative section the absolute value is formatted and the section supplies any sign. A value that
// rounds to zero at the shown decimals uses the zero section. Separators come from locale.
QString FormatFloat(const QString& pattern, double value, const QLocale& locale = QLocale());
// The same on an exact amount in ten-thousandths, without any floating-point step.
QString FormatUnits(const QString& pattern, qint64 units, const QLocale& locale = QLocale());
inline QString FormatAmount(double value, const QLocale& locale = QLocale()) {
    return FormatFloat(AmountFormat(), value, locale);
}

// A plain machine-readable amount: point, two decimals, leading minus ("-1234.50").
QString PlainAmount(qint64 units);
// An amount that is already held (read from the budget file, or a sum of such) in ten-thousandths,
// for showing it. Unlike money::ToUnits it never refuses a value: whatever a file holds can be shown.
// Beyond what 64 bits hold it is pinned to the largest value of its sign; not a number gives 0.
qint64 ShownUnits(double value);

// The locale's short date ("3/4/2011" in the United States).
QString ShortDate(const QDate& date, const QLocale& locale = QLocale());
// The date as the budget file stores it and listings print it: "yyyy-MM-dd", as QDate::toString with
// Qt::ISODate writes it, in a fraction of its time; empty for an invalid date.
QString IsoDate(const QDate& date);
// The locale's date separator, as used in its short date pattern ("/" when it has none).
QString DateSeparator(const QLocale& locale = QLocale());
// The character that separates list items (and CSV fields) in the locale: a semicolon where the
// comma is the decimal mark, else a comma.
QChar ListSeparator(const QLocale& locale = QLocale());

} // namespace display
