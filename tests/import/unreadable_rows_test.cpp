// A row whose date or amount cannot be read never reaches the caller with a made-up date or amount:
// each reader leaves it out and reports it with its line, and reads the rows around it as written.

#include "import_test_util.h"

#include "import/csv_reader.h"
#include "import/ofx_parser.h"
#include "import/qif_parser.h"

#include <gtest/gtest.h>

using namespace import_test;

namespace {

enum TReader { rdQIF, rdOFX, rdCSV };
enum TField { fdDate, fdAmount };

struct TUnreadableCase {
    TReader reader;
    TField field;
    const char* text;
};

void PrintTo(const TUnreadableCase& c, std::ostream* os) {
    *os << (c.reader == rdQIF   ? "QIF"
            : c.reader == rdOFX ? "OFX"
                                : "CSV")
        << (c.field == fdDate ? " date " : " amount ") << '"' << c.text << '"';
}

// Three records, the middle one carrying `text` as its date or amount, and the line of the file
// that the report of the middle one names.
QByteArray Statement(const TUnreadableCase& c, qint64& line) {
    const QByteArray text(c.text);
    const QByteArray date = c.field == fdDate ? text : QByteArray();
    const QByteArray amount = c.field == fdAmount ? text : QByteArray("-2.00");
    switch (c.reader) {
    case rdQIF:
        line = c.field == fdDate ? 5 : 6;
        return "!Type:Bank\nD03/04/2011\nT-1.00\n^\nD" + (c.field == fdDate ? date : "03/05/2011") + "\nT" + amount +
               "\n^\nD03/06/2011\nT-3.00\n^\n";
    case rdOFX:
        line = 4;
        return "<OFX>\n<BANKMSGSRSV1><STMTTRNRS><STMTRS>\n"
               "<STMTTRN><DTPOSTED>20110304<TRNAMT>-1.00<FITID>1</STMTTRN>\n"
               "<STMTTRN><DTPOSTED>" +
               (c.field == fdDate ? date : "20110305") + "<TRNAMT>" + amount +
               "<FITID>2</STMTTRN>\n"
               "<STMTTRN><DTPOSTED>20110306<TRNAMT>-3.00<FITID>3</STMTTRN>\n"
               "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    case rdCSV:
        line = 3;
        return "Date,Payee,Amount\n03/04/2011,A,-1.00\n" + (c.field == fdDate ? date : "03/05/2011") + ",B," + amount +
               "\n03/06/2011,C,-3.00\n";
    }
    return {};
}

class UnreadableRow : public ::testing::TestWithParam<TUnreadableCase> {};

TEST_P(UnreadableRow, IsLeftOutAndReportedWithItsLine) {
    const TUnreadableCase& c = GetParam();
    qint64 line = 0;
    const QByteArray bytes = Statement(c, line);
    int viewed = 0;
    TReaderCallbacks callbacks;
    callbacks.ViewCallback = [&viewed](const TParsedTransactionPtr& T) {
        ++viewed;
        EXPECT_TRUE(T->Date().isValid());
        EXPECT_NE(T->Date(), QDate::currentDate());
    };
    TImportContext context;
    TImportResult result;
    switch (c.reader) {
    case rdQIF:
        result = TQIFParser::ParseBytes(bytes, QStringLiteral("a.qif"), context, QStringLiteral("m/d/y"), callbacks);
        break;
    case rdOFX:
        result = TOFXParser::ParseBytes(bytes, QStringLiteral("a.ofx"), context, callbacks);
        break;
    case rdCSV: {
        TImportOptions options;
        options.Separator = u',';
        options.Columns.DateField = 0;
        options.Columns.Description1Field = 1;
        options.Columns.AmountInField = 2;
        result = TCSVReader::ParseBytes(bytes, QStringLiteral("a.csv"), context, options, callbacks);
        break;
    }
    }
    SCOPED_TRACE(ProblemsText(result).toStdString());
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(viewed, 2);
    ASSERT_EQ(result.Transactions.size(), 2u);
    EXPECT_EQ(result.Transactions[0]->Date(), QDate(2011, 3, 4));
    EXPECT_EQ(result.Transactions[0]->AmountOut(), 1.0);
    EXPECT_EQ(result.Transactions[1]->Date(), QDate(2011, 3, 6));
    EXPECT_EQ(result.Transactions[1]->AmountOut(), 3.0);
    EXPECT_EQ(result.Transactions[1]->Row(), 2);

    const auto leftOut = std::count_if(result.Problems.cbegin(), result.Problems.cend(),
                                       [](const TImportProblem& p) { return p.RowLeftOut; });
    ASSERT_EQ(leftOut, 1);
    const TImportProblem& problem = *std::find_if(result.Problems.cbegin(), result.Problems.cend(),
                                                  [](const TImportProblem& p) { return p.RowLeftOut; });
    EXPECT_EQ(problem.Line, line);
    if (QByteArray(c.text).isEmpty())
        EXPECT_TRUE(problem.Message.contains(QStringLiteral("no date"))) << problem.Message.toStdString();
    else
        EXPECT_TRUE(problem.Message.contains(QString::fromLatin1(c.text))) << problem.Message.toStdString();
}

std::vector<TUnreadableCase> Cases() {
    std::vector<TUnreadableCase> cases;
    for (const TReader reader : {rdQIF, rdOFX, rdCSV}) {
        // Not finite, or outside the amount range: each used to wrap into -922337203685477.58.
        for (const char* amount : {"nan", "inf", "-inf", "1e30", "1e308", "99999999999999999999", "-10000000000000.50",
                                   "12abc34", "555-1234"})
            cases.push_back({reader, fdAmount, amount});
    }
    // Texts that are no date; a four-digit year is taken as written, so 0001 is no date either.
    for (const char* date : {"soon", "31/31/2011", "01/02/0001", "1/2/0049"}) {
        cases.push_back({rdQIF, fdDate, date});
        cases.push_back({rdCSV, fdDate, date});
    }
    for (const char* date : {"00010102", "20110231", "201120000000", "2011"})
        cases.push_back({rdOFX, fdDate, date});
    cases.push_back({rdOFX, fdDate, ""}); // an empty DTPOSTED
    cases.push_back({rdCSV, fdDate, ""}); // an empty date field
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Readers, UnreadableRow, ::testing::ValuesIn(Cases()));

// Every row of the file left out: the problems say so, row by row, and nothing is handed on.
TEST(UnreadableRow, AFileOfUnreadableRowsHandsNothingOn) {
    TImportContext context;
    const auto qif = TQIFParser::ParseBytes("!Type:Bank\nDsoon\nT1\n^\nD03/04/2011\nTnan\n^\n", QStringLiteral("a.qif"),
                                            context, QStringLiteral("m/d/y"));
    EXPECT_TRUE(qif.Transactions.empty());
    ASSERT_EQ(qif.Problems.size(), 2);
    EXPECT_EQ(qif.Problems[0].Line, 2);
    EXPECT_EQ(qif.Problems[1].Line, 6);
    EXPECT_TRUE(qif.Problems[0].RowLeftOut && qif.Problems[1].RowLeftOut);
}

// A split whose whole cannot be read goes with its parts; a part whose amount cannot be read is
// left out alone.
TEST(UnreadableRow, SplitsGoWithTheirWhole) {
    TImportContext context;
    const auto whole = TQIFParser::ParseBytes(
        "!Type:Bank\nD03/04/2011\nTnan\nSFood\n$-60.00\nSHome\n$-40.00\n^\nD03/05/2011\nT-5\n^\n",
        QStringLiteral("a.qif"), context, QStringLiteral("m/d/y"));
    ASSERT_EQ(whole.Transactions.size(), 1u);
    EXPECT_EQ(whole.Transactions[0]->AmountOut(), 5);
    EXPECT_EQ(whole.Problems.size(), 1);

    const auto part = TQIFParser::ParseBytes("!Type:Bank\nD03/04/2011\nT-100\nSFood\n$1e3\nSHome\n$-40.00\n^\n",
                                             QStringLiteral("a.qif"), context, QStringLiteral("m/d/y"));
    ASSERT_EQ(part.Transactions.size(), 2u);
    EXPECT_TRUE(part.Transactions[0]->SplitParent());
    EXPECT_EQ(part.Transactions[1]->RawCategory(), QStringLiteral("Home"));
    EXPECT_EQ(part.Transactions[1]->Date(), QDate(2011, 3, 4));
    ASSERT_EQ(part.Problems.size(), 1);
    EXPECT_EQ(part.Problems[0].Line, 5);
    EXPECT_TRUE(part.Problems[0].RowLeftOut);
}

// Numbers beside the amount that cannot be read are reported and left unset; the row stays.
TEST(UnreadableRow, OtherNumbersAreReportedNotMadeUp) {
    TImportContext context;
    const auto qif = TQIFParser::ParseBytes("!Type:Invst\nD03/04/2011\nNBuy\nI1e30\nQ10\nT-100\n^\n",
                                            QStringLiteral("a.qif"), context, QStringLiteral("m/d/y"));
    ASSERT_EQ(qif.Transactions.size(), 1u);
    EXPECT_EQ(qif.Transactions[0]->Price(), 0);
    EXPECT_EQ(qif.Transactions[0]->Quantity(), 10);
    ASSERT_EQ(qif.Problems.size(), 1);
    EXPECT_FALSE(qif.Problems[0].RowLeftOut);
    EXPECT_EQ(qif.Problems[0].Line, 4);

    const auto ofx = TOFXParser::ParseBytes("<OFX><INVSTMTRS><INVBUY><DTSETTLE>20110304<TOTAL>-100<UNITS>inf"
                                            "<UNITPRICE>10</INVBUY></INVSTMTRS></OFX>",
                                            QStringLiteral("a.ofx"), context);
    ASSERT_EQ(ofx.Transactions.size(), 1u);
    EXPECT_EQ(ofx.Transactions[0]->Quantity(), 0);
    EXPECT_EQ(ofx.Transactions[0]->Price(), 10);
    ASSERT_EQ(ofx.Problems.size(), 1);
    EXPECT_FALSE(ofx.Problems[0].RowLeftOut);
}

// The list of problems is capped; the number of rows left out is still told in full.
TEST(UnreadableRow, ACappedReportStillCountsEveryRowLeftOut) {
    QByteArray csv = "Date,Amount\n";
    for (int i = 0; i < 500; ++i)
        csv += "03/04/2011,nan\n";
    csv += "03/04/2011,1\n";
    TImportOptions options;
    options.Separator = u',';
    options.Columns.DateField = 0;
    options.Columns.AmountInField = 1;
    TImportContext context;
    const auto result = TCSVReader::ParseBytes(csv, QStringLiteral("a.csv"), context, options);
    EXPECT_EQ(result.Transactions.size(), 1u);
    EXPECT_LE(result.Problems.size(), 202);
    ASSERT_FALSE(result.Problems.isEmpty());
    EXPECT_TRUE(result.Problems.last().Message.contains(QStringLiteral("500")))
        << result.Problems.last().Message.toStdString();
}

} // namespace
