// The budget file as a whole from quillfen-cli: passwords, backup, compact, and files that are not
// budget files.
#include "cli_runner.h"
#include "store/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace clitest;

namespace {

// A missing or unreadable file gives an empty array.
QByteArray Bytes(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString WriteText(const QTemporaryDir& home, const QString& name, const QByteArray& text) {
    const QString path = home.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// Opens the budget with key, which is empty for a plain file, and counts the transactions, so a
// test can tell that the data survived a change of password.
int Rows(const QString& budget, const QString& key) {
    store::Database db;
    db.Open(budget, key);
    auto st = db.Prepare(QStringLiteral("SELECT COUNT(*) FROM transactions"));
    st.Step();
    return st.Int(0);
}

} // namespace

TEST_F(CliTest, PasswordFileEncryptsNewFilesAndIsNotIgnored) {
    // The file holds s3cret followed by a newline, yet the budget opens with s3cret alone, so the
    // trailing newline is not part of the password.
    const QString pw = WriteText(home, QStringLiteral("pw"), "s3cret\n");
    const QStringList withPw{QStringLiteral("--password-file"), pw};
    Ok(withPw + Args("add --date 2024-03-01 --type expense --amount 5 --notes grocer"));
    EXPECT_FALSE(store::Database::LooksLikePlainDatabase(budget)) << "a new file made with a password is encrypted";
    // The note text must not appear in the raw bytes, which shows the content is encrypted and not
    // only flagged.
    EXPECT_FALSE(Bytes(budget).contains("grocer"));
    EXPECT_EQ(Rows(budget, QStringLiteral("s3cret")), 1);

    // Without a password the encrypted budget cannot even be listed.
    const Result none = Run(Args("list --month 2024-03"));
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("is protected by a password"))) << none.err.toStdString();

    // A password for a plain file is an error, not silently ignored.
    const QString plain = home.filePath(QStringLiteral("plain.qfdb"));
    Ok(QStringList{QStringLiteral("--budget"), plain} + Args("add --date 2024-03-01 --type income --amount 1"), false);
    const QByteArray before = Bytes(plain);
    const Result ignored =
        Run(QStringList{QStringLiteral("--budget"), plain} + withPw + Args("list --month 2024-03"), false);
    EXPECT_EQ(ignored.code, 1);
    EXPECT_TRUE(ignored.err.contains(QStringLiteral("not protected by a password"))) << ignored.err.toStdString();
    // The refused run leaves the plain file byte for byte as it was.
    EXPECT_EQ(Bytes(plain), before);
}

TEST_F(CliTest, SetPasswordAddsChangesAndRemovesIt) {
    Ok(Args("add --date 2024-03-01 --type expense --amount 5 --notes grocer"));
    const QString first = WriteText(home, QStringLiteral("first"), "one\n");
    const QString second = WriteText(home, QStringLiteral("second"), "two");
    // second has no newline and empty has nothing in it. An empty new password removes the
    // password and leaves a plain file, as the third step checks.
    const QString empty = WriteText(home, QStringLiteral("empty"), "");
    struct Step {
        QStringList args;
        QString keyAfter;
    };
    const std::vector<Step> steps = {
        {QStringList{QStringLiteral("set-password"), QStringLiteral("--new-password-file"), first},
         QStringLiteral("one")},
        {QStringList{QStringLiteral("--password-file"), first, QStringLiteral("set-password"),
                     QStringLiteral("--new-password-file"), second},
         QStringLiteral("two")},
        {QStringList{QStringLiteral("--password-file"), second, QStringLiteral("set-password"),
                     QStringLiteral("--new-password-file"), empty},
         QString()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.args.join(u' ').toStdString());
        Ok(s.args);
        // A plain file after a step means there is no password, and the row must still be readable
        // with the key that step set.
        EXPECT_EQ(store::Database::LooksLikePlainDatabase(budget), s.keyAfter.isEmpty());
        EXPECT_EQ(Rows(budget, s.keyAfter), 1);
        // No file named b.~qfdb_key may be left in home after any step.
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("b.~qfdb_key"))));
    }
    // set-password given no new password file is refused.
    const Result missing = Run(Args("set-password"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("needs --new-password-file"))) << missing.err.toStdString();
}

TEST_F(CliTest, BackupAndCompact) {
    Ok(Args("add --date 2024-03-01 --type expense --amount 5"));
    // backup prints the path of its copy. The copy lies under the Documents/Quillfen/Backup folder
    // and is byte-identical to the budget.
    const QString copy = Ok(Args("backup")).out.trimmed();
    EXPECT_TRUE(copy.contains(QStringLiteral("/Documents/Quillfen/Backup/b_backup_"))) << copy.toStdString();
    EXPECT_EQ(Bytes(copy), Bytes(budget));
    Ok(Args("compact"));
    // Compacting keeps the one transaction.
    EXPECT_EQ(Rows(budget, QString()), 1);

    const Result usage = Ok(Args("help"), false);
    for (const char* command : {"set-password --new-password-file", "backup", "compact"})
        EXPECT_TRUE(usage.out.contains(QString::fromLatin1(command))) << command;
    // They work on an existing file and make none.
    const QString nowhere = home.filePath(QStringLiteral("nowhere.qfdb"));
    for (const char* command : {"backup", "compact"}) {
        EXPECT_EQ(Run(QStringList{QStringLiteral("--budget"), nowhere, QString::fromLatin1(command)}, false).code, 1);
        EXPECT_FALSE(QFile::exists(nowhere));
    }
}

// Any SQLite file given to the command line used to get the budget tables, even from a dry run.
TEST_F(CliTest, FilesOfOtherProgramsAreNeverWrittenAndADryRunWritesNothing) {
    const QString statement = QStringLiteral(QUILLFEN_CLI_DATA "/statement.qif");
    const QString foreign = home.filePath(QStringLiteral("photos.db"));
    {
        // Builds a foreign SQLite file with application_id 0 and only a photos table.
        store::Database::CreateEmpty(foreign);
        store::Database db;
        db.Open(foreign, QString());
        db.Execute(QStringLiteral("PRAGMA application_id = 0"));
        db.Execute(QStringLiteral("CREATE TABLE photos (name TEXT)"));
    }
    const QByteArray foreignBefore = Bytes(foreign);
    // A dry import, a real import and a list must each be refused with exit code 1 and leave the
    // file unchanged.
    for (const QStringList& args : {QStringList{QStringLiteral("import"), statement, QStringLiteral("--dry-run")},
                                    QStringList{QStringLiteral("import"), statement}, Args("list --month 2024-03")}) {
        const Result r = Run(QStringList{QStringLiteral("--budget"), foreign} + args, false);
        EXPECT_EQ(r.code, 1) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("is not a budget file"))) << r.err.toStdString();
        EXPECT_EQ(Bytes(foreign), foreignBefore);
    }

    // A budget file from before the stamp, without the newest index: a dry run neither stamps nor
    // upgrades it, and says why it cannot look.
    Ok(Args("add --date 2024-03-01 --type expense --amount 5"));
    {
        store::Database db;
        db.Open(budget, QString());
        // Clearing application_id makes the budget look like one made before the stamp. A dry
        // import still reads it, its output mentions new, and the bytes stay the same.
        db.Execute(QStringLiteral("PRAGMA application_id = 0"));
    }
    const QByteArray before = Bytes(budget);
    const Result dry = Ok(QStringList{QStringLiteral("import"), statement, QStringLiteral("--dry-run")});
    EXPECT_TRUE(dry.out.contains(QStringLiteral("new"))) << dry.out.toStdString();
    EXPECT_EQ(Bytes(budget), before) << "a dry run never writes";
    {
        store::Database db;
        db.Open(budget, QString());
        // Dropping tdate_amounts leaves a file that needs upgrading, which a dry run refuses to
        // do. The run exits with code 1, asks for the file to be brought up to date, and leaves
        // the bytes unchanged.
        db.Execute(QStringLiteral("DROP INDEX tdate_amounts"));
    }
    const QByteArray old = Bytes(budget);
    const Result outdated = Run(QStringList{QStringLiteral("import"), statement, QStringLiteral("--dry-run")});
    EXPECT_EQ(outdated.code, 1);
    EXPECT_TRUE(outdated.err.contains(QStringLiteral("brought up to date"))) << outdated.err.toStdString();
    EXPECT_EQ(Bytes(budget), old);
}
