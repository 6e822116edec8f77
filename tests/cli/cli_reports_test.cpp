// quillfen-cli report and chart: the reports hold what list and summary print for the same file.

#include "cli_runner.h"
#include "pdf_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

using namespace clitest;

namespace {

// A CSV line of the listing commands (no quoted fields in this fixture).
QList<QStringList> Csv(const QString& text) {
    // The first non-empty line is taken as the header and dropped, so callers must pass output
    // that starts with a header line. Lines are split on bare commas with no quote handling.
    QList<QStringList> rows;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u',');
    rows.removeFirst(); // the header
    return rows;
}

// Parses with the C locale so a dot is always the decimal mark, whatever the test's locale.
// Rounding to whole cents absorbs double error, e.g. "45.25" becomes 4525 and "1234.50" becomes
// 123450; text that does not parse counts as 0.
qint64 Cents(const QString& plain) {
    return qRound64(QLocale::c().toDouble(plain) * 100);
}

// An amount as the reports print it: grouped, two decimals; blank for zero on data lines.
QString Shown(qint64 cents, bool total = false) {
    // Data lines leave zero amounts blank, but totals always print them, so Shown(0, true) gives
    // "0.00".
    if (cents == 0 && !total)
        return QString();
    // US English grouping, e.g. 323450 cents prints as "3,234.50".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(cents / 100.0, 'f', 2);
}

// A report's line: its non-blank cells with one blank between them.
QString Line(const QStringList& cells) {
    // Blank cells vanish instead of leaving double blanks, e.g. {"3/1/2024", "Food", "groceries",
    // "", "100.00"} becomes "3/1/2024 Food groceries 100.00".
    QStringList shown;
    for (const QString& c : cells)
        if (!c.isEmpty())
            shown << c;
    return shown.join(u' ');
}

// Three categories in the groups Home, Work and Car, and six transactions. Four of them fall in
// March 2024; the February income and January fuel lie outside the month but within the year, so
// year-to-date columns differ from the month's.
class CliReportTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // Categories come first because the transactions below name them.
        Ok(Args("add-category --name Food --type expense --group Home"));
        Ok(Args("add-category --name Salary --type income --group Work"));
        Ok(Args("add-category --name Fuel --type expense --group Car"));
        Ok(Args("add --date 2024-03-01 --type expense --amount 100 --category Food --notes groceries"));
        // In the CLI's listings a refund shows as an inflow on its expense category, so Food's
        // March inflow is 30.00.
        Ok(Args("add --date 2024-03-31 --type refund --amount 30 --category Food --notes bottles"));
        // Together with the March salary this gives Salary a year-to-date inflow of 1234.50 + 2000
        // = 3,234.50.
        Ok(Args("add --date 2024-02-29 --type income --amount 1234.5 --category Salary"));
        Ok(Args("add --date 2024-03-15 --type income --amount 2000 --category Salary --notes march"));
        Ok(Args("add --date 2024-03-20 --type expense --amount 45.25 --category Fuel --notes station"));
        Ok(Args("add --date 2024-01-20 --type expense --amount 60 --category Fuel"));
    }

    // Writes the report of the given kind for March 2024 on letter paper to kind.ext in the
    // temporary home, then reads back the PDF's text lines. Each kind gets its own file name, so
    // the cases of one test do not overwrite each other. If no text comes back, the list is empty
    // and every later contains() check fails, printing the whole dump rather than crashing.
    QStringList ReportLines(const QString& kind, const QString& ext = QStringLiteral("pdf")) {
        const QString out = home.filePath(kind + u'.' + ext);
        Ok(QStringList{QStringLiteral("report"), kind, QStringLiteral("--month"), QStringLiteral("2024-03"),
                       QStringLiteral("--paper"), QStringLiteral("letter"), QStringLiteral("--out"), out});
        const auto pages = pdftext::Pages(out);
        return pages ? pdftext::Lines(pages->join(u'\n')) : QStringList();
    }
};

TEST_F(CliReportTest, TransactionsReportHoldsEveryListedRowAndItsSums) {
    SKIP_WITHOUT_PDFTOTEXT();
    // Columns as the CLI lists them: tid, tdate, name, notes, inflow, outflow and more.
    const QList<QStringList> listed = Csv(Ok(Args("list --month 2024-03 --csv")).out);
    ASSERT_EQ(listed.size(), 4);
    const QStringList lines = ReportLines(QStringLiteral("transactions"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Transactions")));
    EXPECT_TRUE(lines.contains(QStringLiteral("March, 2024")));
    qint64 in = 0, out = 0;
    for (const QStringList& row : listed) { // tid,tdate,name,notes,inflow,outflow,...
        // The report shows dates as month/day/year with no leading zeros, e.g. 2024-03-01 becomes
        // "3/1/2024".
        const QDate date = QDate::fromString(row[1], Qt::ISODate);
        const QString expected = Line({QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year()),
                                       row[2], row[3], Shown(Cents(row[4])), Shown(Cents(row[5]))});
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << lines.join(u'\n').toStdString();
        in += Cents(row[4]);
        out += Cents(row[5]);
    }
    // With the fixture this is "Total: 2,030.00 145.25": in is 30 + 2000, out is 100 + 45.25.
    EXPECT_TRUE(lines.contains(QStringLiteral("Total: ") + Shown(in, true) + u' ' + Shown(out, true)))
        << lines.join(u'\n').toStdString();
}

TEST_F(CliReportTest, CategoryReportsHoldEverySummaryRowAndItsSums) {
    SKIP_WITHOUT_PDFTOTEXT();
    // catid,ctypeid,groupname,name,tcount,inflow,outflow,inflowYTD,outflowYTD,YTDNet
    const QList<QStringList> summary = Csv(Ok(Args("summary --month 2024-03 --csv")).out);
    // One row per category of the fixture.
    ASSERT_EQ(summary.size(), 3);
    qint64 count = 0, in = 0, out = 0, inYtd = 0, outYtd = 0;
    QStringList rows, rowsWithGroup;
    for (const QStringList& r : summary) {
        // A zero count is left blank, as zero amounts are.
        const QString countText = r[4] == u"0" ? QString() : r[4];
        // The categories reports print the name without the group, and the summary report puts the
        // group right after the name, so both forms are built.
        rows << Line({r[3], countText, Shown(Cents(r[5])), Shown(Cents(r[6])), Shown(Cents(r[7])), Shown(Cents(r[8])),
                      Shown(Cents(r[9]))});
        rowsWithGroup << Line({r[3], r[2], countText, Shown(Cents(r[5])), Shown(Cents(r[6])), Shown(Cents(r[7])),
                               Shown(Cents(r[8])), Shown(Cents(r[9]))});
        // tcount is a plain integer, not an amount, so it is summed without Cents.
        count += r[4].toLongLong();
        in += Cents(r[5]);
        out += Cents(r[6]);
        inYtd += Cents(r[7]);
        outYtd += Cents(r[8]);
    }
    // Income and spending together: the net total is the change of the balance.
    const QString totals = Line({QString::number(count), Shown(in, true), Shown(out, true), Shown(inYtd, true),
                                 Shown(outYtd, true), Shown(inYtd - outYtd, true)});
    // One case per report kind: the title and headings that must appear, the expected grand-total
    // line, and which form of the rows it holds. Only presence is checked, so the order of
    // headings is not tested.
    const struct {
        const char* kind;
        QStringList titleAndGroups;
        QString total;
        bool withGroup;
    } cases[] = {
        {"categories",
         {QStringLiteral("Monthly Summary - Categories (Year to date)"), QStringLiteral("Type: Income"),
          QStringLiteral("Group: Work"), QStringLiteral("Type: Expense"), QStringLiteral("Group: Car"),
          QStringLiteral("Group: Home")},
         QStringLiteral("Grand total: ") + totals,
         false},
        {"categories-by-color",
         {QStringLiteral("Monthly Summary - Categories grouped by Color")},
         QStringLiteral("Grand total: ") + totals,
         false},
        {"summary", {QStringLiteral("Monthly Summary")}, QStringLiteral("Total: ") + totals, true},
    };
    for (const auto& c : cases) {
        // Each kind writes its own PDF, named after the kind.
        const QStringList lines = ReportLines(QString::fromLatin1(c.kind));
        const std::string shown = lines.join(u'\n').toStdString();
        for (const QString& expected : c.titleAndGroups)
            EXPECT_TRUE(lines.contains(expected)) << c.kind << ": " << expected.toStdString() << "\n" << shown;
        for (const QString& row : c.withGroup ? rowsWithGroup : rows)
            EXPECT_TRUE(lines.contains(row)) << c.kind << ": " << row.toStdString() << "\n" << shown;
        EXPECT_TRUE(lines.contains(c.total)) << c.kind << ": " << c.total.toStdString() << "\n" << shown;
        // The fixture is small enough to fit on one letter page.
        EXPECT_TRUE(lines.contains(QStringLiteral("Page 1 of 1"))) << c.kind;
    }

    // The twelve-month report against the twelve-month summary.
    const QList<QStringList> twelve = Csv(Ok(Args("summary --month 2024-03 --twelve-months --csv")).out);
    // The twelve-month CSV is read at the same column positions as the monthly summary.
    const QStringList lines = ReportLines(QStringLiteral("categories-12-months"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Monthly Summary - Categories (Last 12 Months)")));
    // Only the category rows are compared here; no total line is checked for this report.
    for (const QStringList& r : twelve) {
        const QString row = Line({r[3], r[4] == u"0" ? QString() : r[4], Shown(Cents(r[5])), Shown(Cents(r[6])),
                                  Shown(Cents(r[7])), Shown(Cents(r[8])), Shown(Cents(r[9]))});
        EXPECT_TRUE(lines.contains(row)) << row.toStdString() << "\n" << lines.join(u'\n').toStdString();
    }
}

// The format is chosen from the --out extension alone, with no --paper.
TEST_F(CliReportTest, HtmlAndOdtByExtension) {
    for (const char* ext : {"html", "odt"}) {
        const QString out = home.filePath(QStringLiteral("s.") + QString::fromLatin1(ext));
        Ok(QStringList{QStringLiteral("report"), QStringLiteral("summary"), QStringLiteral("--month"),
                       QStringLiteral("2024-03"), QStringLiteral("--out"), out});
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ext;
        const QByteArray bytes = f.readAll();
        // 3,234.50 is Salary's year-to-date inflow, 1234.5 from February plus 2000 from March.
        if (QByteArray(ext) == "html")
            EXPECT_TRUE(bytes.contains("Salary") && bytes.contains("3,234.50")) << bytes.toStdString();
        else
            EXPECT_TRUE(bytes.startsWith("PK")) << ext; // a zip container
    }
}

// Each case writes a chart image and checks that it is neither missing nor nearly blank, and that
// an expected colour appears.
TEST_F(CliReportTest, ChartsAreDrawnOffscreen) {
    const struct {
        QStringList args;
        QColor mustShow; // a colour the chart draws
    } cases[] = {
        {{QStringLiteral("totals")}, QColor(0x00, 0x80, 0x00)}, // income bars
        {{QStringLiteral("totals")}, QColor(0xFF, 0x00, 0x00)}, // expense bars
        {{QStringLiteral("expenses"), QStringLiteral("--period"), QStringLiteral("year")}, QColor()},
        {{QStringLiteral("category"), QStringLiteral("--category"), QStringLiteral("Fuel")}, QColor(0, 0, 0xFF)},
    };
    for (const auto& c : cases) {
        const QString out = home.filePath(QStringLiteral("chart.png"));
        // Removing the file first keeps a previous case's image from passing for this one.
        QFile::remove(out);
        Ok(QStringList{QStringLiteral("chart")} + c.args +
           QStringList{QStringLiteral("--month"), QStringLiteral("2024-03"), QStringLiteral("--out"), out});
        const QImage image(out);
        ASSERT_FALSE(image.isNull()) << c.args.join(u' ').toStdString();
        QSet<QRgb> colours;
        // A default QColor is invalid and means no colour is required, so found starts true.
        bool found = !c.mustShow.isValid();
        // Every second pixel in each direction is sampled, a quarter of the image.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                // Alpha is masked off so only the RGB value is compared.
                const QRgb p = image.pixel(x, y) & 0xFFFFFF;
                colours.insert(p);
                found = found || p == (c.mustShow.rgb() & 0xFFFFFF);
            }
        // A chart drawn with only a background and a few flat colours would have at most a handful
        // of distinct sampled values.
        EXPECT_GT(colours.size(), 20) << "blank chart: " << c.args.join(u' ').toStdString();
        EXPECT_TRUE(found) << c.args.join(u' ').toStdString();
    }
    // SVG is again chosen only by the file extension.
    const QString svg = home.filePath(QStringLiteral("chart.svg"));
    Ok(Args("chart expenses --month 2024-03 --out") << svg);
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<svg"));
}

// Each bad line must exit with 1, print exactly one line on standard error, and leave no report or
// chart file behind.
TEST_F(CliReportTest, BadLinesFailWithOneLineAndWriteNothing) {
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"report weekly --month 2024-03 --out r.pdf", "unknown report kind \"weekly\""},
        {"report summary --month 2024-3 --out r.pdf", "bad month"},
        {"report summary --month 2024-03 --out r.doc", "cannot tell the format of r.doc"},
        {"report summary --month 2024-03", "report needs --out"},
        {"report summary --month 2024-03 --out r.pdf --paper legal", "bad paper"},
        {"report --month 2024-03 --out r.pdf", "report needs one kind"},
        {"chart pie --month 2024-03 --out c.png", "unknown chart kind \"pie\""},
        {"chart category --month 2024-03 --out c.png", "chart category needs --category"},
        {"chart category --category Nope --month 2024-03 --out c.png", "unknown category \"Nope\""},
        {"chart totals --month 2024-03 --out c.jpg", "cannot tell the format of c.jpg"},
        {"chart totals --month 2024-03 --out c.png --size 10x10", "bad size"},
        {"chart expenses --month 2024-03 --out c.png --period week", "bad period"},
    };
    for (const auto& c : cases) {
        const Result r = Run(Args(c.args));
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << c.args << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 1) << c.args << ": " << r.err.toStdString();
        // r.pdf and c.png are relative paths, which land in home because Run sets the working
        // directory there.
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("r.pdf"))));
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("c.png"))));
    }
}

} // namespace

// --language puts the report's texts in that language: here a language file in the user's data
// folder (the folder of the settings file), which wins over any built-in text of the same code.
TEST_F(CliReportTest, LanguageOptionTranslatesTheReportTexts) {
    // The per-user settings folder of the program (XDG_CONFIG_HOME/Quillfen).
    const QString dataFolder = home.filePath(QStringLiteral(".config/Quillfen"));
    // Run points XDG_CONFIG_HOME at home/.config, so this is the folder the CLI reads for this
    // test.
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    QFile lng(QDir(dataFolder).filePath(QStringLiteral("de.lng")));
    ASSERT_TRUE(lng.open(QIODevice::WriteOnly));
    lng.write("[TReports]\n33013=Gesamt\n33019=Monatsübersicht\n");
    lng.close();

    // Every call writes the same s.html and returns its text, or an empty string if the file
    // cannot be opened, so the checks below then fail.
    const auto report = [&](const QStringList& extra) {
        const QString out = home.filePath(QStringLiteral("s.html"));
        Ok(QStringList{QStringLiteral("report"), QStringLiteral("summary"), QStringLiteral("--month"),
                       QStringLiteral("2024-03"), QStringLiteral("--out"), out} +
           extra);
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString german = report({QStringLiteral("--language"), QStringLiteral("de")});
    EXPECT_TRUE(german.contains(QStringLiteral("Monatsübersicht"))) << german.toStdString();
    // The translation replaces the English title rather than adding to it.
    EXPECT_FALSE(german.contains(QStringLiteral("Monthly Summary")));
    // Without the option the English text comes back, so the language does not carry over from the
    // earlier run.
    const QString english = report({});
    EXPECT_TRUE(english.contains(QStringLiteral("Monthly Summary")));

    // An unknown code is refused even for a command that writes no report. Only a non-zero exit is
    // required here, not exactly 1.
    const Result unknown = Run(Args("list --month 2024-03 --language xx"));
    EXPECT_NE(unknown.code, 0);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("no translation for the language xx")))
        << unknown.err.toStdString();
}
