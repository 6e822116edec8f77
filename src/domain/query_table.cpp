/*
 * Puts an SQL statement with named parameters in front of a TMemoryTable and fills it from a
 * store::Database on Open. A table built without fields takes its columns and kinds from each
 * query result. Otherwise the declared fields are matched to result columns by name. Open runs
 * Fill inside one update under sums::Guard and keeps the position of the current row.
 */
#include "domain/query_table.h"

#include "domain/sum_guard.h"
#include "store/database.h"

#include <algorithm>
#include <cmath>

TQueryTable::TQueryTable(QString sql, QList<TFieldDef> fields, QObject* parent)
    : TMemoryTable(std::move(fields), parent), FSql(std::move(sql)) {
    // Decided once here: later SetFields calls made by Fill do not change which mode is used.
    FFieldsFromQuery = FieldCount() == 0;
}

// New SQL text drops every parameter and empties the table, which stays inactive until the next
// Open.
void TQueryTable::SetSql(const QString& sql) {
    if (sql == FSql)
        return;
    FSql = sql;
    FParams.clear();
    Close();
}

// The name gets a leading ':' when it lacks one. Returns whether anything changed; an equal value
// of a different type, such as int 1 against qint64 1, counts as a change.
bool TQueryTable::SetParam(const QByteArray& name, const QVariant& value) {
    const QByteArray key = name.startsWith(':') ? name : ':' + name;
    const auto it = FParams.constFind(key);
    if (it != FParams.constEnd() && it.value() == value && it.value().typeId() == value.typeId())
        return false;
    FParams.insert(key, value);
    return true;
}

void TQueryTable::Close() {
    FActive = false;
    Clear();
}

void TQueryTable::Open(store::Database& db) {
    BeginUpdate();
    // Read before Fill clears the rows, so the same position can be restored afterwards.
    const int keepRow = CurrentRow();
    try {
        sums::Guard([&] { Fill(db, keepRow); });
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TQueryTable::Fill(store::Database& db, int keepRow) {
    Clear();
    FActive = false;
    store::Statement st = db.Prepare(FSql);
    // A parameter is bound only when its name appears in the SQL text.
    for (auto it = FParams.constBegin(); it != FParams.constEnd(); ++it)
        if (FSql.contains(QString::fromLatin1(it.key())))
            st.Bind(it.key().constData(), it.value());
    const int columns = st.ColumnCount();
    if (FFieldsFromQuery) {
        QList<TFieldDef> fields;
        for (int c = 0; c < columns; ++c)
            fields << TFieldDef{st.ColumnName(c), TFieldKind::Text};
        bool typed = false;
        std::vector<QVector<QVariant>> rows;
        while (st.Step()) {
            QVector<QVariant> values(columns);
            for (int c = 0; c < columns; ++c) {
                values[c] = st.Value(c);
                if (!typed && !values[c].isNull())
                    fields[c].Kind = values[c].typeId() == QMetaType::LongLong ? TFieldKind::Integer
                                     : values[c].typeId() == QMetaType::Double ? TFieldKind::Float
                                                                               : TFieldKind::Text;
            }
            rows.push_back(std::move(values));
        }
        // The rows are gathered first because SetFields drops every row.
        SetFields(fields);
        for (auto& r : rows)
            AppendRow(std::move(r));
    } else {
        // Field -> column of the result, by name.
        std::vector<int> map(static_cast<size_t>(FieldCount()), -1);
        for (int f = 0; f < FieldCount(); ++f)
            map[static_cast<size_t>(f)] = st.ColumnIndex(Field(f).Name);
        while (st.Step()) {
            QVector<QVariant> values(FieldCount());
            for (int f = 0; f < FieldCount(); ++f) {
                const int c = map[static_cast<size_t>(f)];
                // A field with no matching column, or with an SQL NULL, stays null.
                if (c < 0 || st.IsNull(c))
                    continue;
                switch (Field(f).Kind) {
                case TFieldKind::Money: {
                    const QVariant v = st.Value(c);
                    // An amount stored as a real is converted by sums::UnitsFromReal; an integer
                    // is taken as units directly.
                    values[f] = v.typeId() == QMetaType::Double ? QVariant(sums::UnitsFromReal(v.toDouble()))
                                                                : QVariant(st.Int64(c));
                    break;
                }
                case TFieldKind::Date:
                    values[f] = st.Date(c);
                    break;
                default:
                    values[f] = st.Value(c);
                }
            }
            AppendRow(std::move(values));
        }
    }
    // Applies the filter and the sort to all appended rows at once.
    Refilter();
    FActive = true;
    // keepRow is clamped to the result. For example, 5 with three rows gives 2, -1 gives 0, and an
    // empty result gives -1.
    SetCurrentRow(std::min(std::max(keepRow, 0), RecordCount() - 1));
}
