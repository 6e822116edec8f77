/*
 * Turns amounts held as 64-bit integer ten-thousandths, and doubles, into text following patterns
 * of up to three ';' parts: positive, negative and zero. A part is parsed into a Section, the
 * magnitude is rounded half away from zero to that section's decimals, and the result is split
 * into whole and fraction digits. Render then joins them with the locale's group separator and
 * decimal point. FormatFloat sends doubles through the integer path while they are exact and
 * otherwise formats the double's own digits. PlainAmount and IsoDate write fixed,
 * locale-independent text, and the remaining helpers read separators from a QLocale.
 */
#include "domain/display_format.h"

#include "app/money.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace display {

namespace {

// One ';' part of a pattern after parsing. The digit characters are 0, #, . and , and everything
// before the first or after the last of them is literal text.
struct Section {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minInt = 0;      // "0" digits before the decimal point
    int minDecimals = 0; // "0" digits after it
    int maxDecimals = 0; // "0" and "#" digits after it
    bool hasDigits = false;
};

// For example, "#,##0.0#" gives grouping on, minInt 1, maxDecimals 2, minDecimals 1, and no prefix
// or suffix. A part with no digit characters becomes a prefix only, and other characters between
// the first and last digit character are dropped.
Section ParseSection(const QString& text) {
    Section s;
    int first = -1, last = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        s.prefix = text;
        return s;
    }
    s.hasDigits = true;
    s.prefix = text.left(first);
    s.suffix = text.mid(last + 1);
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = text.at(i);
        if (c == u',')
            s.grouping = true;
        else if (c == u'.')
            afterPoint = true;
        else if (afterPoint) {
            ++s.maxDecimals;
            if (c == u'0')
                s.minDecimals = s.maxDecimals;
        } else if (c == u'0')
            ++s.minInt;
    }
    return s;
}

// magnitude in ten-thousandths, rounded half away from zero to `decimals` places (0..4). Unsigned,
// so that the magnitude of every 64-bit amount (the most negative one included) has a value.
quint64 RoundUnits(quint64 magnitude, int decimals) {
    quint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return (magnitude + step / 2) / step * step;
}

// Negating in unsigned arithmetic gives 2^63 for the most negative qint64.
quint64 Magnitude(qint64 units) {
    return units < 0 ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
}

// The digits of a magnitude rounded to `decimals` places: the whole part and the decimals (exactly
// `decimals` of them).
struct Digits {
    QString whole;
    QString fraction;
};

// For example, 12345 with 2 decimals is rounded to 12300, giving whole "1" and fraction "2300" cut
// to "23".
Digits UnitDigits(quint64 magnitude, int decimals) {
    const quint64 rounded = RoundUnits(magnitude, decimals);
    return {QString::number(rounded / money::kScale),
            QStringLiteral("%1").arg(rounded % money::kScale, 4, 10, QLatin1Char('0')).left(decimals)};
}

// A whole part of 0 disappears when the section asks for no integer digits, so "#.##" shows 0.5 as
// .5. Groups of three are inserted from the right with the locale separator. Trailing fraction
// zeros are dropped down to minDecimals, and with no fraction left no decimal point is written.
QString Render(const Section& s, Digits digits, const QLocale& locale) {
    if (!s.hasDigits)
        return s.prefix;
    QString intPart = digits.whole;
    if (intPart == u"0" && s.minInt == 0)
        intPart.clear();
    while (intPart.size() < s.minInt)
        intPart.prepend(u'0');
    if (s.grouping && intPart.size() > 3) {
        const QString group = locale.groupSeparator();
        for (auto pos = intPart.size() - 3; pos > 0; pos -= 3)
            intPart.insert(pos, group);
    }
    QString frac = digits.fraction;
    while (frac.size() > s.minDecimals && frac.endsWith(u'0'))
        frac.chop(1);
    QString result = s.prefix + intPart;
    if (!frac.isEmpty())
        result += locale.decimalPoint() + frac;
    return result + s.suffix;
}

QString Render(const Section& s, quint64 magnitude, const QLocale& locale) {
    return Render(s, UnitDigits(magnitude, std::min(s.maxDecimals, 4)), locale);
}

// 2^63: every double below it in magnitude has its ten-thousandths in 64 bits.
constexpr double kUnitLimit = 9223372036854775808.0;
// 2^53: below it every whole number is a double.
constexpr double kExactLimit = 9007199254740992.0;

} // namespace

// The section for the sign decides the decimals, and the zero part is used when the amount rounds
// to 0 at those decimals. A negative amount that rounds to 0 without a zero part renders as
// positive, with no minus. Without a negative part, the positive one is used with the locale minus
// sign in front.
QString FormatUnits(const QString& pattern, qint64 units, const QLocale& locale) {
    const QStringList parts = pattern.split(u';');
    const Section positive = ParseSection(parts.value(0));
    const bool hasNegative = parts.size() > 1;
    const bool hasZero = parts.size() > 2;
    const Section negative = hasNegative ? ParseSection(parts.at(1)) : positive;
    const quint64 magnitude = Magnitude(units);
    const Section& shown = units < 0 ? negative : positive;
    const int decimals = std::min(shown.hasDigits ? shown.maxDecimals : 4, 4);
    if (RoundUnits(magnitude, decimals) == 0 && hasZero)
        return Render(ParseSection(parts.at(2)), 0, locale);
    if (units < 0 && RoundUnits(magnitude, decimals) != 0) {
        const QString text = Render(negative, magnitude, locale);
        return hasNegative ? text : locale.negativeSign() + text;
    }
    return Render(positive, magnitude, locale);
}

// Non-finite values give an empty string. The large-value path ignores the zero part and rounds as
// QString::number does.
QString FormatFloat(const QString& pattern, double value, const QLocale& locale) {
    if (!std::isfinite(value))
        return QString();
    // Up to 2^53 ten-thousandths a double holds every ten-thousandth exactly, and the amount is
    // formatted as the exact amount it stands for. Beyond, a double has no exact cents (and beyond
    // 2^63 no 64-bit amount at all): its own digits are shown, all of them.
    if (std::abs(value) * static_cast<double>(money::kScale) < kExactLimit)
        return FormatUnits(pattern, ShownUnits(value), locale);
    const QStringList parts = pattern.split(u';');
    const Section& shown = value < 0 && parts.size() > 1 ? ParseSection(parts.at(1)) : ParseSection(parts.value(0));
    const int decimals = std::min(shown.maxDecimals, 4);
    const QString text = QString::number(std::abs(value), 'f', decimals);
    const qsizetype point = text.indexOf(u'.');
    const Digits digits{point < 0 ? text : text.left(point), point < 0 ? QString() : text.mid(point + 1)};
    const QString rendered = Render(shown, digits, locale);
    return value < 0 && parts.size() < 2 ? locale.negativeSign() + rendered : rendered;
}

// NaN gives 0. Other values are rounded half away from zero and clamped to the qint64 range, so
// 1.23456 gives 12346 and infinities give the limits.
qint64 ShownUnits(double value) {
    if (std::isnan(value))
        return 0;
    const double units = std::round(value * static_cast<double>(money::kScale));
    if (units >= kUnitLimit)
        return std::numeric_limits<qint64>::max();
    if (units < -kUnitLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(units);
}

// Always writes two decimals, a '.' point, no grouping, and a '-' only when the rounded amount is
// nonzero, so -12345 gives -1.23. The buffer holds at most 20 digits, the point, two decimals and
// a sign.
QString PlainAmount(qint64 units) {
    // Written digit by digit: listings and imports print two of these for every row.
    const quint64 magnitude = RoundUnits(Magnitude(units), 2);
    const auto cents = static_cast<unsigned>((magnitude % money::kScale) / 100);
    char text[32];
    char* const end = text + sizeof text;
    char* p = end;
    *--p = static_cast<char>('0' + cents % 10);
    *--p = static_cast<char>('0' + cents / 10);
    *--p = '.';
    quint64 whole = magnitude / money::kScale;
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (units < 0 && magnitude != 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

// Years 0 to 9999 are written as yyyy-MM-dd digit by digit; other years and invalid dates go
// through QDate::toString.
QString IsoDate(const QDate& date) {
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (!date.isValid() || y < 0 || y > 9999)
        return date.toString(Qt::ISODate);
    const char text[10] = {static_cast<char>('0' + y / 1000),
                           static_cast<char>('0' + y / 100 % 10),
                           static_cast<char>('0' + y / 10 % 10),
                           static_cast<char>('0' + y % 10),
                           '-',
                           static_cast<char>('0' + m / 10),
                           static_cast<char>('0' + m % 10),
                           '-',
                           static_cast<char>('0' + d / 10),
                           static_cast<char>('0' + d % 10)};
    return QString::fromLatin1(text, 10);
}

// An invalid date gives an empty string, and a locale with no short format falls back to M/d/yyyy.
QString ShortDate(const QDate& date, const QLocale& locale) {
    if (!date.isValid())
        return QString();
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    if (pattern.isEmpty())
        pattern = QStringLiteral("M/d/yyyy");
    return locale.toString(date, pattern);
}

// Returns the first character of the short date format that is not a letter, quote or space, for
// example '.' for dd.MM.yyyy, and '/' when there is none.
QString DateSeparator(const QLocale& locale) {
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    for (const QChar c : pattern)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return QString(c);
    return QStringLiteral("/");
}

// Uses ';' where the decimal point is a comma, so list items and decimals are not confused.
QChar ListSeparator(const QLocale& locale) {
    return locale.decimalPoint() == QStringLiteral(",") ? QChar(u';') : QChar(u',');
}

} // namespace display
