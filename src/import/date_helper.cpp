/*
 * Converts statement date texts to QDate by splitting them into three parts and trying
 * day/month/year orders in turn, starting from the order that matched last. A per-locale cache
 * supplies the separators that are rewritten to "/" and the upper-cased month names used for parts
 * written in letters. ConvertDate writes the matched order back into its aDateFormat argument, so
 * a caller that passes the same string for each date of a file keeps the order that worked and
 * only moves on when a date fails it.
 */
#include "date_helper.h"

#include "app/utilities.h"

#include <QLocale>

#include <array>

namespace {

// The regional pieces the conversion needs, read once per locale.
struct TRegionalDates {
    QLocale locale;
    QStringList separators;
    std::array<QString, 12> shortNames;
    std::array<QString, 12> longNames;
};

// The cache is rebuilt whenever the default QLocale differs from the one it was built for, so a
// locale change takes effect at the next call.
const TRegionalDates& Regional() {
    static TRegionalDates cache;
    static bool ready = false;
    const QLocale current;
    if (!ready || !(cache.locale == current)) {
        cache.locale = current;
        cache.separators.clear();
        const QString pattern = current.dateFormat(QLocale::ShortFormat);
        // Only the first punctuation mark of the short format counts: for "dd.MM.yyyy" that is
        // ".", which then heads the separator list.
        for (const QChar c : pattern) {
            if (!c.isLetter() && !c.isSpace()) {
                cache.separators.append(QString(c));
                break;
            }
        }
        for (const char16_t* sep : {u"/", u"-", u".", u"'"}) {
            const QString s = QString::fromUtf16(sep);
            if (!cache.separators.contains(s))
                cache.separators.append(s);
        }
        for (int m = 1; m <= 12; ++m) {
            cache.shortNames[m - 1] = current.monthName(m, QLocale::ShortFormat).toUpper();
            cache.longNames[m - 1] = current.monthName(m, QLocale::LongFormat).toUpper();
        }
        ready = true;
    }
    return cache;
}

// Zero stands for any text that is not a whole number, which callers treat as no day or month
// written in figures.
int ToInt(QStringView s) {
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : 0;
}

} // namespace

const QStringList& TDateHelper::GetDefaultDateFormats() {
    static const QStringList formats = QStringLiteral("m/d/y,d/m/y,y/m/d").split(QLatin1Char(','));
    return formats;
}

const QStringList& TDateHelper::GetDateSeparators() {
    return Regional().separators;
}

int TDateHelper::LocateMonth(const QString& s) {
    if (s.isEmpty())
        return 0;
    const QString upper = s.toUpper();
    const TRegionalDates& r = Regional();
    // Matching is by substring of the upper-cased names, checked in calendar order, so a fragment
    // shared by two month names gives the earlier month.
    for (int m = 0; m < 12; ++m)
        if (r.shortNames[m].contains(upper) || r.longNames[m].contains(upper))
            return m + 1;
    return 0;
}

bool TDateHelper::ConvertDate(const QString& s, QDate& aDate, QString& aDateFormat, const QStringList* DateFormats) {
    const QStringList& formats = DateFormats ? *DateFormats : GetDefaultDateFormats();
    if (formats.isEmpty())
        return false;

    QString text = s;
    // Only a blank before a colon marks a time: "12/31/2024 10:15" becomes "12/31/2024", while "31
    // Dec 2024" keeps its blanks as part separators.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (blank >= 0 && colon >= 0 && blank < colon)
        text.truncate(blank); // a time of day
    // Every other separator becomes "/", so "2024-03-15" and "15.03.2024" split the same way as
    // "2024/03/15".
    for (const QString& sep : Regional().separators)
        if (sep != u"/")
            text.replace(sep, QStringLiteral("/"));

    // Parts are split at "/" and runs of blanks; a part in double quotes is one part.
    std::array<QStringView, 3> parts;
    int count = 0;
    const QStringView view(text);
    qsizetype i = 0;
    const qsizetype n = view.size();
    while (i < n) {
        const QChar c = view[i];
        if (c == u'/' || c.isSpace()) {
            ++i;
            continue;
        }
        qsizetype start = i;
        qsizetype end;
        if (c == u'"') {
            ++start;
            end = view.indexOf(u'"', start);
            if (end < 0)
                end = n;
            i = end + 1;
        } else {
            end = i;
            while (end < n && view[end] != u'/' && !view[end].isSpace())
                ++end;
            i = end;
        }
        // A fourth part makes the text no date at all, whatever the order.
        if (count == 3)
            return false;
        parts[count++] = view.mid(start, end - start);
    }
    if (count != 3)
        return false;

    // With the default list and aDateFormat "d/m/y" the pass tries d/m/y, y/m/d, then m/d/y; an
    // aDateFormat not in the list starts at m/d/y.
    qsizetype first = 0;
    for (qsizetype k = 0; k < formats.size(); ++k) {
        if (formats[k].compare(aDateFormat, Qt::CaseInsensitive) == 0) {
            first = k;
            break;
        }
    }
    // For "2024/03/15" from m/d/y: m/d/y fails because the month part "2024" has four figures,
    // d/m/y because the day part does, and y/m/d gives 15 March 2024.
    for (qsizetype step = 0; step < formats.size(); ++step) {
        const qsizetype k = (first + step) % formats.size();
        const QStringList order = formats[k].split(QLatin1Char('/'));
        if (order.size() != 3)
            continue;
        int dayPos = -1, monthPos = -1, yearPos = -1;
        for (int p = 0; p < 3; ++p) {
            const QChar letter = order[p].isEmpty() ? QChar() : order[p].at(0).toLower();
            if (letter == u'd')
                dayPos = p;
            else if (letter == u'm')
                monthPos = p;
            else if (letter == u'y')
                yearPos = p;
        }
        if (dayPos < 0 || monthPos < 0 || yearPos < 0)
            continue;
        // A day or a month in figures has one or two of them: "0001" is a year, never the 1st.
        const int day = ToInt(parts[dayPos]);
        if (day <= 0 || parts[dayPos].size() > 2)
            continue;
        bool yearOk = false;
        const QStringView yearText = parts[yearPos];
        int year = yearText.toInt(&yearOk);
        if (!yearOk || year < 0)
            continue;
        // Two figures pivot at 50: "24" is 2024, "75" is 1975.
        if (yearText.size() <= 2) {
            if (year < 50)
                year += 2000;
            else
                year += 1900;
        }
        int month = ToInt(parts[monthPos]);
        if (month > 0 && parts[monthPos].size() > 2)
            continue;
        // A month in letters reads 0 from ToInt and is looked up by name instead.
        if (month <= 0)
            month = LocateMonth(parts[monthPos].toString());
        if (month <= 0)
            continue;
        const QDate date(year, month, day);
        // An impossible combination such as month 31 moves on to the next order, so "31/12/2024"
        // started at m/d/y ends as 31 December under d/m/y.
        if (!date.isValid() || !InAcceptedRange(date))
            continue;
        aDate = date;
        aDateFormat = formats[k];
        return true;
    }
    return false;
}

bool TDateHelper::InAcceptedRange(const QDate& date) {
    return date.isValid() && date.year() >= kFirstYear && date.year() <= kLastYear;
}

QString TDateHelper::GetDateFormatByIndex(int i, const QStringList* list) {
    const QStringList& formats = list ? *list : GetDefaultDateFormats();
    if (i < 0)
        i = 0;
    return i < formats.size() ? formats[i] : QString();
}

int TDateHelper::GetDateFormatIndex(const QString& aShortDateFormat) {
    QString pattern = aShortDateFormat.trimmed();
    if (pattern.isEmpty())
        pattern = GetShortDateFormat().trimmed();
    if (pattern.isEmpty())
        return -1;
    // Only the first letter decides: "dd.MM.yyyy" gives 1 (d/m/y) and "yyyy-MM-dd" gives 2 (y/m/d)
    // with the default list.
    const QChar letter = pattern.at(0).toLower();
    const QStringList& formats = GetDefaultDateFormats();
    for (qsizetype k = 0; k < formats.size(); ++k)
        if (!formats[k].isEmpty() && formats[k].at(0).toLower() == letter)
            return static_cast<int>(k);
    return -1;
}

QString TDateHelper::GetCurrentDateFormat() {
    return GetDateFormatByIndex(GetDateFormatIndex());
}
