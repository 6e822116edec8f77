/*
 * Checks that budget reports built from one small fixed budget come out in PDF, HTML and ODT with
 * the expected titles, group headers, rows and totals, and that the date, period and paper-size
 * helpers follow the locale. The fixture adds categories and transactions, points the data module
 * at March 2024 and refreshes it. Each test then builds a TReport with report::TransactionsReport
 * or report::CategoryReport and writes it with report::WriteReport. PDF text is read back through
 * pdftotext, HTML through QTextDocument, and ODT through its content.xml pulled out by unzip.
 * Tests skip when the tool they need is absent.
 */
#include "budget_fixture.h"
#include "pdf_text.h"

#include "app/utilities.h"
#include "report/budget_reports.h"
#include "report/report_document.h"
#include "report/report_renderer.h"

#include <QProcess>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QXmlStreamReader>

namespace {

// A fixed print time and the en_US locale make the header line read exactly "4/2/2024 9:30 AM".
const QDateTime kPrintedAt(QDate(2024, 4, 2), QTime(9, 30));

// Builds a row from raw cells so a test can replace a report's rows. In the transactions layout
// the cells are date, category, notes, in and out. Amounts are whole numbers of ten-thousandths,
// so 10000 prints as 1.00.
TReportRow Row(QVector<QVariant> cells) {
    TReportRow row;
    row.Cells = std::move(cells);
    return row;
}

// March 2024: spending and a refund in an expense category of the group Home, income in January and
// February, an unused category and a transaction whose category was deleted.
class ReportTest : public BudgetTest {
protected:
    // Order matters here. Gone gets its Bus transaction before it is deleted, so that transaction
    // is left without a category and reports show it as Unknown. The month is set to March 2024
    // and both tables are refreshed last, so reports built later see all the rows.
    void SetUp() override {
        BudgetTest::SetUp();
        food = AddCategory(QStringLiteral("Food"), ctExpenseCategory, QStringLiteral("Home"));
        salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
        AddCategory(QStringLiteral("Unused"), ctExpenseCategory);
        const int gone = AddCategory(QStringLiteral("Gone"), ctExpenseCategory);
        // Counts only in the twelve-month report: its Food YTD Out is 1000 + 60 + 40 = 1,100.00.
        AddTransaction(QDate(2023, 12, 31), ttExpense, 0, 1000, food); // last year
        // Lies outside March, so it appears only in the YTD columns. Food YTD Out is 60 + 40 =
        // 100.00.
        AddTransaction(QDate(2024, 1, 10), ttExpense, 0, 60, food);
        AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 40, food, QStringLiteral("Market"));
        // A refund puts its amount on the In side: Food reads In 30.00 and Out 40.00 for March.
        AddTransaction(QDate(2024, 3, 31), ttRefund, 30, 0, food, QStringLiteral("Returned bottles"));
        // February income shows only in the YTD In column, as 1,234.50. Salary's March cells stay
        // blank.
        AddTransaction(QDate(2024, 2, 25), ttIncome, 1234.5, 0, salary);
        AddTransaction(QDate(2024, 3, 10), ttExpense, 0, 5, gone, QStringLiteral("Bus"));
        dm->DeleteCategory(gone);
        dm->UpdateMonth(QDate(2024, 3, 1));
        dm->RefreshTransactions();
        dm->RefreshCategories();
    }

    // The report's text as pdftotext reads it, pages joined, lines with blanks squeezed.
    QStringList PdfLines(const TReport& r, int* pages = nullptr) {
        // Every call reuses the same file name, so each export overwrites the previous one.
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        report::WriteReport(r, file, report::TExportFormat::Pdf, QPageSize(QPageSize::Letter), kPrintedAt,
                            QLocale(QLocale::English, QLocale::UnitedStates));
        const auto text = pdftext::Pages(file);
        // pdftext::Pages returns an empty list, not nullopt, when pdftotext runs but fails. This
        // check then passes, and the empty line list makes the caller's own checks fail instead.
        EXPECT_TRUE(text.has_value());
        if (pages)
            *pages = text ? static_cast<int>(text->size()) : 0;
        // Pages are joined with a newline before squeezing, so the last line of one page never
        // runs into the first line of the next.
        return text ? pdftext::Lines(text->join(u'\n')) : QStringList();
    }

    // Category ids returned by AddCategory, kept for tests that need them.
    int food = 0, salary = 0;
};

// One parameter set: the report kind to build and the lines its PDF must contain.
struct ReportCase {
    TReportKind kind;
    QStringList lines; // each must be a whole line of the report, in this order
};

class ReportKinds : public ReportTest, public ::testing::WithParamInterface<ReportCase> {};

// The Transactions kind needs the transactions model and a title. Every other kind is built from
// the whole data module by CategoryReport.
TEST_P(ReportKinds, PdfHoldsTitleGroupsRowsAndTotals) {
    SKIP_WITHOUT_PDFTOTEXT();
    const ReportCase& c = GetParam();
    const TReport r = c.kind == TReportKind::Transactions
                          ? report::TransactionsReport(*dm->tmTransactions(), report::TitleOf(c.kind),
                                                       report::MonthPeriod(QDate(2024, 3, 1)))
                          : report::CategoryReport(*dm, c.kind, report::MonthPeriod(QDate(2024, 3, 1)));
    const QStringList lines = PdfLines(r);
    // Searches for the expected lines as an ordered subsequence: other lines may come between
    // them, but each must come after the one before. A line expected twice needs two separate
    // occurrences.
    int at = 0;
    for (const QString& expected : c.lines) {
        // indexOf matches whole squeezed lines only, so "Unused" would not match a longer line
        // that merely contains it.
        const int found = static_cast<int>(lines.indexOf(expected, at));
        ASSERT_GE(found, 0) << "missing or out of order: " << expected.toStdString() << "\n"
                            << lines.join(u'\n').toStdString();
        // Resuming just past the match enforces the order and stops one report line from
        // satisfying two expectations.
        at = found + 1;
    }
}

// Category rows leave zero cells blank ("Salary 1,234.50 1,234.50"), while total lines print every
// zero. Over twelve months, YTD Out is 1,100.00 + 5.00 = 1,105.00 and net is 1,264.50 − 1,105.00 =
// 159.50. The transactions total is 30.00 in (the refund) against 40.00 + 5.00 = 45.00 out.
INSTANTIATE_TEST_SUITE_P(
    FiveReports, ReportKinds,
    ::testing::Values(
        ReportCase{TReportKind::Transactions,
                   {QStringLiteral("4/2/2024 9:30 AM"), QStringLiteral("Transactions"), QStringLiteral("March, 2024"),
                    QStringLiteral("Date Category Notes In Out"), QStringLiteral("3/1/2024 Food Market 40.00"),
                    QStringLiteral("3/10/2024 Bus 5.00"), QStringLiteral("3/31/2024 Food Returned bottles 30.00"),
                    QStringLiteral("Total: 30.00 45.00"), QStringLiteral("Page 1 of 1")}},
        // Sorted by type code: transactions without a category, income, then expense.
        ReportCase{
            TReportKind::Categories,
            {QStringLiteral("4/2/2024 9:30 AM"), QStringLiteral("Monthly Summary - Categories (Year to date)"),
             QStringLiteral("March, 2024"), QStringLiteral("Type: Unknown"), QStringLiteral("Group:"),
             QStringLiteral("Category Count In Out YTD In YTD Out YTD Net"), QStringLiteral("Unknown 1 5.00 5.00 5.00"),
             QStringLiteral("Total by group: 1 0.00 5.00 0.00 5.00 5.00"),
             QStringLiteral("Total by type: 1 0.00 5.00 0.00 5.00 5.00"), QStringLiteral("Type: Income"),
             QStringLiteral("Salary 1,234.50 1,234.50"),
             QStringLiteral("Total by type: 0 0.00 0.00 1,234.50 0.00 1,234.50"), QStringLiteral("Type: Expense"),
             QStringLiteral("Unused"), QStringLiteral("Group: Home"),
             QStringLiteral("Food 2 30.00 40.00 30.00 100.00 70.00"),
             QStringLiteral("Total by group: 2 30.00 40.00 30.00 100.00 70.00"),
             QStringLiteral("Total by type: 2 30.00 40.00 30.00 100.00 70.00"),
             // Income and spending together: the change of the balance, 1264.50 - 105.
             QStringLiteral("Grand total: 3 30.00 45.00 1,264.50 105.00 1,159.50"), QStringLiteral("Page 1 of 1")}},
        // Twelve months reach back to April 2023: December's 1000 counts.
        ReportCase{TReportKind::Categories12Months,
                   {QStringLiteral("4/2/2024 9:30 AM"), QStringLiteral("Monthly Summary - Categories (Last 12 Months)"),
                    QStringLiteral("Food 2 30.00 40.00 30.00 1,100.00 1,070.00"),
                    QStringLiteral("Grand total: 3 30.00 45.00 1,264.50 1,105.00 159.50")}},
        // Categories without a colour of their own share one colour group.
        ReportCase{TReportKind::CategoriesByColor,
                   {QStringLiteral("4/2/2024 9:30 AM"), QStringLiteral("Monthly Summary - Categories grouped by Color"),
                    QStringLiteral("Category Count In Out YTD In YTD Out YTD Net"),
                    QStringLiteral("Unknown 1 5.00 5.00 5.00"),
                    QStringLiteral("Total by group: 1 0.00 5.00 0.00 5.00 5.00"),
                    QStringLiteral("Food 2 30.00 40.00 30.00 100.00 70.00"), QStringLiteral("Salary 1,234.50 1,234.50"),
                    QStringLiteral("Unused"), QStringLiteral("Total by group: 2 30.00 40.00 1,264.50 100.00 1,164.50"),
                    QStringLiteral("Grand total: 3 30.00 45.00 1,264.50 105.00 1,159.50")}},
        ReportCase{TReportKind::Summary,
                   {QStringLiteral("4/2/2024 9:30 AM"), QStringLiteral("Monthly Summary"),
                    QStringLiteral("Category Group Count In Out YTD In YTD Out YTD Net"),
                    QStringLiteral("Food Home 2 30.00 40.00 30.00 100.00 70.00"),
                    QStringLiteral("Salary 1,234.50 1,234.50"), QStringLiteral("Unknown 1 5.00 5.00 5.00"),
                    QStringLiteral("Total: 3 30.00 45.00 1,264.50 105.00 1,159.50")}}));

// Replaces the March rows with 150 synthetic ones. The resulting report fills at least three
// Letter pages, so the repeated captions and the "Page p of n" footer can be checked on each page.
TEST_F(ReportTest, LongReportHasPageFooterAndColumnCaptionsOnEveryPage) {
    SKIP_WITHOUT_PDFTOTEXT();
    TReport r = report::TransactionsReport(*dm->tmTransactions(), QStringLiteral("Transactions"),
                                           QStringLiteral("March, 2024"));
    // Clearing only the rows keeps the real report's title, period and columns.
    r.Rows.clear();
    for (int i = 0; i < 150; ++i)
        r.Rows.push_back(Row({QDate(2024, 3, 1 + i % 31), QStringLiteral("Row%1").arg(i), QString(), QVariant(),
                              qint64(10000) * (i + 1)}));
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    report::WriteReport(r, file, report::TExportFormat::Pdf, QPageSize(QPageSize::Letter), kPrintedAt,
                        QLocale(QLocale::English, QLocale::UnitedStates));
    // ASSERT_GE below fails the test if pdftotext produced fewer than three pages, including none
    // at all.
    const QStringList pages = *pdftext::Pages(file);
    ASSERT_GE(pages.size(), 3);
    int rows = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList lines = pdftext::Lines(pages.at(p));
        // Pages are numbered from 1 in the footer, so index p prints as p + 1.
        EXPECT_TRUE(lines.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()))) << p;
        EXPECT_TRUE(lines.contains(QStringLiteral("Date Category Notes In Out"))) << p;
        for (const QString& line : lines)
            rows += line.contains(QStringLiteral(" Row")) ? 1 : 0;
    }
    EXPECT_EQ(rows, 150);
    // 1 + 2 + ... + 150
    EXPECT_TRUE(pdftext::Lines(pages.last()).contains(QStringLiteral("Total: 0.00 11,325.00")));
}

// January 2030 has no transactions. The reports must still print their period, captions, footer
// and a total line of zeros rather than an empty page.
TEST_F(ReportTest, EmptyReportPrintsHeaderPeriodAndZeroTotals) {
    SKIP_WITHOUT_PDFTOTEXT();
    dm->UpdateMonth(QDate(2030, 1, 1));
    dm->RefreshTransactions();
    dm->RefreshCategories();
    const QStringList transactions = PdfLines(report::TransactionsReport(
        *dm->tmTransactions(), QStringLiteral("Transactions"), report::MonthPeriod(QDate(2030, 1, 1))));
    for (const char* line : {"January, 2030", "Date Category Notes In Out", "Total: 0.00 0.00", "Page 1 of 1"})
        EXPECT_TRUE(transactions.contains(QString::fromLatin1(line))) << line << transactions.join(u'\n').toStdString();
    // A filter that rejects every row, once switched on, leaves the Summary report with no
    // categories at all. Its total still prints a count of 0 and five zero amounts.
    dm->quCategories()->SetRowFilter([](const TMemoryTable&, int) { return false; });
    dm->quCategories()->SetFiltered(true);
    const QStringList summary =
        PdfLines(report::CategoryReport(*dm, TReportKind::Summary, report::MonthPeriod(QDate(2030, 1, 1))));
    EXPECT_TRUE(summary.contains(QStringLiteral("Total: 0 0.00 0.00 0.00 0.00 0.00")))
        << summary.join(u'\n').toStdString();
}

// A category name too wide for its column is cut and ends in an ellipsis, a long note wraps onto
// more lines, and an amount is never cut.
TEST_F(ReportTest, LongTextsAreElidedOrWrappedWithinTheirColumn) {
    SKIP_WITHOUT_PDFTOTEXT();
    TReport r = report::TransactionsReport(*dm->tmTransactions(), QStringLiteral("Transactions"), QString());
    const QString longName = QStringLiteral("Extraordinarily-long-category-name-XYZ");
    const QString longNote = QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo "
                                            "lima mike november oscar papa quebec romeo sierra tango");
    // 123456780000 ten-thousandths is 12,345,678.00.
    r.Rows = {Row({QDate(2024, 3, 1), longName, longNote, QVariant(), qint64(123456780000)})};
    const QStringList lines = PdfLines(r);
    const QString all = lines.join(u'\n');
    EXPECT_FALSE(all.contains(longName)) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Extraordinar"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("\u2026"))) << all.toStdString();
    // The note wraps: every word is printed, on more than one line.
    for (const QString& word : longNote.split(u' '))
        EXPECT_TRUE(all.contains(word)) << word.toStdString();
    // The first twelve words of the note together would fit only if the note were not wrapped at
    // that width.
    EXPECT_FALSE(
        all.contains(QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima")));
    // The amount is whole.
    EXPECT_TRUE(all.contains(QStringLiteral("12,345,678.00"))) << all.toStdString();
}

// The cells of every table row of an exported document, blanks squeezed, empty cells left out.
QStringList HtmlRows(const QString& file) {
    // Returns the table rows as text, one string per row, with the non-empty cell texts joined by
    // single spaces.
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    QStringList rows;
    // Only tables that are direct children of the root frame are read. A table nested inside
    // another frame would be missed.
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            for (int r = 0; r < table->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    // cellAt returns the whole merged cell for every column it covers. Keeping it
                    // only at its own first column reads its text once.
                    if (cell.column() != c)
                        continue; // part of a merged cell
                    QTextCursor cursor = cell.firstCursorPosition();
                    // Selecting from the cell's first to its last cursor position takes all of the
                    // cell's text, across every paragraph in it.
                    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                    const QString text = cursor.selectedText().simplified();
                    if (!text.isEmpty())
                        cells << text;
                }
                rows << cells.join(u' ');
            }
    return rows;
}

// Returns nullopt when unzip is missing or fails, so the test can skip the ODT half. Otherwise it
// returns one string per table row, built the same way as HtmlRows.
std::optional<QStringList> OdtRows(const QString& file) {
    QProcess unzip;
    // unzip -p writes the member content.xml to standard output and extracts no files.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("content.xml")});
    if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return std::nullopt;
    // name() is the local name without the namespace prefix. That is why "table-row" and
    // "table-cell" match, while "covered-table-cell" placeholders for merged cells are ignored.
    QXmlStreamReader xml(unzip.readAllStandardOutput());
    QStringList rows, cells;
    QString cell;
    // Counts open table-cell elements, so text outside cells, such as headings between tables, is
    // not collected.
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"table-row")
            cells.clear();
        else if (xml.isStartElement() && xml.name() == u"table-cell")
            cell.clear(), ++depth;
        else if (xml.isCharacters() && depth > 0)
            cell += xml.text();
        else if (xml.isEndElement() && xml.name() == u"table-cell") {
            --depth;
            if (!cell.simplified().isEmpty())
                cells << cell.simplified();
        } else if (xml.isEndElement() && xml.name() == u"table-row")
            rows << cells.join(u' ');
    }
    return rows;
}

// The same Categories report, exported to HTML and to ODT, must give exactly the expected table
// rows and nothing else. Unlike the PDF check, this includes every "Group:" header and Unused's
// zero group total. Titles and the period lie outside the tables.
TEST_F(ReportTest, HtmlAndOdtHoldTheSameRowsAndSums) {
    const TReport r = report::CategoryReport(*dm, TReportKind::Categories, report::MonthPeriod(QDate(2024, 3, 1)));
    const QStringList expected = {
        QStringLiteral("Category Count In Out YTD In YTD Out YTD Net"),
        QStringLiteral("Type: Unknown"),
        QStringLiteral("Group:"),
        QStringLiteral("Unknown 1 5.00 5.00 5.00"),
        QStringLiteral("Total by group: 1 0.00 5.00 0.00 5.00 5.00"),
        QStringLiteral("Total by type: 1 0.00 5.00 0.00 5.00 5.00"),
        QStringLiteral("Type: Income"),
        QStringLiteral("Group:"),
        QStringLiteral("Salary 1,234.50 1,234.50"),
        QStringLiteral("Total by group: 0 0.00 0.00 1,234.50 0.00 1,234.50"),
        QStringLiteral("Total by type: 0 0.00 0.00 1,234.50 0.00 1,234.50"),
        QStringLiteral("Type: Expense"),
        QStringLiteral("Group:"),
        QStringLiteral("Unused"),
        QStringLiteral("Total by group: 0 0.00 0.00 0.00 0.00 0.00"),
        QStringLiteral("Group: Home"),
        QStringLiteral("Food 2 30.00 40.00 30.00 100.00 70.00"),
        QStringLiteral("Total by group: 2 30.00 40.00 30.00 100.00 70.00"),
        QStringLiteral("Total by type: 2 30.00 40.00 30.00 100.00 70.00"),
        QStringLiteral("Grand total: 3 30.00 45.00 1,264.50 105.00 1,159.50"),
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString html = dir.filePath(QStringLiteral("r.html"));
    report::WriteReport(r, html, report::TExportFormat::Html, QPageSize(QPageSize::Letter), kPrintedAt, us);
    EXPECT_EQ(HtmlRows(html), expected);

    const QString odt = dir.filePath(QStringLiteral("r.odt"));
    report::WriteReport(r, odt, report::TExportFormat::Odt, QPageSize(QPageSize::Letter), kPrintedAt, us);
    const auto rows = OdtRows(odt);
    // The skip comes after the HTML comparison, so that half still counts when unzip is absent.
    if (!rows)
        GTEST_SKIP() << "unzip is not installed";
    EXPECT_EQ(*rows, expected);
}

TEST_F(ReportTest, UnwritableTargetIsAnErrorAndLeavesNoFile) {
    const TReport r = report::CategoryReport(*dm, TReportKind::Summary, QString());
    // The folder does not exist, so the PDF cannot be created there.
    const QString target = dir.filePath(QStringLiteral("missing/folder/r.pdf"));
    // This overload takes no print time or locale. Failure must surface as TFileWriteError, not as
    // a silent return.
    EXPECT_THROW(report::WriteReport(r, target, report::TExportFormat::Pdf, QPageSize(QPageSize::A4)), TFileWriteError);
    EXPECT_FALSE(QFile::exists(target));
}

// The same date prints with each locale's day and month order and separators, always with a
// four-digit year. For TransactionsPeriod, an empty first argument with false gives the month plus
// any search text in quotes. With true it gives the single date. A non-empty first argument is
// returned unchanged, whatever the date or search text.
TEST(ReportFormat, DatesHaveFourDigitYears) {
    const struct {
        QLocale locale;
        QString text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("3/4/2011")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("04/03/2011")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("04.03.2011")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report::FourDigitYearDate(QDate(2011, 3, 4), c.locale), c.text) << c.locale.name().toStdString();
    EXPECT_EQ(report::MonthPeriod(QDate(2024, 5, 1), QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("May, 2024"));
    EXPECT_EQ(report::TransactionsPeriod(QString(), false, QDate(2024, 5, 3), QStringLiteral("food"),
                                         QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("May, 2024, search for \"food\""));
    EXPECT_EQ(report::TransactionsPeriod(QString(), true, QDate(2024, 5, 3), QString(),
                                         QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("5/3/2024"));
    EXPECT_EQ(report::TransactionsPeriod(QStringLiteral("Food 5/1/2024 - 5/31/2024"), false, QDate(2024, 5, 3),
                                         QStringLiteral("x")),
              QStringLiteral("Food 5/1/2024 - 5/31/2024"));
}

// The United States, Canada and Mexico get Letter; the other locales listed get A4.
TEST(ReportFormat, PaperFollowsTheLocale) {
    const struct {
        QLocale locale;
        QPageSize::PageSizeId paper;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QPageSize::Letter},
        {QLocale(QLocale::French, QLocale::Canada), QPageSize::Letter},
        {QLocale(QLocale::Spanish, QLocale::Mexico), QPageSize::Letter},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QPageSize::A4},
        {QLocale(QLocale::German, QLocale::Germany), QPageSize::A4},
        {QLocale(QLocale::Japanese, QLocale::Japan), QPageSize::A4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report::DefaultPageSize(c.locale).id(), c.paper) << c.locale.name().toStdString();
}

} // namespace
