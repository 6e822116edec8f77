/*
 * Loads one row by its key column into a vector of values that runs parallel to the table's column
 * names, and tracks which values the caller set. On Post it writes only those, as an UPDATE of the
 * loaded row or an INSERT of a new one. The column list read at construction is the only source of
 * names in the SQL, and each value is bound as a parameter. After a Post the object holds the new
 * key and can be edited and posted again.
 */
#include "store/updatable_row.h"

#include "app/money.h"

namespace store {

TUpdatableRow::TUpdatableRow(Database& db, const QString& table, const QString& idName, qint64 id)
    : FDb(db), FTable(table), FIdName(idName) {
    // The column list is read once here, so a column added to the table afterwards is unknown to
    // this row.
    for (const ColumnInfo& c : db.Columns(table))
        FColumns << c.name;
    // Checked up front so that Post can always find the key's slot when it stores a new row's key.
    if (IndexOf(idName) < 0)
        throw DbError(DbError::Kind::Engine, 0, QStringLiteral("Table %1 has no column %2.").arg(table, idName));
    FValues.assign(static_cast<size_t>(FColumns.size()), QVariant());
    FChanged.assign(FValues.size(), false);
    // Key 0 skips the query: the row stays empty and not found, so Post inserts.
    if (id == 0)
        return;
    Statement st = db.Prepare(QStringLiteral("SELECT * FROM ") + Database::QuoteIdentifier(table) +
                              QStringLiteral(" WHERE ") + Database::QuoteIdentifier(idName) + QStringLiteral(" = :id"));
    st.Bind(":id", id);
    if (!st.Step())
        return;
    FFound = true;
    FId = id;
    // Values are placed by name, not by position, matching case-insensitively; a result column
    // with no matching name is skipped.
    for (int i = 0; i < st.ColumnCount(); ++i) {
        const int index = IndexOf(st.ColumnName(i));
        if (index >= 0)
            FValues[static_cast<size_t>(index)] = st.Value(i);
    }
}

int TUpdatableRow::IndexOf(const QString& name) const {
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TUpdatableRow::Append() {
    FFound = false;
    FId = 0;
    std::fill(FValues.begin(), FValues.end(), QVariant());
    std::fill(FChanged.begin(), FChanged.end(), false);
}

QVariant TUpdatableRow::Field(const QString& name) const {
    const int index = IndexOf(name);
    return index < 0 ? QVariant() : FValues[static_cast<size_t>(index)];
}

void TUpdatableRow::SetField(const QString& name, const QVariant& value) {
    const int index = IndexOf(name);
    if (index < 0)
        throw DbError(DbError::Kind::Engine, 0, QStringLiteral("Table %1 has no column %2.").arg(FTable, name));
    FValues[static_cast<size_t>(index)] = value;
    FChanged[static_cast<size_t>(index)] = true;
}

void TUpdatableRow::SetMoney(const QString& name, double value) { SetField(name, money::ToUnits(value)); }

qint64 TUpdatableRow::Post() {
    QStringList names;
    std::vector<size_t> indexes;
    // The key column is never written, even when it was set: an UPDATE cannot move the row, and an
    // INSERT leaves the key out and reads the new one back afterwards.
    for (size_t i = 0; i < FValues.size(); ++i)
        if (FChanged[i] && FColumns.at(static_cast<int>(i)).compare(FIdName, Qt::CaseInsensitive) != 0) {
            names << FColumns.at(static_cast<int>(i));
            indexes.push_back(i);
        }
    QString sql;
    if (FFound) {
        if (names.isEmpty())
            return FId;
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << Database::QuoteIdentifier(names.at(i)) + QStringLiteral(" = :p") + QString::number(i);
        sql = QStringLiteral("UPDATE ") + Database::QuoteIdentifier(FTable) + QStringLiteral(" SET ") +
              sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + Database::QuoteIdentifier(FIdName) +
              QStringLiteral(" = :id");
    } else if (names.isEmpty()) {
        // A new row with nothing set is still inserted, with every column at its default.
        sql = QStringLiteral("INSERT INTO ") + Database::QuoteIdentifier(FTable) + QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList quoted, params;
        for (int i = 0; i < names.size(); ++i) {
            quoted << Database::QuoteIdentifier(names.at(i));
            params << QStringLiteral(":p") + QString::number(i);
        }
        sql = QStringLiteral("INSERT INTO ") + Database::QuoteIdentifier(FTable) + QStringLiteral(" (") +
              quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) +
              QLatin1Char(')');
    }
    Statement st = FDb.Prepare(sql);
    for (size_t i = 0; i < indexes.size(); ++i)
        st.Bind(QByteArray(":p" + QByteArray::number(static_cast<qlonglong>(i))).constData(), FValues[indexes[i]]);
    if (FFound)
        st.Bind(":id", FId);
    st.Exec();
    if (!FFound) {
        FId = FDb.LastInsertId();
        FFound = true;
        FValues[static_cast<size_t>(IndexOf(FIdName))] = FId;
    }
    std::fill(FChanged.begin(), FChanged.end(), false);
    return FId;
}

} // namespace store
