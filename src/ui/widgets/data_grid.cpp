/*
 * Implements the shared read-only list grid. SetTable (or SetCurrentRowBinding for other models)
 * ties the grid to a model's current row, and FollowModelRow and currentChanged keep the two in
 * step, with FFollowing stopping each side from echoing the other. Header clicks, SortBy and
 * LoadGridSort all end in ApplySort, which sorts through the owner's handler or the model and then
 * reselects the bound row. The header viewport's event filter sees each press before QHeaderView
 * emits sectionClicked, so HeaderClicked can tell a border press from a sort click.
 * SaveLayout/LoadLayout and SaveGridSort/LoadGridSort write and read the settings store through
 * fixed key forms.
 */
#include "ui/widgets/data_grid.h"

#include "app/settings_store.h"
#include "domain/display_format.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/color_convert.h"
#include "ui/widgets/data_grid_delegate.h"
#include "ui/widgets/search_box.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QtMath>

// Rows are selected whole, one at a time, with no editing; the hidden vertical header gives every
// row the font height plus 6 pixels. The filter on the header viewport is what lets eventFilter
// see header presses.
TDataGrid::TDataGrid(const QString& name, QWidget* parent) : QTableView(parent) {
    setObjectName(name);
    setItemDelegate(new TDataGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDataGrid::HeaderClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { SectionResized(column, width); });
    SetAlternateRowColor(kDefaultAlternateColor);
}

// Each non-null model gets these connections; after a reset the selection is gone, so the lambda
// also reselects the bound current row.
void TDataGrid::setModel(QAbstractItemModel* m) {
    QTableView::setModel(m);
    if (m) {
        // A reloaded model keeps its sort arrow; the model itself keeps the order.
        connect(m, &QAbstractItemModel::modelReset, this, [this] {
            ShowSortMarker();
            FitNumberColumns();
            if (FGetRow)
                FollowModelRow(FGetRow());
        });
        // New or changed values may be wider than their column.
        connect(m, &QAbstractItemModel::dataChanged, this, &TDataGrid::FitNumberColumns);
        connect(m, &QAbstractItemModel::rowsInserted, this, &TDataGrid::FitNumberColumns);
        connect(m, &QAbstractItemModel::layoutChanged, this, &TDataGrid::FitNumberColumns);
    }
}

// ---- binding -------------------------------------------------------------------------------------

void TDataGrid::SetTable(TMemoryTable* table) {
    // The previous table's row signal is cut first, so a table no longer shown cannot move this
    // grid's selection.
    disconnect(FTableRowConnection);
    FTable = table;
    if (!table) {
        // The binding is cleared before the model goes, so no follow runs against the old table.
        SetCurrentRowBinding({}, {});
        setModel(nullptr);
        return;
    }
    setModel(table);
    // Field widths count characters; dates get room for the longest date of the user's format, in
    // whichever month has the widest name.
    const int charWidth = fontMetrics().averageCharWidth();
    // Day 28 exists in every month, so this measures each month's name in the user's short-date
    // format and keeps the widest.
    int dateWidth = 0;
    for (int month = 1; month <= 12; ++month)
        dateWidth = qMax(dateWidth, fontMetrics().horizontalAdvance(display::ShortDate(QDate(2000, month, 28))));
    for (int f = 0; f < table->FieldCount(); ++f) {
        const TFieldDef& field = table->Field(f);
        setColumnHidden(f, !field.Visible);
        if (!field.Visible)
            continue;
        // Example: Width 10 with an average character of 7 pixels gives 70; a 50-pixel title
        // leaves 70, plus CellPadding() and 4 for the grid line.
        int width = field.Width > 0 ? field.Width * charWidth : horizontalHeader()->defaultSectionSize();
        if (field.Kind == TFieldKind::Date)
            width = qMax(width, dateWidth);
        const int title =
            horizontalHeader()->fontMetrics().horizontalAdvance(table->headerData(f, Qt::Horizontal).toString());
        setColumnWidth(f, qMax(width, title) + CellPadding() + 4);
    }
    // The connection is kept so the next SetTable can disconnect it; the binding call below also
    // selects the table's current row at once.
    FTableRowConnection = connect(table, &TMemoryTable::currentRowChanged, this, &TDataGrid::FollowModelRow);
    SetCurrentRowBinding([table] { return table->CurrentRow(); }, [table](int row) { table->SetCurrentRow(row); });
    FitNumberColumns();
}

void TDataGrid::SetCurrentRowBinding(std::function<int()> getRow, std::function<void(int)> setRow) {
    FGetRow = std::move(getRow);
    FSetRow = std::move(setRow);
    // A new binding is applied straight away, so the grid shows the model's row without waiting
    // for a change signal.
    if (FGetRow)
        FollowModelRow(FGetRow());
}

QString TDataGrid::FieldName(int column) const {
    if (FFieldName)
        return FFieldName(column);
    if (!model() || column < 0)
        return QString();
    // Without a resolver, FieldNameRole is preferred; a model that does not answer it is matched
    // by its visible title.
    const QVariant named = model()->headerData(column, Qt::Horizontal, TMemoryTable::FieldNameRole);
    return named.isValid() ? named.toString() : model()->headerData(column, Qt::Horizontal).toString();
}

int TDataGrid::ColumnOfField(const QString& field) const {
    if (!model())
        return -1;
    // Linear, case-insensitive scan; the first column whose name matches wins.
    for (int c = 0; c < model()->columnCount(); ++c)
        if (FieldName(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TDataGrid::FollowModelRow(int row) {
    if (FFollowing || !model() || !selectionModel())
        return;
    // setCurrentIndex below calls currentChanged, which would push the row back through FSetRow
    // and could come back here; the flag breaks that loop.
    FFollowing = true;
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clear();
    } else {
        // The current column is kept unless it is hidden; then the leftmost shown column is used,
        // and qMax turns a -1 from an empty header into column 0.
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        if (isColumnHidden(column))
            column = horizontalHeader()->logicalIndexAt(0);
        const QModelIndex index = model()->index(row, qMax(column, 0));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    FFollowing = false;
}

void TDataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Only a change of row reaches the model; moving between columns of the same row, or a change
    // made while following the model, is not pushed back.
    if (FFollowing || !FSetRow || !current.isValid() || current.row() == previous.row())
        return;
    FFollowing = true;
    FSetRow(current.row());
    FFollowing = false;
}

// ---- selection -----------------------------------------------------------------------------------

void TDataGrid::SetMultiSelect(bool multi) {
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> TDataGrid::SelectedRows() const {
    QList<int> rows;
    if (selectionModel()) {
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows << index.row();
    }
    // Example: marks on rows 5 and 2 give {2, 5}; no marks with row 3 current give {3}; no marks
    // and no current row give an empty list.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && CurrentRow() >= 0)
        rows << CurrentRow();
    return rows;
}

int TDataGrid::CurrentRow() const {
    // A bound model's row wins over the view's own current index.
    if (FGetRow)
        return FGetRow();
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TDataGrid::SelectRow(int row) {
    if (FSetRow) {
        FSetRow(row);
    }
    // Called even after FSetRow, so the grid follows in the unbound case and when setting the
    // model's row emits no signal.
    FollowModelRow(row);
}

void TDataGrid::ClearRowSelection() {
    if (!selectionModel())
        return;
    // Only the marks go; the current row stays current.
    const QModelIndex current = currentIndex();
    // clearSelection leaves the current index alone; the current row is then marked again, so in
    // multi-select mode every other mark is dropped.
    selectionModel()->clearSelection();
    if (current.isValid())
        selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// ---- look ----------------------------------------------------------------------------------------

void TDataGrid::SetAlternateRowColor(TColor color) {
    FAlternateColor = color;
    QPalette p = palette();
    // The stored colour goes through colorconv, so a system colour follows the application
    // palette.
    p.setColor(QPalette::AlternateBase, colorconv::ToQColor(color));
    setPalette(p);
    viewport()->update();
}

void TDataGrid::ApplyCellParams(const QModelIndex& index, QStyleOptionViewItem& option) const {
    if (FCellParams)
        FCellParams(index, option);
}

// ---- sorting -------------------------------------------------------------------------------------

void TDataGrid::HeaderClicked(int section) {
    if (FHeaderPressOnBorder) {
        // A click on a column border is the start of a resize or of a fit, never a sort; the header
        // may have flipped its arrow on its own.
        ShowSortMarker();
        return;
    }
    const QString field = FieldName(section);
    if (field.isEmpty())
        return;
    bool descending = false;
    // Clicking the sorted field again flips its direction; another field starts ascending.
    // Example: Date ascending, click Date gives Date descending; click Amount gives Amount
    // ascending.
    if (!FSortFields.isEmpty() && FSortFields.first().Field.compare(field, Qt::CaseInsensitive) == 0)
        descending = !FSortFields.first().Descending;
    FSortFields = {TGridSortField{field, descending}};
    ApplySort();
    // Only user clicks emit sortChanged; SortBy and LoadGridSort do not.
    emit sortChanged();
}

void TDataGrid::SortBy(const QList<TGridSortField>& fields) {
    // If no listed field matches a column, the sort ends up empty and ApplySort only hides the
    // arrow.
    FSortFields.clear();
    // One column at a time: the first field that the model knows wins.
    for (const TGridSortField& f : fields) {
        if (!f.Field.isEmpty() && ColumnOfField(f.Field) >= 0) {
            FSortFields << f;
            break;
        }
    }
    ApplySort();
}

void TDataGrid::ApplySort() {
    // The arrow is set before the model check, so it is also hidden when there is no model.
    ShowSortMarker();
    if (FSortFields.isEmpty() || !model())
        return;
    const TGridSortField& f = FSortFields.first();
    if (FUserSort) {
        FUserSort(f.Field, f.Descending);
    } else {
        const int column = ColumnOfField(f.Field);
        if (column >= 0)
            model()->sort(column, f.Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    // Sorting moves rows, so the bound current row is reselected at its new position.
    if (FGetRow)
        FollowModelRow(FGetRow());
}

void TDataGrid::ShowSortMarker() {
    QHeaderView* header = horizontalHeader();
    const int column = FSortFields.isEmpty() ? -1 : ColumnOfField(FSortFields.first().Field);
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column, FSortFields.first().Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TDataGrid::resizeEvent(QResizeEvent* event) {
    // The current row stays in view when it was in view before (a layout that takes height from the
    // grid must not hide the row just selected).
    const QModelIndex current = currentIndex();
    const QRect row = current.isValid() ? visualRect(current) : QRect();
    // Visibility is judged against the old height, before the base class applies the new one.
    const bool wasShown = row.isValid() && row.top() >= 0 && row.bottom() < event->oldSize().height();
    QTableView::resizeEvent(event);
    FillWidth();
    if (wasShown && visualRect(current).bottom() >= viewport()->height())
        scrollTo(current);
}

// ---- keys and mouse ------------------------------------------------------------------------------

void TDataGrid::StepRows(int steps) {
    if (!model() || model()->rowCount() == 0)
        return;
    int row = currentIndex().isValid() ? currentIndex().row() : -1;
    // Example: 10 rows, current 8, steps 5 clamps to row 9; from row 9 it stays and returns. With
    // no current row, steps 1 and -1 both land on row 0.
    row = qBound(0, row + steps, model()->rowCount() - 1);
    if (row == currentIndex().row())
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndexAt(0);
    const QModelIndex index = model()->index(row, qMax(column, 0));
    // Going through the selection model makes currentChanged push the new row to the bound model.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TDataGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (FColumnNavigation) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The sideways position is saved and restored around the base scroll, so only vertical
    // scrolling remains.
    QScrollBar* sideways = horizontalScrollBar();
    const int x = sideways->value();
    QTableView::scrollTo(index, hint);
    sideways->setValue(x);
}

void TDataGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // A new font or style changes text widths, so number columns are measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitNumberColumns();
}

void TDataGrid::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // One printable character without Ctrl, Alt or Meta; codes below 28 and DEL (127) stay with
    // the view.
    if (FSearchBox && plain && text.size() == 1 && text.at(0).unicode() >= 28 && text.at(0).unicode() != 127) {
        // Typing in a list searches it.
        FSearchBox->setFocus(Qt::OtherFocusReason);
        // Focus moves first and a copy of the key goes to the box, so the first character typed
        // lands in the search text.
        QKeyEvent copy(QEvent::KeyPress, event->key(), event->modifiers(), text);
        QApplication::sendEvent(FSearchBox, &copy);
        event->accept();
        return;
    }
    // Only keys that move to another column may scroll the grid sideways.
    const int key = event->key();
    // Ctrl+Home and Ctrl+End move to the first or last row, so they do not count as column moves.
    // The flag is read by scrollTo during the base handler and reset right after.
    FColumnNavigation = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                        ((key == Qt::Key_Home || key == Qt::Key_End) && !(event->modifiers() & Qt::ControlModifier));
    QTableView::keyPressEvent(event);
    FColumnNavigation = false;
}

void TDataGrid::keyReleaseEvent(QKeyEvent* event) {
    // Reported on release and not for auto-repeats, so holding Delete emits the signal once, when
    // the key comes up; presses still reach the base class.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        emit deleteKeyReleased();
        event->accept();
        return;
    }
    QTableView::keyReleaseEvent(event);
}

void TDataGrid::wheelEvent(QWheelEvent* event) {
    // One row per wheel step, as the arrow keys move, instead of scrolling the page.
    FWheelRemainder += event->angleDelta().y();
    // 120 units make one wheel notch; smaller deltas accumulate. Example: three touchpad deltas of
    // 40 give one step up; -130 gives one step down and keeps -10.
    const int steps = FWheelRemainder / 120;
    FWheelRemainder -= steps * 120;
    if (steps != 0)
        StepRows(-steps);
    event->accept();
}

void TDataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double-click on a cell is reported by row and not passed to the base class; elsewhere it
    // is.
    if (index.isValid()) {
        emit rowDoubleClicked(index.row());
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TDataGrid::enterEvent(QEnterEvent* event) {
    QTableView::enterEvent(event);
    emit mouseEntered();
}

void TDataGrid::leaveEvent(QEvent* event) {
    QTableView::leaveEvent(event);
    emit mouseLeft();
}

bool TDataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease)
            FHeaderMouseDown = false;
        if (event->type() == QEvent::MouseButtonPress) {
            FHeaderMouseDown = true;
            FHeaderPressOnBorder = BorderColumnAt(static_cast<QMouseEvent*>(event)->position().toPoint().x()) >= 0;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
            // A double-click on a border is fitted and consumed. The flag makes the sectionClicked
            // that may follow only restore the arrow.
            if (BorderColumnAt(x) >= 0) {
                // A double-click on a border fits the column left of it.
                FHeaderPressOnBorder = true;
                AutoFitAt(x);
                return true;
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

// ---- settings ------------------------------------------------------------------------------------

void TDataGrid::SaveLayout(TSettingsStore& store, const QString& section) const {
    if (!model())
        return;
    QStringList columns;
    const QHeaderView* header = horizontalHeader();
    // Columns go out in visual order as "field:width:visible", e.g. "Date:80:1,Notes:200:1";
    // columns without a field name are left out.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const QString field = FieldName(logical);
        if (field.isEmpty())
            continue;
        // A fill or flexible column keeps its own width, not what the window's size made of it.
        int width = columnWidth(logical);
        if (!FFillField.isEmpty() && logical == ColumnOfField(FFillField))
            width = FFillBase;
        else if (IsFlexible(logical))
            width = FFlexBase.value(field.toLower(), width);
        columns << QStringLiteral("%1:%2:%3").arg(field).arg(width).arg(isColumnHidden(logical) ? 0 : 1);
    }
    // Key form: section, a backslash, the grid's object name and "_Columns".
    store.WriteString(section + QLatin1Char('\\') + objectName() + QStringLiteral("_Columns"),
                      columns.join(QLatin1Char(',')));
}

bool TDataGrid::LoadLayout(const TSettingsStore& store, const QString& section) {
    if (!model())
        return false;
    const QString value = store.ReadString(section + QLatin1Char('\\') + objectName() + QStringLiteral("_Columns"));
    if (value.isEmpty())
        return false;
    QHeaderView* header = horizontalHeader();
    int visual = 0;
    // Each usable entry moves its column to the next visual position. Entries with the wrong part
    // count, an unknown field, a bad width or a hidden column are skipped and take no position.
    for (const QString& entry : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.size() != 3)
            continue;
        const int logical = ColumnOfField(parts.at(0));
        bool ok = false;
        const int width = parts.at(1).toInt(&ok);
        if (logical < 0 || !ok)
            continue;
        // A hidden field of the model stays hidden whatever the file says.
        if (isColumnHidden(logical))
            continue;
        // Widths outside 10..3999 leave the column's width as it is, but it is still moved.
        // Example: "Amount:90:1,Date:5:1" puts Amount first at 90 and Date second at its present
        // width.
        if (width >= 10 && width < 4000)
            setColumnWidth(logical, width);
        header->moveSection(header->visualIndex(logical), qMin(visual, header->count() - 1));
        ++visual;
    }
    FitNumberColumns();
    // True as soon as a value is stored, even if no entry could be used.
    return true;
}

void TDataGrid::SaveGridSort(TSettingsStore& store) const {
    QStringList items;
    for (const TGridSortField& f : FSortFields)
        items << (f.Descending ? QStringLiteral("D") : QStringLiteral("A")) + f.Field;
    store.WriteList(objectName() + QStringLiteral("_sort"), items);
}

void TDataGrid::LoadGridSort(const TSettingsStore& store) {
    QList<TGridSortField> fields;
    for (const QString& item : store.ReadList(objectName() + QStringLiteral("_sort"))) {
        if (item.size() < 2)
            continue;
        // Any first letter other than 'D' reads as ascending; one-letter items have no field and
        // are skipped.
        fields << TGridSortField{item.mid(1), item.at(0) == QLatin1Char('D')};
    }
    // An empty or missing list leaves the present sort untouched.
    if (!fields.isEmpty())
        SortBy(fields);
}
