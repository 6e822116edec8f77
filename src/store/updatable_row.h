#pragma once

#include "store/database.h"

#include <QStringList>
#include <QVariant>

#include <vector>

namespace store {

// One row of one table, read for editing or appended: the caller sets fields and posts. Column
// names come from the table's own structure, so only bound values ever reach the SQL.
class TUpdatableRow {
public:
    // Reads the first row of table whose idName equals id; with id 0 (or no such row) the row
    // starts empty and Post() appends.
    TUpdatableRow(Database& db, const QString& table, const QString& idName, qint64 id);

    bool Found() const { return FFound; }
    bool IsAppending() const { return !FFound; }

    // Switch an existing row to appending a new one (the "Append" of the old data sets).
    void Append();

    QVariant Field(const QString& name) const;
    void SetField(const QString& name, const QVariant& value);
    void SetMoney(const QString& name, double value); // exact ten-thousandths
    bool HasField(const QString& name) const { return IndexOf(name) >= 0; }

    // Writes the changed fields (UPDATE) or the new row (INSERT); returns the row's key.
    qint64 Post();
    qint64 Id() const { return FId; }

private:
    int IndexOf(const QString& name) const;

    Database& FDb;
    QString FTable;
    QString FIdName;
    qint64 FId = 0;
    bool FFound = false;
    QStringList FColumns;
    std::vector<QVariant> FValues;
    std::vector<bool> FChanged;
};

} // namespace store
