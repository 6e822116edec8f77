/*
 * End-to-end tests of the CLI through CliTest: each test starts from an empty temporary home, runs
 * commands as separate processes, and checks exact standard output and CSV text, exit codes, and
 * one-line error messages. Some tests open the budget file directly with store::Database to plant
 * rows, triggers or values that no command accepts. These edits sit in their own block so the
 * database is closed before the CLI runs again.
 */
#include "app/version.h"
#include "store/database.h"
#include "cli_runner.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace clitest;

TEST_F(CliTest, MainPaths) {
    // The first category gets key 1.
    EXPECT_EQ(Ok(Args("add-category --name Food --type expense --group Home")).out, QStringLiteral("1\n"));
    Ok(Args("add-category --name Salary --type income"));
    EXPECT_TRUE(QFile::exists(budget));
    // The category is matched regardless of case ("food" finds Food). The notes, which hold a
    // blank, quotes and a comma, are appended as one argument, and the CSV quotes the cell and
    // doubles its quotes.
    Ok(Args("add --date 2024-03-01 --type expense --amount 100 --category food") << QStringLiteral("--notes")
                                                                                << QStringLiteral("said \"hi\", ok"));
    Ok(Args("add --date 2024-03-31 --type refund --amount 30 --category Food"));
    Ok(Args("add --date 2024-02-29 --type income --amount 1234.5 --category Salary"));
    // This April expense lies outside the March listings and totals.
    Ok(Args("add --date 2024-04-01 --type expense --amount 7"));

    EXPECT_EQ(Ok(Args("list --month 2024-03 --csv")).out,
              QStringLiteral("tid,tdate,name,notes,inflow,outflow,atid,catid,typeid,reference,account\n"
                             "1,2024-03-01,Food,\"said \"\"hi\"\", ok\",0.00,100.00,0,1,1,,\n"
                             "2,2024-03-31,Food,,30.00,0.00,0,1,3,,\n"));
    const Result range = Ok(Args("list --from 2024-02-29 --to 2024-03-01"));
    // Both ends are inclusive: 2024-02-29 and 2024-03-01 give two rows.
    EXPECT_EQ(range.out.count(u'\n'), 3); // header and two rows
    // Without --csv the listing is aligned, starting with the header.
    EXPECT_TRUE(range.out.startsWith(QStringLiteral("tid  tdate       name")));

    // Salary has no March transactions but still gets a row, with its February income in the
    // year-to-date columns.
    EXPECT_EQ(Ok(Args("summary --month 2024-03 --csv")).out,
              QStringLiteral("catid,ctypeid,groupname,name,tcount,inflow,outflow,inflowYTD,outflowYTD,YTDNet\n"
                             "1,1,Home,Food,2,30.00,100.00,30.00,100.00,70.00\n"
                             "2,2,,Salary,0,0.00,0.00,1234.50,0.00,1234.50\n"));
    // NetIncome is 30 - 100 = -70.00. RunningTotal is 1234.50 + 30 - 100 = 1164.50, since
    // everything up to March counts and the April expense does not.
    EXPECT_EQ(Ok(Args("totals --month 2024-03 --csv")).out,
              QStringLiteral("TotalIn,TotalOut,NetIncome,RunningTotal,ExpectedIn,ExpectedOut\n"
                             "30.00,100.00,-70.00,1164.50,0.00,0.00\n"));

    const QString out = home.filePath(QStringLiteral("march.csv"));
    Ok(Args("export-csv --month 2024-03 --out") << out);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The export starts with a UTF-8 byte order mark and ends lines with CR LF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Date,Category,Notes,In,Out\r\n"));
    // The header and the two March rows.
    EXPECT_EQ(bytes.count("\r\n"), 3);
    // The summary export overwrites the same file, so it is reopened to read the new contents.
    Ok(Args("export-csv --summary --month 2024-03 --out") << out);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The summary export writes the month as 2024/03.
    EXPECT_TRUE(f.readAll().contains("2024/03,Food,Home,1,2,30.00,100.00,30.00,100.00,70.00\r\n"));
}

TEST_F(CliTest, SchedulesDueAndProcessed) {
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Dates are relative to today, so the due occurrences do not depend on when the test runs.
    const QString twoWeeksAgo = QDate::currentDate().addDays(-14).toString(Qt::ISODate);
    Ok(Args("add-category --name Rent --type expense"));
    // A weekly schedule starting 14 days ago is due at -14, -7 and today.
    Ok(Args("add-schedule --kind weekly --type expense --amount 10 --category Rent --next") << twoWeeksAgo);
    // The held daily schedule and the random one add no due rows, as the count below shows.
    Ok(Args("add-schedule --kind daily --type expense --amount 1 --hold --next") << today);
    Ok(Args("add-schedule --kind random --type income --amount 1 --next") << today);
    const Result due = Ok(Args("due --csv"));
    EXPECT_EQ(due.out.count(u'\n'), 4) << due.out.toStdString(); // header and three weekly occurrences
    // Columns are schedule key, date, name, notes, inflow, outflow and type.
    EXPECT_TRUE(due.out.contains(QStringLiteral("1,") + twoWeeksAgo + QStringLiteral(",Rent,,0.00,10.00,1\n")));

    // Without --yes the approval is refused.
    const Result refused = Run(Args("process-due"));
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(Ok(Args("due --csv")).out, due.out); // nothing was stored

    Ok(Args("process-due --yes"));
    // Only the header is left because the next dates have moved past today.
    EXPECT_EQ(Ok(Args("due --csv")).out.count(u'\n'), 1);
    const Result listed = Ok(QStringList{QStringLiteral("list"), QStringLiteral("--from"), twoWeeksAgo,
                                         QStringLiteral("--to"), today, QStringLiteral("--csv")});
    // The three weekly occurrences were stored as transactions.
    EXPECT_EQ(listed.out.count(u'\n'), 4);
}

TEST_F(CliTest, BadInputFailsWithOneLineAndWritesNothing) {
    Ok(Args("add-category --name Food --type expense"));
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"add --date 2024-03-01 --type expense --amount 5 --category Nope", "unknown category"},
        {"add --date 2024-02-30 --type expense --amount 5", "bad date"},
        {"add --date 2024-03-01 --type expense --amount 5,5", "bad amount"},
        {"add --date 2024-03-01 --type expense --amount -5", "bad amount"},
        {"add --date 2024-03-01 --type gift --amount 5", "bad type"},
        {"add --date 2024-03-01 --type income --amount 5 --category Food", "is an expense category"},
        {"add --type expense --amount 5", "needs --date"},
        {"add-category --name food --type expense", "exists already"},
        {"add-schedule --next 2024-03-01 --kind fortnightly --type expense --amount 5", "bad kind"},
        {"list --month 2024-13", "bad month"},
        {"frobnicate", "unknown command"},
    };
    for (const auto& c : cases) {
        const Result r = Run(Args(c.args));
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << c.args << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 1) << c.args << ": " << r.err.toStdString();
        // A failing command prints nothing on standard output either.
        EXPECT_TRUE(r.out.isEmpty()) << c.args;
    }
    // Only the header: no transaction was stored.
    EXPECT_EQ(Ok(Args("list --month 2024-03 --csv")).out.count(u'\n'), 1);
    // The header and Food: no extra category was stored.
    EXPECT_EQ(Ok(Args("summary --month 2024-03 --csv")).out.count(u'\n'), 2);
}

TEST_F(CliTest, PasswordProtectedBudget) {
    // The budget is created protected before the CLI ever touches it.
    store::Database::CreateEmpty(budget, QStringLiteral("s3cret"));
    const QString good = home.filePath(QStringLiteral("good.txt"));
    const QString bad = home.filePath(QStringLiteral("bad.txt"));
    QFile g(good), b(bad);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("s3cret\n");
    g.close();
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("wrong\n");
    b.close();
    // The password file ends with a newline and is still accepted.
    Ok(QStringList{QStringLiteral("--password-file"), good, QStringLiteral("add-category"), QStringLiteral("--name"),
                   QStringLiteral("Food"), QStringLiteral("--type"), QStringLiteral("expense")});
    const Result wrong = Run(QStringList{QStringLiteral("--password-file"), bad, QStringLiteral("list"),
                                         QStringLiteral("--month"), QStringLiteral("2024-03")});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("wrong password"))) << wrong.err.toStdString();
    // Without a password file the protected budget cannot be opened either.
    EXPECT_EQ(Run(Args("list --month 2024-03")).code, 1);
}

TEST_F(CliTest, DefaultBudgetFileComesFromTheSettings) {
    // Without --budget the CLI uses the default file from the settings under the temporary HOME.
    Ok(Args("add-category --name Food --type expense"), false);
    const Result summary = Ok(Args("summary --month 2024-03 --csv"), false);
    EXPECT_TRUE(summary.out.contains(QStringLiteral(",Food,"))) << summary.out.toStdString();
    // b.qfdb was never created, so the default file is another one.
    EXPECT_FALSE(QFile::exists(budget));
}

TEST_F(CliTest, HelpAndVersionAnswerOnStandardOutput) {
    const struct {
        const char* args;
        const char* printed;
    } cases[] = {
        {"--help", "usage: quillfen-cli"},
        {"-h", "usage: quillfen-cli"},
        {"help", "usage: quillfen-cli"},
        {"add --help", "usage: quillfen-cli"},
        {"--version", "quillfen-cli " QUILLFEN_VERSION "\n"},
    };
    for (const auto& c : cases) {
        // Help and version work without any budget, and none is created.
        const Result r = Run(Args(c.args), false);
        EXPECT_EQ(r.code, 0) << c.args << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QString::fromLatin1(c.printed))) << c.args << ": " << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << c.args << ": " << r.err.toStdString();
    }
    EXPECT_TRUE(Run(Args("--help"), false).out.contains(QStringLiteral("--skip-unreadable")));
    EXPECT_FALSE(QFile::exists(budget));
}

TEST_F(CliTest, AmountsThatAreNoNumberWithinTheRangeAreRefusedAndNothingIsStored) {
    const struct {
        const char* amount;
        const char* message;
    } cases[] = {
        {"nan", "bad amount"},
        {"inf", "bad amount"},
        {"1e30", "bad amount"},
        {"99999999999999999999", "is not a number between -9999999999999 and 10000000000000"},
        {"10000000000000.01", "is not a number between"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"add --date 2024-03-01 --type income --amount",
                                    "add-schedule --next 2024-03-01 --kind monthly --type income --amount"}) {
            // Each amount is tried with both add and add-schedule.
            const Result r = Run(Args(command) << QString::fromLatin1(c.amount));
            const std::string name = std::string(command) + " " + c.amount;
            EXPECT_EQ(r.code, 1) << name;
            EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << name << ": " << r.err.toStdString();
            EXPECT_EQ(r.err.count(u'\n'), 1) << name << ": " << r.err.toStdString();
        }
    }
    // Neither command stored anything for the refused amounts.
    EXPECT_EQ(Ok(Args("list --month 2024-03 --csv")).out.count(u'\n'), 1);
    EXPECT_EQ(Ok(Args("due --csv")).out.count(u'\n'), 1);
    // The largest amount is one.
    Ok(Args("add --date 2024-03-01 --type income --amount 10000000000000"));
    // The upper bound itself is accepted, so the range is inclusive.
    EXPECT_TRUE(Ok(Args("list --month 2024-03 --csv")).out.contains(QStringLiteral(",10000000000000.00,0.00,")));
}

// Rows no entry path accepts today (older versions stored them), and sums that do not fit in 64 bits.
TEST_F(CliTest, TotalsTooLargeToCalculateAreAnErrorNeverANumber) {
    Ok(Args("add-category --name Lottery --type income"));
    {
        store::Database db;
        // The budget is opened directly with an empty password, because it was created without
        // one.
        db.Open(budget, QString());
        // Two March income rows of 6000000000000000000 each; their sum passes the 64-bit limit of
        // about 9.22e18.
        for (const char* day : {"2024-03-01", "2024-03-02"})
            db.Prepare(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid) "
                                      "VALUES (:d, 6000000000000000000, 0, 1, 2, 0)"))
                .Bind(":d", QString::fromLatin1(day))
                .Exec();
        // The lowest 64-bit value is written as a subtraction because 9223372036854775808 does not
        // fit a signed 64-bit literal.
        db.Execute(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid) "
                                  "VALUES ('2024-04-01', -9223372036854775807 - 1, 0, 0, 2, 0)"));
    }
    // Each command must fail with exactly this message and print no partial output.
    for (const char* command : {"summary --month 2024-03", "totals --month 2024-03", "summary --month 2024-04"}) {
        const Result r = Run(Args(command));
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_EQ(r.err, QStringLiteral("quillfen-cli: A total is too large to be calculated.\n")) << command;
        EXPECT_TRUE(r.out.isEmpty()) << command << ": " << r.out.toStdString();
    }
    // The rows themselves are shown as they are stored.
    const QString march = Ok(Args("list --month 2024-03 --csv")).out;
    // The stored value lists divided by 10000, e.g. 6000000000000000000 shows as
    // 600000000000000.00.
    EXPECT_EQ(march.count(QStringLiteral(",600000000000000.00,0.00,")), 2) << march.toStdString();
    EXPECT_TRUE(Ok(Args("list --month 2024-04 --csv")).out.contains(QStringLiteral(",-922337203685477.58,0.00,")));
}

TEST_F(CliTest, ProcessDueStoresTheWholeApprovalInOneCommitOrNothing) {
    const QDate today = QDate::currentDate();
    Ok(Args("add-schedule --kind weekly --type expense --amount 10 --next")
       << today.addDays(-14).toString(Qt::ISODate));
    Ok(Args("add-schedule --kind daily --type income --amount 1 --next") << today.addDays(-1).toString(Qt::ISODate));
    {
        store::Database db;
        db.Open(budget, QString());
        // Stands for any failure in the middle of the approval (a full disk, a locked file).
        db.Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON transactions WHEN NEW.inflow > 0 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    }
    const QString due = Ok(Args("due --csv")).out;
    EXPECT_EQ(due.count(u'\n'), 6) << due.toStdString(); // header, three weekly and two daily occurrences
    const Result failed = Run(Args("process-due --yes"));
    EXPECT_EQ(failed.code, 1);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("refused by the test"))) << failed.err.toStdString();
    // The schedules' due rows are exactly as before.
    EXPECT_EQ(Ok(Args("due --csv")).out, due); // no next date moved
    // Only the header: not even the expense occurrences were kept.
    EXPECT_EQ(Ok(QStringList{QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("2000-01-01"),
                             QStringLiteral("--to"), today.toString(Qt::ISODate), QStringLiteral("--csv")})
                  .out.count(u'\n'),
              1);
}

TEST_F(CliTest, AScheduleWithoutANextDateProposesNothing) {
    Ok(Args("add-schedule --kind daily --type expense --amount 3 --next 2024-03-01"));
    Ok(Args("add-schedule --kind weekly --type expense --amount 4 --next 2024-03-01"));
    {
        store::Database db;
        db.Open(budget, QString());
        // Schedule 1 gets no next date, and schedule 2 gets the date 1899-12-30.
        db.Execute(QStringLiteral("UPDATE schedule SET tnext = NULL WHERE atid = 1"));
        db.Execute(QStringLiteral("UPDATE schedule SET tnext = '1899-12-30' WHERE atid = 2"));
    }
    // Two rounds, so processing must leave nothing due and the second round must find nothing
    // either.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Ok(Args("due --csv")).out, QStringLiteral("atid,tdate,name,notes,inflow,outflow,typeid\n"));
        Ok(Args("process-due --yes"));
    }
    // No transaction was stored in any year.
    EXPECT_EQ(Ok(Args("list --from 1899-01-01 --to 2999-12-31 --csv")).out.count(u'\n'), 1);
}
