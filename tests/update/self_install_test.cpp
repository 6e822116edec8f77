/*
 * Tests the self-install helpers: reading a setup command line, deciding whether a program file is
 * one the user may replace, copying a download over the program, and starting a program. WriteFile
 * keeps every file a test creates under the test home. System paths such as /usr/bin/env appear
 * only as cases that are expected to be refused.
 */
#include "test_environment.h"
#include "update/self_install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Returns the absolute path under the test home. Parent folders are created first, so a name with
// a subfolder such as "app/quillfen" can be written.
QString WriteFile(const QString& name, const QByteArray& content) {
    const QString path = QDir(testenv::Home()).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    return path;
}

TEST(SelfInstallTest, SetupCommandLine) {
    struct Row {
        QStringList args;
        bool setup;
    };
    // Only the first row is a setup command: exactly three arguments with the lowercase word
    // "setup" second. A missing destination, different case or an extra argument each fail.
    const Row rows[] = {{{"quillfen", "setup", "/home/u/quillfen"}, true},
                        {{"quillfen", "setup"}, false},
                        {{"quillfen", "Setup", "/home/u/quillfen"}, false},
                        {{"quillfen", "setup", "/a", "/b"}, false},
                        {{"quillfen"}, false}};
    for (const Row& r : rows) {
        QString dest;
        // The joined argument list is printed with a failure, so the failing row can be told
        // apart.
        EXPECT_EQ(update::IsSetupCommand(r.args, &dest), r.setup) << r.args.join(u' ').toStdString();
        if (r.setup) {
            // On success the destination handed back through the out-parameter is the third
            // argument, unchanged.
            EXPECT_EQ(dest, r.args.at(2));
        }
    }
}

TEST(SelfInstallTest, OnlyAUserOwnedInstallIsReplaced) {
    const QString program = WriteFile(QStringLiteral("portable/quillfen"), "old");
    // The freshly written file belongs to the test process's user, so its owner id is the matching
    // case and owner + 1 stands for another user.
    const uint owner = QFileInfo(program).ownerId();
    EXPECT_TRUE(update::IsUserOwnedInstall(program, owner));
    EXPECT_FALSE(update::IsUserOwnedInstall(program, owner + 1));                // someone else's
    EXPECT_FALSE(update::IsUserOwnedInstall(QStringLiteral("/usr/bin/env"), 0)); // a package's file
    EXPECT_FALSE(update::IsUserOwnedInstall(program + QStringLiteral(".missing"), owner));
    const QString link = QDir(testenv::Home()).filePath(QStringLiteral("portable/link"));
    // A symbolic link to a user-owned file is still refused, even with the matching owner.
    QFile::link(program, link);
    EXPECT_FALSE(update::IsUserOwnedInstall(link, owner));
}

TEST(SelfInstallTest, CopyMeReplacesTheProgramWhole) {
    const QString program = WriteFile(QStringLiteral("app/quillfen"), "old program");
    const QString download = WriteFile(QStringLiteral("cache/quillfen_temp"), QByteArray("new program").repeated(1000));
    // The 11000-byte download replaces the 11-byte program. The file's content, its executable bit
    // and a folder holding nothing but the program are then checked.
    ASSERT_TRUE(update::CopyMe(download, program));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new program").repeated(1000));
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    // Nothing is left beside it.
    EXPECT_EQ(QDir(QFileInfo(program).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"quillfen"});
}

TEST(SelfInstallTest, CopyMeLeavesAPackagedProgramAlone) {
    const QString download = WriteFile(QStringLiteral("cache2/quillfen_temp"), "new");
    // Neither a system file nor a missing download may be copied. The second case also checks that
    // the existing program keeps its old content.
    EXPECT_FALSE(update::CopyMe(download, QStringLiteral("/usr/bin/env")));
    EXPECT_FALSE(update::CopyMe(download + QStringLiteral(".none"), WriteFile(QStringLiteral("app2/quillfen"), "old")));
    QFile f(QDir(testenv::Home()).filePath(QStringLiteral("app2/quillfen")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
}

TEST(SelfInstallTest, StartMeNeedsAnExecutable) {
    // A path with nothing at it cannot be started, so StartMe reports false.
    EXPECT_FALSE(update::StartMe(QDir(testenv::Home()).filePath(QStringLiteral("nothing-here"))));
}

} // namespace
