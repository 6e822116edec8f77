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
    void PerformCheck(const TSchema& Schema) override;
    void AddDBField(const QString& aTableName, const TFieldDescription& fd) override;
    // SQLite cannot change a column in place: the table is rebuilt in one transaction, keeping every
    // row, every index and the auto-number counter.
    void AdjustDBField(const QString& aTableName, const TFieldDescription& fd) override;
    void AddDBIndex(const QString& aTableName, const TIndexDescription& id, bool recreate) override;

    // False (and nothing reported) when the table has no columns or a statement fails; the indexes
    // after a failing statement are not created.
    bool CreateTable(const TTableStructure& t);
    static QString GetFieldClause(const TFieldDescription& aFieldDesc);
    static QString GetIndexClause(const TIndexDescription& aIndexDesc);
    static QString GetIndexExpression(const QStringList& Fields);
    // The model's column type of a declared column type.
    static TColumnType GetFieldType(const ColumnInfo& column);
    void DropDBIndex(const QString& aTableName, const QString& aIndexName);
    void DropDBIndex(const QString& aTableName, const TIndexDescription& id) { DropDBIndex(aTableName, id.Name); }

private:
    Database& FConnection;
};

} // namespace store
