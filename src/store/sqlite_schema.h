#pragma once

#include "store/database.h"
#include "store/schema_accessor.h"

namespace store {

// The schema accessor on an open SQLCipher connection (not owned). Column types are declared with
// the names the model uses (TEXT(31), TINYINT, MONEY, ...) so that sizes and kinds read back.
class TSqliteDBSchema : public TDBSchema {
public:
    explicit TSqliteDBSchema(Database& aDBConnection) : FConnection(aDBConnection) {}

    int Execute(const QString& sql) override;
    void GetTableNames(QStringList& list) override;
    void GetTableStructures(TTableStructures& list) override;
    void GetFieldNames(const QString& aTable, TNamedList<TFieldDescription>& list) override;
    void GetIndexNames(const QString& aTable, TNamedList<TIndexDescription>& list) override;
    // The changes run in one write transaction (or under a savepoint inside the caller's), with the
    // file's structure read again once the write lock is held, so two programs upgrading one file
    // at the same time do not trip over each other; a failing change leaves the file as it was.
    void PerformCheck(const TSchema& Schema) override;
    // True when PerformCheck would send no statement.
    bool IsUpToDate(const TSchema& Schema);
    void AddDBField(const QString& aTableName, const TFieldDescription& fd) override;
    // SQLite cannot change a column in place: the table is rebuilt in one transaction, keeping every
    // row, every index and the auto-number counter. The new table is declared from the schema model
    // only (the schema being checked, else the application schema); a column the model does not know
    // keeps its values but not its declared type, and every name read from the file is quoted.
    void AdjustDBField(const QString& aTableName, const TFieldDescription& fd) override;
    // An index of the same name on another table (index names are unique per file) is dropped first.
    void AddDBIndex(const QString& aTableName, const TIndexDescription& id, bool recreate) override;

    // False (and nothing reported) when the table has no columns or a statement fails; the indexes
    // after a failing statement are not created.
    bool CreateTable(const TTableStructure& t);
    static QString GetFieldClause(const TFieldDescription& aFieldDesc);
    // The column type of a field clause ("TEXT(63)", "INTEGER PRIMARY KEY AUTOINCREMENT", ...).
    static QString GetTypeClause(const TFieldDescription& aFieldDesc);
    static QString GetIndexClause(const TIndexDescription& aIndexDesc);
    static QString GetIndexExpression(const QStringList& Fields);
    // The model's column type of a declared column type.
    static TColumnType GetFieldType(const ColumnInfo& column);
    void DropDBIndex(const QString& aTableName, const QString& aIndexName);
    void DropDBIndex(const QString& aTableName, const TIndexDescription& id) { DropDBIndex(aTableName, id.Name); }

private:
    bool NeedsChanges(const TSchema& Schema, const TTableStructures& live) const;
    void ApplyChanges(const TSchema& Schema, const TTableStructures& live);

    Database& FConnection;
    const TSchema* FSchema = nullptr; // the schema PerformCheck is bringing the file up to
};

// What a file is to the program, from its stamp and tables.
enum class TBudgetFileKind {
    Stamped,       // stamped as a budget file
    Unstamped,     // a budget file from before the stamp: it has the budget tables
    EmptyDatabase, // a database without tables: becomes a budget file when opened for writing
    Foreign,       // a database of another kind: never changed
};
TBudgetFileKind ClassifyBudgetFile(Database& db);
// Writes the budget file's application_id and format version where they are missing or lower.
void StampBudgetFile(Database& db);

} // namespace store
