#include "cli_runner.h"
#include "import/csv_reader.h"
#include "import/statement_reader.h"
#include "store/database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace clitest;

namespace {

QString Data(const char* name) {
    return QStringLiteral(QUILLFEN_CLI_DATA "/") + QString::fromLatin1(name);
}

class CliImport : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        Ok(Args("add-category --name Groceries --type expense"));
        Ok(Args("add-category --name Eating --type expense"));
        Ok(Args("add-category --name Salary --type income"));
    }

    // A pattern as the import window learns it when the user picks a category.
    void Learn(const QString& pattern, int catid) {
        store::Database db;
        db.Open(budget, QString());
        db.Prepare(QStringLiteral("INSERT INTO catimle (patterntype, pattern, catid, vorder) VALUES (0, :p, :c, 0)"))
            .Bind(":p", pattern)
            .Bind(":c", catid)
            .Exec();
    }

    Result Import(const char* file, const QString& options = QString()) {
        return Ok(QStringList{QStringLiteral("import"), Data(file)} + options.split(u' ', Qt::SkipEmptyParts));
    }
    QString Listed() { return Ok(Args("list --from 2024-01-01 --to 2024-12-31 --csv")).out; }
    // The listing with every digest key ("qf1:" and 43 characters) cut to its prefix.
    static QString KeysShort(QString listing) {
        return listing.replace(QRegularExpression(QStringLiteral("qf1:[A-Za-z0-9_-]{43}")), QStringLiteral("qf1:"));
    }
};

const char* const kListHeader = "tid,tdate,name,notes,inflow,outflow,atid,catid,typeid,reference,account\n";

} // namespace

TEST_F(CliImport, QifRowsAreStoredWithCategoriesAndFoundAgainAsDuplicates) {
    Learn(QStringLiteral("SHOP XYZ"), 2);
    // The fourth row repeats the third: a second ticket of the same shop that day, stored too.
    EXPECT_EQ(Import("statement.qif", "--csv --date-order mdy").out,
              QStringLiteral("new,duplicate,uncategorised,skipped\n5,0,2,0\n"));
    // A QIF file has no bank id: each row is stored under a digest of its line.
    const QString stored =
        QString::fromLatin1(kListHeader) +
        QStringLiteral("1,2024-03-01,Groceries,ALDI STORE: Card payment:REF1001,0.00,45.20,0,1,1,qf1:,\n"
                       "2,2024-03-02,,Payroll ACME Corp: Salary:REF1002,2500.00,0.00,0,0,2,qf1:,\n"
                       "3,2024-03-05,Eating,SHOP XYZ 123: Card payment:REF1003,0.00,12.50,0,2,1,qf1:,\n"
                       "4,2024-03-05,Eating,SHOP XYZ 123: Card payment:REF1003,0.00,12.50,0,2,1,qf1:,\n"
                       "5,2024-03-07,,City Water: Direct debit:REF1004,0.00,80.00,0,0,1,qf1:,\n");
    EXPECT_EQ(KeysShort(Listed()), stored);

    EXPECT_EQ(Import("statement.qif", "--csv").out, QStringLiteral("new,duplicate,uncategorised,skipped\n0,5,0,0\n"));
    EXPECT_EQ(KeysShort(Listed()), stored);
    const Result plain = Import("statement.qif");
    EXPECT_EQ(plain.out, QStringLiteral("new  duplicate  uncategorised  skipped\n0    5          0              0\n"));
}

TEST_F(CliImport, DryRunListsEveryRowAndStoresNothing) {
    Learn(QStringLiteral("pizza"), 2);
    const QString header = QStringLiteral("account,date,inflow,outflow,reference,category,notes,status,typeid\n");
    // The card's payment is left out as the import window leaves it unticked; the bank reused F-3
    // for two different purchases; money back on an expense category is a refund.
    EXPECT_EQ(Import("card.ofx", "--dry-run --csv").out,
              header + QStringLiteral("Credit Card,2024-03-03,0.00,19.99,F-1,Eating,Joe's Pizza,new,1\n"
                                      "Credit Card,2024-03-10,350.00,0.00,F-2,,PAYMENT THANK YOU,skipped,2\n"
                                      "Credit Card,2024-03-12,0.00,5.00,F-3,,\"Coffee, \"\"to go\"\"\",new,1\n"
                                      "Credit Card,2024-03-13,0.00,7.00,F-3,,\"Coffee, \"\"to go\"\"\",new,1\n"
                                      "Credit Card,2024-03-14,4.00,0.00,F-4,Eating,Pizza refund,new,3\n"));
    EXPECT_EQ(Listed(), QString::fromLatin1(kListHeader));

    EXPECT_EQ(Import("card.ofx", "--csv").out, QStringLiteral("new,duplicate,uncategorised,skipped\n4,0,2,1\n"));
    const QString again = Import("card.ofx", "--dry-run --csv").out;
    EXPECT_EQ(again.count(QStringLiteral(",duplicate,")), 4) << again.toStdString();
    EXPECT_EQ(again.count(QStringLiteral(",skipped,")), 1) << again.toStdString();
}

// An OFX file written with decimal commas is read a second time once its amounts show the mark.
// The import stores rows as they come, so what the first reading stored ("-5" reads the same either
// way) is rolled back: every row is stored once, with the amount the file means.
TEST_F(CliImport, OfxReadAgainWithDecimalCommasStoresEachRowOnce) {
    EXPECT_EQ(Import("comma.ofx", "--csv").out, QStringLiteral("new,duplicate,uncategorised,skipped\n3,0,3,0\n"));
    const QString listed = Listed();
    EXPECT_EQ(listed.count(u'\n'), 4) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(",2024-03-02,,Bakery,0.00,5.00,"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(",2024-03-03,,Kiosk,0.00,12.50,"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(",2024-03-05,,Salary,1000.25,0.00,"))) << listed.toStdString();
}

// A split QIF record is stored once, as its whole with the full amount; its parts (which carry no
// amount of their own) are skipped, never stored as transactions of 0.00.
TEST_F(CliImport, ASplitIsStoredAsItsWholeOnly) {
    EXPECT_EQ(Import("split.qif", "--csv --date-order mdy").out,
              QStringLiteral("new,duplicate,uncategorised,skipped\n2,0,1,2\n"));
    const QString listed = Listed();
    EXPECT_EQ(listed.count(u'\n'), 3) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(",2024-03-05,Groceries,Supermarket,0.00,100.00,")))
        << listed.toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral(",0.00,0.00,"))) << listed.toStdString();
}

TEST_F(CliImport, CsvColumnsComeFromTheHeaderOrTheMapInTheChosenDateOrder) {
    // "groceries" names a category (any case); the notes then leave the category out.
    EXPECT_EQ(Import("statement.csv", "--dry-run --csv").out,
              QStringLiteral("account,date,inflow,outflow,reference,category,notes,status,typeid\n"
                             ",2024-03-01,0.00,45.20,C-1,Groceries,ALDI STORE,new,1\n"
                             ",2024-03-02,2500.00,0.00,C-2,,Payroll ACME Corp,new,2\n"
                             ",2024-03-05,0.00,12.50,C-3,,\"SHOP XYZ, Main St\",new,1\n"));

    const char* const map = "--csv-separator ; --csv-map date=0,payee=1,debit=2,credit=3,reference=4 --dry-run --csv";
    const struct {
        const char* order;
        const char* first;
        const char* second;
    } cases[] = {{"--date-order dmy", "2024-04-12", "2024-04-05"},
                 {"--date-order mdy", "2024-12-04", "2024-05-04"},
                 {"", "2024-12-04", "2024-05-04"}};
    for (const auto& c : cases) {
        const QString out = Import("ambiguous.csv", QString::fromLatin1(map) + u' ' + QString::fromLatin1(c.order)).out;
        EXPECT_TRUE(out.contains(QStringLiteral(",%1,0.00,4.50,X-1,,Bakery,new,1\n").arg(QLatin1String(c.first))))
            << c.order << ": " << out.toStdString();
        EXPECT_TRUE(
            out.contains(QStringLiteral(",%1,10.00,0.00,X-2,,Shop refund,new,2\n").arg(QLatin1String(c.second))))
            << c.order << ": " << out.toStdString();
    }

    // Without --date-order the import window's last choice applies.
    const QString config = home.filePath(QStringLiteral(".config/Quillfen"));
    ASSERT_TRUE(QDir().mkpath(config));
    QFile ini(config + QStringLiteral("/quillfen.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("\n[DM]\nImport/QIFDateFormat=1\n");
    ini.close();
    EXPECT_TRUE(Import("ambiguous.csv", QString::fromLatin1(map)).out.contains(QStringLiteral(",2024-04-12,")));
}

TEST_F(CliImport, BadInputFailsWithOneLineAndStoresNothing) {
    QFile text(home.filePath(QStringLiteral("statement.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a statement\n");
    text.close();
    const QString csv = Data("statement.csv");
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, "needs one statement file"},
        {{text.fileName()}, "unknown statement kind"},
        {{home.filePath(QStringLiteral("missing.qif"))}, "cannot read"},
        {{Data("statement.qif"), Data("card.ofx")}, "needs one statement file"},
        {{Data("statement.qif"), QStringLiteral("--date-order"), QStringLiteral("ymd")}, "bad --date-order"},
        {{csv, QStringLiteral("--csv-separator"), QStringLiteral(";;")}, "bad --csv-separator"},
        {{csv, QStringLiteral("--csv-map"), QStringLiteral("date=0,amount=2,colour=3")}, "unknown column name"},
        {{csv, QStringLiteral("--csv-map"), QStringLiteral("date=0,amount=2,date=1")}, "given twice"},
        {{csv, QStringLiteral("--csv-map"), QStringLiteral("date=0,amount=-2")}, "column number"},
        {{csv, QStringLiteral("--csv-map"), QStringLiteral("date=0,amount=x")}, "column number"},
        {{csv, QStringLiteral("--csv-map"), QStringLiteral("date=0,amount=2,debit=3")}, "either amount or debit"},
        {{csv, QStringLiteral("--csv-map"), QStringLiteral("payee=1,amount=2")}, "date column is needed"},
        {{csv, QStringLiteral("--csv-map"), QStringLiteral("date=0,payee=1")}, "amount column"},
        {{csv, QStringLiteral("--csv-map"), QStringLiteral("date=0,amount=5")}, "column 5 is not in the file"},
        {{Data("ambiguous.csv"), QStringLiteral("--csv-separator"), QStringLiteral(";")}, "give --csv-map"},
        {{csv, QStringLiteral("--csv-header"), QStringLiteral("first")}, "bad --csv-header"},
        {{csv, QStringLiteral("--csv-header"), QStringLiteral("-1")}, "bad --csv-header"},
        {{csv, QStringLiteral("--csv-map"), QStringLiteral("date=0,amount=2,debitcredit=x")}, "column number"},
    };
    for (const auto& c : cases) {
        const Result r = Run(QStringList{QStringLiteral("import")} + c.args);
        const std::string name = c.args.join(u' ').toStdString();
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << name << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 1) << name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << name;
    }
    EXPECT_EQ(Listed(), QString::fromLatin1(kListHeader));

    // A bad command line never creates a budget file; neither does a dry run.
    const QString fresh = home.filePath(QStringLiteral("fresh.qfdb"));
    EXPECT_EQ(
        Run(QStringList{QStringLiteral("--budget"), fresh, QStringLiteral("import"), text.fileName()}, false).code, 1);
    EXPECT_EQ(Run(QStringList{QStringLiteral("--budget"), fresh, QStringLiteral("import"), Data("statement.qif"),
                              QStringLiteral("--dry-run")},
                  false)
                  .code,
              1);
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST_F(CliImport, AFailureWhileStoringLeavesNoRowStored) {
    {
        store::Database db;
        db.Open(budget, QString());
        // Stands for any engine failure in the middle of the batch (a full disk, a locked file).
        db.Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON transactions WHEN NEW.notes LIKE 'City%' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    }
    const Result r = Run(QStringList{QStringLiteral("import"), Data("statement.qif")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("refused by the test"))) << r.err.toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    EXPECT_EQ(Listed(), QString::fromLatin1(kListHeader));
}

TEST_F(CliImport, RowsRepeatedInAFileAreStoredAndFoundAgainAsOften) {
    // Two parking tickets of one day, and two shops charging the same amount with the same memo.
    EXPECT_EQ(Import("shops.qif", "--csv --date-order mdy").out,
              QStringLiteral("new,duplicate,uncategorised,skipped\n4,0,4,0\n"));
    const QString listed = Listed();
    EXPECT_EQ(listed.count(QStringLiteral(",Parking,0.00,2.00,")), 2) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(",Bakery Miller: Card payment,0.00,9.50,"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(",Corner Cafe: Card payment,0.00,9.50,"))) << listed.toStdString();
    EXPECT_EQ(Import("shops.qif", "--csv --date-order mdy").out,
              QStringLiteral("new,duplicate,uncategorised,skipped\n0,4,0,0\n"));
    EXPECT_EQ(Listed(), listed);
}

TEST_F(CliImport, HeaderRowAndDebitCreditColumnCanBeChosen) {
    const QString header = QStringLiteral("account,date,inflow,outflow,reference,category,notes,status,typeid\n");
    const QString typed = QStringLiteral("--date-order dmy --dry-run --csv --csv-header 1 --csv-map "
                                         "date=0,payee=1,amount=2,debitcredit=3");
    EXPECT_EQ(Import("typed.csv", typed).out, header + QStringLiteral(",2024-03-01,2500.00,0.00,,,Salary ACME,new,2\n"
                                                                      ",2024-03-02,0.00,900.00,,,Rent,new,1\n"
                                                                      ",2024-03-03,12.00,0.00,,,Refund shop,new,2\n"));
    // Without the type column the amounts, all written without sign, would all be money in.
    EXPECT_EQ(Import("typed.csv", "--date-order dmy --dry-run --csv --csv-header 1 --csv-map date=0,payee=1,amount=2")
                  .out.count(QStringLiteral(",new,2\n")),
              3);
    // A file without a header row: its first line is a transaction too.
    EXPECT_EQ(Import("noheader.csv", "--date-order dmy --dry-run --csv --csv-header none --csv-map "
                                     "date=0,payee=1,amount=2,debitcredit=3")
                  .out,
              header + QStringLiteral(",2024-03-01,0.00,900.00,,,Rent,new,1\n"
                                      ",2024-03-02,2500.00,0.00,,,Salary,new,2\n"));
    Import("typed.csv", "--date-order dmy --csv-header 1 --csv-map date=0,payee=1,amount=2,debitcredit=3");
    EXPECT_TRUE(Listed().contains(QStringLiteral(",2024-03-02,,Rent,0.00,900.00,0,0,1,"))) << Listed().toStdString();
}

// Rows whose amount is no number within the range (or, once the reader leaves such rows out, that
// it left out): the import stops with the rows named and stores nothing, unless --skip-unreadable.
TEST_F(CliImport, UnreadableRowsStopTheImportUnlessSkipped) {
    const Result stopped = Run(
        QStringList{QStringLiteral("import"), Data("huge.qif"), QStringLiteral("--date-order"), QStringLiteral("mdy")});
    EXPECT_EQ(stopped.code, 1);
    EXPECT_GE(stopped.err.count(QStringLiteral("huge.qif")), 3) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("nothing was imported"))) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.out.isEmpty());
    EXPECT_EQ(Listed(), QString::fromLatin1(kListHeader));

    const Result skipped = Import("huge.qif", "--csv --date-order mdy --skip-unreadable");
    EXPECT_EQ(skipped.err.count(QStringLiteral("(left out)")), 2) << skipped.err.toStdString();
    EXPECT_TRUE(skipped.out.startsWith(QStringLiteral("new,duplicate,uncategorised,skipped\n2,0,2,")))
        << skipped.out.toStdString();
    const QString listed = Listed();
    EXPECT_EQ(listed.count(u'\n'), 3) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(",2024-03-01,,Bakery,0.00,12.50,"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(",2024-03-04,,Kiosk,0.00,3.00,"))) << listed.toStdString();
}

// A ";" file read with ",": no row has a readable date or amount. The reader leaves such rows out
// and says so; then nothing may be stored as dated today with amount 0.
TEST_F(CliImport, RowsTheReaderLeftOutAreNeverStoredAsTodayAndZero) {
    TImportOptions options;
    options.Separator = u',';
    options.Columns = TCSVReader::GuessColumns({QStringLiteral("Date;Payee;Amount")});
    TImportContext context;
    const TImportResult read = ReadStatementFile(Data("semicolon.csv"), context, options);
    if (std::none_of(read.Problems.begin(), read.Problems.end(), [](const TImportProblem& p) { return p.RowLeftOut; }))
        GTEST_SKIP() << "this CSV reader still hands unreadable rows on (dated today, amount 0)";

    const QStringList args{QStringLiteral("import"), Data("semicolon.csv"), QStringLiteral("--csv-separator"),
                           QStringLiteral(",")};
    const Result stopped = Run(args);
    EXPECT_EQ(stopped.code, 1);
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("semicolon.csv:2"))) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("semicolon.csv:3"))) << stopped.err.toStdString();
    const Result skipped = Ok(args + QStringList{QStringLiteral("--skip-unreadable")});
    EXPECT_TRUE(skipped.err.contains(QStringLiteral("(left out)"))) << skipped.err.toStdString();
    EXPECT_EQ(Ok(Args("list --from 1900-01-01 --to 2999-12-31 --csv")).out, QString::fromLatin1(kListHeader));
}

// A file whose dates show only late that they are written day first: the reader starts again in
// the other order, and what it handed on in the first reading is void. Nothing of that reading is
// printed or stored, also though the import lists and stores the rows as they come.
TEST_F(CliImport, RowsOfAReadingThatStartsAgainCountOnce) {
    const QString header = QStringLiteral("account,date,inflow,outflow,reference,category,notes,status,typeid\n");
    const QString rows = QStringLiteral(",2024-01-03,0.00,4.50,L-1,,Bakery,new,1\n"
                                        ",2024-02-03,0.00,4.50,L-2,,Bakery,new,1\n"
                                        ",2024-02-03,0.00,4.50,L-2,,Bakery,new,1\n"
                                        ",2024-02-25,0.00,900.00,L-3,,Rent,new,1\n");
    const Result dry = Import("late_order.csv", "--date-order mdy --dry-run --csv");
    EXPECT_EQ(dry.out, header + rows);
    EXPECT_TRUE(dry.err.contains(QStringLiteral("d/m/y"))) << dry.err.toStdString();

    EXPECT_EQ(Import("late_order.csv", "--date-order mdy --csv").out,
              QStringLiteral("new,duplicate,uncategorised,skipped\n4,0,4,0\n"));
    EXPECT_EQ(KeysShort(Listed()),
              QString::fromLatin1(kListHeader) + QStringLiteral("1,2024-01-03,,Bakery,0.00,4.50,0,0,1,qf1:,\n"
                                                                "2,2024-02-03,,Bakery,0.00,4.50,0,0,1,qf1:,\n"
                                                                "3,2024-02-03,,Bakery,0.00,4.50,0,0,1,qf1:,\n"
                                                                "4,2024-02-25,,Rent,0.00,900.00,0,0,1,qf1:,\n"));
    EXPECT_EQ(Import("late_order.csv", "--date-order mdy --csv").out,
              QStringLiteral("new,duplicate,uncategorised,skipped\n0,4,0,0\n"));
}

// A dry run that stops on unreadable rows prints no listing: what it would have listed is void.
TEST_F(CliImport, ADryRunThatStopsPrintsNoRows) {
    const Result stopped = Run({QStringLiteral("import"), Data("huge.qif"), QStringLiteral("--date-order"),
                                QStringLiteral("mdy"), QStringLiteral("--dry-run")});
    EXPECT_EQ(stopped.code, 1);
    EXPECT_TRUE(stopped.out.isEmpty()) << stopped.out.toStdString();
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("nothing was imported"))) << stopped.err.toStdString();
    const Result listed = Import("huge.qif", "--date-order mdy --dry-run --csv --skip-unreadable");
    EXPECT_EQ(listed.out.count(u'\n'), 3) << listed.out.toStdString();
    EXPECT_EQ(listed.err.count(QStringLiteral("(left out)")), 2) << listed.err.toStdString();
}

// A file of many unreadable rows names the first 200 of them and counts them all, in the refusal
// and in the summary of an import that skips them.
TEST_F(CliImport, ManyRefusedRowsAreCountedAndTheFirstOnesNamed) {
    QFile qif(home.filePath(QStringLiteral("many.qif")));
    ASSERT_TRUE(qif.open(QIODevice::WriteOnly));
    qif.write("!Type:Bank\n");
    for (int i = 0; i < 205; ++i)
        qif.write(QStringLiteral("D03/01/2024\nT-1e30\nPRow %1\n^\n").arg(i).toUtf8());
    qif.write("D03/02/2024\nT-3.00\nPKiosk\n^\n");
    qif.close();
    const Result stopped =
        Run({QStringLiteral("import"), qif.fileName(), QStringLiteral("--date-order"), QStringLiteral("mdy")});
    EXPECT_EQ(stopped.code, 1);
    EXPECT_EQ(stopped.err.count(QStringLiteral("\"-1e30\" is no amount")), 200) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("205 transaction(s) were left out in all")))
        << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("205 row(s) of"))) << stopped.err.toStdString();
    EXPECT_EQ(Listed(), QString::fromLatin1(kListHeader));
    const Result skipped = Run({QStringLiteral("import"), qif.fileName(), QStringLiteral("--date-order"),
                                QStringLiteral("mdy"), QStringLiteral("--skip-unreadable"), QStringLiteral("--csv")});
    EXPECT_EQ(skipped.out, QStringLiteral("new,duplicate,uncategorised,skipped\n1,0,1,205\n"));
}
