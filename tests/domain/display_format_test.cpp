#include "domain/display_format.h"

#include <gtest/gtest.h>

using namespace display;

namespace {

struct FormatCase {
    const char* pattern;
    double value;
    const char* expected;
};

} // namespace

TEST(DisplayFormat, PatternsInTheUnitedStates) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const FormatCase cases[] = {
        {",0.00;-,0.00; ", 1234.5, "1,234.50"},
        {",0.00;-,0.00; ", -1234567.891, "-1,234,567.89"},
        {",0.00;-,0.00; ", 0, " "},
        {",0.00;-,0.00; ", 0.004, " "},  // rounds to zero: the zero section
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
    EXPECT_EQ(FormatAmount(1234.5, de), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormatFloat(SearchFormat(), 12.5, de), QStringLiteral("12,5"));
    EXPECT_EQ(ListSeparator(de), QChar(u';'));
    EXPECT_EQ(ListSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), QChar(u','));
    EXPECT_EQ(DateSeparator(de), QStringLiteral("."));
    EXPECT_EQ(ShortDate(QDate(2011, 3, 4), QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("3/4/11"));
}

TEST(DisplayFormat, PlainAmountsForMachines) {
    EXPECT_EQ(PlainAmount(125000), QStringLiteral("12.50"));
    EXPECT_EQ(PlainAmount(-12345678), QStringLiteral("-1234.57"));
    EXPECT_EQ(PlainAmount(0), QStringLiteral("0.00"));
    EXPECT_EQ(PlainAmount(-40), QStringLiteral("0.00"));
}
