/*
 * Tests the display module's number and date formatting against fixed locales. Patterns use up to
 * three sections separated by semicolons: positive, negative and zero. Grouping and decimal marks
 * come from the QLocale passed in. PlainAmount and FormatUnits take integer amounts in
 * ten-thousandths, and ShownUnits converts a double back to those units, pinned at the 64-bit
 * limits.
 */
#include "domain/display_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

using namespace display;

namespace {

// One row of a table-driven check: a format pattern, the number to format, and the exact text
// expected.
struct FormatCase {
    const char* pattern;
    double value;
    const char* expected;
};

} // namespace

TEST(DisplayFormat, PatternsInTheUnitedStates) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // A value that rounds to zero at the pattern's precision takes the zero section, so 0.004 and
    // -0.004 both show " " with no minus sign. Rounding can carry into a new group: 999.999
    // becomes "1,000.00". "0.##" drops trailing zeros, never groups, and has no zero section, so 0
    // shows as "0".
    const FormatCase cases[] = {
        {",0.00;-,0.00; ", 1234.5, "1,234.50"},
        {",0.00;-,0.00; ", -1234567.891, "-1,234,567.89"},
        {",0.00;-,0.00; ", 0, " "},
        {",0.00;-,0.00; ", 0.004, " "}, // rounds to zero: the zero section
        {",0.00;-,0.00; ", -0.004, " "},
        {",0.00;-,0.00; ", 0.005, "0.01"},
        {",0.00;-,0.00; ", 999.999, "1,000.00"},
        {",0.00;-,0.00; ", 12, "12.00"},
        {"0;-0; ", 7, "7"},
        {"0;-0; ", 0, " "},
        {"0;-0; ", -3, "-3"},
        {"0.##", 12.5, "12.5"},
        {"0.##", 12, "12"},
        {"0.##", 12.345, "12.35"},
        {"0.##", 1234.5, "1234.5"},
        {"0.##", 0, "0"},
        {"0.##", -2.5, "-2.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.pattern), c.value, us), QString::fromLatin1(c.expected))
            << c.pattern << " " << c.value;
}

TEST(DisplayFormat, SeparatorsComeFromTheLocale) {
    const QLocale de(QLocale::German, QLocale::Germany);
    // German uses '.' for grouping and ',' for decimals, so 1234.5 shows as "1.234,50".
    EXPECT_EQ(FormatAmount(1234.5, de), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormatFloat(SearchFormat(), 12.5, de), QStringLiteral("12,5"));
    // The list separator is ';' for German, whose decimal mark is a comma, and ',' for US English.
    EXPECT_EQ(ListSeparator(de), QChar(u';'));
    EXPECT_EQ(ListSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), QChar(u','));
    EXPECT_EQ(DateSeparator(de), QStringLiteral("."));
    // The US short date is month/day/two-digit year, so 4 March 2011 is "3/4/11".
    EXPECT_EQ(ShortDate(QDate(2011, 3, 4), QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("3/4/11"));
}

// PlainAmount ignores locale: it always uses '.', never groups, and rounds ten-thousandths to
// cents. For example, 125000 becomes 12.50 and -12345678 becomes -1234.57. -40 is -0.004, which
// rounds to zero and loses its sign, giving "0.00".
TEST(DisplayFormat, PlainAmountsForMachines) {
    EXPECT_EQ(PlainAmount(125000), QStringLiteral("12.50"));
    EXPECT_EQ(PlainAmount(-12345678), QStringLiteral("-1234.57"));
    EXPECT_EQ(PlainAmount(0), QStringLiteral("0.00"));
    EXPECT_EQ(PlainAmount(-40), QStringLiteral("0.00"));
    const struct {
        qint64 units;
        const char* text;
    } cases[] = {
        {-50, "-0.01"},
        {49, "0.00"},
        {50, "0.01"},
        {99950, "10.00"},
        {100000000, "10000.00"},
        {LLONG_MAX, "922337203685477.58"},
        {LLONG_MIN, "-922337203685477.58"},
        {-123456789, "-12345.68"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainAmount(c.units), QString::fromLatin1(c.text)) << c.units;
}

TEST(DisplayFormat, IsoDatesAsQtWritesThem) {
    // IsoDate must match Qt's own ISO output across years 1, 99, 9999 and 10000, a negative year,
    // and an invalid QDate. The Julian day is printed on failure.
    for (const QDate& d : {QDate(2024, 2, 29), QDate(1, 1, 1), QDate(9999, 12, 31), QDate(99, 7, 4), QDate(2011, 3, 4),
                           QDate(10000, 1, 1), QDate(-5, 1, 1), QDate()})
        EXPECT_EQ(IsoDate(d), d.toString(Qt::ISODate)) << d.toJulianDay();
    EXPECT_EQ(IsoDate(QDate(2024, 3, 1)), QStringLiteral("2024-03-01"));
}

// What a budget file may hold beyond the amount range (older versions wrapped overflowing amounts to
// the most negative 64-bit number) is shown in full, never refused and never cut.
TEST(DisplayFormat, AmountsBeyondTheRangeAreShownInFull) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString amount = AmountFormat();
    EXPECT_EQ(FormatUnits(amount, LLONG_MIN, us), QStringLiteral("-922,337,203,685,477.58"));
    EXPECT_EQ(FormatUnits(amount, LLONG_MAX, us), QStringLiteral("922,337,203,685,477.58"));
    // Beyond 2^53 ten-thousandths a double has no exact cents: its own digits, all of them.
    EXPECT_EQ(FormatFloat(amount, -922337203685477.0, us), QStringLiteral("-922,337,203,685,477.00"));
    // Only the integer part and the point are compared, because the digits after the point depend
    // on the nearest double to this value.
    EXPECT_EQ(FormatFloat(amount, -922337203685477.625, us).left(21), QStringLiteral("-922,337,203,685,477."));
    EXPECT_EQ(FormatFloat(amount, 900719925474.09, us), QStringLiteral("900,719,925,474.09"));
    EXPECT_EQ(FormatFloat(amount, 1e20, us), QStringLiteral("100,000,000,000,000,000,000.00"));
    // A huge double is written with every digit of its exact binary value, which for -1e30 ends in
    // ...019884624838656.
    EXPECT_EQ(FormatFloat(amount, -1e30, us), QStringLiteral("-1,000,000,000,000,000,019,884,624,838,656.00"));
    EXPECT_EQ(FormatFloat(SearchFormat(), 1e20, us), QStringLiteral("100000000000000000000"));
    // NaN formats as an empty string.
    EXPECT_EQ(FormatFloat(amount, std::numeric_limits<double>::quiet_NaN(), us), QString());
    EXPECT_EQ(PlainAmount(LLONG_MIN), QStringLiteral("-922337203685477.58"));
    EXPECT_EQ(PlainAmount(LLONG_MAX), QStringLiteral("922337203685477.58"));
    // Values past either end of the 64-bit range are clamped to that end, and NaN converts to 0.
    EXPECT_EQ(ShownUnits(-922337203685477.58), LLONG_MIN); // its nearest double is beyond: pinned
    EXPECT_EQ(ShownUnits(1e30), LLONG_MAX);
    EXPECT_EQ(ShownUnits(-1e30), LLONG_MIN);
    EXPECT_EQ(ShownUnits(std::numeric_limits<double>::quiet_NaN()), 0);
}
