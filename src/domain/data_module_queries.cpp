/*
 * Small helpers over the connection: each one prepares SQL and binds named parameters, then either
 * hands back the statement or reads the first row. Without a connection they return an empty
 * result (a null statement, a null QVariant, an invalid date or 0) and do not touch the database.
 * TUpdatableRow opens a single table row, found by its id column, for editing.
 */
#include "domain/data_module.h"

void Tdm::BindParams(store::Statement& st, const TParams& params) const {
    for (const auto& [name, value] : params)
        st.Bind(name.constData(), value);
}

std::unique_ptr<store::Statement> Tdm::GetDataSet(const QString& sql, const TParams& params) {
    if (!CheckConnection())
        return nullptr;
    auto st = std::make_unique<store::Statement>(dbConnection->Prepare(sql));
    BindParams(*st, params);
    return st;
}

// Reads the named column of the first row, or column 0 when no name is given. No row, or an
// unknown name, gives a null QVariant.
QVariant Tdm::GetOne(const QString& sql, const QString& aFieldName, const TParams& params) {
    auto st = GetDataSet(sql, params);
    if (!st || !st->Step())
        return QVariant();
    const int column = aFieldName.isEmpty() ? 0 : st->ColumnIndex(aFieldName);
    return column < 0 ? QVariant() : st->Value(column);
}

QDate Tdm::GetOneDate(const QString& sql, const QString& aFieldName, const TParams& params) {
    auto st = GetDataSet(sql, params);
    if (!st || !st->Step())
        return QDate();
    const int column = aFieldName.isEmpty() ? 0 : st->ColumnIndex(aFieldName);
    return column < 0 ? QDate() : st->Date(column);
}

std::unique_ptr<store::TUpdatableRow> Tdm::GetOneForUpdate(const QString& aTable, const QString& IdName, qint64 Id) {
    if (!CheckConnection())
        return nullptr;
    return std::make_unique<store::TUpdatableRow>(*dbConnection, aTable, IdName, Id);
}

// Returns what Exec reports for the statement, and 0 without a connection.
int Tdm::ExecuteSql(const QString& sql, const TParams& params) {
    auto st = GetDataSet(sql, params);
    if (!st)
        return 0;
    return st->Exec();
}

QDate Tdm::GetEarliestDate() {
    if (!CheckConnection())
        return QDate();
    try {
        return GetOneDate(QStringLiteral("SELECT MIN(tdate) FROM transactions"));
    } catch (const store::DbError&) {
        // A database error gives today's date instead of an exception.
        return QDate::currentDate();
    }
}
