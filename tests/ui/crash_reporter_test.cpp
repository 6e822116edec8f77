/*
 * Checks the crash reporter: WriteCrashReport writes a UTF-8 text file holding the time, the
 * program version and the error, and never replaces an earlier report; DescribeException turns a
 * caught exception into text; RunGuarded runs a dispatch and catches what escapes it. An escaped
 * error is shown once through the scripted prompt with an error icon and written as a report into
 * the data folder below the test home. Amount-range and overflow errors from the money code are
 * shown as their own message, and no report is written for them. Report counts are compared
 * against the count taken at the start of each test, because the shared data folder can already
 * hold reports from earlier tests.
 */
#include "scripted_prompt.h"
#include "test_environment.h"

#include "app/money.h"
#include "app/version.h"
#include "ui/crash_reporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

// Returns an empty string when the file cannot be opened, so a missing report makes the contains
// checks fail instead of stopping the test.
QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(CrashReport, HoldsTimeVersionAndErrorAndNeverOverwritesAnEarlierOne) {
    QTemporaryDir dir;
    // The folder does not exist yet: the report writer has to create the whole chain of folders
    // itself.
    const QString folder = dir.filePath(QStringLiteral("made/on/demand"));
    // A fixed time makes the file name predictable, and giving both reports the same second forces
    // the second one to take the numbered suffix.
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));

    const QString first = crash::WriteCrashReport(folder, QStringLiteral("disk I/O error: ünïcode"), when);
    const QString second = crash::WriteCrashReport(folder, QStringLiteral("another"), when);

    // The first report takes the plain name built from the time; the second one gets _1 added
    // before the extension.
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("crash_20240102_030405.txt"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("crash_20240102_030405_1.txt"));
    const QString text = ReadAll(first);
    EXPECT_TRUE(text.contains(QStringLiteral("Time: 2024-01-02T03:04:05"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Version: ") + QStringLiteral(QUILLFEN_VERSION)));
    // Reading the file back as UTF-8 and finding the accented letters shows that the report is
    // written in that encoding.
    EXPECT_TRUE(text.contains(QStringLiteral("Error: disk I/O error: ünïcode")));
    EXPECT_TRUE(ReadAll(second).contains(QStringLiteral("Error: another")));
}

TEST(CrashReport, UnwritableFolderGivesNoPath) {
    QTemporaryDir dir;
    // A plain file stands where a folder is needed, so the report folder below it can never be
    // created.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(crash::WriteCrashReport(blocker + QStringLiteral("/sub"), QStringLiteral("x")).isEmpty());
}

TEST(CrashReport, DescribesStandardAndOtherExceptions) {
    EXPECT_EQ(crash::DescribeException(std::make_exception_ptr(std::runtime_error("boom"))), QStringLiteral("boom"));
    // An exception that is not a std::exception, here an int, and an empty exception_ptr both fall
    // back to the same generic text.
    EXPECT_TRUE(crash::DescribeException(std::make_exception_ptr(42)).startsWith(QStringLiteral("unknown error")));
    EXPECT_TRUE(crash::DescribeException(nullptr).startsWith(QStringLiteral("unknown error")));
}

TEST(CrashReport, GuardedDispatchReportsAnEscapedErrorInTheDataFolderAndGoesOn) {
    ScriptedPrompt prompt;
    // The data folder is Documents/Quillfen below the test home, which is where RunGuarded writes
    // its reports.
    const QString dataFolder = testenv::Home() + QStringLiteral("/Documents/Quillfen");
    const int reportsBefore = QDir(dataFolder).entryList({QStringLiteral("crash_*.txt")}).size();

    // A dispatch that returns normally passes its result through and shows nothing.
    EXPECT_TRUE(crash::RunGuarded([] { return true; }));
    EXPECT_TRUE(prompt.messages.isEmpty());

    // The escaped error makes RunGuarded return false and show exactly one message that contains
    // the error's text.
    EXPECT_FALSE(crash::RunGuarded([]() -> bool { throw std::runtime_error("database is locked"); }));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("database is locked")));
    EXPECT_EQ(prompt.flagsShown[0], mb::ICONERROR);

    const QStringList reports = QDir(dataFolder).entryList({QStringLiteral("crash_*.txt")});
    ASSERT_EQ(reports.size(), reportsBefore + 1);
    // The message also names the report file, so the user can find the report.
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("crash_")));
}

TEST(CrashReport, ARefusedAmountOrATooLargeTotalIsShownAsItsMessageWithoutAReport) {
    ScriptedPrompt prompt;
    const QString dataFolder = testenv::Home() + QStringLiteral("/Documents/Quillfen");
    const int reportsBefore = QDir(dataFolder).entryList({QStringLiteral("crash_*.txt")}).size();
    // The refusal text is built the same way the money code builds it, from the amount as it
    // prints in exponent form.
    const QString refused = money::OutOfRangeMessage(QStringLiteral("1e+30"));
    const struct {
        std::function<bool()> dispatch;
        QString message;
    } cases[] = {
        {[]() -> bool {
             money::CheckRange(1e30);
             return true;
         },
         refused},
        {[]() -> bool {
             // Adding one unit to the largest qint64 overflows, which the money code reports as a
             // total that is too large.
             money::AddUnits(std::numeric_limits<qint64>::max(), 1);
             return true;
         },
         QStringLiteral("A total is too large to be calculated.")},
    };
    for (const auto& c : cases) {
        // The prompt is cleared for each case, so index 0 always holds the message of this case.
        prompt.messages.clear();
        prompt.flagsShown.clear();
        EXPECT_FALSE(crash::RunGuarded(c.dispatch));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0], c.message);
        EXPECT_EQ(prompt.flagsShown[0], mb::ICONERROR);
    }
    // Neither kind of error writes a report, so the count is unchanged after both cases.
    EXPECT_EQ(QDir(dataFolder).entryList({QStringLiteral("crash_*.txt")}).size(), reportsBefore);
}

} // namespace
