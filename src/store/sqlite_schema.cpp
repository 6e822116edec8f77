#include "store/sqlite_schema.h"

#include <optional>

namespace store {

namespace {

// A SAVEPOINT works both inside and outside a transaction, so a table rebuild can run on its own
// or as part of a whole check.
class Savepoint {
public:
    Savepoint(Database& db, const char* name) : FDb(db), FName(QString::fromLatin1(name)) {
        FDb.Execute(QStringLiteral("SAVEPOINT ") + FName);
    }
    ~Savepoint() {
        if (FDone)
            return;
        try {
            FDb.Execute(QStringLiteral("ROLLBACK TO ") + FName);
            FDb.Execute(QStringLiteral("RELEASE ") + FName);
        } catch (const DbError&) {
            // The engine already rolled back on its own (a full disk, a lost file); nothing to undo.
        }
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void Release() {
        FDb.Execute(QStringLiteral("RELEASE ") + FName);
        FDone = true;
    }

private:
    Database& FDb;
    QString FName;
    bool FDone = false;
};

QString LiveColumnClause(const ColumnInfo& c, bool inlinePrimaryKey) {
    QString clause = Database::QuoteIdentifier(c.name);
    if (!c.declaredType.isEmpty())
        clause += QLatin1Char(' ') + c.declaredType;
    if (c.primaryKey && inlinePrimaryKey)
        clause += c.autoIncrement ? QStringLiteral(" PRIMARY KEY AUTOINCREMENT") : QStringLiteral(" PRIMARY KEY");
    return clause;
}

} // namespace

int TSqliteDBSchema::Execute(const QString& sql) { return FConnection.Execute(sql); }

void TSqliteDBSchema::GetTableNames(QStringList& list) {
    list.clear();
    list << FConnection.TableNames();
}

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

void TSqliteDBSchema::GetIndexNames(const QString& aTable, TNamedList<TIndexDescription>& list) {
    list.Clear();
    for (const IndexInfo& index : FConnection.Indexes(aTable)) {
        auto id = std::make_unique<TIndexDescription>();
        id->Name = index.name.toLower();
        id->Definition = index.columns.join(QLatin1Char(',')).toLower();
        list.Add(std::move(id));
    }
}

TColumnType TSqliteDBSchema::GetFieldType(const ColumnInfo& column) {
    if (column.autoIncrement)
        return ctAutoNumber;
    const QString type = column.declaredType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    static const QStringList texts = {QStringLiteral("TEXT"),     QStringLiteral("CHAR"),  QStringLiteral("VARCHAR"),
                                      QStringLiteral("NCHAR"),    QStringLiteral("NVARCHAR"),
                                      QStringLiteral("CHARACTER"), QStringLiteral("CLOB"), QStringLiteral("MEMO")};
    static const QStringList smallInts = {QStringLiteral("TINYINT"), QStringLiteral("SMALLINT"),
                                          QStringLiteral("BYTE"), QStringLiteral("SHORT")};
    static const QStringList longInts = {QStringLiteral("INTEGER"), QStringLiteral("INT"), QStringLiteral("LONG"),
                                         QStringLiteral("BIGINT")};
    static const QStringList floats = {QStringLiteral("FLOAT"),   QStringLiteral("DOUBLE"), QStringLiteral("REAL"),
                                       QStringLiteral("MONEY"),   QStringLiteral("CURRENCY"),
                                       QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC")};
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
    return aFieldDesc.Name + QLatin1Char(' ') + clause;
}

QString TSqliteDBSchema::GetIndexClause(const TIndexDescription& aIndexDesc) {
    return aIndexDesc.Name + QStringLiteral(" (") + aIndexDesc.Definition + QLatin1Char(')');
}

QString TSqliteDBSchema::GetIndexExpression(const QStringList& Fields) { return Fields.join(QLatin1Char(',')).toLower(); }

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

void TSqliteDBSchema::AddDBField(const QString& aTableName, const TFieldDescription& fd) {
    Execute(QStringLiteral("ALTER TABLE ") + aTableName + QStringLiteral(" ADD COLUMN ") + GetFieldClause(fd));
}

void TSqliteDBSchema::AdjustDBField(const QString& aTableName, const TFieldDescription& fd) {
    Savepoint savepoint(FConnection, "qf_adjust_field");

    QString table = aTableName; // the live spelling
    {
        Statement st = FConnection.Prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :name COLLATE NOCASE"));
        st.Bind(":name", aTableName);
        if (!st.Step())
            throw DbError(DbError::Kind::Engine, 1, QStringLiteral("no such table: %1").arg(aTableName));
        table = st.Text(0);
    }
    const std::vector<ColumnInfo> columns = FConnection.Columns(table);

    // The index statements are kept as the engine stored them, so unique and partial indexes come
    // back exactly as they were.
    QStringList indexSql;
    {
        Statement st = FConnection.Prepare(QStringLiteral(
            "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = :name AND sql IS NOT NULL"));
        st.Bind(":name", table);
        while (st.Step())
            indexSql << st.Text(0);
    }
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

    int primaryKeys = 0;
    for (const ColumnInfo& c : columns)
        primaryKeys += c.primaryKey ? 1 : 0;
    const bool adjustingKey = fd.FieldType == ctAutoNumber;
    QStringList clauses;
    QStringList names;
    QStringList keyNames;
    for (const ColumnInfo& c : columns) {
        names << Database::QuoteIdentifier(c.name);
        if (c.name.compare(fd.Name, Qt::CaseInsensitive) == 0) {
            clauses << GetFieldClause(fd);
            continue;
        }
        ColumnInfo kept = c;
        if (adjustingKey)
            kept.primaryKey = false; // the adjusted column becomes the key
        clauses << LiveColumnClause(kept, primaryKeys == 1);
        if (kept.primaryKey)
            keyNames << Database::QuoteIdentifier(c.name);
    }
    if (primaryKeys > 1 && !keyNames.isEmpty())
        clauses << QStringLiteral("PRIMARY KEY (") + keyNames.join(QLatin1Char(',')) + QLatin1Char(')');

    const QString quoted = Database::QuoteIdentifier(table);
    const QString rebuilt = Database::QuoteIdentifier(QStringLiteral("qf_rebuild_") + table);
    Execute(QStringLiteral("CREATE TABLE ") + rebuilt + QStringLiteral(" (") + clauses.join(QLatin1Char(',')) +
            QLatin1Char(')'));
    const QString columnList = names.join(QLatin1Char(','));
    Execute(QStringLiteral("INSERT INTO ") + rebuilt + QStringLiteral(" (") + columnList + QStringLiteral(") SELECT ") +
            columnList + QStringLiteral(" FROM ") + quoted);
    Execute(QStringLiteral("DROP TABLE ") + quoted);
    Execute(QStringLiteral("ALTER TABLE ") + rebuilt + QStringLiteral(" RENAME TO ") + quoted);
    for (const QString& sql : indexSql)
        Execute(sql);
    // Keys are never reused: the counter goes on from where the old table left it, not from the
    // highest key that happens to remain.
    if (sequence) {
        Statement st = FConnection.Prepare(
            QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, :seq) WHERE name = :name"));
        st.Bind(":seq", *sequence).Bind(":name", table);
        if (st.Exec() == 0) {
            Statement insert =
                FConnection.Prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:name, :seq)"));
            insert.Bind(":name", table).Bind(":seq", *sequence);
            insert.Exec();
        }
    }
    savepoint.Release();
}

void TSqliteDBSchema::DropDBIndex(const QString& aTableName, const QString& aIndexName) {
    Q_UNUSED(aTableName); // SQLite index names are unique per file
    if (aIndexName == QLatin1String("primarykey"))
        return;
    Execute(QStringLiteral("DROP INDEX ") + aIndexName);
}

void TSqliteDBSchema::AddDBIndex(const QString& aTableName, const TIndexDescription& id, bool recreate) {
    if (recreate) {
        try {
            DropDBIndex(aTableName, id);
        } catch (const DbError&) {
            // Creating it below reports what matters.
        }
    }
    Execute(QStringLiteral("CREATE INDEX ") + id.Name + QStringLiteral(" ON ") + aTableName + QStringLiteral(" (") +
            id.Definition + QLatin1Char(')'));
}

void TSqliteDBSchema::PerformCheck(const TSchema& Schema) {
    TTableStructures live;
    GetTableStructures(live);

    // An up-to-date file costs only the reads above. Changes run under one savepoint, so a failing
    // upgrade leaves the file as it was.
    std::optional<Savepoint> savepoint;
    auto change = [&] {
        if (!savepoint)
            savepoint.emplace(FConnection, "qf_schema_check");
    };

    for (const auto& required : Schema.Tables()) {
        const TTableStructure* table = live.Find(required->Name);
        if (!table) {
            change();
            CreateTable(*required);
            continue;
        }
        for (const auto& fd : required->Fields) {
            const TFieldDescription* liveField = table->Fields.Find(fd->Name);
            if (!liveField) {
                change();
                AddDBField(required->Name, *fd);
            } else if (liveField->FieldType != fd->FieldType ||
                       (fd->FieldType == ctString && liveField->Size != fd->Size)) {
                change();
                AdjustDBField(required->Name, *fd);
            }
        }
        for (const auto& id : required->Indexes) {
            const TIndexDescription* liveIndex = table->Indexes.Find(id->Name);
            if (!liveIndex) {
                change();
                AddDBIndex(required->Name, *id, false);
            } else if (liveIndex->Definition != id->Definition) {
                change();
                AddDBIndex(required->Name, *id, true);
            }
        }
    }
    if (savepoint)
        savepoint->Release();
}

} // namespace store
