// The amount grammar the three readers share: what a statement may write as an amount, and what
// is no amount however many digits it holds.

#include "import_test_util.h"

#include "import/csv_reader.h"
#include "import/ofx_parser.h"
#include "import/qif_parser.h"
#include "import/statement_amount.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One grammar case: the text, the decimal mark it is read with, and the value it should give.
struct TAmountCase {
    const char* text;
    char decimal;
    std::optional<double> value; // nullopt: no amount
};

// gtest uses PrintTo to show each case's text and mark in test names and failures.
void PrintTo(const TAmountCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" with '" << c.decimal << '\'';
}

class AmountGrammar : public ::testing::TestWithParam<TAmountCase> {};

// value is checked only when the text is accepted. The empty text is accepted as 0.
TEST_P(AmountGrammar, ReadsWhatBanksWriteAndNothingElse) {
    const TAmountCase& c = GetParam();
    double value = 99;
    const bool ok = TCSVReader::ParseAmount(QString::fromUtf8(c.text), QLatin1Char(c.decimal), value);
    EXPECT_EQ(ok, c.value.has_value());
    if (c.value) {
        EXPECT_DOUBLE_EQ(value, *c.value);
    }
}

// A currency sign or code may stand on either side, even next to the sign. Groups of three digits
// may use one kind of separator beside the decimal mark, so "R$ 1.234,56" read with ',' gives
// 1234.56. The largest amounts accepted are 10000000000000 and -9999999999999.
INSTANTIATE_TEST_SUITE_P(
    Accepted, AmountGrammar,
    ::testing::Values(
        // signs: leading or trailing minus, plus, parentheses, CR/DR (DR is money out)
        TAmountCase{"-12.50", '.', -12.5}, TAmountCase{"12.50-", '.', -12.5}, TAmountCase{"+1,23", ',', 1.23},
        TAmountCase{"(12.50)", '.', -12.5}, TAmountCase{"12.50 DR", '.', -12.5}, TAmountCase{"12.50 CR", '.', 12.5},
        TAmountCase{"12.50 Dr", '.', -12.5}, TAmountCase{"12.50 Cr", '.', 12.5}, TAmountCase{"12,50DR", ',', -12.5},
        TAmountCase{"\u2212"
                    "5",
                    '.', -5},
        TAmountCase{"- 5", '.', -5},
        // currency sign or code before or after, also beside the sign
        TAmountCase{"$20.00", '.', 20}, TAmountCase{"-$12.50", '.', -12.5}, TAmountCase{"$-12.50", '.', -12.5},
        TAmountCase{"($1,036.47)", '.', -1036.47}, TAmountCase{"EUR 5,00", ',', 5},
        TAmountCase{"12,50 \u20AC", ',', 12.5}, TAmountCase{"\u20AC -12,50", ',', -12.5},
        TAmountCase{"12.50 USD", '.', 12.5}, TAmountCase{"US$5", '.', 5}, TAmountCase{"R$ 1.234,56", ',', 1234.56},
        TAmountCase{"CHF 11'373.94", '.', 11373.94}, TAmountCase{"12,50 kr", ',', 12.5},
        TAmountCase{"Fr. 12.50", '.', 12.5},
        TAmountCase{"\u00A3"
                    "3",
                    '.', 3},
        // digit groups of three behind one kind of separator, one decimal mark
        TAmountCase{"1,000.00", '.', 1000}, TAmountCase{"1,000", '.', 1000}, TAmountCase{"1.000", ',', 1000},
        TAmountCase{"-1.001,00", ',', -1001}, TAmountCase{"1.000.000,50", ',', 1000000.5},
        TAmountCase{"11'373.94", '.', 11373.94}, TAmountCase{"1\u2019000.50", '.', 1000.5},
        TAmountCase{"1 234,56", ',', 1234.56}, TAmountCase{"1\u00A0234,56", ',', 1234.56},
        TAmountCase{"1\u202F234,56", ',', 1234.56}, TAmountCase{"12 500", '.', 12500},
        TAmountCase{"1234567.5", '.', 1234567.5}, TAmountCase{".50", '.', 0.5}, TAmountCase{"-,50", ',', -0.5},
        TAmountCase{"12.", '.', 12}, TAmountCase{"-00000000001500.0000", '.', -1500},
        TAmountCase{"+00000000000115.8331", '.', 115.8331}, TAmountCase{"0,00", ',', 0}, TAmountCase{"", '.', 0},
        TAmountCase{"  7  ", '.', 7},
        // the ends of the amount range
        TAmountCase{"10000000000000", '.', 10000000000000.0}, TAmountCase{"-9999999999999", '.', -9999999999999.0},
        TAmountCase{"9,999,999,999,999.99", '.', 9999999999999.99}));

// "1,00" read with '.' is refused because its group has two digits. "1.5" read with ',' is refused
// because a '.' group needs three digits. DR and CR count only after the number, so "DR 12.50" is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Refused, AmountGrammar,
    ::testing::Values(
        // garbage that the digits alone would make a number of
        TAmountCase{"555-1234", '.', {}}, TAmountCase{"12abc34", '.', {}}, TAmountCase{"1e3", '.', {}},
        TAmountCase{"1E-3", '.', {}}, TAmountCase{"0x10", '.', {}}, TAmountCase{"12/04", '.', {}},
        TAmountCase{"1.2.3", '.', {}}, TAmountCase{"31.03.2019", '.', {}}, TAmountCase{"31.03.2019", ',', {}},
        TAmountCase{"2019-03-31", '.', {}}, TAmountCase{"abc", '.', {}}, TAmountCase{"-", '.', {}},
        TAmountCase{"+", '.', {}}, TAmountCase{"EUR", '.', {}}, TAmountCase{".", '.', {}}, TAmountCase{"12%", '.', {}},
        TAmountCase{"#12", '.', {}}, TAmountCase{"12 50", '.', {}}, TAmountCase{"1 2", '.', {}},
        TAmountCase{"12.50 XR", '.', {}}, TAmountCase{"12.50 Drx", '.', {}}, TAmountCase{"DR 12.50", '.', {}},
        TAmountCase{"12.50 abc", '.', {}},
        // separators not every three digits, mixed, or doubled
        TAmountCase{"1,00", '.', {}}, TAmountCase{"1,0000.00", '.', {}}, TAmountCase{"1234,567.00", '.', {}},
        TAmountCase{"1,000 000.00", '.', {}}, TAmountCase{"1,,000", '.', {}}, TAmountCase{"1.5", ',', {}},
        TAmountCase{"12.50.", '.', {}}, TAmountCase{"1,000,00", '.', {}},
        // more than one sign, or a sign twice
        TAmountCase{"--5", '.', {}}, TAmountCase{"(-5)", '.', {}}, TAmountCase{"-5-", '.', {}},
        TAmountCase{"-5 CR", '.', {}}, TAmountCase{"5 CR DR", '.', {}}, TAmountCase{"(5", '.', {}},
        TAmountCase{"5)", '.', {}}, TAmountCase{"$5 USD", '.', {}},
        // no number, not finite, or outside the amount range
        TAmountCase{"nan", '.', {}}, TAmountCase{"NaN", '.', {}}, TAmountCase{"inf", '.', {}},
        TAmountCase{"-infinity", '.', {}}, TAmountCase{"1e30", '.', {}}, TAmountCase{"1e308", '.', {}},
        TAmountCase{"99999999999999999999", '.', {}}, TAmountCase{"10000000000000.01", '.', {}},
        TAmountCase{"-9999999999999.5", '.', {}}, TAmountCase{"-10000000000000", '.', {}}));

// statement_amount::Read gives a status and a value, and the value is 0 whenever the status is not
// asOk. Long digit strings are out of range, while exponent forms and nan are unreadable however
// large they are.
TEST(AmountGrammar, OutOfRangeIsToldApartFromNoAmount) {
    const struct {
        const char* text;
        statement_amount::TStatus status;
    } cases[] = {
        {"99999999999999999999", statement_amount::asOutOfRange},
        {"10000000000000.01", statement_amount::asOutOfRange},
        {"123456789012345678901234567890", statement_amount::asOutOfRange},
        {"1e308", statement_amount::asUnreadable},
        {"nan", statement_amount::asUnreadable},
        {"12.50", statement_amount::asOk},
    };
    for (const auto& c : cases) {
        // Problem's message names the text it was given.
        const auto amount = statement_amount::Read(QString::fromLatin1(c.text), QLatin1Char('.'));
        EXPECT_EQ(amount.Status, c.status) << c.text;
        if (c.status != statement_amount::asOk) {
            EXPECT_EQ(amount.Value, 0) << c.text;
            EXPECT_TRUE(
                statement_amount::Problem(amount, QString::fromLatin1(c.text)).contains(QString::fromLatin1(c.text)))
                << c.text;
        }
    }
    // A text of junk is named in a message, but not whole.
    const QString junk(5000, u'x');
    // A 5000-character text still yields a message of fewer than 100 characters.
    EXPECT_LT(statement_amount::Problem(statement_amount::Read(junk, QLatin1Char('.')), junk).size(), 100);
}

// TDecimalMarkVote collects amounts, and Decided is true only when they settle the mark. Decide
// returns the fallback when they do not. "1,000" with "7" settles nothing, since "1,000" reads
// both ways. Two dot groups in "1.000.000" make ',' the mark, and one digit after the comma in
// "12,5" does the same.
TEST(AmountGrammar, DecimalMarkOfAFile) {
    const struct {
        QStringList amounts;
        QChar expected; // null: the amounts do not tell
    } cases[] = {
        {{"1.500,00", "0,00"}, u','},
        {{"1,000.00", "-12.50"}, u'.'},
        {{"-1.234,56", "1.000"}, u','},
        {{"1.000.000"}, u','},
        {{"1,000,000"}, u'.'},
        {{"12,5"}, u','},
        {{"Fr. 12,50", "12,50 Fr."}, u','},
        {{"12.50 DR", "$3.10"}, u'.'},
        {{"1,000", "7"}, QChar()},
        {{"1.000"}, QChar()},
        {{"", "abc"}, QChar()},
    };
    for (const auto& c : cases) {
        TDecimalMarkVote vote;
        for (const QString& a : c.amounts)
            vote.Add(a);
        EXPECT_EQ(vote.Decided(), !c.expected.isNull()) << c.amounts.join(u' ').toStdString();
        EXPECT_EQ(vote.Decide(u'?'), c.expected.isNull() ? QChar(u'?') : c.expected)
            << c.amounts.join(u' ').toStdString();
    }
}

// QIF and OFX files keep the value of their amounts whichever decimal mark they write: the mark
// is decided per file, as in CSV files.
TEST(AmountGrammar, QifAndOfxDecideTheDecimalMarkPerFile) {
    const struct {
        const char* name;
        bool ofx;
        QStringList amounts;
        QList<double> expected;
    } cases[] = {
        {"qif decimal comma", false, {"-1.234,56", "1.000", "12,5"}, {-1234.56, 1000, 12.5}},
        {"qif decimal point", false, {"-1,234.56", "1,000", "12.5"}, {-1234.56, 1000, 12.5}},
        {"qif comma, groups later", false, {"0,99", "1.000.000,00"}, {0.99, 1000000}},
        {"ofx decimal comma", true, {"-1.234,56", "1.000"}, {-1234.56, 1000}},
        {"ofx comma, no groups", true, {"-12,50", "1000,00"}, {-12.5, 1000}},
        // OFX writes no thousands separators: a lone "," is the decimal mark
        {"ofx lone comma", true, {"1,000"}, {1}},
        {"ofx decimal point", true, {"-33.3", "-140", "600"}, {-33.3, -140, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each amount becomes a minimal OFX STMTTRN with a date, or a QIF record with a D line and
        // a T line.
        QByteArray file = c.ofx ? "<OFX><STMTRS>\n" : "!Type:Bank\n";
        for (const QString& amount : c.amounts)
            file += c.ofx ? QByteArray("<STMTTRN><DTPOSTED>20110304<TRNAMT>" + amount.toUtf8() + "</STMTTRN>\n")
                          : QByteArray("D03/04/2011\nT" + amount.toUtf8() + "\n^\n");
        TImportContext context;
        const TImportResult result =
            c.ofx ? TOFXParser::ParseBytes(file, QStringLiteral("a.ofx"), context)
                  : TQIFParser::ParseBytes(file, QStringLiteral("a.qif"), context, QStringLiteral("m/d/y"));
        SCOPED_TRACE(import_test::ProblemsText(result).toStdString());
        ASSERT_EQ(result.Transactions.size(), static_cast<size_t>(c.expected.size()));
        for (qsizetype i = 0; i < c.expected.size(); ++i)
            EXPECT_DOUBLE_EQ(result.Transactions[i]->Amount(), c.expected[i]) << i;
    }
    // The statement's balance is read with the file's mark too.
    TImportContext context;
    // The mark decided from "-1,50" also reads the balance "1.000,50" as 1000.5.
    const auto ofx = TOFXParser::ParseBytes("<OFX><STMTRS><STMTTRN><DTPOSTED>20110304<TRNAMT>-1,50</STMTTRN>"
                                            "<LEDGERBAL><BALAMT>1.000,50</LEDGERBAL></STMTRS></OFX>",
                                            QStringLiteral("a.ofx"), context);
    ASSERT_EQ(ofx.Transactions.size(), 1u);
    EXPECT_DOUBLE_EQ(ofx.Transactions[0]->AccountBalance(), 1000.5);
}

} // namespace
