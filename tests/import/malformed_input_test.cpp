// Every malformed input ends: the readers neither crash nor loop, and they say what they could not read.

#include "import_test_util.h"

#include "import/csv_reader.h"
#include "import/ofx_parser.h"
#include "import/qif_parser.h"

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
    const QByteArray unclosed = QByteArray("<OFX><STMTRS><STMTTRN><TRNAMT>5</STMTTRN><STMTTRN><NAME>A <B") +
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
        {"ofx unclosed comment", rdOFX, "<OFX><STMTRS><STMTTRN><TRNAMT>1</STMTTRN><!-- never closed", 1},
        {"ofx unclosed cdata", rdOFX, "<OFX><STMTRS><STMTTRN><NAME><![CDATA[abc", 1},
        {"ofx 0 bytes", rdOFX, "", 0},
        {"ofx binary", rdOFX, Junk(4096), -1},
        {"ofx plain text", rdOFX, "this is totally not an ofx file", 0},
        {"qif without headers", rdQIF, "D03/04/2011\nT-1\n^\n", 0},
        {"qif 0 bytes", rdQIF, "", 0},
        {"qif binary", rdQIF, Junk(4096), -1},
        {"qif header only", rdQIF, "!Type:Bank", 0},
        {"csv ragged rows", rdCSV, "Date,Amount,Text\n03/04/2011\n03/05/2011,2,a,b,c,d\n,\n", 2},
        {"csv unclosed quote", rdCSV, "Date,Amount\n03/04/2011,\"5\n03/05/2011,6\n", 1},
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
    QByteArray huge = "<OFX><STMTRS><STMTTRN><NAME>";
    huge.append(QByteArray(8 * 1024 * 1024, 'a'));
    huge.append("<never-closed");
    huge.append(QByteArray(8 * 1024 * 1024, 'b'));
    const TImportResult ofx = ReadWith(rdOFX, huge);
    EXPECT_TRUE(ofx.Ok);
    EXPECT_FALSE(ofx.Problems.isEmpty());

    QByteArray lines;
    for (int i = 0; i < 200000; ++i)
        lines.append("<junk>\n");
    const TImportResult qif = ReadWith(rdQIF, lines);
    EXPECT_TRUE(qif.Transactions.empty());
    EXPECT_FALSE(qif.Problems.isEmpty());
    const TImportResult csv = ReadWith(rdCSV, lines);
    EXPECT_EQ(csv.Transactions.size(), 199999u); // every row read, each amount reported as unreadable
    EXPECT_LE(csv.Problems.size(), 201);           // the report is capped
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

} // namespace
