/*
 * Wraps the SQLCipher build of the sqlite3 C API for budget files: Database opens, creates,
 * exports and rekeys files and turns engine failures into DbError, Statement binds named
 * parameters and reads typed columns, and TransactionGuard brackets a write. Before the engine
 * sees a file, Open checks its first 100 bytes, read through the engine's own file layer, to
 * reject empty, truncated, overwritten or misaligned files. It then keys the connection and forces
 * a catalog read, so a wrong password fails at once. Each Statement keeps a pointer to the
 * Database that prepared it and reports errors through that object's Throw, so the Database object
 * must outlive them. Writes start with BeginWrite or a TransactionGuard, which take the write lock
 * and then check that the path still leads to the open file.
 */
#include "store/database.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <vector>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

// The page size SQLCipher 3 writes encrypted files with; an encrypted file is a whole number of pages.
constexpr qint64 kCipherPageSize = 1024;
// Written into the header of every new budget file.
const QByteArray kStampNewFile = "BEGIN; PRAGMA application_id = " + QByteArray::number(Database::kApplicationId) +
                                 "; PRAGMA user_version = " + QByteArray::number(Database::kFormatVersion) + "; COMMIT";

// Shared by Throw, for the engine's own moved-file code, and by CheckNotReplaced, for the inode
// and device check, so both report the same text.
QString ReplacedMessage(const QString& fileName) {
    return QStringLiteral("The budget file %1 was replaced by another program (a password change or a restore) "
                          "after it was opened here; nothing was saved. Open the file again.")
        .arg(fileName);
}

// With a connection, the message describes its most recent failure; without one (a failed open
// that yielded no handle, or a raw file-layer code), only the generic text for the code is
// available.
QString EngineMessage(sqlite3* db, int rc) {
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// Masks off the extended part of the code, so an extended busy code whose low byte is SQLITE_BUSY
// still maps to Busy. This is why Throw tests SQLITE_READONLY_DBMOVED before calling here: after
// masking it would be a plain Engine error.
DbError::Kind KindOf(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Kind::Busy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DbError::Kind::NotADatabase;
    default:
        return DbError::Kind::Engine;
    }
}

// Result of looking at a file's first 100 bytes. plain and damaged are never both true; when the
// head could not be read, both stay false and the file is treated like an encrypted one.
struct PlainHeader {
    bool plain = false;
    // The first bytes are overwritten (zeroed, or the rest of a plain header without its magic
    // text): a damaged plain file, not an encrypted one, whose first 16 bytes are a random salt.
    bool damaged = false;
    qint64 expectedSize = 0; // 0 when the header does not tell
};

// The first 100 bytes of a file, read through the engine's own file layer: when a connection of
// this process holds a lock on the file, closing a descriptor of our own would drop that lock (a
// POSIX rule); the engine's layer keeps such a descriptor open until the lock is gone.
QByteArray ReadHead(const QString& fileName) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return QByteArray();
    std::vector<char> storage(static_cast<size_t>(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(storage.data());
    const QByteArray path = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    int flags = 0;
    // The buffer is sized by the VFS (szOsFile), because each VFS keeps its own state after the
    // sqlite3_file header.
    if (vfs->xOpen(vfs, path.constData(), file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) != SQLITE_OK) {
        // A failed xOpen may still have set pMethods, and then the file must be closed through it;
        // otherwise nothing was opened.
        if (file->pMethods)
            file->pMethods->xClose(file);
        return QByteArray();
    }
    QByteArray head(100, '\0');
    // A file shorter than 100 bytes does not give SQLITE_OK here, so the caller gets an empty
    // array rather than a zero-padded head.
    const int rc = file->pMethods->xRead(file, head.data(), static_cast<int>(head.size()), 0);
    file->pMethods->xClose(file);
    return rc == SQLITE_OK ? head : QByteArray();
}

PlainHeader ReadPlainHeader(const QString& fileName) {
    PlainHeader result;
    const QByteArray head = ReadHead(fileName);
    if (head.size() < 100)
        return result;
    auto u8 = [&](int i) { return static_cast<quint32>(static_cast<unsigned char>(head.at(i))); };
    auto be32 = [&](int i) { return (u8(i) << 24) | (u8(i + 1) << 16) | (u8(i + 2) << 8) | u8(i + 3); };
    // Offsets follow the SQLite file header layout: bytes 16 and 17 hold the big-endian page size,
    // where the value 1 stands for 65536.
    quint32 pageSize = (u8(16) << 8) | u8(17);
    if (pageSize == 1)
        pageSize = 65536;
    if (!head.startsWith(QByteArrayView("SQLite format 3\0", 16))) {
        // A salt of sixteen zero bytes does not happen; nor do the fixed payload fractions (64, 32,
        // 32) of a plain header together with a power-of-two page size in an encrypted first page.
        const bool zeroed = head.left(16).count('\0') == 16;
        // A page size is valid when it is a power of two from 512 to 65536. For example, 4096
        // passes because 4096 & 4095 == 0, while 3000 fails. The payload fractions must also be
        // exactly 64, 32 and 32.
        const bool plainRest = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0 &&
                               u8(21) == 64 && u8(22) == 32 && u8(23) == 32;
        result.damaged = zeroed || plainRest;
        return result;
    }
    result.plain = true;
    // Offset 28 holds the page count, offset 24 the change counter and offset 92 the
    // version-valid-for number. For example, page size 4096 and count 10 give an expected size of
    // 40960 bytes.
    const quint32 pageCount = be32(28);
    // The in-header page count is only trustworthy when the "version valid for" field matches.
    if (pageCount != 0 && be32(92) == be32(24))
        result.expectedSize = static_cast<qint64>(pageSize) * pageCount;
    return result;
}

void KeyConnection(sqlite3* db, const QString& key) {
    // An empty key leaves the connection unkeyed, so it reads and writes a plain file.
    if (key.isEmpty())
        return;
    const QByteArray bytes = key.toUtf8();
    sqlite3_key(db, bytes.constData(), static_cast<int>(bytes.size()));
}

} // namespace

// The message is stored twice: as std::string for what(), and as QString for message().
DbError::DbError(Kind kind, int code, const QString& message)
    : std::runtime_error(message.toStdString()), FKind(kind), FCode(code), FMessage(message) {
}

// ---------------------------------------------------------------------------------------------
// Statement

void Statement::Deleter::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

Statement::Statement(Database* db, sqlite3_stmt* stmt, QString sql) : FDb(db), FStmt(stmt), FSql(std::move(sql)) {
}

void Statement::Check(int rc) const {
    if (rc != SQLITE_OK)
        FDb->Throw(rc);
}

// Accepts either "name" or ":name". The engine returns index 0 for an unknown parameter, which
// becomes an error naming the parameter and the SQL, rather than a bind to nothing.
int Statement::Index(const char* name) const {
    int index = 0;
    if (name[0] == ':')
        index = sqlite3_bind_parameter_index(FStmt.get(), name);
    else
        index = sqlite3_bind_parameter_index(FStmt.get(), QByteArray(QByteArray(":") + name).constData());
    if (index == 0)
        throw DbError(DbError::Kind::Engine, SQLITE_RANGE,
                      QStringLiteral("No parameter %1 in: %2").arg(QString::fromUtf8(name), FSql));
    return index;
}

Statement& Statement::Bind(const char* name, int value) {
    Check(sqlite3_bind_int(FStmt.get(), Index(name), value));
    return *this;
}

Statement& Statement::Bind(const char* name, qint64 value) {
    Check(sqlite3_bind_int64(FStmt.get(), Index(name), value));
    return *this;
}

Statement& Statement::Bind(const char* name, double value) {
    Check(sqlite3_bind_double(FStmt.get(), Index(name), value));
    return *this;
}

Statement& Statement::Bind(const char* name, const QString& value) {
    // A null QString binds as empty text, never as SQL NULL. BindNull is the only way to store
    // NULL.
    if (value.isNull())
        return Bind(name, QStringLiteral(""));
    const QByteArray bytes = value.toUtf8();
    // SQLITE_TRANSIENT makes the engine take its own copy, which is needed because bytes is
    // destroyed when this method returns.
    Check(sqlite3_bind_text(FStmt.get(), Index(name), bytes.constData(), static_cast<int>(bytes.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::Bind(const char* name, const QDate& value) {
    if (!value.isValid())
        return BindNull(name);
    return Bind(name, value.toString(Qt::ISODate));
}

Statement& Statement::Bind(const char* name, const QDateTime& value) {
    if (!value.isValid())
        return BindNull(name);
    return Bind(name, value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

Statement& Statement::BindMoney(const char* name, double value) {
    // Money is stored as an integer count of ten-thousandths, rounded to nearest. For example,
    // 12.3456 becomes 123456, and 0.1 becomes 1000 even though 0.1 * 10000.0 is not exactly 1000
    // in binary.
    return Bind(name, static_cast<qint64>(std::llround(value * 10000.0)));
}

Statement& Statement::BindNull(const char* name) {
    Check(sqlite3_bind_null(FStmt.get(), Index(name)));
    return *this;
}

Statement& Statement::Bind(const char* name, const QVariant& value) {
    if (value.isNull())
        return BindNull(name);
    // Every integral kind, bool included, binds as a 64-bit integer. Types not listed fall back to
    // their text form.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return Bind(name, value.toDate());
    case QMetaType::QDateTime:
        return Bind(name, value.toDateTime());
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UChar:
        return Bind(name, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Bind(name, value.toDouble());
    default:
        return Bind(name, value.toString());
    }
}

bool Statement::Step() {
    // Once the statement has reported done, further calls return false without handing it back to
    // the engine, until Reset clears the flag.
    if (FDone)
        return false;
    const int rc = sqlite3_step(FStmt.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        FDone = true;
        return false;
    }
    // The statement is reset before throwing, so it can be stepped again after the caller handles
    // the error.
    sqlite3_reset(FStmt.get());
    FDb->Throw(rc);
}

int Statement::Exec() {
    while (Step()) {
    }
    // The count is read before Reset. It is the connection's count for its most recent completed
    // INSERT, UPDATE or DELETE.
    const int changes = sqlite3_changes(FDb->Handle());
    Reset();
    return changes;
}

void Statement::Reset() {
    sqlite3_reset(FStmt.get());
    FDone = false;
}

void Statement::ClearBindings() {
    sqlite3_clear_bindings(FStmt.get());
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(FStmt.get());
}

QString Statement::ColumnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(FStmt.get(), column));
}

int Statement::ColumnIndex(const QString& name) const {
    const int count = ColumnCount();
    for (int i = 0; i < count; ++i)
        if (ColumnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(FStmt.get(), column) == SQLITE_NULL;
}

int Statement::Int(int column) const {
    return sqlite3_column_int(FStmt.get(), column);
}

qint64 Statement::Int64(int column) const {
    return sqlite3_column_int64(FStmt.get(), column);
}

double Statement::Double(int column) const {
    return sqlite3_column_double(FStmt.get(), column);
}

double Statement::Money(int column) const {
    if (sqlite3_column_type(FStmt.get(), column) == SQLITE_INTEGER)
        return static_cast<double>(Int64(column)) / 10000.0;
    // A value that is not an integer (a sum that went through floating point, or a foreign tool's
    // write) is still read for what it is worth.
    return Double(column) / 10000.0;
}

QString Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt.get(), column));
    // SQL NULL gives a null QString, which callers can tell apart from empty text.
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(FStmt.get(), column));
}

QDate Statement::Date(int column) const {
    if (IsNull(column))
        return QDate();
    // Only the first ten characters are parsed, so a stored date-time still yields its date part.
    // Text that is not an ISO date gives an invalid QDate.
    return QDate::fromString(Text(column).left(10), Qt::ISODate);
}

QDateTime Statement::DateTime(int column) const {
    if (IsNull(column))
        return QDateTime();
    const QString text = Text(column);
    // Text of up to ten characters is taken as a bare date at midnight. Longer text is cut to
    // "yyyy-MM-dd HH:mm:ss", so any fractional seconds or zone suffix is dropped.
    if (text.size() <= 10)
        return QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant Statement::Value(int column) const {
    switch (sqlite3_column_type(FStmt.get(), column)) {
    case SQLITE_INTEGER:
        return QVariant(Int64(column));
    case SQLITE_FLOAT:
        return QVariant(Double(column));
    case SQLITE_TEXT:
        return QVariant(Text(column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt.get(), column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(FStmt.get(), column)));
    }
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------------------------------------
// Database

Database::Database() = default;

// Close is a no-op when nothing is open, so destroying an unopened Database is fine.
Database::~Database() {
    Close();
}

void Database::Throw(int rc) const {
    // The engine refuses to write to a file whose path now leads elsewhere: its journal would sit
    // beside the new file.
    if (rc == SQLITE_READONLY_DBMOVED)
        throw DbError(DbError::Kind::FileReplaced, rc, ReplacedMessage(FFileName));
    throw DbError(KindOf(rc), rc, EngineMessage(FDb, rc));
}

void Database::SetBusyTimeout(int milliseconds) {
    if (FDb)
        sqlite3_busy_timeout(FDb, milliseconds);
}

bool Database::IsReplaced() {
    if (!FDb)
        return false;
    int moved = 0;
    // The engine's own check comes first. It fails for a path that now names another inode or no
    // file at all.
    if (sqlite3_file_control(FDb, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return true; // the path leads to another inode, or nowhere
    struct stat info {};
    // A path that can no longer be stat'ed counts as replaced.
    if (::stat(QFile::encodeName(FFileName).constData(), &info) != 0)
        return true;
    // Inode equality was covered by the engine. This compares the device against the one recorded
    // at Open.
    return static_cast<quint64>(info.st_dev) != FDevice;
}

void Database::CheckNotReplaced() {
    if (IsReplaced())
        throw DbError(DbError::Kind::FileReplaced, SQLITE_READONLY_DBMOVED, ReplacedMessage(FFileName));
}

void Database::BeginWrite() {
    // BEGIN IMMEDIATE takes the write lock before the check, so once the check passes no other
    // program can swap the file's contents through the engine until COMMIT.
    Execute(QStringLiteral("BEGIN IMMEDIATE"));
    if (IsReplaced()) {
        // The transaction is rolled back first, with its result ignored, so the connection is left
        // outside any transaction when the FileReplaced error is thrown.
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        CheckNotReplaced();
    }
}

void Database::Vacuum() {
    CheckNotReplaced();
    // Should the file be replaced while VACUUM waits for its lock, the engine refuses to write it.
    Execute(QStringLiteral("VACUUM"));
}

void Database::ReadFileBytes(const std::function<void(const char*, qint64)>& sink) {
    if (!FDb)
        throw DbError(DbError::Kind::Engine, SQLITE_MISUSE, QStringLiteral("No budget file is open."));
    sqlite3_file* file = nullptr;
    // The engine's own open file is used, so no second descriptor on the file is opened or closed
    // here.
    int rc = sqlite3_file_control(FDb, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    if (rc != SQLITE_OK || !file || !file->pMethods)
        throw DbError(DbError::Kind::Engine, rc, QStringLiteral("The budget file %1 cannot be read.").arg(FFileName));
    sqlite3_int64 size = 0;
    rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK)
        Throw(rc);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    // Reads in 1 MiB chunks. For example, a 2.5 MiB file gives three calls to sink, of 1 MiB, 1
    // MiB and 0.5 MiB. A zero-length file gives none.
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int n = static_cast<int>(std::min<sqlite3_int64>(buffer.size(), size - offset));
        rc = file->pMethods->xRead(file, buffer.data(), n, offset);
        if (rc != SQLITE_OK)
            throw DbError(
                DbError::Kind::Engine, rc,
                QStringLiteral("The budget file %1 could not be read: %2").arg(FFileName, EngineMessage(nullptr, rc)));
        sink(buffer.constData(), n);
        offset += n;
    }
}

bool Database::LooksLikePlainDatabase(const QString& fileName) {
    return ReadPlainHeader(fileName).plain;
}

void Database::Open(const QString& fileName, const QString& key, bool readOnly) {
    // Any previous connection is closed before checks start, so a failed Open leaves the object
    // closed.
    Close();
    const QFileInfo info(fileName);
    if (!info.exists())
        throw DbError(DbError::Kind::Engine, SQLITE_CANTOPEN,
                      QStringLiteral("The file %1 does not exist.").arg(fileName));
    if (info.size() == 0)
        throw DbError(DbError::Kind::NotADatabase, SQLITE_NOTADB,
                      QStringLiteral("The file %1 is empty; it is not a budget file.").arg(fileName));

    // These checks run before the engine opens the file, so a damaged file is refused without the
    // engine touching it.
    const PlainHeader header = ReadPlainHeader(fileName);
    if (header.damaged)
        throw DbError(DbError::Kind::NotADatabase, SQLITE_CORRUPT,
                      QStringLiteral("The budget file %1 is damaged: the start of its header has been overwritten, "
                                     "so it cannot be read. Restore it from a backup copy.")
                          .arg(fileName));
    if (header.plain && header.expectedSize > info.size())
        throw DbError(DbError::Kind::NotADatabase, SQLITE_CORRUPT,
                      QStringLiteral("The file %1 is damaged: it is shorter than its own header says "
                                     "(truncated).")
                          .arg(fileName));
    // An encrypted file must be whole pages. For example, 5000 bytes gives 5000 % 1024 = 904 and
    // is refused, while 5120 bytes passes.
    if (!header.plain && info.size() % kCipherPageSize != 0)
        throw DbError(DbError::Kind::NotADatabase, SQLITE_NOTADB,
                      QStringLiteral("The file %1 is not a budget file, or it is damaged.").arg(fileName));

    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    // Neither flag set allows creation, so a missing file cannot be created by accident here.
    int rc = sqlite3_open_v2(path.constData(), &db, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = EngineMessage(db, rc);
        sqlite3_close(db);
        throw DbError(KindOf(rc), rc, message);
    }
    struct stat pathInfo {};
    // The device of the path is recorded now for IsReplaced. If stat fails, it is 0.
    const quint64 device = ::stat(path.constData(), &pathInfo) == 0 ? static_cast<quint64>(pathInfo.st_dev) : 0;
    // A plain file keeps working when a stale password is still remembered for it.
    if (!header.plain)
        KeyConnection(db, key);
    sqlite3_busy_timeout(db, kBusyTimeout);
    // Extended codes are needed so that Throw can recognise SQLITE_READONLY_DBMOVED.
    sqlite3_extended_result_codes(db, 1);

    // The key is only checked when the first page is read.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = EngineMessage(db, rc);
        sqlite3_close(db);
        // For an encrypted file, "not a database" on the first read means a missing or wrong key.
        // For a plain file, the same code means damage.
        if ((rc & 0xFF) == SQLITE_NOTADB && !header.plain)
            throw DbError(DbError::Kind::PasswordFailed, rc,
                          key.isEmpty()
                              ? QStringLiteral("The budget file %1 is protected by a password.").arg(fileName)
                              : QStringLiteral("The password for the budget file %1 is not correct.").arg(fileName));
        if (KindOf(rc) == DbError::Kind::NotADatabase)
            throw DbError(
                DbError::Kind::NotADatabase, rc,
                QStringLiteral("The budget file %1 is damaged and cannot be opened (%2).").arg(fileName, message));
        throw DbError(KindOf(rc), rc, message);
    }
    // The members are set only after every check has passed, so the object never holds a
    // half-opened connection.
    FDb = db;
    FFileName = fileName;
    FDevice = device;
    // The counter is process-wide and atomic, so each Open of any Database gets a distinct serial
    // starting at 1. That is how ChangeCounters from different files never compare equal.
    static std::atomic<quint64> openings{0};
    FOpenSerial = ++openings;
}

void Database::Close() {
    if (!FDb)
        return;
    // Statements still alive would keep the file open; close_v2 releases it once they finish.
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    // Nothing else is reset. FOpenSerial and FDevice keep their old values until the next Open.
    FFileName.clear();
}

void Database::CreateEmpty(const QString& fileName, const QString& key) {
    const QByteArray path = QFile::encodeName(fileName);
    // The file is made here, for its owner only, before the engine writes a byte to it; the engine
    // gives its journal the same mode. O_EXCL never takes over a file that exists.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int code = errno;
        throw DbError(DbError::Kind::Engine, SQLITE_CANTOPEN,
                      code == EEXIST
                          ? QStringLiteral("The file %1 exists already.").arg(fileName)
                          : QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(code))));
    }
    ::close(fd);
    sqlite3* db = nullptr;
    // No create flag is passed: the engine opens the file made above.
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        KeyConnection(db, key);
        // Writing the header gives the file its first page, so it is a database from the start.
        rc = sqlite3_exec(db, kStampNewFile.constData(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString message = EngineMessage(db, rc);
        sqlite3_close(db);
        // A file that never got its header is removed, so a failed create leaves nothing at the
        // path.
        QFile::remove(fileName);
        throw DbError(KindOf(rc), rc, message);
    }
    sqlite3_close(db);
}

int Database::Execute(const QString& sql) {
    return Prepare(sql).Exec();
}

Statement Database::Prepare(const QString& sql) {
    if (!FDb)
        throw DbError(DbError::Kind::Engine, SQLITE_MISUSE, QStringLiteral("No budget file is open."));
    const QByteArray bytes = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // The SQL length is passed in bytes. Only the first statement in the text is prepared; any
    // further statements are ignored.
    const int rc = sqlite3_prepare_v2(FDb, bytes.constData(), static_cast<int>(bytes.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        Throw(rc);
    }
    return Statement(this, stmt, sql);
}

qint64 Database::LastInsertId() const {
    return FDb ? sqlite3_last_insert_rowid(FDb) : 0;
}

ChangeCounters Database::Changes() {
    Statement version = Prepare(QStringLiteral("PRAGMA data_version"));
    version.Step();
    return ChangeCounters{FOpenSerial, sqlite3_total_changes(FDb), version.Int64(0)};
}

bool Database::InTransaction() const {
    return FDb && sqlite3_get_autocommit(FDb) == 0;
}

QString Database::QuoteIdentifier(const QString& name) {
    QString quoted = name;
    // Embedded quotes are doubled. For example, a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList Database::TableNames() {
    QStringList names;
    // The underscore is escaped because it is a LIKE wildcard; without the escape, a name such as
    // sqliteXfoo would also be excluded. rowid gives the order of the catalog entries.
    Statement st = Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                          "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (st.Step())
        names << st.Text(0);
    return names;
}

std::vector<ColumnInfo> Database::Columns(const QString& table) {
    std::vector<ColumnInfo> columns;
    bool autoIncrementTable = false;
    {
        Statement st = Prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :name"));
        st.Bind(":name", table);
        if (st.Step())
            autoIncrementTable = st.Text(0).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    }
    // PRAGMA takes no parameters; the table name is quoted as an identifier.
    Statement st = Prepare(QStringLiteral("PRAGMA table_info(") + QuoteIdentifier(table) + QLatin1Char(')'));
    // Captures the first number after an opening parenthesis. For example, "TEXT(31)" gives 31,
    // and "DECIMAL(10,2)" gives 10.
    static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)"));
    while (st.Step()) {
        ColumnInfo c;
        c.name = st.Text(1);
        c.declaredType = st.Text(2).trimmed();
        const auto match = sizePattern.match(c.declaredType);
        if (match.hasMatch())
            c.size = match.captured(1).toInt();
        // In table_info the columns are cid, name, type, notnull, dflt_value and pk. pk is the
        // column's 1-based position in the primary key, or 0.
        c.primaryKey = st.Int(5) > 0;
        // Only a column declared exactly INTEGER can be the autoincrement key. "INT" or
        // "INTEGER(8)" does not qualify.
        c.autoIncrement = c.primaryKey && autoIncrementTable &&
                          c.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        columns.push_back(std::move(c));
    }
    return columns;
}

std::vector<IndexInfo> Database::Indexes(const QString& table) {
    std::vector<IndexInfo> indexes;
    Statement list = Prepare(QStringLiteral("PRAGMA index_list(") + QuoteIdentifier(table) + QLatin1Char(')'));
    while (list.Step()) {
        IndexInfo index;
        index.name = list.Text(1);
        index.unique = list.Int(2) != 0;
        // In index_list the columns are seq, name, unique, origin and partial. The partial column
        // is read only when the result has a fifth column.
        index.partial = list.ColumnCount() > 4 && list.Int(4) != 0;
        indexes.push_back(std::move(index));
    }
    for (IndexInfo& index : indexes) {
        Statement info = Prepare(QStringLiteral("PRAGMA index_info(") + QuoteIdentifier(index.name) + QLatin1Char(')'));
        std::vector<std::pair<int, QString>> columns;
        while (info.Step())
            columns.emplace_back(info.Int(0), info.Text(2));
        std::sort(columns.begin(), columns.end());
        for (const auto& c : columns)
            index.columns << c.second;
    }
    // Indexes SQLite makes on its own for constraints are not part of any schema we define.
    std::erase_if(indexes, [](const IndexInfo& i) { return i.name.startsWith(QLatin1String("sqlite_autoindex_")); });
    return indexes;
}

void Database::ExportTo(const QString& destination, const QString& destinationKey) {
    if (QFileInfo::exists(destination))
        throw DbError(DbError::Kind::Engine, SQLITE_CANTOPEN,
                      QStringLiteral("The file %1 exists already.").arg(destination));
    // The connection was opened without the right to create files, and ATTACH inherits that.
    CreateEmpty(destination, destinationKey);
    bool attached = false;
    try {
        // KEY is the SQLCipher form of ATTACH that sets the attached file's key.
        Statement attach = Prepare(QStringLiteral("ATTACH DATABASE :file AS qf_export KEY :key"));
        attach.Bind(":file", destination);
        // An empty text (never NULL: that would reuse the main key) makes the copy plain.
        attach.Bind(":key", destinationKey.isNull() ? QStringLiteral("") : destinationKey);
        attach.Exec();
        attached = true;
        Prepare(QStringLiteral("SELECT sqlcipher_export('qf_export')")).Exec();
        Execute(QStringLiteral("DETACH DATABASE qf_export"));
    } catch (...) {
        // attached records whether DETACH is still owed. The destination is then deleted so a
        // failed export leaves no partial copy.
        if (attached)
            sqlite3_exec(FDb, "DETACH DATABASE qf_export", nullptr, nullptr, nullptr);
        QFile::remove(destination);
        throw;
    }
}

void Database::Rekey(const QString& newKey) {
    const QByteArray bytes = newKey.toUtf8();
    // Changes the key of the main file through SQLCipher. A failure goes through Throw like any
    // engine error.
    const int rc = sqlite3_rekey(FDb, bytes.constData(), static_cast<int>(bytes.size()));
    if (rc != SQLITE_OK)
        Throw(rc);
}

// ---------------------------------------------------------------------------------------------
// TransactionGuard

TransactionGuard::TransactionGuard(Database& db) : FDb(db) {
    FDb.BeginWrite();
}

TransactionGuard::~TransactionGuard() {
    // No rollback is attempted once the connection has been closed.
    if (!FDone && FDb.Handle())
        sqlite3_exec(FDb.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TransactionGuard::Commit() {
    FDb.Execute(QStringLiteral("COMMIT"));
    // FDone is set only after COMMIT succeeds. If COMMIT throws, the destructor still rolls back.
    FDone = true;
}

} // namespace store
