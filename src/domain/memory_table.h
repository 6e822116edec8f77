#pragma once

// The in-memory table behind every grid and report of the budget: rows of typed fields with a
// current row, a row filter, a sort and locate. Grids bind to it as an ordinary item model; reports
// and exports walk its visible rows in the order the user sees them.

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

enum class TFieldKind {
    Integer, // qint64
    Date,    // QDate (invalid = empty)
    Text,    // QString
    Money,   // exact ten-thousandths (qint64); grids and callers see doubles
    Float,   // double
};

struct TFieldDef {
    TFieldDef(QString name = QString(), TFieldKind kind = TFieldKind::Text, int size = 0, bool visible = true,
              QString caption = QString(), int width = 0, QString displayFormat = QString(), int tag = 0)
        : Name(std::move(name)), Kind(kind), Size(size), Visible(visible), Caption(std::move(caption)), Width(width),
          DisplayFormat(std::move(displayFormat)), Tag(tag) {}

    QString Name;
    TFieldKind Kind = TFieldKind::Text;
    int Size = 0;          // characters, for text fields
    bool Visible = true;   // hidden fields stay columns of the model; grids hide them
    QString Caption;       // column title; the field name when empty
    int Width = 0;         // display width in characters, 0 = the grid's choice
    QString DisplayFormat; // a display::FormatFloat pattern for numbers
    int Tag = 0;           // free mark for the views (100 = the longer-range summary columns)
};

class TMemoryTable : public QAbstractTableModel {
    Q_OBJECT

public:
    // Raw field value (money as ten-thousandths) for views that need more than the display text.
    static constexpr int RawValueRole = Qt::UserRole + 1;
    // The field name of a column, asked of headerData.
    static constexpr int FieldNameRole = Qt::UserRole + 2;

    using TRowFilter = std::function<bool(const TMemoryTable& table, int dataRow)>;
    using TDisplayText = std::function<QString(const TMemoryTable& table, int dataRow)>;

    explicit TMemoryTable(QList<TFieldDef> fields = {}, QObject* parent = nullptr);

    // ---- structure ----
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    const TFieldDef& Field(int field) const { return FFields.at(field); }
    TFieldDef& Field(int field) { return FFields[field]; }
    int FieldIndex(const QString& name) const; // -1 when absent; case-insensitive
    // Replaces the fields (and drops every row).
    void SetFields(QList<TFieldDef> fields);
    // A text produced for a field instead of its formatted value (type names, "Hold" marks...).
    void SetDisplayText(const QString& field, TDisplayText text);

    // ---- rows ----
    // Number of rows visible under the filter; RowCountAll counts every row held.
    int RecordCount() const { return static_cast<int>(FView.size()); }
    int RowCountAll() const { return static_cast<int>(FRows.size()); }
    void Clear();
    // Appends a row (values in field order, missing ones empty) and makes it the current row when it
    // is visible. Returns its data-row number.
    int AppendRow(QVector<QVariant> values);
    // Removes the current row; the next row (or the one before at the end) becomes current.
    void DeleteCurrentRow();

    // Values by visible row number.
    QVariant Value(int row, int field) const;
    QVariant Value(int row, const QString& field) const;
    void SetValue(int row, const QString& field, const QVariant& value);
    // Values by data-row number (filters and display hooks see data rows).
    QVariant DataValue(int dataRow, int field) const;
    QVariant DataValue(int dataRow, const QString& field) const;
    int DataRow(int row) const { return FView.at(static_cast<size_t>(row)); }

    // Typed access to the current row; empty/0 when there is none.
    QVariant FieldValue(const QString& field) const;
    qint64 AsInteger(const QString& field) const;
    double AsMoney(const QString& field) const; // money and float fields as doubles
    qint64 AsUnits(const QString& field) const; // money fields as ten-thousandths
    QDate AsDate(const QString& field) const;
    QString AsText(const QString& field) const;
    bool IsNull(const QString& field) const;
    void SetFieldValue(const QString& field, const QVariant& value);

    // ---- current row ----
    int CurrentRow() const { return FCurrent; } // -1 when the visible set is empty
    void SetCurrentRow(int row);
    bool IsEmpty() const { return FView.empty(); }
    void First() { SetCurrentRow(IsEmpty() ? -1 : 0); }
    void Last() { SetCurrentRow(RecordCount() - 1); }
    // Steps; false (and no move) at either end.
    bool Next();
    bool Prior();
    // Makes the first visible row whose field equals value current; false (no move) when none.
    bool Locate(const QString& field, const QVariant& value);

    // ---- filter ----
    void SetRowFilter(TRowFilter filter) { FFilter = std::move(filter); }
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool on);
    // Runs the filter anew over every row.
    void Refilter();

    // ---- sort ----
    // Sorts on one field (text compared case-sensitively), descending when asked; an empty name keeps
    // the order of loading. Stable: equal values keep their loaded order.
    void SortBy(const QString& field, bool descending);
    // Several fields, "a,b,c", each ascending (the reports' sort).
    void SortByFields(const QString& fields);
    QString SortField() const { return FSortFields.join(u','); }
    bool SortDescending() const { return FSortDescending; }

    // ---- batched changes ----
    // Between these the views are not told of each change; the model resets once at the end.
    void BeginUpdate();
    void EndUpdate();

    // Empties the table and refills it with fill(), as one update: the filter is lifted while filling
    // and put back, resort() reapplies the user's sort, and the row whose keyField equals key (0: the
    // row that was current) becomes current again.
    void Reload(const QString& keyField, qint64 key, const std::function<void()>& fill,
                const std::function<void()>& resort);

    // ---- display ----
    QString DisplayText(int row, int field) const;
    QString DataDisplayText(int dataRow, int field) const;

    // ---- QAbstractItemModel ----
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void currentRowChanged(int row);

protected:
    // Converts a value to the field's kind (money stays ten-thousandths).
    static QVariant Normalize(const TFieldDef& field, const QVariant& value);

private:
    int CheckedField(const QString& name) const;
    void RebuildView(); // order + filter, keeping the current data row when it stays visible
    void Changed();     // tells the views, unless updates are batched
    bool Less(int a, int b) const;

    QList<TFieldDef> FFields;
    std::vector<QVector<QVariant>> FRows;
    std::vector<int> FView; // data rows in visible order
    std::vector<TDisplayText> FDisplay;
    TRowFilter FFilter;
    bool FFiltered = false;
    QStringList FSortFields;
    std::vector<int> FSortColumns;
    bool FSortDescending = false;
    int FCurrent = -1;
    int FUpdateDepth = 0;
    bool FResetting = false;
};
