/*
 * Tests amount parsing, month arithmetic, and the data and temporary folders from app/utilities.
 * LocaleGuard swaps the default QLocale for one test and restores it when it goes out of scope.
 * The folder tests run against the test home from testenv. They also swap the process-wide user
 * prompt for a recording FolderAsker and put the previous prompt back at the end.
 */
#include "app/user_prompt.h"
#include "app/utilities.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct AmountCase {
    const char* text;
    bool ok;
    double value;
};

class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& l) : FOld(QLocale()) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

} // namespace

TEST(StrToAmount, CommaDecimalLocale) {
    LocaleGuard guard(QLocale(QLocale::German, QLocale::Germany));
    // Currency signs and blanks are dropped, and brackets mean minus, even around -5.
    const AmountCase cases[] = {
        {"(1,234.56)", true, -1234.56}, {"12,50 €", true, 12.5}, {"$ 1 000", true, 1000},
        {"abc", false, 0},              {"(5)", true, -5},       {"(-5)", true, -5},
        {"1.234,56", true, 1.23456},    {"", false, 0},          {"-7,25", true, -7.25},
    };
    for (const auto& c : cases) {
        // Starting at 99 shows that a failed parse writes 0 rather than leaving the variable
        // alone.
        double v = 99;
        EXPECT_EQ(TryStrToAmount(QString::fromUtf8(c.text), v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_DOUBLE_EQ(StrToAmount(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

TEST(StrToAmount, PointDecimalLocale) {
    // There is no guard here. The cases show that 12,5 is still read as 12.5 and that 1.2.3, with
    // two points, fails.
    const AmountCase cases[] = {
        {"1,234.56", true, 1234.56}, {"$20.00", true, 20}, {"12,5", true, 12.5}, {"-0.01", true, -0.01},
        {"1.2.3", false, 0},
    };
    for (const auto& c : cases) {
        double v = 99;
        EXPECT_EQ(TryStrToAmount(QString::fromUtf8(c.text), v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(AddMonths, ClampsToTheLastDayAndCrossesYears) {
    // When the target month is shorter, the day drops to that month's last day. 31 January plus
    // one month is 28 February in 2011 and 29 February in 2024. Minus 13 months from 31 March 2024
    // is 28 February 2023.
    const struct {
        int months;
        QDate from, expected;
    } cases[] = {
        {1, QDate(2011, 1, 31), QDate(2011, 2, 28)},   {1, QDate(2012, 2, 29), QDate(2012, 3, 29)},
        {-1, QDate(2012, 1, 15), QDate(2011, 12, 15)}, {1, QDate(2024, 1, 31), QDate(2024, 2, 29)},
        {12, QDate(2024, 2, 29), QDate(2025, 2, 28)},  {-13, QDate(2024, 3, 31), QDate(2023, 2, 28)},
        {0, QDate(2020, 5, 5), QDate(2020, 5, 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddMonths(c.months, c.from), c.expected) << c.from.toString(Qt::ISODate).toStdString() << " "
                                                           << c.months;
    // YearMonthKey is year * 100 + month, so 2012 * 100 + 3 = 201203.
    EXPECT_EQ(YearMonthKey(QDate(2012, 3, 17)), 201203);
}

TEST(Folders, DataFolderIsMadeUnderDocumentsOnFirstUse) {
    const QString expected = testenv::Home() + QStringLiteral("/Documents/Quillfen/");
    // The folder must not exist yet, so the first call has to create it. The second call returns
    // the same path.
    EXPECT_FALSE(QDir(expected).exists());
    EXPECT_EQ(GetDataFolder(QStringLiteral("Quillfen"), QStringLiteral("Select a folder"), nullptr), expected);
    EXPECT_TRUE(QDir(expected).exists());
    EXPECT_EQ(GetDataFolder(QStringLiteral("Quillfen"), QStringLiteral("Select a folder"), nullptr), expected);
    EXPECT_TRUE(GetTempFolder().endsWith(QLatin1Char('/')));
}

// Records the folder questions put to it and answers with a folder of its own.
class FolderAsker : public IUserPrompt {
public:
    // Every message box is answered with OK, and only folder questions are recorded.
    int MessageBox(const QString&, int, const QString&) override { return idbutton::OK; }
    QString ChooseFolder(const QString& prompt, const QString&) override {
        asked << prompt;
        return answer;
    }
    QStringList asked;
    QString answer;
};

// When neither the documents folder nor the program's own folder can hold the data folder, the
// caller's asker is asked, and only it: never the process-wide prompt.
TEST(Folders, DataFolderIsAskedOfTheCallersAskerOnly) {
    // A name below the test program's own file cannot be made in the program's folder, nor below a
    // file of the same name in the documents folder.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString name = program + QStringLiteral("/Quillfen");
    const QString documents = GetDocumentsFolder();
    QDir().mkpath(documents);
    QFile blocker(documents + program);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The installed prompt is kept so it can be put back and the process left as it was found.
    IUserPrompt* const installed = CurrentUserPrompt();
    FolderAsker processWide;
    SetUserPrompt(&processWide);
    FolderAsker host;
    host.answer = testenv::Home() + QStringLiteral("/chosen");
    // The chosen folder comes back with a trailing slash added.
    EXPECT_EQ(GetDataFolder(name, QStringLiteral("Select a folder"), &host), host.answer + QLatin1Char('/'));
    EXPECT_EQ(host.asked, QStringList{QStringLiteral("Select a folder")});
    EXPECT_TRUE(processWide.asked.isEmpty());
    // Without an asker nobody is asked.
    EXPECT_EQ(GetDataFolder(name, QStringLiteral("Select a folder"), nullptr),
              QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + QLatin1Char('/'));
    EXPECT_TRUE(processWide.asked.isEmpty());
    SetUserPrompt(installed);
    QFile::remove(documents + program);
}
