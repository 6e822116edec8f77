#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Turns the dates written in statement files into dates and tells which day/month/year order it
// used, so the QIF and CSV readers can notice that a file is written in another order than the
// one they started with. A format is "d/m/y", "m/d/y" or "y/m/d" (only the first letter of each
// part counts, in either case).
class TDateHelper {
public:
    // On success sets aDate and aDateFormat (to the list entry that matched) and returns true;
    // otherwise leaves both unchanged. The pass starts at aDateFormat's position in the list (the
    // first entry when it is not there) and goes once round the list.
    static bool ConvertDate(const QString& s, QDate& aDate, QString& aDateFormat,
                            const QStringList* DateFormats = nullptr);
    // Years a statement date may carry. A year is taken as written when it has three or more digits
    // ("0001" is no date, never 2001); one or two digits mean 2000-2049 below 50, 1950-1999 above.
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2999;
    static bool InAcceptedRange(const QDate& date);
    // 1..12 for the month whose short or long name contains s; 0 when none does.
    static int LocateMonth(const QString& s);

    static const QStringList& GetDefaultDateFormats(); // "m/d/y", "d/m/y", "y/m/d"
    static const QStringList& GetDateSeparators();     // the regional one first, then / - . '
    // Entry i of the list (the default formats when absent); a negative i counts as 0, an index
    // past the end gives an empty text.
    static QString GetDateFormatByIndex(int i, const QStringList* list = nullptr);
    // Index of the default format whose first letter matches aShortDateFormat's (the regional
    // short date format when empty); -1 when none does.
    static int GetDateFormatIndex(const QString& aShortDateFormat = QString());
    static QString GetCurrentDateFormat();
};
