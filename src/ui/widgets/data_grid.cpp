#include "ui/widgets/data_grid.h"

#include "app/settings_store.h"
#include "domain/display_format.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/color_convert.h"
#include "ui/widgets/search_box.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Default drawing with the owner's cell parameters, then the category chip in the "name" column,
// measuring for the auto-fit while it draws.
class TDataGridDelegate : public QStyledItemDelegate {
public:
    explicit TDataGridDelegate(TDataGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        FGrid->ApplyCellParams(index, *option);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (FGrid->FieldName(index.column()) != QStringLiteral("name"))
            return;
        const TCategory* category = FGrid->CategoryOfRow(index.row());
        if (category && category->Id > 0)
            PaintCategoryChip(*painter, option.rect, category->Color, category->BackColor);
    }

private:
    TDataGrid* FGrid;
};

} // namespace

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
    // A width the user gives the fill column is its new own width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!FFilling && !FFillField.isEmpty() && column == ColumnOfField(FFillField))
            FFillBase = width;
    });
    SetAlternateRowColor(kDefaultAlternateColor);
}

void TDataGrid::setModel(QAbstractItemModel* m) {
    QTableView::setModel(m);
    if (m) {
        // A reloaded model keeps its sort arrow; the model itself keeps the order.
        connect(m, &QAbstractItemModel::modelReset, this, [this] {
            ShowSortMarker();
            if (FGetRow)
                FollowModelRow(FGetRow());
        });
    }
}

// ---- binding -------------------------------------------------------------------------------------

void TDataGrid::SetTable(TMemoryTable* table) {
    disconnect(FTableRowConnection);
    FTable = table;
    if (!table) {
        SetCurrentRowBinding({}, {});
        setModel(nullptr);
        return;
    }
    setModel(table);
    // Field widths count characters; dates get room for the longest date of the user's format.
    const int charWidth = fontMetrics().averageCharWidth();
    const int dateWidth = fontMetrics().horizontalAdvance(display::ShortDate(QDate(2000, 12, 28)));
    for (int f = 0; f < table->FieldCount(); ++f) {
        const TFieldDef& field = table->Field(f);
        setColumnHidden(f, !field.Visible);
        if (!field.Visible)
            continue;
        int width = field.Width > 0 ? field.Width * charWidth : horizontalHeader()->defaultSectionSize();
        if (field.Kind == TFieldKind::Date)
            width = qMax(width, dateWidth);
        const int title = horizontalHeader()->fontMetrics().horizontalAdvance(table->headerData(f, Qt::Horizontal).toString());
        setColumnWidth(f, qMax(width, title) + CellPadding() + 4);
    }
    FTableRowConnection = connect(table, &TMemoryTable::currentRowChanged, this, &TDataGrid::FollowModelRow);
    SetCurrentRowBinding([table] { return table->CurrentRow(); }, [table](int row) { table->SetCurrentRow(row); });
}

void TDataGrid::SetCurrentRowBinding(std::function<int()> getRow, std::function<void(int)> setRow) {
    FGetRow = std::move(getRow);
    FSetRow = std::move(setRow);
    if (FGetRow)
        FollowModelRow(FGetRow());
}

QString TDataGrid::FieldName(int column) const {
    if (FFieldName)
        return FFieldName(column);
    if (!model() || column < 0)
        return QString();
    const QVariant named = model()->headerData(column, Qt::Horizontal, TMemoryTable::FieldNameRole);
    return named.isValid() ? named.toString() : model()->headerData(column, Qt::Horizontal).toString();
}

int TDataGrid::ColumnOfField(const QString& field) const {
    if (!model())
        return -1;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (FieldName(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TDataGrid::FollowModelRow(int row) {
    if (FFollowing || !model() || !selectionModel())
        return;
    FFollowing = true;
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clear();
    } else {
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
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && CurrentRow() >= 0)
        rows << CurrentRow();
    return rows;
}

int TDataGrid::CurrentRow() const {
    if (FGetRow)
        return FGetRow();
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TDataGrid::SelectRow(int row) {
    if (FSetRow) {
        FSetRow(row);
    }
    FollowModelRow(row);
}

void TDataGrid::ClearRowSelection() {
    if (!selectionModel())
        return;
    // Only the marks go; the current row stays current.
    const QModelIndex current = currentIndex();
    selectionModel()->clearSelection();
    if (current.isValid())
        selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// ---- look ----------------------------------------------------------------------------------------

void TDataGrid::SetAlternateRowColor(TColor color) {
    FAlternateColor = color;
    QPalette p = palette();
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
    const QString field = FieldName(section);
    if (field.isEmpty())
        return;
    bool descending = false;
    if (!FSortFields.isEmpty() && FSortFields.first().Field.compare(field, Qt::CaseInsensitive) == 0)
        descending = !FSortFields.first().Descending;
    FSortFields = {TGridSortField{field, descending}};
    ApplySort();
    emit sortChanged();
}

void TDataGrid::SortBy(const QList<TGridSortField>& fields) {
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

// ---- auto-fit ------------------------------------------------------------------------------------

void TDataGrid::AutoFitAt(int x) {
    QHeaderView* header = horizontalHeader();
    int column = header->logicalIndexAt(x);
    // A double-click just right of a column border means the column left of that border.
    if (column > 0 && header->logicalIndexAt(x - 7) != column) {
        const int left = header->logicalIndexAt(x - 7);
        if (left >= 0)
            column = left;
    }
    FWidthHelper.ColIndex = column;
    if (column < 0)
        return;
    AutoFitColumn(column);
}

int TDataGrid::MeasureColumn(int column) {
    FWidthHelper.ColIndex = column;
    FWidthHelper.ColMaxWidth = -1;
    FWidthHelper.ColIconWidth = 0;
    if (!model())
        return 0;
    // Only the rows in view are measured: fitting reads what the user can see, not the whole model.
    const int first = qMax(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = model()->rowCount() - 1;
    const bool nameColumn = FieldName(column) == QStringLiteral("name");
    for (int row = first; row <= last && row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, column);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.font = font();
        ApplyCellParams(index, option);
        const QString text = index.data(Qt::DisplayRole).toString();
        FWidthHelper.ColMaxWidth = qMax(FWidthHelper.ColMaxWidth, QFontMetrics(option.font).horizontalAdvance(text));
        if (nameColumn) {
            const TCategory* category = CategoryOfRow(row);
            if (category && category->Id > 0 && colorconv::HasOwnColors(category->Color, category->BackColor))
                FWidthHelper.ColIconWidth =
                    qMax(FWidthHelper.ColIconWidth, CategoryChipRect(visualRect(index)).width());
        }
    }
    // The title counts too, with room for the sort arrow when it shows one.
    if (horizontalHeader()->isHidden())
        return qMax(FWidthHelper.ColMaxWidth, 0);
    const QString caption = model()->headerData(column, Qt::Horizontal).toString();
    int titleWidth = horizontalHeader()->fontMetrics().horizontalAdvance(caption);
    QHeaderView* header = horizontalHeader();
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        titleWidth += style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 6;
    titleWidth += 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) - CellPadding();
    FWidthHelper.ColMaxWidth = qMax(FWidthHelper.ColMaxWidth, titleWidth);
    return qMax(FWidthHelper.ColMaxWidth, 0);
}

int TDataGrid::CellPadding() const {
    // The item delegate keeps this much room around a cell's text; never less than the classic 4.
    return qMax(4, 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1));
}

int TDataGrid::AutoFitColumn(int column) {
    const int measured = MeasureColumn(column);
    const int width = qMax(10, measured + FWidthHelper.ColIconWidth + CellPadding());
    setColumnWidth(column, width);
    return width;
}

void TDataGrid::SetFillColumn(const QString& field) {
    FFillField = field;
    const int column = field.isEmpty() ? -1 : ColumnOfField(field);
    FFillBase = column >= 0 ? columnWidth(column) : 0;
    FillWidth();
}

void TDataGrid::FillWidth() {
    const int column = FFillField.isEmpty() ? -1 : ColumnOfField(FFillField);
    if (column < 0 || isColumnHidden(column))
        return;
    // Never narrower than its own width: a narrow window scrolls instead.
    const int others = horizontalHeader()->length() - columnWidth(column);
    const int width = qMax(FFillBase, viewport()->width() - others);
    if (width != columnWidth(column)) {
        FFilling = true;
        setColumnWidth(column, width);
        FFilling = false;
    }
}

void TDataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FillWidth();
}

// ---- keys and mouse ------------------------------------------------------------------------------

void TDataGrid::StepRows(int steps) {
    if (!model() || model()->rowCount() == 0)
        return;
    int row = currentIndex().isValid() ? currentIndex().row() : -1;
    row = qBound(0, row + steps, model()->rowCount() - 1);
    if (row == currentIndex().row())
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndexAt(0);
    const QModelIndex index = model()->index(row, qMax(column, 0));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TDataGrid::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (FSearchBox && plain && text.size() == 1 && text.at(0).unicode() >= 28 && text.at(0).unicode() != 127) {
        // Typing in a list searches it.
        FSearchBox->setFocus(Qt::OtherFocusReason);
        QKeyEvent copy(QEvent::KeyPress, event->key(), event->modifiers(), text);
        QApplication::sendEvent(FSearchBox, &copy);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDataGrid::keyReleaseEvent(QKeyEvent* event) {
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
    const int steps = FWheelRemainder / 120;
    FWheelRemainder -= steps * 120;
    if (steps != 0)
        StepRows(-steps);
    event->accept();
}

void TDataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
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
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        AutoFitAt(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

// ---- settings ------------------------------------------------------------------------------------

void TDataGrid::SaveLayout(TSettingsStore& store, const QString& section) const {
    if (!model())
        return;
    QStringList columns;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const QString field = FieldName(logical);
        if (field.isEmpty())
            continue;
        columns << QStringLiteral("%1:%2:%3").arg(field).arg(columnWidth(logical)).arg(isColumnHidden(logical) ? 0 : 1);
    }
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
        if (width >= 10 && width < 4000)
            setColumnWidth(logical, width);
        header->moveSection(header->visualIndex(logical), qMin(visual, header->count() - 1));
        ++visual;
    }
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
        fields << TGridSortField{item.mid(1), item.at(0) == QLatin1Char('D')};
    }
    if (!fields.isEmpty())
        SortBy(fields);
}
