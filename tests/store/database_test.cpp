/*
 * Tests for store::Database. Most tests first build a sample file with MakeSample, then reopen it
 * and check what comes back: bound values, table, column and index structure, the kind and message
 * of each failed Open, export and rekey, transaction guards, change counters, the permissions and
 * stamps of new files, writes after the path was replaced, and raw file bytes. Each test works in
 * its own QTemporaryDir, so its files go away when the test ends. Failures are seen through
 * DbError, whose kind() separates a wrong or missing key from a file that is no database at all.
 */
#include "store/database.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

using store::Database;
using store::DbError;

namespace {

// Creates the file with the given key and fills it with one table, one index and one row. The
// table has an auto-number key, a TEXT(31), a MONEY and a DATETIME column. The name value holds a
// quote and a DROP statement; because it goes in through Bind and is not pasted into the SQL, it
// must come back verbatim and leave the table in place.
void MakeSample(const QString& name, const QString& key) {
    Database::CreateEmpty(name, key);
    Database db;
    db.Open(name, key);
    db.Execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT(31), amount MONEY, "
                              "day DATETIME)"));
    // The index is named like a column; its column order is day then name, which
    // StructureIsReadBack expects back in that order.
    db.Execute(QStringLiteral("CREATE INDEX day ON t (day, name)"));
    auto st = db.Prepare(QStringLiteral("INSERT INTO t (name, amount, day) VALUES (:name, :amount, :day)"));
    // 12.3456 is read back elsewhere as the integer 123456, so money is kept scaled by 10000
    // (12.3456 × 10000 = 123456); the leap day checks that dates keep 29 February.
    st.Bind(":name", QStringLiteral("Robert'); DROP TABLE t;--"))
        .BindMoney(":amount", 12.3456)
        .Bind(":day", QDate(2024, 2, 29));
    st.Exec();
}

// Returns the kind of DbError that Open throws.
DbError::Kind OpenError(const QString& name, const QString& key) {
    Database db;
    try {
        db.Open(name, key);
    } catch (const DbError& e) {
        return e.kind();
    }
    // If Open succeeds, the test is marked failed, and Engine is returned; no caller expects that
    // kind, so the caller's comparison fails as well.
    ADD_FAILURE() << "open succeeded";
    return DbError::Kind::Engine;
}

} // namespace

// Reads the single sample row back and compares every value with what MakeSample bound.
TEST(Database, BoundValuesRoundTripExactly) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.qfdb"));
    MakeSample(name, QString());
    Database db;
    db.Open(name, QString());
    auto st = db.Prepare(QStringLiteral("SELECT id, name, amount, day, typeof(amount) FROM t"));
    ASSERT_TRUE(st.Step());
    // AUTOINCREMENT starts at 1 in a fresh table.
    EXPECT_EQ(st.Int(0), 1);
    EXPECT_EQ(st.Text(1), QStringLiteral("Robert'); DROP TABLE t;--"));
    EXPECT_DOUBLE_EQ(st.Money(2), 12.3456);
    EXPECT_EQ(st.Int64(2), 123456);
    // typeof reports integer, so the money value is stored as the scaled integer and not as a
    // floating value.
    EXPECT_EQ(st.Text(4), QStringLiteral("integer"));
    EXPECT_EQ(st.Date(3), QDate(2024, 2, 29));
    // A second Step returns false because MakeSample inserts exactly one row.
    EXPECT_FALSE(st.Step());
}

// Structure read back through TableNames, Columns and Indexes must match what MakeSample declared.
TEST(Database, StructureIsReadBack) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.qfdb"));
    MakeSample(name, QString());
    Database db;
    db.Open(name, QString());
    // An AUTOINCREMENT table makes SQLite keep its own sqlite_sequence table, yet only t is
    // listed, so internal tables are left out.
    EXPECT_EQ(db.TableNames(), QStringList{QStringLiteral("t")});
    const auto columns = db.Columns(QStringLiteral("t"));
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_TRUE(columns[0].autoIncrement);
    EXPECT_EQ(columns[1].declaredType, QStringLiteral("TEXT(31)"));
    // The size is taken from the parentheses of the declared type, so TEXT(31) gives 31.
    EXPECT_EQ(columns[1].size, 31);
    EXPECT_EQ(columns[2].declaredType, QStringLiteral("MONEY"));
    const auto indexes = db.Indexes(QStringLiteral("t"));
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(indexes[0].columns, QStringList({QStringLiteral("day"), QStringLiteral("name")}));
}

// An encrypted file must answer PasswordFailed both to an empty key and to a wrong key. Files that
// are not databases must give NotADatabase and keep their bytes.
TEST(Database, WrongPasswordIsReportedDistinctlyAndNonDatabasesAreLeftAlone) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.qfdb"));
    MakeSample(secret, QStringLiteral("pässword"));
    EXPECT_FALSE(Database::LooksLikePlainDatabase(secret));
    EXPECT_EQ(OpenError(secret, QString()), DbError::Kind::PasswordFailed);
    EXPECT_EQ(OpenError(secret, QStringLiteral("wrong")), DbError::Kind::PasswordFailed);
    Database ok;
    ok.Open(secret, QStringLiteral("pässword"));
    EXPECT_EQ(ok.TableNames().size(), 1);

    // The half file's content is filled in inside the loop; an empty array here is only a start
    // value.
    const struct {
        const char* file;
        QByteArray content;
    } junk[] = {{"empty.qfdb", QByteArray()},
                {"text.qfdb", QByteArray("just some notes, not a database\n")},
                {"half.qfdb", QByteArray()}};
    for (const auto& j : junk) {
        const QString name = dir.filePath(QString::fromLatin1(j.file));
        QByteArray content = j.content;
        // A plain database cut to its first 1024 bytes keeps a real header but misses the rest of
        // the file.
        if (QByteArrayView(j.file) == "half.qfdb") { // a plain database cut short
            const QString whole = dir.filePath(QStringLiteral("whole.qfdb"));
            MakeSample(whole, QString());
            QFile f(whole);
            f.open(QIODevice::ReadOnly);
            content = f.readAll().left(1024);
        }
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        f.close();
        // The failure must be NotADatabase, never PasswordFailed, whatever the content is.
        EXPECT_EQ(OpenError(name, QString()), DbError::Kind::NotADatabase) << j.file;
        QFile again(name);
        again.open(QIODevice::ReadOnly);
        // Open must not write to a file it rejects, so the bytes are compared with what was
        // written.
        EXPECT_EQ(again.readAll(), content) << j.file << " was modified";
    }
}

// Export with a key, a rekey, then an export with an empty key must end in a plain file that still
// holds the row, its amount and the index.
TEST(Database, ExportAddsChangesAndRemovesTheKeyKeepingRows) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.qfdb"));
    MakeSample(plain, QString());
    const QString locked = dir.filePath(QStringLiteral("locked.qfdb"));
    const QString unlocked = dir.filePath(QStringLiteral("unlocked.qfdb"));
    {
        // Each Database lives in its own block, so its connection is gone before the next one
        // opens the file.
        Database db;
        db.Open(plain, QString());
        db.ExportTo(locked, QStringLiteral("k1"));
        EXPECT_THROW(db.ExportTo(locked, QStringLiteral("k1")), DbError); // never merges into a file
    }
    {
        Database db;
        db.Open(locked, QStringLiteral("k1"));
        db.Rekey(QStringLiteral("k2"));
    }
    // After Rekey the old key k1 is refused like any wrong key.
    EXPECT_EQ(OpenError(locked, QStringLiteral("k1")), DbError::Kind::PasswordFailed);
    {
        Database db;
        db.Open(locked, QStringLiteral("k2"));
        db.ExportTo(unlocked, QString());
    }
    EXPECT_TRUE(Database::LooksLikePlainDatabase(unlocked));
    Database db;
    db.Open(unlocked, QString());
    auto st = db.Prepare(QStringLiteral("SELECT count(*), sum(amount) FROM t"));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 1);
    // 123456 is the scaled 12.3456 from MakeSample, so the amount survived both exports exactly.
    EXPECT_EQ(st.Int64(1), 123456);
    EXPECT_EQ(db.Indexes(QStringLiteral("t")).size(), 1u);
}

// A TransactionGuard rolls back when it is destroyed without Commit, and keeps the changes when
// Commit was called.
TEST(Database, TransactionGuardRollsBackUnlessCommitted) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.qfdb"));
    MakeSample(name, QString());
    Database db;
    db.Open(name, QString());
    {
        store::TransactionGuard guard(db);
        db.Execute(QStringLiteral("DELETE FROM t"));
    }
    // Prepares a new statement on each call, so each count sees the table as it is now.
    auto count = [&] {
        auto st = db.Prepare(QStringLiteral("SELECT count(*) FROM t"));
        st.Step();
        return st.Int(0);
    };
    // The first guard ended without Commit, so the deletion was undone and the one row is still
    // there.
    EXPECT_EQ(count(), 1);
    {
        store::TransactionGuard guard(db);
        db.Execute(QStringLiteral("DELETE FROM t"));
        guard.Commit();
    }
    EXPECT_EQ(count(), 0);
    // After both guards the connection still works, and a statement on a table that does not exist
    // throws DbError.
    EXPECT_THROW(db.Execute(QStringLiteral("SELECT nonsense FROM nowhere")), DbError);
}

// The counters a cache compares: our own row changes, commits of other connections (also of an
// encrypted file), a fresh number on every open; reads move nothing.
TEST(Database, ChangeCountersMoveOnEveryKindOfWriteAndOnlyThen) {
    // The same checks run on a plain file and on a keyed file.
    for (const QString& key : {QString(), QStringLiteral("secret")}) {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("c.qfdb"));
        MakeSample(name, key);
        Database db;
        db.Open(name, key);
        Database other;
        other.Open(name, key);
        const store::ChangeCounters start = db.Changes();
        // Two connections to the same file get different open serial numbers.
        EXPECT_NE(other.Changes().openSerial, start.openSerial);

        db.Prepare(QStringLiteral("SELECT count(*) FROM t")).Step();
        EXPECT_EQ(db.Changes(), start) << "a read";

        db.Execute(QStringLiteral("UPDATE t SET amount = 1"));
        const store::ChangeCounters own = db.Changes();
        // One update of the single sample row raises ownChanges by exactly one; dataVersion stays
        // the same because the commit was this connection's own.
        EXPECT_EQ(own.ownChanges, start.ownChanges + 1);
        EXPECT_EQ(own.dataVersion, start.dataVersion) << "our own commit";

        other.Execute(QStringLiteral("INSERT INTO t (name) VALUES ('x')"));
        const store::ChangeCounters theirs = db.Changes();
        EXPECT_EQ(theirs.ownChanges, own.ownChanges);
        // A commit by the other connection moves dataVersion and leaves this connection's
        // ownChanges alone.
        EXPECT_NE(theirs.dataVersion, own.dataVersion) << "another connection's commit";

        // InTransaction is true only while a guard is alive; a guard without Commit ends the
        // transaction when it is destroyed.
        EXPECT_FALSE(db.InTransaction());
        {
            store::TransactionGuard guard(db);
            EXPECT_TRUE(db.InTransaction());
        }
        EXPECT_FALSE(db.InTransaction());

        // Close followed by Open on the same object must give a new open serial.
        db.Close();
        db.Open(name, key);
        EXPECT_NE(db.Changes().openSerial, theirs.openSerial) << "reopened";
    }
}

namespace {

// Returns an empty array if the file cannot be opened; used to compare a file's bytes before and
// after Open.
QByteArray ReadAll(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes in place at the offset; ReadWrite does not truncate, so the rest of the file
// stays. The ASSERT macros return only from this helper, not from the calling test.
void Overwrite(const QString& name, qint64 offset, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    f.write(bytes);
}

} // namespace

// Each failure to open says what is wrong: a damaged plain file is not taken for an encrypted one
// (which would ask for a password that does not exist), and a missing key is not called wrong.
TEST(Database, OpenFailuresSayWhatIsWrong) {
    // damage is null for the encrypted cases, which leaves those files whole; says is a phrase the
    // error message must contain.
    struct Case {
        const char* title;
        bool encrypted;
        std::function<void(const QString&)> damage;
        QString key;
        DbError::Kind kind;
        const char* says;
    };
    // The first four cases damage different parts of the 100-byte SQLite header of a plain file:
    // zeros over the first 16 bytes, zeros over all 100, a different 16-byte start, and zeros over
    // the 84 bytes after the start. Each must be reported as damaged, not as protected.
    const std::vector<Case> cases = {
        {"zeroed_first_16_bytes", false, [](const QString& f) { Overwrite(f, 0, QByteArray(16, '\0')); }, QString(),
         DbError::Kind::NotADatabase, "damaged"},
        {"zeroed_header", false, [](const QString& f) { Overwrite(f, 0, QByteArray(100, '\0')); }, QString(),
         DbError::Kind::NotADatabase, "damaged"},
        {"magic_overwritten", false, [](const QString& f) { Overwrite(f, 0, QByteArray("Budget format 9\0", 16)); },
         QString(), DbError::Kind::NotADatabase, "damaged"},
        {"header_fields_zeroed", false, [](const QString& f) { Overwrite(f, 16, QByteArray(84, '\0')); }, QString(),
         DbError::Kind::NotADatabase, "damaged"},
        {"encrypted_without_key", true, nullptr, QString(), DbError::Kind::PasswordFailed,
         "is protected by a password"},
        {"encrypted_wrong_key", true, nullptr, QStringLiteral("wrong"), DbError::Kind::PasswordFailed,
         "is not correct"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("f.qfdb"));
        // Encrypted cases use the key right, so both the empty key and the key wrong fail.
        MakeSample(name, c.encrypted ? QStringLiteral("right") : QString());
        if (c.damage)
            c.damage(name);
        const QByteArray before = ReadAll(name);
        Database db;
        try {
            db.Open(name, c.key);
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.says))) << e.message().toStdString();
            // Every message also names the file's path.
            EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
        }
        // A failed Open must not change a single byte of the file.
        EXPECT_EQ(ReadAll(name), before) << "never written";
    }
}

// Under umask 022 a file would normally be readable by group and others; the expected permissions
// are owner read and write only. ReadUser and WriteUser are also expected because Qt reports them
// for the current user, who owns the file.
TEST(Database, NewFilesAreTheOwnersOnlyAndStamped) {
    QTemporaryDir dir;
    const mode_t previous = ::umask(022);
    for (const QString& key : {QString(), QStringLiteral("k")}) {
        const QString name = dir.filePath(key.isEmpty() ? QStringLiteral("plain.qfdb") : QStringLiteral("secret.qfdb"));
        Database::CreateEmpty(name, key);
        EXPECT_EQ(QFile::permissions(name),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        Database db;
        db.Open(name, key);
        for (const auto& [pragma, value] : {std::pair{"application_id", Database::kApplicationId},
                                            std::pair{"user_version", Database::kFormatVersion}}) {
            auto st = db.Prepare(QStringLiteral("PRAGMA ") + QString::fromLatin1(pragma));
            ASSERT_TRUE(st.Step());
            EXPECT_EQ(st.Int(0), value) << pragma;
        }
        // A copy with another key is a new file too.
        const QString exported = name + QStringLiteral(".copy");
        db.ExportTo(exported, QStringLiteral("other"));
        // The exported copy may not be readable by group or others either.
        EXPECT_EQ(QFile::permissions(exported) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    }
    ::umask(previous);
}

// A connection opened before another program renamed a new file over the path must not write to
// the old one (the write would be lost): it fails, and says why.
TEST(Database, WritesToAReplacedFileFailClearly) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.qfdb"));
    const QString replacement = dir.filePath(QStringLiteral("b.qfdb"));
    MakeSample(name, QString());
    MakeSample(replacement, QString());
    // Three ways to write: a single statement, a guard that only begins a transaction and rolls it
    // back, and Vacuum. Each must throw FileReplaced.
    const std::vector<std::pair<const char*, std::function<void(Database&)>>> writes = {
        {"single_statement", [](Database& db) { db.Execute(QStringLiteral("INSERT INTO t (name) VALUES ('x')")); }},
        {"transaction", [](Database& db) { store::TransactionGuard guard(db); }},
        {"vacuum", [](Database& db) { db.Vacuum(); }},
    };
    for (const auto& [title, write] : writes) {
        SCOPED_TRACE(title);
        // The replacement is built again on every pass, because rename uses it up.
        MakeSample(name + QStringLiteral(".new"), QString());
        Database db;
        db.Open(name, QString());
        EXPECT_FALSE(db.IsReplaced());
        // rename puts the new file at the path while the open connection still holds the old file.
        ASSERT_EQ(
            ::rename(QFile::encodeName(name + QStringLiteral(".new")).constData(), QFile::encodeName(name).constData()),
            0);
        EXPECT_TRUE(db.IsReplaced());
        try {
            write(db);
            ADD_FAILURE() << "the write went to the replaced file";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::FileReplaced) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("replaced"))) << e.message().toStdString();
        }
        // No journal may appear beside the new file, so the replacement must be detected before
        // any write begins.
        EXPECT_FALSE(QFile::exists(name + QStringLiteral("-journal"))) << "no journal beside the new file";
    }
}

// ReadFileBytes runs inside a transaction and passes the file in pieces to the callback; joined
// together they must equal the whole file on disk, for a keyed file too.
TEST(Database, FileBytesAreReadUnderTheWriteLock) {
    QTemporaryDir dir;
    for (const QString& key : {QString(), QStringLiteral("k")}) {
        // The key is part of the name, so the two passes use r.qfdb and rk.qfdb.
        const QString name = dir.filePath(QStringLiteral("r%1.qfdb").arg(key));
        MakeSample(name, key);
        Database db;
        db.Open(name, key);
        QByteArray copy;
        {
            store::TransactionGuard lock(db);
            db.ReadFileBytes([&](const char* data, qint64 n) { copy.append(data, n); });
        }
        EXPECT_EQ(copy, ReadAll(name));
    }
}
