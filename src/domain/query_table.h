#pragma once

// A memory table filled from one SQL query with named parameters: the summary and report data sets.
// Parameters are bound values only; re-running the query replaces the rows and keeps the sort, the
// filter and, where it can, the current row.

#include "domain/memory_table.h"

#include <QByteArray>
#include <QMap>

namespace store {
class Database;
}

class TQueryTable : public TMemoryTable {
    Q_OBJECT

public:
    // With no fields given, the fields are taken from the query's columns on each open.
    explicit TQueryTable(QString sql = QString(), QList<TFieldDef> fields = {}, QObject* parent = nullptr);

    const QString& Sql() const { return FSql; }
    void SetSql(const QString& sql);

    // Sets a named parameter (":name"); true when its value changed.
    bool SetParam(const QByteArray& name, const QVariant& value);
    QVariant Param(const QByteArray& name) const { return FParams.value(name); }
    bool HasParam(const QByteArray& name) const { return FParams.contains(name); }

    bool Active() const { return FActive; }
    // Runs the query and replaces the rows. Engine errors reach the caller, leaving the table empty;
    // a sum too large for 64 bits reaches it as money::AmountError.
    void Open(store::Database& db);
    void Close();

private:
    void Fill(store::Database& db, int keepRow);

    QString FSql;
    QMap<QByteArray, QVariant> FParams;
    bool FActive = false;
    bool FFieldsFromQuery = false;
};
