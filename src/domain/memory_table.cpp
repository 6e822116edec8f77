/*
 * Holds typed rows in FRows and shows them through FView, a list of data-row numbers in visible
 * order that sorting and filtering rebuild, while FCurrent indexes FView rather than FRows. Values
 * enter through Normalize, so money is kept as qint64 ten-thousandths and turned into a double
 * only by AsMoney and the edit role. Changes made between BeginUpdate and EndUpdate reach the
 * views as one model reset followed by one currentRowChanged. Outside an update, appends,
 * deletions and edits are announced row by row. Nested updates close only at the outermost
 * EndUpdate, which is why the sort, filter and reload calls can wrap each other freely.
 */
#include "domain/memory_table.h"

#include "app/money.h"
#include "domain/display_format.h"

#include <algorithm>
#include <numeric>

// FDisplay holds one hook slot per field, each empty at first so DataDisplayText falls back to
// formatting the value; SetFields keeps this one-to-one size.
TMemoryTable::TMemoryTable(QList<TFieldDef> fields, QObject* parent)
    : QAbstractTableModel(parent), FFields(std::move(fields)) {
    FDisplay.resize(static_cast<size_t>(FFields.size()));
}

// A linear scan; when two fields share a name (in any case), the first one wins.
int TMemoryTable::FieldIndex(const QString& name) const {
    for (int i = 0; i < FFields.size(); ++i)
        if (FFields.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// For names that must exist: a debug build stops with the name in the assertion message, while a
// release build returns -1 and the caller still has to check it.
int TMemoryTable::CheckedField(const QString& name) const {
    const int index = FieldIndex(name);
    Q_ASSERT_X(index >= 0, "TMemoryTable", qPrintable(name));
    return index;
}

void TMemoryTable::SetFields(QList<TFieldDef> fields) {
    // Part of the caller's update when one is open (a query table taking its columns from the
    // query), so that the one reset ends after the rows that follow are in.
    BeginUpdate();
    FFields = std::move(fields);
    // Every display hook is dropped because each belonged to a column of the old layout.
    FDisplay.assign(static_cast<size_t>(FFields.size()), TDisplayText());
    FRows.clear();
    FView.clear();
    FSortColumns.clear();
    // Sort field names outlive a field change, and only those still present are mapped to their
    // new column indexes, so a sort on a vanished field silently disappears.
    for (const QString& f : std::as_const(FSortFields))
        if (FieldIndex(f) >= 0)
            FSortColumns.push_back(FieldIndex(f));
    FCurrent = -1;
    EndUpdate();
}

// An unknown field name is ignored. Passing an empty function restores the default formatting,
// because DataDisplayText tests the hook for truth.
void TMemoryTable::SetDisplayText(const QString& field, TDisplayText text) {
    const int index = FieldIndex(field);
    if (index >= 0)
        FDisplay[static_cast<size_t>(index)] = std::move(text);
}

// Null or invalid input stays a null QVariant for every kind; CompareValues sorts that first and
// DataDisplayText shows it blank. For Money, the double 12.5 goes through ShownUnits and becomes
// 125000, while an integer is taken as ten-thousandths already.
QVariant TMemoryTable::Normalize(const TFieldDef& field, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (field.Kind) {
    case TFieldKind::Integer:
        return value.toLongLong();
    case TFieldKind::Money:
        // A view shows what it is given; whether an amount may be stored is the store's question.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return display::ShownUnits(value.toDouble());
        return value.toLongLong();
    case TFieldKind::Float:
        return value.toDouble();
    case TFieldKind::Date:
        if (value.typeId() == QMetaType::QDate)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        // Text such as "2011-03-04 10:00" keeps its first ten characters and is read as an ISO
        // date. Anything that cannot be parsed gives an invalid QDate, not a null.
        return QDate::fromString(value.toString().left(10), Qt::ISODate);
    case TFieldKind::Text:
        return value.toString();
    }
    // Reached only for a kind value outside the cases above; the value is kept as given.
    return value;
}

void TMemoryTable::Clear() {
    BeginUpdate();
    FRows.clear();
    FView.clear();
    FCurrent = -1;
    EndUpdate();
}

// The resize pads short rows with nulls and cuts off extra values. A visible row goes to the end
// of the view whatever sort is active; a later RebuildView puts it in place. A hidden row is
// stored but leaves the current row unchanged.
int TMemoryTable::AppendRow(QVector<QVariant> values) {
    values.resize(FFields.size());
    for (int i = 0; i < FFields.size(); ++i)
        values[i] = Normalize(FFields.at(i), values.at(i));
    FRows.push_back(std::move(values));
    const int dataRow = static_cast<int>(FRows.size()) - 1;
    if (!FFiltered || !FFilter || FFilter(*this, dataRow)) {
        // A row added on its own is announced as inserted, so that a view keeps its scroll position
        // and selection; inside an update the update's reset covers it.
        const int row = static_cast<int>(FView.size());
        const bool announce = FUpdateDepth == 0;
        if (announce)
            beginInsertRows(QModelIndex(), row, row);
        FView.push_back(dataRow);
        FCurrent = row;
        if (announce) {
            endInsertRows();
            emit currentRowChanged(FCurrent);
        }
    }
    return dataRow;
}

// Nothing happens without a current row; the row removed is the data row behind the current
// visible row.
void TMemoryTable::DeleteCurrentRow() {
    if (FCurrent < 0)
        return;
    // Announced as a removed row (a view keeps its scroll position and selection), or covered by
    // the reset of an update in progress.
    const bool announce = FUpdateDepth == 0;
    if (announce)
        beginRemoveRows(QModelIndex(), FCurrent, FCurrent);
    const int dataRow = FView.at(static_cast<size_t>(FCurrent));
    FRows.erase(FRows.begin() + dataRow);
    FView.erase(FView.begin() + FCurrent);
    // Data rows after the removed one move down by one. For example, removing data row 2 turns a
    // view entry of 5 into 4.
    for (int& r : FView)
        if (r > dataRow)
            --r;
    // After the last visible row is removed, the new last row becomes current, or -1 when the view
    // is now empty.
    if (FCurrent >= RecordCount())
        FCurrent = RecordCount() - 1;
    if (announce) {
        endRemoveRows();
        emit currentRowChanged(FCurrent);
    }
}

// An out-of-range row or field gives a null QVariant; this includes the -1 of an unknown field
// name.
QVariant TMemoryTable::Value(int row, int field) const {
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return QVariant();
    return FRows[static_cast<size_t>(FView[static_cast<size_t>(row)])].at(field);
}

QVariant TMemoryTable::Value(int row, const QString& field) const {
    return Value(row, FieldIndex(field));
}

// A row outside the view is ignored. The value is normalized to the field's kind, and dataChanged
// is sent only outside an update.
void TMemoryTable::SetValue(int row, const QString& field, const QVariant& value) {
    const int f = CheckedField(field);
    if (row < 0 || row >= RecordCount() || f < 0)
        return;
    FRows[static_cast<size_t>(FView[static_cast<size_t>(row)])][f] = Normalize(FFields.at(f), value);
    if (FUpdateDepth == 0)
        emit dataChanged(index(row, f), index(row, f));
}

// Bypasses the view, so filters and display hooks can read rows that are hidden or not yet placed.
QVariant TMemoryTable::DataValue(int dataRow, int field) const {
    if (dataRow < 0 || dataRow >= RowCountAll() || field < 0 || field >= FieldCount())
        return QVariant();
    return FRows[static_cast<size_t>(dataRow)].at(field);
}

QVariant TMemoryTable::DataValue(int dataRow, const QString& field) const {
    return DataValue(dataRow, FieldIndex(field));
}

// With no current row (-1), Value's range check gives a null, so the typed accessors below return
// 0, empty or an invalid date.
QVariant TMemoryTable::FieldValue(const QString& field) const {
    return Value(FCurrent, FieldIndex(field));
}

qint64 TMemoryTable::AsInteger(const QString& field) const {
    return FieldValue(field).toLongLong();
}

// A Money field's units become a double through money::FromUnits. Any other field is read as a
// double, which is 0 for a null or an unknown name.
double TMemoryTable::AsMoney(const QString& field) const {
    const int f = FieldIndex(field);
    const QVariant v = Value(FCurrent, f);
    if (f >= 0 && FFields.at(f).Kind == TFieldKind::Money)
        return money::FromUnits(v.toLongLong());
    return v.toDouble();
}

// A non-money field is converted through ShownUnits; for example, a Float of 1.5 gives 15000.
qint64 TMemoryTable::AsUnits(const QString& field) const {
    const int f = FieldIndex(field);
    const QVariant v = Value(FCurrent, f);
    if (f >= 0 && FFields.at(f).Kind == TFieldKind::Money)
        return v.toLongLong();
    return display::ShownUnits(v.toDouble());
}

QDate TMemoryTable::AsDate(const QString& field) const {
    return FieldValue(field).toDate();
}

QString TMemoryTable::AsText(const QString& field) const {
    return FieldValue(field).toString();
}

bool TMemoryTable::IsNull(const QString& field) const {
    return FieldValue(field).isNull();
}

void TMemoryTable::SetFieldValue(const QString& field, const QVariant& value) {
    SetValue(FCurrent, field, value);
}

// -1 is accepted only when the view is empty. Setting the row that is already current sends no
// signal. Inside an update, the signal waits for EndUpdate.
void TMemoryTable::SetCurrentRow(int row) {
    if (row < -1 || row >= RecordCount())
        return;
    if (row == -1 && !IsEmpty())
        return;
    if (row == FCurrent)
        return;
    FCurrent = row;
    if (FUpdateDepth == 0)
        emit currentRowChanged(FCurrent);
}

// On an empty view the current row is -1 and the count is 0, so this returns false without moving.
bool TMemoryTable::Next() {
    if (FCurrent + 1 >= RecordCount())
        return false;
    SetCurrentRow(FCurrent + 1);
    return true;
}

bool TMemoryTable::Prior() {
    if (FCurrent <= 0)
        return false;
    SetCurrentRow(FCurrent - 1);
    return true;
}

// The value is normalized first, so an int key compares equal to the qint64 an Integer field
// stores. Rows are scanned in visible order, so the match depends on the sort and filter.
bool TMemoryTable::Locate(const QString& field, const QVariant& value) {
    const int f = FieldIndex(field);
    if (f < 0)
        return false;
    const QVariant wanted = Normalize(FFields.at(f), value);
    for (int row = 0; row < RecordCount(); ++row)
        if (Value(row, f) == wanted) {
            SetCurrentRow(row);
            return true;
        }
    return false;
}

// Returning early when nothing changes avoids a needless model reset.
void TMemoryTable::SetFiltered(bool on) {
    if (FFiltered == on)
        return;
    BeginUpdate();
    FFiltered = on;
    RebuildView();
    EndUpdate();
}

void TMemoryTable::Refilter() {
    BeginUpdate();
    RebuildView();
    EndUpdate();
}

namespace {

// Nulls order before any value, and two nulls are equal. Text is compared case-sensitively by code
// unit, so "Z" sorts before "a".
int CompareValues(const QVariant& a, const QVariant& b, TFieldKind kind) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (kind) {
    case TFieldKind::Integer:
    case TFieldKind::Money: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TFieldKind::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TFieldKind::Date: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TFieldKind::Text:
        return a.toString().compare(b.toString(), Qt::CaseSensitive);
    }
    return 0;
}

} // namespace

// Sort columns are compared in the order given, and the first that differs decides. Descending
// reverses every column together, so nulls then come last.
bool TMemoryTable::Less(int a, int b) const {
    for (const int column : FSortColumns) {
        const int c = CompareValues(FRows[static_cast<size_t>(a)].at(column), FRows[static_cast<size_t>(b)].at(column),
                                    FFields.at(column).Kind);
        if (c != 0)
            return FSortDescending ? c > 0 : c < 0;
    }
    return false;
}

// The current row's data row is remembered before FView is rebuilt, so the same record stays
// current. For example, if visible row 3 holds data row 7 and sorting moves data row 7 to the top,
// FCurrent becomes 0. When that record is filtered out, the first row becomes current instead.
void TMemoryTable::RebuildView() {
    const int currentData = FCurrent >= 0 ? FView.at(static_cast<size_t>(FCurrent)) : -1;
    std::vector<int> order(FRows.size());
    std::iota(order.begin(), order.end(), 0);
    if (!FSortColumns.empty())
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return Less(a, b); });
    FView.clear();
    FView.reserve(order.size());
    for (const int r : order)
        if (!FFiltered || !FFilter || FFilter(*this, r))
            FView.push_back(r);
    FCurrent = FView.empty() ? -1 : 0;
    if (currentData >= 0) {
        const auto it = std::find(FView.begin(), FView.end(), currentData);
        if (it != FView.end())
            FCurrent = static_cast<int>(it - FView.begin());
    }
}

// An empty or unknown field clears the sort, and the view returns to the loaded order. The stored
// name uses the field's declared spelling, so SortField reports it that way.
void TMemoryTable::SortBy(const QString& field, bool descending) {
    BeginUpdate();
    FSortFields.clear();
    FSortColumns.clear();
    if (!field.isEmpty() && FieldIndex(field) >= 0) {
        FSortFields << FFields.at(FieldIndex(field)).Name;
        FSortColumns.push_back(FieldIndex(field));
    }
    FSortDescending = descending;
    RebuildView();
    EndUpdate();
}

// Takes a list such as "Date, Amount": each name is trimmed, and unknown names are skipped. The
// order is always ascending.
void TMemoryTable::SortByFields(const QString& fields) {
    BeginUpdate();
    FSortFields.clear();
    FSortColumns.clear();
    for (const QString& f : fields.split(u',', Qt::SkipEmptyParts)) {
        const int index = FieldIndex(f.trimmed());
        if (index >= 0) {
            FSortFields << FFields.at(index).Name;
            FSortColumns.push_back(index);
        }
    }
    FSortDescending = false;
    RebuildView();
    EndUpdate();
}

// Only the outermost call opens a model reset, and FResetting keeps beginResetModel and
// endResetModel paired.
void TMemoryTable::BeginUpdate() {
    if (FUpdateDepth++ == 0 && !FResetting) {
        FResetting = true;
        beginResetModel();
    }
}

// A call without a matching BeginUpdate is ignored, and inner calls only lower the depth. The
// outermost call ends the reset and always emits currentRowChanged, even when the row did not
// change.
void TMemoryTable::EndUpdate() {
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    if (FResetting) {
        FResetting = false;
        endResetModel();
    }
    emit currentRowChanged(FCurrent);
}

// A display hook wins over the null check, so it runs even for an empty value. Money without a
// pattern is shown plain; for example, 12345000 units gives "1234.50". Numbers without a pattern
// use the locale with up to 15 significant digits.
QString TMemoryTable::DataDisplayText(int dataRow, int field) const {
    if (field < 0 || field >= FieldCount())
        return QString();
    if (const TDisplayText& hook = FDisplay[static_cast<size_t>(field)])
        return hook(*this, dataRow);
    const QVariant v = DataValue(dataRow, field);
    if (v.isNull())
        return QString();
    const TFieldDef& f = FFields.at(field);
    switch (f.Kind) {
    case TFieldKind::Money:
        return f.DisplayFormat.isEmpty() ? display::PlainAmount(v.toLongLong())
                                         : display::FormatUnits(f.DisplayFormat, v.toLongLong());
    case TFieldKind::Float:
    case TFieldKind::Integer:
        return f.DisplayFormat.isEmpty() ? QLocale().toString(v.toDouble(), 'g', 15)
                                         : display::FormatFloat(f.DisplayFormat, v.toDouble());
    case TFieldKind::Date:
        return display::ShortDate(v.toDate());
    case TFieldKind::Text:
        return v.toString();
    }
    return v.toString();
}

// Maps the visible row to its data row; a row outside the view gives an empty text.
QString TMemoryTable::DisplayText(int row, int field) const {
    if (row < 0 || row >= RecordCount())
        return QString();
    return DataDisplayText(FView[static_cast<size_t>(row)], field);
}

int TMemoryTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RecordCount();
}

int TMemoryTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FieldCount();
}

// The edit role gives money as a double for editors, while RawValueRole gives the stored
// ten-thousandths. Money and Float columns are right-aligned; Integer columns are not.
QVariant TMemoryTable::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const TFieldDef& f = FFields.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(index.row(), index.column());
    case Qt::EditRole: {
        const QVariant v = Value(index.row(), index.column());
        if (f.Kind == TFieldKind::Money && !v.isNull())
            return money::FromUnits(v.toLongLong());
        return v;
    }
    case RawValueRole:
        return Value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (f.Kind == TFieldKind::Money || f.Kind == TFieldKind::Float)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant();
    default:
        return QVariant();
    }
}

// Vertical headers and out-of-range sections go to the base class; the column title falls back to
// the field name.
QVariant TMemoryTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= FieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const TFieldDef& f = FFields.at(section);
    if (role == Qt::DisplayRole)
        return f.Caption.isEmpty() ? f.Name : f.Caption;
    if (role == FieldNameRole)
        return f.Name;
    return QVariant();
}

// A column outside the fields clears the sort, as SortBy does for an empty name.
void TMemoryTable::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= FieldCount())
        SortBy(QString(), false);
    else
        SortBy(FFields.at(column).Name, order == Qt::DescendingOrder);
}

// The whole sequence runs inside one update, so the nested updates of SetFiltered, Clear and the
// sorts reach the views as a single reset.
void TMemoryTable::Reload(const QString& keyField, qint64 key, const std::function<void()>& fill,
                          const std::function<void()>& resort) {
    BeginUpdate();
    try {
        // With key 0, the current row's key is read before Clear drops the rows.
        if (key == 0 && CurrentRow() >= 0)
            key = AsInteger(keyField);
        const bool wasFiltered = Filtered();
        // The filter is lifted while filling, so each appended row is visible and becomes current,
        // and fill can address it through the current-row accessors.
        SetFiltered(false);
        Clear();
        fill();
        First();
        resort();
        SetFiltered(wasFiltered);
        First();
        // Only a positive key is located; otherwise the first row stays current.
        if (key > 0)
            Locate(keyField, key);
    } catch (...) {
        // The update is closed before rethrowing, so the depth stays balanced and the views still
        // receive their reset.
        EndUpdate();
        throw;
    }
    EndUpdate();
}
