// quillfen-cli's commands on schedules and the bulk delete of a date range, run as a user's script
// runs them.

#include "cli_runner.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace clitest;

namespace {

// Rent is an expense category and Salary an income one, so the type checks on schedules have both
// kinds to work with.
class CliScheduleTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        Ok(Args("add-category --name Rent --type expense"));
        Ok(Args("add-category --name Salary --type income"));
    }
    QString Backups() { return home.filePath(QStringLiteral("Documents/Quillfen/Backup")); }
    // Counts only files, so the folder missing and the folder empty both give 0.
    int BackupCount() { return static_cast<int>(QDir(Backups()).entryList(QDir::Files).size()); }
};

TEST_F(CliScheduleTest, ListEditAndDeleteSchedules) {
    // add-schedule prints the new schedule's key.
    EXPECT_EQ(Ok(Args("add-schedule --next 2024-03-01 --kind monthly --type expense --amount 700 --category Rent "
                      "--notes flat"))
                  .out,
              QStringLiteral("1\n"));
    // With no --category the name column stays empty, and an income puts 10 in inflow.
    Ok(Args(
        "add-schedule --next 2024-03-25 --end 2024-12-25 --kind every-two-months --type income --amount 10 --hold"));
    EXPECT_EQ(Ok(Args("list-schedules --csv")).out,
              QStringLiteral("atid,kind,tnext,tend,type,name,inflow,outflow,hold,notes\n"
                             "1,monthly,2024-03-01,,expense,Rent,0.00,700.00,0,flat\n"
                             "2,every-two-months,2024-03-25,2024-12-25,income,,10.00,0.00,1,\n"));

    // Only what is given changes; a changed type keeps the amount on its side.
    Ok(Args("edit-schedule 1 --amount 725.5 --kind weekly --end 2025-01-01 --hold"));
    // Changing schedule 2 to expense moves its 10.00 from inflow to outflow, and --no-end clears
    // tend.
    Ok(Args("edit-schedule 2 --type expense --category Rent --no-end --no-hold"));
    EXPECT_EQ(Ok(Args("list-schedules --csv")).out,
              QStringLiteral("atid,kind,tnext,tend,type,name,inflow,outflow,hold,notes\n"
                             "1,weekly,2024-03-01,2025-01-01,expense,Rent,0.00,725.50,1,flat\n"
                             "2,every-two-months,2024-03-25,,expense,Rent,0.00,10.00,0,\n"));

    Ok(Args("delete-schedule 1"));
    const QString left = Ok(Args("list-schedules --csv")).out;
    // The header plus the one remaining schedule.
    EXPECT_EQ(left.count(u'\n'), 2);
    EXPECT_TRUE(left.contains(QStringLiteral("\n2,")));
}

TEST_F(CliScheduleTest, BadInputIsRefusedAndChangesNothing) {
    Ok(Args("add-schedule --next 2024-03-01 --kind monthly --type expense --amount 700 --category Rent"));
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"edit-schedule 9 --amount 5", "no schedule 9"},
        {"edit-schedule x --amount 5", "bad schedule key"},
        {"edit-schedule --amount 5", "needs the key"},
        {"edit-schedule 1 --amount -5", "bad amount"},
        {"edit-schedule 1 --amount 99999999999999999", "is not a number between"},
        {"edit-schedule 1 --next 2024-02-30", "bad date"},
        {"edit-schedule 1 --kind fortnightly", "bad kind"},
        {"edit-schedule 1 --type income", "does not suit"},
        {"edit-schedule 1 --category Salary", "income category"},
        {"edit-schedule 1 --end 2024-05-01 --no-end", "not both"},
        {"delete-schedule 9", "no schedule 9"},
        {"delete --from 2024-01-01 --to 2024-12-31", "--yes"},
        {"delete --from 2024-12-31 --to 2024-01-01 --yes", "before"},
        {"delete --from 2024-13-01 --to 2024-12-31 --yes", "bad date"},
    };
    for (const auto& c : cases) {
        const Result r = Run(Args(c.args));
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.args << ": " << r.err.toStdString();
    }
    // After every refused line the schedule still has its original values.
    EXPECT_EQ(Ok(Args("list-schedules --csv")).out,
              QStringLiteral("atid,kind,tnext,tend,type,name,inflow,outflow,hold,notes\n"
                             "1,monthly,2024-03-01,,expense,Rent,0.00,700.00,0,\n"));
}

TEST_F(CliScheduleTest, BulkDeleteMakesTheBackupFirstUnlessTold) {
    // Three of these dates lie in 2024, including both ends of the year, so the range below is
    // inclusive at both ends.
    for (const char* date : {"2023-06-01", "2024-01-01", "2024-06-30", "2024-12-31", "2025-01-01"})
        Ok(Args("add --type expense --amount 1 --date") << QString::fromLatin1(date));
    // An empty range says so and writes nothing, not even a backup.
    EXPECT_EQ(Ok(Args("delete --from 2022-01-01 --to 2022-12-31 --yes")).out,
              QStringLiteral("no transactions between 2022-01-01 and 2022-12-31\n"));
    // No backup folder or file was made for the empty range.
    EXPECT_EQ(BackupCount(), 0);

    const Result r = Ok(Args("delete --from 2024-01-01 --to 2024-12-31 --yes"));
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("backup "))) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("deleted 3\n"))) << r.out.toStdString();
    EXPECT_EQ(BackupCount(), 1);
    // What is left is 2023-06-01 and 2025-01-01.
    EXPECT_EQ(Ok(Args("list --from 2023-01-01 --to 2025-12-31 --csv")).out.count(u'\n'), 3); // header + 2

    // With --no-backup only the count is printed and no backup file is added.
    EXPECT_EQ(Ok(Args("delete --from 2023-01-01 --to 2023-12-31 --yes --no-backup")).out,
              QStringLiteral("deleted 1\n"));
    EXPECT_EQ(BackupCount(), 1);
    // Only 2025-01-01 remains.
    EXPECT_EQ(Ok(Args("list --from 2023-01-01 --to 2025-12-31 --csv")).out.count(u'\n'), 2);
}

} // namespace
