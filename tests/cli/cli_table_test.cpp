// The listings of quillfen-cli: aligned columns or CSV, rows added one at a time, held in a
// temporary file once they grow large, and forgotten when the listing turns out void.

#include "cli/cli_table.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Everything the table printed.
QByteArray Printed(const std::function<void(TCliTable&)>& fill, const QStringList& header, bool csv) {
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    {
        TCliTable table(header, csv, out);
        fill(table);
        table.Finish();
    }
    std::rewind(out);
    QByteArray bytes;
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(n));
    std::fclose(out);
    return bytes;
}

// The aligned form written out plainly: every column as wide as its widest cell, two blanks between
// columns, line breaks in a cell as blanks, no blanks at the end of a line.
QByteArray Aligned(const QStringList& header, const QList<QStringList>& rows) {
    QList<qsizetype> widths;
    for (const QString& h : header)
        widths << h.size();
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    QByteArray text;
    for (const QStringList& row : QList<QStringList>{header} + rows) {
        QStringList cells;
        for (qsizetype i = 0; i < row.size(); ++i)
            cells << QString(row[i]).replace(u'\n', u' ').leftJustified(widths[i]);
        QString line = cells.join(QStringLiteral("  "));
        while (line.endsWith(u' '))
            line.chop(1);
        text += line.toUtf8() + '\n';
    }
    return text;
}

} // namespace

TEST(CliTable, AlignedColumns) {
    const QStringList header{QStringLiteral("account"), QStringLiteral("notes"), QStringLiteral("amount")};
    const QList<QStringList> rows = {
        {QString(), QStringLiteral("Müller Drogerie"), QStringLiteral("12.50")}, // empty first cell keeps its place
        {QStringLiteral("Checking"), QStringLiteral("two\nlines"), QStringLiteral("1000.00")},
        {QStringLiteral("Card"), QStringLiteral("ends in blanks  "), QString()},
    };
    const QByteArray printed = Printed(
        [&](TCliTable& t) {
            for (const QStringList& row : rows)
                t.AddRow(row);
        },
        header, false);
    EXPECT_EQ(printed, Aligned(header, rows));
    EXPECT_EQ(printed, QByteArray("account   notes             amount\n"
                                  "          M\xC3\xBCller Drogerie   12.50\n"
                                  "Checking  two lines         1000.00\n"
                                  "Card      ends in blanks\n"));
}

TEST(CliTable, CsvCells) {
    const struct {
        const char* text;
        const char* csv;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"M\xC3\xBCller; 5", "M\xC3\xBCller; 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCliTable::CsvCell(QString::fromUtf8(c.text)), QString::fromUtf8(c.csv)) << c.text;
    const QByteArray printed = Printed(
        [](TCliTable& t) {
            t.AddRow({u"a,b", u"", u"x"});
            t.AddRow(QStringList{QStringLiteral("1"), QStringLiteral("\"q\""), QString()});
        },
        {QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3")}, true);
    EXPECT_EQ(printed, QByteArray("h1,h2,h3\n\"a,b\",,x\n1,\"\"\"q\"\"\",\n"));
}

TEST(CliTable, ClearedRowsAreNeitherPrintedNorMeasured) {
    for (const bool csv : {false, true}) {
        const QByteArray printed = Printed(
            [](TCliTable& t) {
                t.AddRow({u"a very wide cell that is void", u"1"});
                t.Clear();
                t.AddRow({u"b", u"2"});
            },
            {QStringLiteral("x"), QStringLiteral("y")}, csv);
        EXPECT_EQ(printed, csv ? QByteArray("x,y\nb,2\n") : QByteArray("x  y\nb  2\n"));
    }
}

// Past a few megabytes the rows wait in a temporary file; what is printed is the same, and a row
// cut at the end of a block read back is put together again.
TEST(CliTable, LongListingsComeBackWhole) {
    const QStringList header{QStringLiteral("n"), QStringLiteral("text"), QStringLiteral("more")};
    QList<QStringList> rows;
    for (int i = 0; i < 100000; ++i)
        rows << QStringList{QString::number(i), QStringLiteral("row %1 %2").arg(i).arg(QString(i % 37, u'ü')),
                            i % 1000 == 0 ? QStringLiteral("x\ny") : QStringLiteral("plain text of the row")};
    for (const bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "csv" : "aligned");
        const QByteArray printed = Printed(
            [&](TCliTable& t) {
                for (const QStringList& row : rows)
                    t.AddRow(row);
            },
            header, csv);
        ASSERT_GT(printed.size(), 6 << 20); // beyond what is held in memory
        if (csv) {
            QByteArray expected = header.join(u',').toUtf8() + '\n';
            for (const QStringList& row : rows) {
                QStringList cells;
                for (const QString& cell : row)
                    cells << TCliTable::CsvCell(cell);
                expected += cells.join(u',').toUtf8() + '\n';
            }
            EXPECT_TRUE(printed == expected);
        } else {
            EXPECT_TRUE(printed == Aligned(header, rows));
        }
    }
}
