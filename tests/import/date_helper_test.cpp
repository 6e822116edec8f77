/*
 * Checks TDateHelper's date parsing and format lookups with table-driven cases. ConvertDate takes
 * the text plus a date and a format string that it may rewrite. Each row names the date expected
 * and the format the call must leave behind, or nullptr when the call must fail and leave both as
 * they were. The second test covers the mapping between list indexes, short formats and regional
 * patterns, the locale's default, the separators and month-name lookup.
 */
#include "import_test_util.h"

#include "import/date_helper.h"

#include <gtest/gtest.h>

namespace {

TEST(DateHelper, ConvertDateCases) {
    // Rows show the format being corrected from the text: "25/04/2011" under m/d/y cannot have
    // month 25, so d/m/y is expected, and "2011-04-25" gives y/m/d. Two-digit years split at 50:
    // "49" is expected as 2049 and "50" as 1950.
    const struct {
        const char* text;
        const char* format;
        QDate date;
        const char* formatAfter; // nullptr: conversion fails
    } cases[] = {
        {"03/04/2011", "m/d/y", QDate(2011, 3, 4), "m/d/y"},
        {"03/04/2011", "d/m/y", QDate(2011, 4, 3), "d/m/y"},
        {"25/04/2011", "m/d/y", QDate(2011, 4, 25), "d/m/y"},
        {"2011-04-25", "m/d/y", QDate(2011, 4, 25), "y/m/d"},
        {"25.04.11", "d/m/y", QDate(2011, 4, 25), "d/m/y"},
        {"25.04.49", "d/m/y", QDate(2049, 4, 25), "d/m/y"},
        {"25.04.50", "d/m/y", QDate(1950, 4, 25), "d/m/y"},
        {"04/25/2011 10:30:00", "m/d/y", QDate(2011, 4, 25), "m/d/y"},
        {"12 Jan 2011", "d/m/y", QDate(2011, 1, 12), "d/m/y"},
        {"04 Nov 2009", "m/d/y", QDate(2009, 11, 4), "d/m/y"},
        {"6/ 1/94", "m/d/y", QDate(1994, 6, 1), "m/d/y"},
        {"1/ 1'00", "m/d/y", QDate(2000, 1, 1), "m/d/y"},
        {"2/10'2020", "m/d/y", QDate(2020, 2, 10), "m/d/y"},
        {"2024'01'02", "m/d/y", QDate(2024, 1, 2), "y/m/d"},
        {"03/04/2011", "MM/DD/YYYY", QDate(2011, 3, 4), "m/d/y"},
        {"1/2", "m/d/y", QDate(), nullptr},
        {"", "m/d/y", QDate(), nullptr},
        {"31/31/2011", "m/d/y", QDate(), nullptr},
        {"1/2/3/4", "m/d/y", QDate(), nullptr},
        // Two-digit years keep their meaning; a year of three or more digits is taken as written,
        // and one outside 1900-2999 is no statement date.
        {"1/2/5", "m/d/y", QDate(2005, 1, 2), "m/d/y"},
        {"01/02/0001", "m/d/y", QDate(), nullptr},
        {"01/02/0049", "d/m/y", QDate(), nullptr},
        {"01/02/1899", "m/d/y", QDate(), nullptr},
        {"01/02/1900", "m/d/y", QDate(1900, 1, 2), "m/d/y"},
        {"31/12/2999", "d/m/y", QDate(2999, 12, 31), "d/m/y"},
        {"01/01/3000", "m/d/y", QDate(), nullptr},
        {"25.04.211", "d/m/y", QDate(), nullptr},
        {"0001-02-03", "y/m/d", QDate(), nullptr},
        // A day or month in figures has at most two of them: "2001" stays a year.
        {"01/02/2001", "y/m/d", QDate(2001, 1, 2), "m/d/y"},
        {"2011/004/25", "y/m/d", QDate(), nullptr},
    };
    for (const auto& c : cases) {
        // A sentinel date that no row expects, so a failing row proves that ConvertDate did not
        // write the date.
        QDate date(1999, 9, 9);
        QString format = QString::fromLatin1(c.format);
        const bool ok = TDateHelper::ConvertDate(QString::fromUtf8(c.text), date, format);
        // Success is expected exactly when the row gives an after-format.
        EXPECT_EQ(ok, c.formatAfter != nullptr) << c.text;
        if (c.formatAfter) {
            EXPECT_EQ(date, c.date) << c.text;
            EXPECT_EQ(format, QString::fromLatin1(c.formatAfter)) << c.text;
        } else {
            EXPECT_EQ(date, QDate(1999, 9, 9)) << c.text;
            EXPECT_EQ(format, QString::fromLatin1(c.format)) << c.text;
        }
    }
}

// Index -1 is expected to give the m/d/y default, and an index past the list gives an empty
// string. Regional patterns map by the order of their fields, so "M/d/yyyy" is index 0 and unknown
// text is -1.
TEST(DateHelper, FormatsByIndexAndRegionalPattern) {
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(-1), QStringLiteral("m/d/y"));
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(1), QStringLiteral("d/m/y"));
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(3), QString());
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QStringLiteral("dd.MM.yyyy")), 1);
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QStringLiteral("yyyy-MM-dd")), 2);
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QStringLiteral("M/d/yyyy")), 0);
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QStringLiteral("x")), -1);
    EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QStringLiteral("m/d/y")); // tests run in en_US
    EXPECT_EQ(TDateHelper::GetDateSeparators().first(), QStringLiteral("/"));
    // Month names match in any case, whole or abbreviated; empty or unknown text gives 0.
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("nov")), 11);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("September")), 9);
    EXPECT_EQ(TDateHelper::LocateMonth(QString()), 0);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("xyz")), 0);
}

} // namespace
