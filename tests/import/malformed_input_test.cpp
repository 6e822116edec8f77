// Every malformed input ends: the readers neither crash nor loop, and they say what they could not read.

#include "import_test_util.h"

#include "import/csv_reader.h"
#include "import/ofx_parser.h"
#include "import/qif_parser.h"
#include "import/text_source.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace import_test;

namespace {

enum TReader { rdQIF, rdOFX, rdCSV };

TImportResult ReadWith(TReader reader, const QByteArray& bytes) {
    TImportContext context;
    switch (reader) {
    case rdQIF:
        return TQIFParser::ParseBytes(bytes, QStringLiteral("x.qif"), context, QStringLiteral("m/d/y"));
    case rdOFX:
        return TOFXParser::ParseBytes(bytes, QStringLiteral("x.ofx"), context);
    case rdCSV: {
        TImportOptions options;
        options.Separator = u',';
        options.Columns.DateField = 0;
        options.Columns.AmountInField = 1;
        return TCSVReader::ParseBytes(bytes, QStringLiteral("x.csv"), context, options);
    }
    }
    return {};
}

QByteArray Junk(int size) {
    QByteArray junk(size, '\0');
    QRandomGenerator random(42);
    for (char& c : junk)
        c = static_cast<char>(random.bounded(256));
    return junk;
}

TEST(MalformedInput, EveryReaderEndsAndReports) {
    const QByteArray unclosed =
        QByteArray("<OFX><STMTRS><STMTTRN><DTPOSTED>20110304<TRNAMT>5</STMTTRN><STMTTRN><DTPOSTED>20110305<NAME>A <B") +
        QByteArray(100000, 'x');
    const struct {
        const char* name;
        TReader reader;
        QByteArray bytes;
        int transactions; // -1: the file is refused (Ok false)
    } cases[] = {
        {"ofx < without >", rdOFX, unclosed, 2}, // the open transaction is kept
        {"ofx < without > at the start", rdOFX, "<OFX", 0},
        {"ofx only tags", rdOFX, "<OFX><<<<>>>><STMTTRN><", 0},
        {"ofx unclosed comment", rdOFX, "<OFX><STMTRS><STMTTRN><DTPOSTED>20110304<TRNAMT>1</STMTTRN><!-- never closed",
         1},
        {"ofx unclosed cdata", rdOFX, "<OFX><STMTRS><STMTTRN><DTPOSTED>20110304<NAME><![CDATA[abc", 1},
        {"ofx 0 bytes", rdOFX, "", 0},
        {"ofx binary", rdOFX, Junk(4096), -1},
        {"ofx plain text", rdOFX, "this is totally not an ofx file", 0},
        {"qif without headers", rdQIF, "D03/04/2011\nT-1\n^\n", 0},
        {"qif 0 bytes", rdQIF, "", 0},
        {"qif binary", rdQIF, Junk(4096), -1},
        {"qif header only", rdQIF, "!Type:Bank", 0},
        // The first row has no amount column at all: it is left out, not read as 0.
        {"csv ragged rows", rdCSV, "Date,Amount,Text\n03/04/2011\n03/05/2011,2,a,b,c,d\n,\n", 1},
        // The open quote swallows the rest of the file into the amount, which is then no amount.
        {"csv unclosed quote", rdCSV, "Date,Amount\n03/04/2011,\"5\n03/05/2011,6\n", 0},
        {"csv 0 bytes", rdCSV, "", -1},
        {"csv binary", rdCSV, Junk(4096), -1},
    };
    for (const auto& c : cases) {
        const TImportResult result = ReadWith(c.reader, c.bytes);
        SCOPED_TRACE(c.name);
        if (c.transactions < 0) {
            EXPECT_FALSE(result.Ok);
            EXPECT_FALSE(result.Error.isEmpty());
            EXPECT_TRUE(result.Transactions.empty());
            continue;
        }
        EXPECT_TRUE(result.Ok) << result.Error.toStdString();
        EXPECT_EQ(static_cast<int>(result.Transactions.size()), c.transactions);
        EXPECT_FALSE(result.Problems.isEmpty()) << "nothing reported";
    }
}

TEST(MalformedInput, LargeFilesWithoutStructureEnd) {
    // Several megabytes without a single line end or ">" must neither hang nor grow without bound.
    // A value of megabytes is no statement: the file is refused with a clear error.
    QByteArray huge = "<OFX><STMTRS><STMTTRN><NAME>";
    huge.append(QByteArray(8 * 1024 * 1024, 'a'));
    huge.append("<never-closed");
    huge.append(QByteArray(8 * 1024 * 1024, 'b'));
    const TImportResult ofx = ReadWith(rdOFX, huge);
    EXPECT_FALSE(ofx.Ok);
    EXPECT_TRUE(ofx.Error.contains(QStringLiteral("longer than"))) << ofx.Error.toStdString();

    QByteArray lines;
    for (int i = 0; i < 200000; ++i)
        lines.append("<junk>\n");
    const TImportResult qif = ReadWith(rdQIF, lines);
    EXPECT_TRUE(qif.Transactions.empty());
    EXPECT_FALSE(qif.Problems.isEmpty());
    const TImportResult csv = ReadWith(rdCSV, lines);
    EXPECT_EQ(csv.Transactions.size(), 0u); // every row left out: "<junk>" is no date
    EXPECT_LE(csv.Problems.size(), 202);    // the report is capped, and says how many were left out
    ASSERT_FALSE(csv.Problems.isEmpty());
    EXPECT_TRUE(csv.Problems.last().Message.contains(QStringLiteral("199999")))
        << csv.Problems.last().Message.toStdString();
}

TEST(MalformedInput, MissingFileIsAnError) {
    TImportContext context;
    const auto qif = TQIFParser::ParseFile(QStringLiteral("/nonexistent/a.qif"), context, QStringLiteral("m/d/y"));
    const auto ofx = TOFXParser::ParseFile(QStringLiteral("/nonexistent/a.ofx"), context);
    const auto csv = TCSVReader::ParseFile(QStringLiteral("/nonexistent/a.csv"), context, {});
    for (const TImportResult* r : {&qif, &ofx, &csv}) {
        EXPECT_FALSE(r->Ok);
        EXPECT_TRUE(r->Error.contains(QStringLiteral("/nonexistent/")));
    }
}

// Hostile shapes: a line, a quoted field, a tag or a value longer than any statement has. Each
// reader stops with a clear error after reading about that much, so memory stays bounded; a long
// file of ordinary records written on one line still reads whole.
TEST(MalformedInput, OverlongLinesFieldsTagsAndValuesAreClearErrors) {
    const qsizetype most = TTextSource::kMaxLineLength;
    const QByteArray longText(2 * most, '7');
    const struct {
        const char* name;
        TReader reader;
        QByteArray bytes;
        const char* line; // the line the error names
    } cases[] = {
        {"csv one huge line", rdCSV, "Date,Amount\n03/04/2011,1\n" + longText, "Line 3"},
        {"csv no line break", rdCSV, longText, "Line 1"},
        {"csv huge quoted field", rdCSV,
         "Date,Amount\n03/04/2011,\"" + QByteArray(most / 2, 'x') + "\n" + QByteArray(most / 2, 'x') + "\n" +
             QByteArray(most / 2, 'x') + "\"\n",
         "Line 2"},
        {"csv too many fields", rdCSV, "Date,Amount\n" + QByteArray(3000, ',') + "1\n", "Line 2"},
        {"qif one huge line", rdQIF, "!Type:Bank\nD03/04/2011\nM" + longText + "\n^\n", "Line 3"},
        {"qif endless address", rdQIF,
         "!Type:Bank\nD03/04/2011\n" + QByteArray("A" + QByteArray(99, 'a') + "\n").repeated(2 * most / 100),
         "near line"},
        {"ofx huge value", rdOFX, "<OFX><STMTRS><STMTTRN><NAME>" + longText + "</STMTTRN>", "near line 1"},
        {"ofx huge tag", rdOFX, "<OFX><STMTRS><STMTTRN" + longText + "><NAME>x</STMTTRN>", "near line 1"},
        {"ofx huge cdata", rdOFX, "<OFX><STMTRS><STMTTRN><NAME><![CDATA[" + longText + "]]></STMTTRN>", "near line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TImportResult result = ReadWith(c.reader, c.bytes);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Transactions.empty());
        EXPECT_TRUE(result.Error.contains(QString::fromLatin1(c.line))) << result.Error.toStdString();
    }

    // Comments and stray text between tags are skipped however long, and a statement written on
    // one line of megabytes reads whole.
    QByteArray oneLine = "<OFX><STMTRS><!--" + longText + "-->" + longText;
    for (int i = 0; i < 20000; ++i)
        oneLine += "<STMTTRN><DTPOSTED>20110304<TRNAMT>-1.00<FITID>" + QByteArray::number(i) + "<NAME>Shop</STMTTRN>";
    oneLine += "</STMTRS></OFX>";
    const TImportResult ofx = ReadWith(rdOFX, oneLine);
    EXPECT_TRUE(ofx.Ok) << ofx.Error.toStdString();
    EXPECT_EQ(ofx.Transactions.size(), 20000u);

    // A "<" never closed at the end of the text is a cut file, not an error: what was read stays.
    const TImportResult cut =
        ReadWith(rdOFX, "<OFX><STMTRS><STMTTRN><DTPOSTED>20110304<TRNAMT>1</STMTTRN><" + longText);
    EXPECT_TRUE(cut.Ok);
    EXPECT_EQ(cut.Transactions.size(), 1u);
}

} // namespace
