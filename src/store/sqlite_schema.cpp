/*
 * Reads the live structure of an open SQLite budget file and brings it up to a TSchema model, and
 * tells a budget file from other databases by its header numbers. PerformCheck reads every table's
 * fields and indexes, returns at once when NeedsChanges finds nothing, and otherwise takes one
 * WriteScope, reads the file again and lets ApplyChanges create tables, add columns, rebuild
 * tables whose column types differ and create or rebuild indexes. While a check runs, FSchema
 * points at its schema, so that AdjustDBField declares the other columns of a rebuilt table from
 * that model. WriteScope makes each group of changes either a transaction of its own or a
 * savepoint inside the caller's.
 */
#include "store/sqlite_schema.h"

#include <sqlcipher/sqlite3.h>

#include <optional>

namespace store {

namespace {

// Changes that belong together: a write transaction of their own (the write lock taken and the
// file checked at once), or a savepoint inside the caller's transaction, so a table rebuild can run
// on its own or as part of a whole check.
class WriteScope {
public:
    // Whether a transaction is already open decides the kind of scope, so AdjustDBField can run
    // alone or inside PerformCheck.
    WriteScope(Database& db, const char* name) : FDb(db), FName(QString::fromLatin1(name)) {
        FNested = FDb.InTransaction();
        // The undo is made ready here, so that the destructor neither allocates nor throws.
        FUndo = FNested ? QByteArray("ROLLBACK TO ") + name + "; RELEASE " + name : QByteArray("ROLLBACK");
        // The name goes straight into the SQL text; every caller here passes a fixed literal such
        // as "qf_stamp".
        if (FNested)
            FDb.Execute(QStringLiteral("SAVEPOINT ") + FName);
        else
            FDb.BeginWrite();
    }
    // The undo runs only when Release was never reached, for example when a statement throws
    // halfway through a rebuild; a nested undo rolls back to the savepoint and then releases it,
    // so the outer transaction goes on.
    ~WriteScope() {
        // An error is ignored: the engine has then already rolled back on its own (a full disk, a lost
        // file), and there is nothing left to undo.
        if (!FDone && FDb.Handle())
            sqlite3_exec(FDb.Handle(), FUndo.constData(), nullptr, nullptr, nullptr);
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    // FDone is set only after the commit or release succeeds, so if that statement throws, the
    // destructor still undoes.
    void Release() {
        FDb.Execute(FNested ? QStringLiteral("RELEASE ") + FName : QStringLiteral("COMMIT"));
        FDone = true;
    }

private:
    Database& FDb;
    QString FName;
    QByteArray FUndo;
    bool FNested = false;
    bool FDone = false;
};

// The application schema, for a rebuild asked for outside a check.
const TSchema& ApplicationSchema() {
    // Built once, on first use, and shared by every rebuild asked for outside a check.
    static const TApplicationSchema schema;
    return schema;
}

// True only when the table is listed and has a column named like key, both without regard to case:
// a table "Categories" with a column "CatID" counts.
bool HasTableWithKey(Database& db, const QStringList& tables, const QString& table, const QString& key) {
    if (!tables.contains(table, Qt::CaseInsensitive))
        return false;
    for (const ColumnInfo& c : db.Columns(table))
        if (c.name.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qint64 PragmaValue(Database& db, const char* pragma) {
    Statement st = db.Prepare(QStringLiteral("PRAGMA main.") + QString::fromLatin1(pragma));
    return st.Step() ? st.Int64(0) : 0;
}

} // namespace

// The application id decides first: ours means Stamped, any other nonzero id means Foreign even
// when the tables match. With no id, a file without tables is EmptyDatabase, one with the three
// keyed tables is Unstamped, and anything else is Foreign.
TBudgetFileKind ClassifyBudgetFile(Database& db) {
    const qint64 applicationId = PragmaValue(db, "application_id");
    if (applicationId == Database::kApplicationId)
        return TBudgetFileKind::Stamped;
    if (applicationId != 0)
        return TBudgetFileKind::Foreign;
    const QStringList tables = db.TableNames();
    if (tables.isEmpty())
        return TBudgetFileKind::EmptyDatabase;
    // The three tables every budget file has had, each with its key.
    if (HasTableWithKey(db, tables, QStringLiteral("categories"), QStringLiteral("catid")) &&
        HasTableWithKey(db, tables, QStringLiteral("schedule"), QStringLiteral("atid")) &&
        HasTableWithKey(db, tables, QStringLiteral("transactions"), QStringLiteral("tid")))
        return TBudgetFileKind::Unstamped;
    return TBudgetFileKind::Foreign;
}

// Makes no write when both numbers are already in place; the format version counts as set when it
// is at least ours, so a higher one is never lowered.
void StampBudgetFile(Database& db) {
    const bool applicationId = PragmaValue(db, "application_id") == Database::kApplicationId;
    const bool version = PragmaValue(db, "user_version") >= Database::kFormatVersion;
    if (applicationId && version)
        return;
    WriteScope scope(db, "qf_stamp");
    // PRAGMA takes no parameters; both numbers are the program's own constants.
    if (!applicationId)
        db.Execute(QStringLiteral("PRAGMA main.application_id = %1").arg(Database::kApplicationId));
    if (!version)
        db.Execute(QStringLiteral("PRAGMA main.user_version = %1").arg(Database::kFormatVersion));
    scope.Release();
}

int TSqliteDBSchema::Execute(const QString& sql) {
    return FConnection.Execute(sql);
}

void TSqliteDBSchema::GetTableNames(QStringList& list) {
    list.clear();
    list << FConnection.TableNames();
}

// The list is rebuilt from nothing; each table gets its fields and indexes from the two readers
// below, in the same lower case the model uses.
void TSqliteDBSchema::GetTableStructures(TTableStructures& list) {
    list.Clear();
    QStringList names;
    GetTableNames(names);
    for (const QString& name : names) {
        auto table = std::make_unique<TTableStructure>(name);
        GetFieldNames(name, table->Fields);
        GetIndexNames(name, table->Indexes);
        list.Add(std::move(table));
    }
}

// Size comes straight from the engine's column info; NeedsChanges compares it only for text
// columns.
void TSqliteDBSchema::GetFieldNames(const QString& aTable, TNamedList<TFieldDescription>& list) {
    list.Clear();
    for (const ColumnInfo& column : FConnection.Columns(aTable)) {
        auto fd = std::make_unique<TFieldDescription>();
        fd->Name = column.name.toLower();
        fd->FieldType = GetFieldType(column);
        fd->Size = column.size;
        list.Add(std::move(fd));
    }
}

// Definitions take the model's form, the columns lower case and joined by commas: an index on
// (TDate, CatID) reads as "tdate,catid", so a plain string compare finds a change.
void TSqliteDBSchema::GetIndexNames(const QString& aTable, TNamedList<TIndexDescription>& list) {
    list.Clear();
    for (const IndexInfo& index : FConnection.Indexes(aTable)) {
        auto id = std::make_unique<TIndexDescription>();
        id->Name = index.name.toLower();
        id->Definition = index.columns.join(QLatin1Char(',')).toLower();
        list.Add(std::move(id));
    }
}

// The autoincrement flag is tested before the declared type, so a key declared INTEGER reads as
// ctAutoNumber rather than ctLongInteger. Only the word before any parenthesis counts: "varchar
// (200)" becomes "VARCHAR" and gives ctString. An unlisted type gives ctUnknown.
TColumnType TSqliteDBSchema::GetFieldType(const ColumnInfo& column) {
    if (column.autoIncrement)
        return ctAutoNumber;
    const QString type = column.declaredType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    static const QStringList texts = {QStringLiteral("TEXT"),  QStringLiteral("CHAR"),     QStringLiteral("VARCHAR"),
                                      QStringLiteral("NCHAR"), QStringLiteral("NVARCHAR"), QStringLiteral("CHARACTER"),
                                      QStringLiteral("CLOB"),  QStringLiteral("MEMO")};
    static const QStringList smallInts = {QStringLiteral("TINYINT"), QStringLiteral("SMALLINT"), QStringLiteral("BYTE"),
                                          QStringLiteral("SHORT")};
    static const QStringList longInts = {QStringLiteral("INTEGER"), QStringLiteral("INT"), QStringLiteral("LONG"),
                                         QStringLiteral("BIGINT")};
    static const QStringList floats = {QStringLiteral("FLOAT"),  QStringLiteral("DOUBLE"),   QStringLiteral("REAL"),
                                       QStringLiteral("MONEY"),  QStringLiteral("CURRENCY"), QStringLiteral("DECIMAL"),
                                       QStringLiteral("NUMERIC")};
    static const QStringList dates = {QStringLiteral("DATETIME"), QStringLiteral("DATE"), QStringLiteral("TIME")};
    if (texts.contains(type))
        return ctString;
    if (smallInts.contains(type))
        return ctByte;
    if (longInts.contains(type))
        return ctLongInteger;
    if (floats.contains(type))
        return ctCurrency;
    if (dates.contains(type))
        return ctDateTime;
    return ctUnknown;
}

QString TSqliteDBSchema::GetFieldClause(const TFieldDescription& aFieldDesc) {
    return aFieldDesc.Name + QLatin1Char(' ') + GetTypeClause(aFieldDesc);
}

// Each clause other than the autonumber key reads back through GetFieldType as the type it was
// written for: TINYINT as ctByte, MONEY as ctCurrency, DATETIME as ctDateTime and TEXT(n) as
// ctString.
QString TSqliteDBSchema::GetTypeClause(const TFieldDescription& aFieldDesc) {
    QString clause;
    switch (aFieldDesc.FieldType) {
    case ctAutoNumber:
        clause = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        break;
    case ctLongInteger:
        clause = QStringLiteral("INTEGER");
        break;
    case ctByte:
        clause = QStringLiteral("TINYINT");
        break;
    case ctNumber:
        clause = QStringLiteral("FLOAT");
        break;
    case ctCurrency:
        clause = QStringLiteral("MONEY");
        break;
    case ctString:
        // A size of 31 gives "TEXT(31)"; SQLite keeps the declared length but does not limit the
        // stored text to it.
        clause = QStringLiteral("TEXT(%1)").arg(aFieldDesc.Size);
        break;
    case ctDateTime:
        clause = QStringLiteral("DATETIME");
        break;
    case ctUnknown:
    default:
        clause = QStringLiteral("TEXT(10)");
        break;
    }
    return clause;
}

QString TSqliteDBSchema::GetIndexClause(const TIndexDescription& aIndexDesc) {
    return aIndexDesc.Name + QStringLiteral(" (") + aIndexDesc.Definition + QLatin1Char(')');
}

// Gives the same lower-case, comma-joined form that stored index definitions use.
QString TSqliteDBSchema::GetIndexExpression(const QStringList& Fields) {
    return Fields.join(QLatin1Char(',')).toLower();
}

// A table without fields is not created and the file is left as it is. Table, column and index
// names come from the model and are written unquoted.
bool TSqliteDBSchema::CreateTable(const TTableStructure& t) {
    if (t.Fields.Count() == 0)
        return false;
    QStringList clauses;
    for (const auto& fd : t.Fields)
        clauses << GetFieldClause(*fd);
    try {
        Execute(QStringLiteral("CREATE TABLE ") + t.Name + QStringLiteral(" (") + clauses.join(QLatin1Char(',')) +
                QLatin1Char(')'));
        for (const auto& id : t.Indexes)
            Execute(QStringLiteral("CREATE INDEX ") + id->Name + QStringLiteral(" ON ") + t.Name +
                    QStringLiteral(" (") + id->Definition + QLatin1Char(')'));
    } catch (const DbError&) {
        // The statements on a table that could not be made fail later with their own message.
        return false;
    }
    return true;
}

// SQLite appends the new column after the existing ones, and existing rows hold NULL in it.
void TSqliteDBSchema::AddDBField(const QString& aTableName, const TFieldDescription& fd) {
    Execute(QStringLiteral("ALTER TABLE ") + aTableName + QStringLiteral(" ADD COLUMN ") + GetFieldClause(fd));
}

// SQLite cannot change a column's declaration in place, so the table is copied into a new one, the
// old one dropped, the copy renamed and its indexes and key counter restored, all in one scope, so
// a failure leaves the old table as it was.
void TSqliteDBSchema::AdjustDBField(const QString& aTableName, const TFieldDescription& fd) {
    WriteScope scope(FConnection, "qf_adjust_field");

    // The table is looked up without regard to case, so the rebuilt table keeps the spelling it
    // has in the file; a missing table throws and the scope undoes.
    QString table = aTableName; // the live spelling
    {
        Statement st = FConnection.Prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :name COLLATE NOCASE"));
        st.Bind(":name", aTableName);
        if (!st.Step())
            throw DbError(DbError::Kind::Engine, 1, QStringLiteral("no such table: %1").arg(aTableName));
        table = st.Text(0);
    }
    // A column that is neither fd nor in this model is declared by its name alone in the rebuilt
    // table.
    const TTableStructure* model = (FSchema ? *FSchema : ApplicationSchema()).Tables().Find(aTableName);
    const std::vector<ColumnInfo> columns = FConnection.Columns(table);
    // Indexes are made again from their names and columns as the engine lists them, never from
    // SQL text kept in the file. One on an expression or with a WHERE clause cannot be written
    // that way; it is not part of any schema of ours and goes with the old table.
    std::vector<IndexInfo> indexes = FConnection.Indexes(table);
    std::erase_if(indexes, [](const IndexInfo& i) { return i.partial || i.columns.contains(QString()); });

    // sqlite_sequence exists only once some AUTOINCREMENT table has been made, hence the check
    // first; the counter is read now because dropping the table removes its row.
    std::optional<qint64> sequence;
    {
        Statement st = FConnection.Prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"));
        if (st.Step()) {
            Statement seq = FConnection.Prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :name"));
            seq.Bind(":name", table);
            if (seq.Step())
                sequence = seq.Int64(0);
        }
    }

    // Every column keeps its place and its values; its declaration comes from the model.
    QStringList clauses;
    QStringList names;
    // Columns stay in their live order. Rebuilding transactions to widen notes declares notes from
    // fd, tid from the model as the autoincrement key, and any column the model lacks without a
    // type.
    for (const ColumnInfo& c : columns) {
        names << Database::QuoteIdentifier(c.name);
        const TFieldDescription* required =
            c.name.compare(fd.Name, Qt::CaseInsensitive) == 0 ? &fd : (model ? model->Fields.Find(c.name) : nullptr);
        if (required)
            clauses << Database::QuoteIdentifier(c.name) + QLatin1Char(' ') + GetTypeClause(*required);
        else
            clauses << Database::QuoteIdentifier(c.name);
    }

    const QString quoted = Database::QuoteIdentifier(table);
    // For the table "transactions" the copy is "qf_rebuild_transactions".
    const QString rebuilt = Database::QuoteIdentifier(QStringLiteral("qf_rebuild_") + table);
    Execute(QStringLiteral("CREATE TABLE ") + rebuilt + QStringLiteral(" (") + clauses.join(QLatin1Char(',')) +
            QLatin1Char(')'));
    const QString columnList = names.join(QLatin1Char(','));
    // The same column list on both sides sends every value to its own column, and the key column
    // is copied with the rest, so rows keep their keys.
    Execute(QStringLiteral("INSERT INTO ") + rebuilt + QStringLiteral(" (") + columnList + QStringLiteral(") SELECT ") +
            columnList + QStringLiteral(" FROM ") + quoted);
    Execute(QStringLiteral("DROP TABLE ") + quoted);
    Execute(QStringLiteral("ALTER TABLE ") + rebuilt + QStringLiteral(" RENAME TO ") + quoted);
    // Indexes are made after the rename, on the final table name, and a unique index stays unique.
    for (const IndexInfo& index : indexes) {
        QStringList indexColumns;
        for (const QString& column : index.columns)
            indexColumns << Database::QuoteIdentifier(column);
        Execute((index.unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ")) +
                Database::QuoteIdentifier(index.name) + QStringLiteral(" ON ") + quoted + QStringLiteral(" (") +
                indexColumns.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    // Keys are never reused: the counter goes on from where the old table left it, not from the
    // highest key that happens to remain.
    if (sequence) {
        Statement st =
            FConnection.Prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, :seq) WHERE name = :name"));
        st.Bind(":seq", *sequence).Bind(":name", table);
        // The copy may already have set the counter to the highest copied key. With an old counter
        // of 120 and a highest remaining key of 95, the row holds 95 and MAX puts back 120; when
        // no row exists, one is inserted.
        if (st.Exec() == 0) {
            Statement insert =
                FConnection.Prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:name, :seq)"));
            insert.Bind(":name", table).Bind(":seq", *sequence);
            insert.Exec();
        }
    }
    scope.Release();
}

void TSqliteDBSchema::DropDBIndex(const QString& aTableName, const QString& aIndexName) {
    Q_UNUSED(aTableName); // SQLite index names are unique per file
    // The name "primarykey" is never dropped; any other name goes into the statement unquoted.
    if (aIndexName == QLatin1String("primarykey"))
        return;
    Execute(QStringLiteral("DROP INDEX ") + aIndexName);
}

// With recreate, the index is dropped first and a failure there is ignored. Then a same-named
// index on another table is dropped, and only one made from SQL, so an index the engine makes for
// a constraint is left alone.
void TSqliteDBSchema::AddDBIndex(const QString& aTableName, const TIndexDescription& id, bool recreate) {
    if (recreate) {
        try {
            DropDBIndex(aTableName, id);
        } catch (const DbError&) {
            // Creating it below reports what matters.
        }
    }
    // An index of this name on another table holds the name the schema needs; it is no index of
    // ours, and an index holds no data of its own.
    {
        QStringList others;
        Statement st = FConnection.Prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = :name COLLATE NOCASE "
                           "AND tbl_name <> :table COLLATE NOCASE AND sql IS NOT NULL"));
        st.Bind(":name", id.Name).Bind(":table", aTableName);
        while (st.Step())
            others << st.Text(0);
        for (const QString& other : others)
            Execute(QStringLiteral("DROP INDEX ") + Database::QuoteIdentifier(other));
    }
    Execute(QStringLiteral("CREATE INDEX ") + id.Name + QStringLiteral(" ON ") + aTableName + QStringLiteral(" (") +
            id.Definition + QLatin1Char(')'));
}

// True at the first difference. Extra live tables, columns and indexes never count, Decimals is
// not compared, and size only for text: a live notes column of TEXT(100) against a model of 200
// counts.
bool TSqliteDBSchema::NeedsChanges(const TSchema& Schema, const TTableStructures& live) const {
    for (const auto& required : Schema.Tables()) {
        const TTableStructure* table = live.Find(required->Name);
        if (!table)
            return true;
        for (const auto& fd : required->Fields) {
            const TFieldDescription* liveField = table->Fields.Find(fd->Name);
            if (!liveField || liveField->FieldType != fd->FieldType ||
                (fd->FieldType == ctString && liveField->Size != fd->Size))
                return true;
        }
        for (const auto& id : required->Indexes) {
            const TIndexDescription* liveIndex = table->Indexes.Find(id->Name);
            if (!liveIndex || liveIndex->Definition != id->Definition)
                return true;
        }
    }
    return false;
}

// Makes the same reads as PerformCheck and never writes.
bool TSqliteDBSchema::IsUpToDate(const TSchema& Schema) {
    TTableStructures live;
    GetTableStructures(live);
    return !NeedsChanges(Schema, live);
}

// Fields are handled before indexes, so an index on a newly added column finds it; a missing table
// is created with all its indexes and its fields are not checked again.
void TSqliteDBSchema::ApplyChanges(const TSchema& Schema, const TTableStructures& live) {
    for (const auto& required : Schema.Tables()) {
        const TTableStructure* table = live.Find(required->Name);
        if (!table) {
            CreateTable(*required);
            continue;
        }
        for (const auto& fd : required->Fields) {
            const TFieldDescription* liveField = table->Fields.Find(fd->Name);
            if (!liveField)
                AddDBField(required->Name, *fd);
            else if (liveField->FieldType != fd->FieldType ||
                     (fd->FieldType == ctString && liveField->Size != fd->Size))
                AdjustDBField(required->Name, *fd);
        }
        for (const auto& id : required->Indexes) {
            const TIndexDescription* liveIndex = table->Indexes.Find(id->Name);
            if (!liveIndex)
                AddDBIndex(required->Name, *id, false);
            else if (liveIndex->Definition != id->Definition)
                AddDBIndex(required->Name, *id, true);
        }
    }
}

void TSqliteDBSchema::PerformCheck(const TSchema& Schema) {
    TTableStructures live;
    GetTableStructures(live);
    // An up-to-date file costs only the reads above.
    if (!NeedsChanges(Schema, live))
        return;
    // Every change below is one transaction, and a table rebuild inside it runs as a savepoint.
    WriteScope scope(FConnection, "qf_schema_check");
    // Another program may have brought the file up to date while this one waited for the lock.
    GetTableStructures(live);
    // Restore puts the previous schema back even when ApplyChanges throws, so a later rebuild
    // outside a check never reads a schema this call was given.
    const TSchema* previous = FSchema;
    FSchema = &Schema;
    struct Restore {
        const TSchema*& field;
        const TSchema* value;
        ~Restore() { field = value; }
    } restore{FSchema, previous};
    ApplyChanges(Schema, live);
    scope.Release();
}

} // namespace store
