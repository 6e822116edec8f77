/*
 * Drives the command-line program through undo-import and the pattern listing, checking exit codes
 * and printed text. Before each test the fixture adds an expense category, Groceries. Import runs
 * the import command on a data file with month-day-year dates, and Count lists every 2024
 * transaction as CSV. The main test builds one hand-entered row and two import batches. It then
 * removes the batches newest first and by number, checking the remaining row count after each
 * step.
 */
#include "cli_runner.h"
#include "store/database.h"

#include <gtest/gtest.h>

using namespace clitest;

namespace {

QString Data(const char* name) {
    return QStringLiteral(QUILLFEN_CLI_DATA "/") + QString::fromLatin1(name);
}

class CliUndoImport : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        Ok(Args("add-category --name Groceries --type expense"));
    }
    Result Import(const char* file) {
        return Ok({QStringLiteral("import"), Data(file), QStringLiteral("--date-order"), QStringLiteral("mdy")});
    }
    int Count() {
        const QString listed = Ok(Args("list --from 2024-01-01 --to 2024-12-31 --csv")).out;
        // Counts newline characters and drops one for the header: a header plus ten rows, each
        // ending in a newline, gives 11 - 1 = 10.
        return static_cast<int>(listed.count(u'\n')) - 1;
    }
};

} // namespace

TEST_F(CliUndoImport, RemovesExactlyTheRowsOfOneImportAfterConfirmation) {
    Ok(Args("add --date 2024-03-05 --type expense --amount 12.50 --notes by-hand"));
    Import("statement.qif"); // 5 rows
    Import("card.ofx");      // 4 rows (the card's payment is skipped)
    ASSERT_EQ(Count(), 1 + 5 + 4);

    const QString listing = Ok(Args("undo-import --list --csv")).out;
    const QStringList lines = listing.split(u'\n', Qt::SkipEmptyParts);
    // A header plus one line per batch, newest first: batch 2 (the card file, four rows) sits
    // above batch 1.
    ASSERT_EQ(lines.size(), 3) << listing.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Batch,Imported,Rows,File"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",4,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("card.ofx"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1,"))) << lines[2].toStdString();

    // Without --yes nothing happens.
    const Result refused = Run(Args("undo-import"));
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--yes"))) << refused.err.toStdString();
    EXPECT_EQ(Count(), 10);

    // The last import.
    EXPECT_EQ(Ok(Args("undo-import --yes")).out, QStringLiteral("deleted 4 transactions of import batch 2\n"));
    // 10 - 4 = 6: the hand-entered row and the five statement rows remain.
    EXPECT_EQ(Count(), 6);
    // A batch by number; one that is gone is refused.
    EXPECT_EQ(Run(Args("undo-import 2 --yes")).code, 1);
    EXPECT_EQ(Ok(Args("undo-import 1 --yes")).out, QStringLiteral("deleted 5 transactions of import batch 1\n"));
    const QString left = Ok(Args("list --from 2024-01-01 --to 2024-12-31 --csv")).out;
    // 6 - 5 = 1, and that row is the hand-entered one, found by its notes.
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(left.contains(QStringLiteral("by-hand"))) << left.toStdString();
    EXPECT_EQ(Run(Args("undo-import --yes")).code, 1); // nothing left to undo

    // The same file can be imported again afterwards: its rows are no duplicates any more.
    EXPECT_TRUE(Import("card.ofx").out.contains(QStringLiteral("4")));
    // 1 + 4 = 5 rows after the second card import.
    EXPECT_EQ(Count(), 5);
}

TEST_F(CliUndoImport, BadArgumentsAreRefused) {
    // A non-number, zero, two batch numbers, and a number together with --list must each end with
    // code 1 and an error message.
    for (const char* args :
         {"undo-import x --yes", "undo-import 0 --yes", "undo-import 1 2 --yes", "undo-import 1 --list"}) {
        const Result r = Run(Args(args));
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_FALSE(r.err.isEmpty()) << args;
    }
}

TEST_F(CliUndoImport, PatternsAreListedInTheOrderTheyAreTried) {
    {
        // Writes two patterns straight into the file, with the same vorder and category 1. The
        // block ends db's lifetime before the command reads the file.
        store::Database db;
        db.Open(budget, QString());
        for (const char* pattern : {"SHOP XYZ", "ALDI"})
            db.Prepare(QStringLiteral("INSERT INTO catimle (patterntype, pattern, catid, vorder) VALUES (0, :p, 1, 0)"))
                .Bind(":p", QString::fromLatin1(pattern))
                .Exec();
    }
    // Both rows share vorder 0, and the expected listing puts them in Id order, numbering the
    // Order column from 1.
    EXPECT_EQ(Ok(Args("patterns --csv")).out,
              QStringLiteral("Order,Pattern,Category,Id\n1,SHOP XYZ,Groceries,1\n2,ALDI,Groceries,2\n"));
}
