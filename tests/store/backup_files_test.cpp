/*
 * Checks the store's backup-file helpers: the temporary name beside a database, timestamped backup
 * names that take the first free number, and copy, move and link helpers. The copy helpers replace
 * a target only when asked, and failures leave no stray or half-written files. Files are made in a
 * temporary folder with the Write and Read helpers below.
 */
#include "store/backup_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace store;

namespace {

void Write(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    // An ASSERT inside a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// content.
QByteArray Read(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A "~" goes in front of the file name's last extension. The dot in the folder "a.b" is not used,
// so a name with no extension gets ".~" appended.
TEST(BackupFiles, TempNames) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("/a/budget.qfdb"), QStringLiteral("/a/budget.~qfdb")},
        {QStringLiteral("/a/old.budget.mdb"), QStringLiteral("/a/old.budget.~mdb")},
        {QStringLiteral("/a.b/budget"), QStringLiteral("/a.b/budget.~")},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(TempFileName(path), expected) << path.toStdString();
}

// The name is the budget file's base name, then the suffix, then the time as yyyyMMdd_hhmmss, and
// always ends in .qfdb, even for an .mdb source. A name that is already taken gets _1, _2 and so
// on.
TEST(BackupFiles, NamesCarryTimeAndTakeTheFirstFreeNumber) {
    QTemporaryDir dir;
    const QDateTime time(QDate(2024, 3, 9), QTime(7, 5, 3));
    const QString base = dir.path() + QStringLiteral("/quillfen_backup_20240309_070503");
    struct Case {
        QString budget;
        QString expected;
    };
    // Each name is made, then taken, so the next case in the same second gets the next number.
    const std::vector<Case> cases = {
        {QStringLiteral("/data/quillfen.qfdb"), base + QStringLiteral(".qfdb")},
        {QStringLiteral("/data/quillfen.qfdb"), base + QStringLiteral("_1.qfdb")},
        {QStringLiteral("/elsewhere/quillfen.mdb"), base + QStringLiteral("_2.qfdb")},
    };
    for (const Case& c : cases) {
        const QString name = BackupFileName(dir.path(), QStringLiteral("_backup"), c.budget, time);
        EXPECT_EQ(name, c.expected);
        Write(name, "x");
    }
    // The location may be given with or without its separator.
    EXPECT_EQ(BackupFileName(dir.path() + QLatin1Char('/'), QStringLiteral("_b"), QStringLiteral("x.qfdb"), time),
              dir.path() + QStringLiteral("/x_b_20240309_070503.qfdb"));
}

// CopyFileNoReplace refuses an existing target and reports an error. The Replacing helpers
// overwrite it. LinkOrCopyFile gives the content a second name only where none exists yet.
TEST(BackupFiles, CopiesAndMovesNeverLeaveHalfFiles) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    Write(a, "first");
    Write(b, "second");

    QString error;
    EXPECT_FALSE(CopyFileNoReplace(a, b, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Read(b), "second");

    EXPECT_TRUE(CopyFileReplacing(a, b));
    EXPECT_EQ(Read(b), "first");

    Write(a, "third");
    EXPECT_TRUE(MoveFileReplacing(a, b));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(Read(b), "third");

    const QString c = dir.filePath(QStringLiteral("c"));
    EXPECT_TRUE(LinkOrCopyFile(b, c));
    EXPECT_EQ(Read(c), "third");
    EXPECT_FALSE(LinkOrCopyFile(b, c)) << "a second name never replaces a file";

    // A target folder that cannot exist (a file stands in its place) fails without leftovers.
    EXPECT_FALSE(CopyFileNoReplace(b, c + QStringLiteral("/inside"), &error));
    EXPECT_FALSE(MoveFileReplacing(dir.filePath(QStringLiteral("missing")), b, &error));
    EXPECT_EQ(Read(b), "third");
    // Only b and c remain, since a was moved onto b. Counting hidden files too would catch
    // dot-named temporary leftovers.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary files are left";
}
