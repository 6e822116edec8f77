#include "domain/display_format.h"

#include "app/money.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace display {

namespace {

struct Section {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minInt = 0;     // "0" digits before the decimal point
    int minDecimals = 0; // "0" digits after it
    int maxDecimals = 0; // "0" and "#" digits after it
    bool hasDigits = false;
};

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

// magnitude in ten-thousandths, rounded half away from zero to `decimals` places (0..4).
qint64 RoundUnits(qint64 magnitude, int decimals) {
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return (magnitude + step / 2) / step * step;
}

QString Render(const Section& s, qint64 magnitude, const QLocale& locale) {
    if (!s.hasDigits)
        return s.prefix;
    const int decimals = std::min(s.maxDecimals, 4);
    const qint64 rounded = RoundUnits(magnitude, decimals);
    QString intPart = QString::number(rounded / money::kScale);
    if (intPart == u"0" && s.minInt == 0)
        intPart.clear();
    while (intPart.size() < s.minInt)
        intPart.prepend(u'0');
    if (s.grouping && intPart.size() > 3) {
        const QString group = locale.groupSeparator();
        for (int pos = intPart.size() - 3; pos > 0; pos -= 3)
            intPart.insert(pos, group);
    }
    QString frac = QStringLiteral("%1").arg(rounded % money::kScale, 4, 10, QLatin1Char('0')).left(decimals);
    while (frac.size() > s.minDecimals && frac.endsWith(u'0'))
        frac.chop(1);
    QString result = s.prefix + intPart;
    if (!frac.isEmpty())
        result += locale.decimalPoint() + frac;
    return result + s.suffix;
}

} // namespace

QString FormatUnits(const QString& pattern, qint64 units, const QLocale& locale) {
    const QStringList parts = pattern.split(u';');
    const Section positive = ParseSection(parts.value(0));
    const bool hasNegative = parts.size() > 1;
    const bool hasZero = parts.size() > 2;
    const Section negative = hasNegative ? ParseSection(parts.at(1)) : positive;
    const qint64 magnitude = units < 0 ? -units : units;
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

QString FormatFloat(const QString& pattern, double value, const QLocale& locale) {
    if (!std::isfinite(value))
        return QString();
    return FormatUnits(pattern, money::ToUnits(value), locale);
}

QString PlainAmount(qint64 units) {
    const qint64 magnitude = RoundUnits(units < 0 ? -units : units, 2);
    return QStringLiteral("%1%2.%3")
        .arg(units < 0 && magnitude != 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / money::kScale)
        .arg((magnitude % money::kScale) / 100, 2, 10, QLatin1Char('0'));
}

QString ShortDate(const QDate& date, const QLocale& locale) {
    if (!date.isValid())
        return QString();
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    if (pattern.isEmpty())
        pattern = QStringLiteral("M/d/yyyy");
    return locale.toString(date, pattern);
}

QString DateSeparator(const QLocale& locale) {
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    for (const QChar c : pattern)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return QString(c);
    return QStringLiteral("/");
}

QChar ListSeparator(const QLocale& locale) {
    return locale.decimalPoint() == QStringLiteral(",") ? QChar(u';') : QChar(u',');
}

} // namespace display
