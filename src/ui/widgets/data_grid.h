#pragma once

#include "domain/business_model.h"
#include "domain/memory_table.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTableView>

#include <functional>

class TSearchBox;
class TSettingsStore;
class QStyleOptionViewItem;

// State of the column auto-fit: the column being measured and the widest text and chip seen in it.
struct TColumnWidthHelper {
    int ColIndex = -1;
    int ColMaxWidth = -1;
    int ColIconWidth = 0;
};

// One sort field of a grid: the model's field name and its direction.
struct TGridSortField {
    QString Field;
    bool Descending = false;
    bool operator==(const TGridSortField&) const = default;
};

// The data grid shared by every list of the program: a read-only QTableView over one of the core's
// table models. It keeps the grid's selection and the model's current row in step both ways, draws
// alternate rows in a colour of its own, the category colour chip in the "name" column, shows sort
// arrows and remembers the sort, fits a column to its contents on a title double-click and saves its
// column layout and sort in the settings file.
class TDataGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr TColor kDefaultAlternateColor = 0xCCFFCC; // light green

    explicit TDataGrid(const QString& name, QWidget* parent = nullptr);

    // ---- binding ---------------------------------------------------------------------------------
    // Shows a core table: its visible fields as columns with their captions and widths, its current
    // row as the grid's current row. nullptr unbinds.
    void SetTable(TMemoryTable* table);
    TMemoryTable* Table() const { return FTable; }
    // How the grid reads and moves the model's current row; the model tells changes through
    // FollowModelRow. Without a binding the grid's own current row is all there is.
    void SetCurrentRowBinding(std::function<int()> getRow, std::function<void(int)> setRow);
    // Field name of a column: the resolver, else the header's FieldNameRole, else its display text.
    void SetFieldNameResolver(std::function<QString(int column)> resolver) { FFieldName = std::move(resolver); }
    QString FieldName(int column) const;
    int ColumnOfField(const QString& field) const;
    // The model moved its current row: select it in the grid (row < 0 clears the selection).
    void FollowModelRow(int row);

    // ---- selection -------------------------------------------------------------------------------
    void SetMultiSelect(bool multi);
    // Selected rows in ascending order; the current row alone when nothing is marked.
    QList<int> SelectedRows() const;
    int CurrentRow() const;
    void SelectRow(int row);
    void ClearRowSelection();

    // ---- look ------------------------------------------------------------------------------------
    TColor AlternateRowColor() const { return FAlternateColor; }
    void SetAlternateRowColor(TColor color);
    // The category whose chip goes into a row's "name" cell, or nullptr.
    void SetCategoryOfRow(std::function<const TCategory*(int row)> lookup) { FCategoryOfRow = std::move(lookup); }
    // Lets the owner change a cell's font and colours before it is drawn.
    void SetCellParams(std::function<void(const QModelIndex&, QStyleOptionViewItem&)> hook) {
        FCellParams = std::move(hook);
    }
    // The column that takes the free width of the grid (the notes of a list), so no empty band is left.
    // It is also flexible (below).
    void SetFillColumn(const QString& field);
    // A text column that gives up width, down to minWidth (-1: room for its title), before the grid
    // scrolls sideways; its texts are elided then. Number columns are never flexible.
    void SetFlexibleColumn(const QString& field, int minWidth = -1);
    // The width a column of numbers needs so that its widest value shows with every digit: the
    // widest text of its values, its cell padding and the grid line. 0 for columns of other fields.
    int NumberColumnWidth(int column) const;
    // The width a column of dates needs for a date of the current locale's short format; 0 for
    // columns of other fields or an empty table.
    int DateColumnWidth(int column) const;
    // The larger of the two: what a column's values need.
    int ContentMinimumWidth(int column) const;
    // Widens every column of numbers or dates that is too narrow for its widest value (called whenever the
    // values change; a column is never made narrower than its values by the grid or the user).
    void FitNumberColumns();
    // Room the delegate keeps between a cell's border and its text, on each side.
    int TextMargin() const;
    // The width that shows every column at its own width (flexible ones not shrunk), with the grid's
    // frame and vertical scroll bar; columns of numbers at least as wide as numberSample.
    int NaturalWidth(const QString& numberSample = QString()) const;
    const TCategory* CategoryOfRow(int row) const { return FCategoryOfRow ? FCategoryOfRow(row) : nullptr; }
    void ApplyCellParams(const QModelIndex& index, QStyleOptionViewItem& option) const;

    // ---- sorting ---------------------------------------------------------------------------------
    // A grid with a user-sort handler sorts through it; otherwise it sorts the model by the column.
    using SortHandler = std::function<void(const QString& field, bool descending)>;
    void SetUserSortHandler(SortHandler handler) { FUserSort = std::move(handler); }
    const QList<TGridSortField>& SortFields() const { return FSortFields; }
    // Sorts by these fields (only the first is shown by the arrow; the grid sorts one column at a time).
    void SortBy(const QList<TGridSortField>& fields);
    // Same sort again, e.g. after the model was reloaded.
    void ShowSortMarker();

    // ---- column auto-fit ---------------------------------------------------------------------------
    // Fits the column under a title double-click at x (viewport coordinates of the header).
    void AutoFitAt(int x);
    // Fits one column to the widest text and chip shown in it; returns the new width.
    int AutoFitColumn(int column);
    const TColumnWidthHelper& ColumnWidthHelper() const { return FWidthHelper; }

    // The column whose right border lies within the fitting zone of x (header viewport
    // coordinates), -1 when x is not near a border. A double-click there fits that column; a click
    // there never sorts.
    int BorderColumnAt(int x) const;

    // ---- keys ------------------------------------------------------------------------------------
    // Typing a character in the grid continues in this search box.
    void SetSearchBox(TSearchBox* box) { FSearchBox = box; }
    TSearchBox* SearchBox() const { return FSearchBox; }
    // Moves the selection one row down (steps > 0) or up, as the arrow keys do.
    void StepRows(int steps);

    // ---- settings --------------------------------------------------------------------------------
    // Column widths, order and visibility under "<section>\<name>_Columns".
    void SaveLayout(TSettingsStore& store, const QString& section) const;
    // False when the settings hold no layout for this grid.
    bool LoadLayout(const TSettingsStore& store, const QString& section);
    // The sort as a list "A<field>" / "D<field>" in section "<name>_sort".
    void SaveGridSort(TSettingsStore& store) const;
    void LoadGridSort(const TSettingsStore& store);

    void setModel(QAbstractItemModel* model) override;
    // Moving to another row never scrolls the grid sideways; only a move to another column (Left,
    // Right, Tab, Home, End) brings that column into view.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void rowDoubleClicked(int row);
    void deleteKeyReleased();
    void mouseEntered();
    void mouseLeft();
    void sortChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* event) override;

private:
    void HeaderClicked(int section);
    void ApplySort();
    int MeasureColumn(int column);
    int CellPadding() const;
    void FillWidth();
    bool IsNumberColumn(int column) const;
    bool IsFlexible(int column) const;
    int FlexMinimum(int column) const;
    void SectionResized(int column, int newWidth);

    TMemoryTable* FTable = nullptr;
    QMetaObject::Connection FTableRowConnection;
    std::function<int()> FGetRow;
    std::function<void(int)> FSetRow;
    std::function<QString(int)> FFieldName;
    std::function<const TCategory*(int)> FCategoryOfRow;
    std::function<void(const QModelIndex&, QStyleOptionViewItem&)> FCellParams;
    SortHandler FUserSort;
    QList<TGridSortField> FSortFields;
    TColumnWidthHelper FWidthHelper;
    TColor FAlternateColor = kDefaultAlternateColor;
    TSearchBox* FSearchBox = nullptr;
    QString FFillField;
    int FFillBase = 0;
    // Flexible columns by field: the width they have when there is room, and the least they keep.
    QHash<QString, int> FFlexBase;
    QHash<QString, int> FFlexMin;
    // Flexible columns the user sized (by dragging a border or by a fit): they keep that width.
    QSet<QString> FUserSized;
    bool FHeaderMouseDown = false;
    bool FFitting = false;
    bool FFilling = false;
    bool FColumnNavigation = false;
    bool FHeaderPressOnBorder = false;
    bool FFollowing = false;
    int FWheelRemainder = 0;
};
