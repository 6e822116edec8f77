/*
 * Tests the data module's CSV export of transactions and category summaries. Fixture helpers add
 * categories and transactions, UpdateMonth and the refresh calls select what the views show, and
 * the export methods write that view to a file that ReadFile reads back. Expected output uses CRLF
 * line ends, a header row, the current locale's list separator and short date format, and a single
 * space for zero amounts.
 */
#include "budget_fixture.h"

#include <QFile>

using ExportTest = BudgetTest;

namespace {

// Returns an empty string when the file cannot be opened. Otherwise it strips a leading UTF-8 byte
// order mark and, if hadBom is given, records whether one was there.
QString ReadFile(const QString& name, bool* hadBom = nullptr) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = f.readAll();
    if (hadBom)
        *hadBom = bytes.startsWith("\xEF\xBB\xBF");
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

} // namespace

// A value is quoted when it holds a double quote, a line break or the current list separator, and
// inner quotes are doubled. With the default ',' a semicolon needs no quotes, but after
// SetCsvListSeparator(';') it does.
TEST_F(ExportTest, QuotingRule) {
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\r\nlines"), QStringLiteral("\"two\r\nlines\"")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("a;b"), QStringLiteral("a;b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dm->PrepareCSVValue(c.in), c.out) << c.in.toStdString();
    dm->SetCsvListSeparator(u';');
    EXPECT_EQ(dm->PrepareCSVValue(QStringLiteral("a;b")), QStringLiteral("\"a;b\""));
}

TEST_F(ExportTest, TransactionsFollowTheViewSortAndFilter) {
    const int food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
    // Category 77 does not exist in the file, so the "stale" row exports with an empty category.
    AddTransaction(QDate(2024, 3, 2), ttExpense, 0, 1234.5, food, QStringLiteral("said \"cheap\""));
    AddTransaction(QDate(2024, 3, 1), ttIncome, 20, 0, 0, QStringLiteral("line\nbreak"));
    AddTransaction(QDate(2024, 3, 3), ttExpense, 0, 3, 77, QStringLiteral("stale"));
    dm->UpdateMonth(QDate(2024, 3, 1));
    // The expected rows follow the outflow column from largest to smallest: 1234.50, then 3.00,
    // then the income row with no outflow.
    dm->SortMemoryDataset(QStringLiteral("outflow"), true);
    dm->RefreshTransactions();
    const int selected = dm->tmTransactions()->CurrentRow();
    const QString out = dir.filePath(QStringLiteral("t.csv"));
    dm->ExportTransactionsToFile(out);
    bool bom = false;
    // The export must write a byte order mark and keep the selected row of the transactions view
    // unchanged.
    EXPECT_EQ(ReadFile(out, &bom), QStringLiteral("Date,Category,Notes,In,Out\r\n"
                                                  "3/2/24,Food,\"said \"\"cheap\"\"\", ,\"1,234.50\"\r\n"
                                                  "3/3/24,,stale, ,3.00\r\n"
                                                  "3/1/24,,\"line\nbreak\",20.00, \r\n"));
    EXPECT_TRUE(bom);
    EXPECT_EQ(dm->tmTransactions()->CurrentRow(), selected);

    // A view filter narrows the export to the matching "stale" row.
    dm->SetViewFilter(veTransactions, QStringLiteral("stale"));
    dm->ExportTransactionsToFile(out);
    EXPECT_EQ(ReadFile(out), QStringLiteral("Date,Category,Notes,In,Out\r\n3/3/24,,stale, ,3.00\r\n"));

    // A month with no transactions exports only the header.
    dm->UpdateMonth(QDate(2024, 6, 1));
    dm->RefreshTransactions();
    dm->ExportTransactionsToFile(out);
    EXPECT_EQ(ReadFile(out), QStringLiteral("Date,Category,Notes,In,Out\r\n"));
}

TEST_F(ExportTest, SemicolonSeparatorWithAGermanLocale) {
    const QLocale previous;
    // The default locale is switched to German and restored right after the export, before any
    // check can fail, so later tests see the previous locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AddTransaction(QDate(2024, 3, 2), ttIncome, 1234.5, 0, 0, QStringLiteral("a;b, c"));
    dm->UpdateMonth(QDate(2024, 3, 1));
    dm->RefreshTransactions();
    const QString out = dir.filePath(QStringLiteral("de.csv"));
    dm->ExportTransactionsToFile(out);
    QLocale::setDefault(previous);
    // Under German the separator is ';' and the date is "02.03.24". The note is quoted because it
    // holds ';'.
    EXPECT_EQ(ReadFile(out), QStringLiteral("Date;Category;Notes;In;Out\r\n"
                                            "02.03.24;;\"a;b, c\";\"1.234,50\"; \r\n"));
}

// The summary has one row per category for the chosen month, plus year-to-date figures. Food's
// January expense of 100 appears only in YTD_Out, and its March refund of 30 appears in In.
// YTD_Net matches out minus in: 100 - 30 = 70. The row for category 55, which does not exist, has
// empty name, group and type.
TEST_F(ExportTest, CategorySummary) {
    const int food = AddCategory(QStringLiteral("Food"), ctExpenseCategory, QStringLiteral("Home"));
    AddTransaction(QDate(2024, 1, 5), ttExpense, 0, 100, food);
    AddTransaction(QDate(2024, 3, 5), ttRefund, 30, 0, food);
    AddTransaction(QDate(2024, 3, 6), ttExpense, 0, 2, 55);
    dm->UpdateMonth(QDate(2024, 3, 1));
    dm->RefreshCategories();
    const QString out = dir.filePath(QStringLiteral("s.csv"));
    dm->ExportCategoriesSummaryToFile(QDate(2024, 3, 1), out);
    EXPECT_EQ(ReadFile(out), QStringLiteral("Year/Month,Category,Group,Type,Count,In,Out,YTD_In,YTD_Out,YTD_Net\r\n"
                                            "2024/03,Food,Home,1,1,30.00, ,30.00,100.00,70.00\r\n"
                                            "2024/03,,,,1, ,2.00, ,2.00,2.00\r\n"));
}

// A path inside a missing folder makes the export throw std::runtime_error.
TEST_F(ExportTest, UnwritableFileIsReported) {
    EXPECT_THROW(dm->ExportTransactionsToFile(dir.filePath(QStringLiteral("missing/folder/t.csv"))),
                 std::runtime_error);
}
