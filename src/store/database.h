#pragma once

// A thin RAII layer over the SQLCipher build of the sqlite3 C API: the connection lives in a
// unique_ptr with a deleter, statements are move-only, a transaction guard rolls back unless
// committed, and every engine failure is thrown as DbError carrying the engine's code and message.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

class DbError : public std::runtime_error {
public:
    // PasswordFailed: an encrypted file opened without its key or with a wrong one (the message says
    // which). NotADatabase: not a database, or a damaged one. FileReplaced: another program put a new
    // file at the path (a password change or restore) after this connection opened the old one.
    enum class Kind { Engine, PasswordFailed, NotADatabase, Busy, FileReplaced };

    DbError(Kind kind, int code, const QString& message);

    Kind kind() const { return FKind; }
    int code() const { return FCode; }
    QString message() const { return FMessage; }
    bool IsPasswordFailed() const { return FKind == Kind::PasswordFailed; }

private:
    Kind FKind;
    int FCode;
    QString FMessage;
};

struct ColumnInfo {
    QString name;
    QString declaredType; // as written in CREATE TABLE, e.g. "TEXT(31)" or "MONEY"
    int size = 0;         // the n of TEXT(n), else 0
    bool primaryKey = false;
    bool autoIncrement = false;
};

struct IndexInfo {
    QString name;
    QStringList columns; // an empty name stands for an expression
    bool unique = false;
    bool partial = false; // has a WHERE clause
};

class Database;

// What a cache of figures read from the file compares to know that nothing has changed since it was
// filled: a number of its own for every open (so another file never matches), the rows this
// connection has changed (sqlite3_total_changes), and PRAGMA data_version, which moves whenever
// another connection, in this process or another one, commits to the file.
struct ChangeCounters {
    quint64 openSerial = 0;
    qint64 ownChanges = 0;
    qint64 dataVersion = 0;
    bool operator==(const ChangeCounters&) const = default;
};

// A prepared statement. Parameters are named ":name" in the SQL and bound by name; every value that
// reaches SQL goes through Bind, never through the SQL text.
class Statement {
public:
    Statement() = default;
    Statement(Statement&&) noexcept = default;
    Statement& operator=(Statement&&) noexcept = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(const char* name, int value);
    Statement& Bind(const char* name, qint64 value);
    Statement& Bind(const char* name, double value);
    Statement& Bind(const char* name, const QString& value);
    Statement& Bind(const char* name, const QDate& value);     // ISO "YYYY-MM-DD"; invalid -> NULL
    Statement& Bind(const char* name, const QDateTime& value); // "YYYY-MM-DD HH:MM:SS"; invalid -> NULL
    Statement& BindMoney(const char* name, double value);      // exact ten-thousandths
    Statement& BindNull(const char* name);
    Statement& Bind(const char* name, const QVariant& value);
    // A SQL literal like "%abc%" passed whole, for LIKE and friends.
    Statement& Bind(const char* name, const char* value) = delete;

    // Advances to the next row; false when the statement is done. Throws on engine errors.
    bool Step();
    // Runs a statement that returns no rows; returns the number of rows it changed.
    int Exec();
    // Starts over with the same bindings (a re-query).
    void Reset();
    void ClearBindings();

    int ColumnCount() const;
    QString ColumnName(int column) const;
    int ColumnIndex(const QString& name) const; // -1 when absent; case-insensitive

    bool IsNull(int column) const;
    int Int(int column) const;
    qint64 Int64(int column) const;
    double Double(int column) const;
    double Money(int column) const; // a MONEY column read back as a double of its exact value
    QString Text(int column) const;
    QDate Date(int column) const;         // invalid for NULL or unreadable text
    QDateTime DateTime(int column) const; // invalid for NULL or unreadable text
    QVariant Value(int column) const;

    const QString& Sql() const { return FSql; }

private:
    friend class Database;
    struct Deleter {
        void operator()(sqlite3_stmt* stmt) const;
    };
    Statement(Database* db, sqlite3_stmt* stmt, QString sql);
    int Index(const char* name) const;
    void Check(int rc) const;

    Database* FDb = nullptr;
    std::unique_ptr<sqlite3_stmt, Deleter> FStmt;
    QString FSql;
    bool FDone = false;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file. An empty key opens it as a plain database. The key is checked at once
    // by reading the file's catalog, so a missing or wrong password throws DbError with
    // IsPasswordFailed(). A file that is not a database, is empty or damaged throws NotADatabase and
    // is never written to. A read-only connection never writes to the file.
    void Open(const QString& fileName, const QString& key, bool readOnly = false);
    void Close();
    bool IsOpen() const { return FDb != nullptr; }
    const QString& FileName() const { return FFileName; }

    // Creates a new database file with no tables, encrypted when key is not empty, readable by its
    // owner only, and stamped as a budget file (kApplicationId, kFormatVersion). Fails when the file
    // exists already.
    static void CreateEmpty(const QString& fileName, const QString& key = QString());
    // Quick look at a file's first bytes: true for a plain (unencrypted) SQLite database.
    static bool LooksLikePlainDatabase(const QString& fileName);

    // PRAGMA application_id of every budget file ("QFDB") and the PRAGMA user_version it is stamped with.
    static constexpr qint32 kApplicationId = 0x51464442;
    static constexpr qint32 kFormatVersion = 1;

    // How long a statement waits for another connection's lock before it fails with Busy.
    static constexpr int kBusyTimeout = 3000; // milliseconds, set at every open
    void SetBusyTimeout(int milliseconds);

    // True when the path no longer leads to the file this connection has open (another program
    // renamed a new file over it or removed it). Writing to the old file would be lost.
    bool IsReplaced();
    // Throws FileReplaced when IsReplaced().
    void CheckNotReplaced();
    // Begins a write transaction: takes the file's write lock at once (BEGIN IMMEDIATE), then makes
    // sure the path still leads to the open file, so that nothing is written to a file another
    // program has replaced; throws FileReplaced (nothing begun) when it does not.
    void BeginWrite();
    // Rewrites the open file in place, packed tight (VACUUM), under the engine's own exclusive lock:
    // a write of another connection lands either before or after it, never in between.
    void Vacuum();
    // Streams the bytes of the open file, as they are on disk, to sink. Call it inside BeginWrite():
    // with the write lock held no other connection can change the file, so the bytes are one whole,
    // committed state. The file's own handle is read, so no second descriptor is opened (closing one
    // would drop this process's locks on the file).
    void ReadFileBytes(const std::function<void(const char*, qint64)>& sink);

    int Execute(const QString& sql);
    Statement Prepare(const QString& sql);
    qint64 LastInsertId() const;
    // Throws when no file is open.
    ChangeCounters Changes();
    // True inside an explicit BEGIN ... COMMIT: what is read then may still be rolled back.
    bool InTransaction() const;

    // Structure of the open file.
    QStringList TableNames();
    std::vector<ColumnInfo> Columns(const QString& table);
    std::vector<IndexInfo> Indexes(const QString& table);

    // Writes a copy of the whole open file to destination (which must not exist), encrypted with
    // destinationKey (plain when empty). The copy is packed tight, so it also serves as compaction.
    void ExportTo(const QString& destination, const QString& destinationKey);
    // Changes the key of an encrypted file in place.
    void Rekey(const QString& newKey);

    static QString QuoteIdentifier(const QString& name);

    sqlite3* Handle() const { return FDb; }
    [[noreturn]] void Throw(int rc) const;

private:
    sqlite3* FDb = nullptr;
    QString FFileName;
    quint64 FOpenSerial = 0;
    quint64 FDevice = 0; // of the path when it was opened
};

// Begins a write transaction in its constructor (Database::BeginWrite: the write lock is taken and the
// file checked at once), rolls back in its destructor unless Commit() was called.
class TransactionGuard {
public:
    explicit TransactionGuard(Database& db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    void Commit();

private:
    Database& FDb;
    bool FDone = false;
};

} // namespace store
