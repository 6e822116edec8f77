/*
 * Places items in rows that wrap when the width runs out, as a height-for-width layout. The layout
 * owns its items: addItem stores them and the destructor deletes whatever takeAt has not handed
 * back. heightForWidth runs DoLayout as a dry run to measure the height a width needs. setGeometry
 * runs it for real, placing each item and recording the row count that RowCount reports.
 * minimumSize and sizeHint give the narrowest and the single-row extremes.
 */
#include "ui/widgets/flow_layout.h"

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

#include <algorithm>

TFlowLayout::TFlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), FHSpacing(hSpacing), FVSpacing(vSpacing) {
}

// takeAt returns null once the list is empty, which ends the loop.
TFlowLayout::~TFlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* item) {
    FItems.append(item);
}

int TFlowLayout::count() const {
    return static_cast<int>(FItems.size());
}

QLayoutItem* TFlowLayout::itemAt(int index) const {
    // value() gives null for an index out of range, so callers that iterate until null stop there.
    return FItems.value(index);
}

QLayoutItem* TFlowLayout::takeAt(int index) {
    if (index < 0 || index >= FItems.size())
        return nullptr;
    return FItems.takeAt(index);
}

Qt::Orientations TFlowLayout::expandingDirections() const {
    return {};
}

bool TFlowLayout::hasHeightForWidth() const {
    return true;
}

// The rect's zero height is unused; only the width decides where rows wrap.
int TFlowLayout::heightForWidth(int width) const {
    return DoLayout(QRect(0, 0, width, 0), true);
}

QSize TFlowLayout::minimumSize() const {
    // The widest item alone on a row.
    QSize size;
    for (const QLayoutItem* item : FItems) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const {
    // Everything on one row.
    int width = 0;
    int height = 0;
    bool first = true;
    for (const QLayoutItem* item : FItems) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (first ? 0 : FHSpacing);
        height = std::max(height, hint.height());
        first = false;
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    DoLayout(rect, false);
}

int TFlowLayout::DoLayout(const QRect& rect, bool testOnly) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    int rows = 0;
    // Right to left, rows start at the right edge.
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : QGuiApplication::layoutDirection();
    for (QLayoutItem* item : FItems) {
        if (item->isEmpty())
            continue;
        // An item wider than a row gets the whole row (never less than its minimum).
        const int width = std::max(std::min(item->sizeHint().width(), area.width()), item->minimumSize().width());
        const int height = item->sizeHint().height();
        // A row wraps only when it already holds an item, so a row's first item is placed even if
        // it overflows. With a row 100 wide and x at 70, a 40-wide item gives 110, which is past
        // 100, so it moves to the next row.
        if (rowHeight > 0 && x + width > area.x() + area.width()) {
            x = area.x();
            y += rowHeight + FVSpacing;
            rowHeight = 0;
        }
        if (rowHeight == 0)
            ++rows;
        if (!testOnly)
            item->setGeometry(QStyle::visualRect(direction, area, QRect(QPoint(x, y), QSize(width, height))));
        x += width + FHSpacing;
        rowHeight = std::max(rowHeight, height);
    }
    if (!testOnly)
        FRows = rows;
    // This is the height used from the top of rect, with the bottom margin included; the top
    // margin is already in y, because area starts below it.
    return y + rowHeight - rect.y() + m.bottom();
}
