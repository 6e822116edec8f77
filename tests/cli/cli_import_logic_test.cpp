// The import's command-line logic without a process: the forms of the options and what the import
// says about the rows of a file.

#include "cli/cli_app.h"
#include "cli/cli_import.h"
#include "import/import_context.h"

#include <gtest/gtest.h>

// The header row reads "none" in any case as -2 and a plain digit string as that row number; every
// other form throws TCliError.
TEST(CliImportOptions, HeaderRowAndDebitCreditColumn) {
    const struct {
        const char* text;
        int row;
    } rows[] = {{"none", -2}, {"NONE", -2}, {"0", 0}, {"3", 3}};
    for (const auto& c : rows)
        EXPECT_EQ(cli_import::ParseHeaderRow(QString::fromLatin1(c.text)), c.row) << c.text;
    // An empty text, a sign (either way), a fraction and a word are all refused.
    for (const char* bad : {"", "x", "-1", "+1", "1.5", "auto"})
        EXPECT_THROW(cli_import::ParseHeaderRow(QString::fromLatin1(bad)), TCliError) << bad;

    const TCSVColumnMap map = cli_import::ParseCsvMap(QStringLiteral("date=0,payee=1,amount=2,debitcredit=7"));
    EXPECT_EQ(map.DebitCreditField, 7);
    EXPECT_EQ(map.AmountInField, 2);
    EXPECT_FALSE(map.TwoAmountFields);
    // HighestColumn counts the debit/credit column too, so 7 wins over amount's 2.
    EXPECT_EQ(cli_import::HighestColumn(map), 7);
    // Without a debitcredit entry the field stays -1.
    EXPECT_EQ(cli_import::ParseCsvMap(QStringLiteral("date=0,amount=2")).DebitCreditField, -1);
    // A name given twice throws, as with the other columns.
    EXPECT_THROW(cli_import::ParseCsvMap(QStringLiteral("date=0,amount=2,debitcredit=1,debitcredit=3")), TCliError);
}

// Rows the reader left out (their date or amount could not be read) and rows the import refused
// are the unreadable ones; what else the reader says is a warning.
TEST(CliImportReport, RowsLeftOutOrRefusedAreUnreadableTheRestWarnings) {
    // The number is the file's row, 0 for a remark about the whole file; the flag marks a row the
    // reader left out.
    const QList<TImportProblem> problems = {
        {3, QStringLiteral("\"x\" is no amount"), true},
        {0, QStringLiteral("The dates are written in the order d/m/y"), false},
        {7, QStringLiteral("The row has 2 field(s);\nthe chosen columns need 3."), false},
        {9, QStringLiteral("\"32/13/2024\" is no date"), true},
    };
    TImportContext context;
    const TParsedAccountPtr account = context.CreateAccount(QStringLiteral("s.csv"));
    std::vector<TImportRow> rows;
    // Two rows: the first is new, and the second is refused by the import with its own message.
    for (const bool refused : {false, true}) {
        auto PT = TParsedTransaction::Create(account);
        PT->SetDate(QDate(2024, 3, 1));
        PT->SetPayee(QStringLiteral("Lottery"));
        PT->SetAmountIn(refused ? 1e30 : 5);
        TImportRow row;
        row.Transaction = std::make_unique<TTransaction>();
        row.Transaction->ParsedTransaction = PT;
        row.Transaction->Date = PT->Date();
        row.Status = refused ? TImportStatus::Refused : TImportStatus::New;
        row.Message = refused ? QStringLiteral("too large") : QString();
        rows.push_back(std::move(row));
    }
    // Reader problems go in first, in their given order; refused rows follow.
    const cli_import::TRowReport report = cli_import::ReportRows(QStringLiteral("s.csv"), problems, rows);
    // A refused row has no file row, so it is named by its 1-based place in the list with its ISO
    // date and payee: here the second.
    EXPECT_EQ(report.Unreadable, (QStringList{QStringLiteral("s.csv:3: \"x\" is no amount"),
                                              QStringLiteral("s.csv:9: \"32/13/2024\" is no date"),
                                              QStringLiteral("s.csv: transaction 2 (2024-03-01 Lottery): too large")}));
    // Row 0 gets no number after the file name, and a line break in a message becomes a single
    // space.
    EXPECT_EQ(report.Warnings,
              (QStringList{QStringLiteral("s.csv: The dates are written in the order d/m/y"),
                           QStringLiteral("s.csv:7: The row has 2 field(s); the chosen columns need 3.")}));
}
