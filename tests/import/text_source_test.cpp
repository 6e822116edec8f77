/*
 * Tests TTextSource, which opens bytes or a file, settles the encoding at open time, and hands the
 * text out as lines or pieces. The encodings cover UTF-8 with and without a mark, UTF-16 of both
 * byte orders with and without a mark, and Windows-1252. Line splitting is checked for LF, CR LF
 * and lone CR, including across internal chunk boundaries and after Rewind. Binary detection, the
 * cap on line length, and ReadPiece as the way to read over-long lines are checked too. ReadAll
 * and Utf16 build the inputs and collect the output for most tests.
 */
#include "import_test_util.h"

#include "import/text_source.h"

#include <gtest/gtest.h>

namespace {

// Encoding is read right after OpenBytes and before any ReadLine, so the source must have settled
// it on opening. Lines are gathered until ReadLine returns false.
QStringList ReadAll(const QByteArray& bytes, TTextSource::TEncoding* encoding = nullptr) {
    TTextSource source;
    source.OpenBytes(bytes);
    if (encoding)
        *encoding = source.Encoding();
    QStringList lines;
    QString line;
    while (source.ReadLine(line))
        lines.append(line);
    return lines;
}

// Writes the byte-order mark, then each QChar as two bytes in the chosen order; 'M' little-endian
// becomes 4D 00. All test characters fit one UTF-16 unit.
QByteArray Utf16(const QString& text, bool littleEndian) {
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : text) {
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        const char hi = static_cast<char>(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

TEST(TextSource, EncodingsNeverGarbleUmlautsOrEuroSigns) {
    const QString expected = QStringLiteral("Müller € 12,50");
    const struct {
        const char* name;
        QByteArray bytes;
        TTextSource::TEncoding encoding;
    } cases[] = {
        {"utf-8", QByteArray("M\xC3\xBCller \xE2\x82\xAC 12,50"), TTextSource::teUtf8},
        {"utf-8 bom", QByteArray("\xEF\xBB\xBFM\xC3\xBCller \xE2\x82\xAC 12,50"), TTextSource::teUtf8},
        {"utf-16le bom", Utf16(expected, true), TTextSource::teUtf16LE},
        {"utf-16be bom", Utf16(expected, false), TTextSource::teUtf16BE},
        {"windows-1252", QByteArray("M\xFCller \x80 12,50"), TTextSource::teWindows1252},
    };
    // Each case must decode to the same single line and report the encoding it was written in.
    for (const auto& c : cases) {
        TTextSource::TEncoding encoding;
        const QStringList lines = ReadAll(c.bytes, &encoding);
        EXPECT_EQ(lines, QStringList{expected}) << c.name;
        EXPECT_EQ(encoding, c.encoding) << c.name;
    }
}

// "a\r\r\nb" gives a, empty, b: the lone CR ends "a", then CR LF ends an empty line. A final line
// end adds no empty line, and empty input gives no lines at all.
TEST(TextSource, LinesEndAtLfCrLfAndLoneCr) {
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"no end", {"no end"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.bytes.toStdString();
}

// Line lengths grow with the digits of i, so the offsets of the three-byte and two-byte sequences
// and of CR LF keep drifting against the chunk size. allRight collects every line into one check,
// so a fault does not produce 60000 failures.
TEST(TextSource, LargeTextAcrossChunksKeepsEveryCharacterAndRewinds) {
    // Multi-byte characters and CR LF pairs fall on every possible chunk boundary somewhere.
    QByteArray bytes;
    const int count = 60000;
    for (int i = 0; i < count; ++i)
        bytes += "Zahlung \xE2\x82\xAC" + QByteArray::number(i) + " \xC3\xA4\r\n";
    TTextSource source;
    source.OpenBytes(bytes);
    EXPECT_EQ(source.Encoding(), TTextSource::teUtf8);
    QString line;
    int n = 0;
    bool allRight = true;
    while (source.ReadLine(line)) {
        allRight = allRight && line == QStringLiteral("Zahlung €%1 ä").arg(n);
        ++n;
    }
    EXPECT_TRUE(allRight);
    EXPECT_EQ(n, count);
    // After Rewind the first line comes back, and LineNumber counts it as 1.
    source.Rewind();
    ASSERT_TRUE(source.ReadLine(line));
    EXPECT_EQ(line, QStringLiteral("Zahlung €0 ä"));
    EXPECT_EQ(source.LineNumber(), 1);
}

TEST(TextSource, BinaryDataIsRecognised) {
    QByteArray junk;
    // Byte values spread over the whole range, far more than any text would hold.
    for (int i = 0; i < 5000; ++i)
        junk.append(static_cast<char>((i * 7919) % 256));
    TTextSource source;
    source.OpenBytes(junk);
    EXPECT_TRUE(source.LooksBinary());
    TTextSource text;
    text.OpenBytes(QByteArray("<OFX></OFX>\0", 12)); // one trailing NUL, as some banks write
    EXPECT_FALSE(text.LooksBinary());
    TTextSource missing;
    // A missing file makes OpenFile return false with a non-empty ErrorString.
    EXPECT_FALSE(missing.OpenFile(QStringLiteral("/nonexistent/statement.qif")));
    EXPECT_FALSE(missing.ErrorString().isEmpty());
}

// UTF-16 without a byte-order mark is told by its zero bytes, not refused as binary data.
TEST(TextSource, Utf16WithoutByteOrderMark) {
    const QString text = QStringLiteral("Date,Amount\r\n03/04/2011,-12,50 € Müller\r\n");
    for (const bool littleEndian : {true, false}) {
        SCOPED_TRACE(littleEndian ? "LE" : "BE");
        // mid(2) drops the two mark bytes. The text ends in CR LF, so exactly two lines are
        // expected.
        const QByteArray bytes = Utf16(text, littleEndian).mid(2); // without its mark
        TTextSource source;
        source.OpenBytes(bytes);
        EXPECT_FALSE(source.LooksBinary());
        EXPECT_EQ(source.Encoding(), littleEndian ? TTextSource::teUtf16LE : TTextSource::teUtf16BE);
        EXPECT_EQ(ReadAll(bytes), (QStringList{"Date,Amount", QStringLiteral("03/04/2011,-12,50 € Müller")}));
    }
    // Text in a byte encoding, and binary data with a few zero bytes, stay what they are.
    for (const QByteArray& bytes : {QByteArray("plain text"), QByteArray("<OFX></OFX>\0", 12)}) {
        TTextSource source;
        source.OpenBytes(bytes);
        EXPECT_EQ(source.Encoding(), TTextSource::teUtf8) << bytes.toStdString();
    }
}

// A line longer than any statement line ends ReadLine with LineTooLong, after reading no more
// than about that much; ReadPiece hands the same text out in pieces, whole.
TEST(TextSource, LongLinesAreCappedOrReadInPieces) {
    const qsizetype most = TTextSource::kMaxLineLength;
    QByteArray bytes = "short\n";
    bytes += QByteArray(most, 'a') + "\n"; // as long as a line may be
    bytes += QByteArray(3 * most + 17, 'b') + "\r\n";
    bytes += "after";
    TTextSource source;
    source.OpenBytes(bytes);
    QString line;
    ASSERT_TRUE(source.ReadLine(line));
    ASSERT_TRUE(source.ReadLine(line));
    EXPECT_EQ(line.size(), most);
    EXPECT_FALSE(source.ReadLine(line));
    EXPECT_TRUE(source.LineTooLong());
    EXPECT_EQ(source.LineNumber(), 3);
    EXPECT_FALSE(source.ReadLine(line)); // stays at the end

    // Rewind also clears LineTooLong.
    source.Rewind();
    EXPECT_FALSE(source.LineTooLong());
    QStringList lines;
    QString current;
    QString piece;
    bool lineEnd = false;
    qsizetype longest = 0;
    // Pieces of at most 1000 characters are joined until lineEnd marks a line's last piece.
    // "after" has no line end but still closes with lineEnd, which makes four lines.
    while (source.ReadPiece(piece, 1000, lineEnd)) {
        longest = std::max(longest, piece.size());
        current += piece;
        if (lineEnd) {
            lines.append(current);
            current.clear();
        }
    }
    EXPECT_LE(longest, 1000);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("short"));
    EXPECT_EQ(lines[2], QString(3 * most + 17, u'b'));
    EXPECT_EQ(lines[3], QStringLiteral("after"));
    EXPECT_EQ(source.LineNumber(), 4);
}

} // namespace
