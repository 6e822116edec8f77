#pragma once

#include "store/schema.h"

#include <QStringList>

namespace store {

// Reads the live structure of an open budget file and brings it up to a schema.
class TDBSchema {
public:
    virtual ~TDBSchema() = default;

    // Runs a statement that returns no rows; returns the number of rows it changed.
    virtual int Execute(const QString& sql) = 0;
    // The user tables of the file (no engine tables).
    virtual void GetTableNames(QStringList& list) = 0;
    virtual void GetTableStructures(TTableStructures& list) = 0;
    virtual void GetFieldNames(const QString& aTable, TNamedList<TFieldDescription>& list) = 0;
    virtual void GetIndexNames(const QString& aTable, TNamedList<TIndexDescription>& list) = 0;
    // Creates missing tables, adds missing columns, changes columns of another type or text size and
    // creates or rebuilds indexes. Never removes a table, column or row.
    virtual void PerformCheck(const TSchema& Schema) = 0;
    virtual void AddDBField(const QString& aTableName, const TFieldDescription& fd) = 0;
    virtual void AdjustDBField(const QString& aTableName, const TFieldDescription& fd) = 0;
    virtual void AddDBIndex(const QString& aTableName, const TIndexDescription& id, bool recreate) = 0;
};

} // namespace store
