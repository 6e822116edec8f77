/*
 * Draws category colour chips and a category combo box built on them. CategoryChipRect and
 * CategoryChipCorner give a square chip's place and rounding inside a cell. PaintCategoryChip and
 * CategoryMenuIcon paint it only when HasOwnColors says the category has colours of its own. Each
 * combo row carries the category's id and colours in catrole data roles. The delegate and the
 * combo's own paintEvent read those roles to draw the chip in the list and in the closed box.
 * BeginFill and EndFill bracket a refill so that listeners see a single change.
 */
#include "ui/widgets/category_combo.h"

#include "ui/widgets/color_convert.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

QRect CategoryChipRect(const QRect& cell, Qt::LayoutDirection direction) {
    // The chip is a square as large as the cell allows, less one pixel on each side.
    const int side = std::min(cell.width() - 2, cell.height() - 2);
    // Cells of two pixels or less in either direction give an empty rectangle, and callers then
    // draw nothing.
    if (side <= 0)
        return QRect();
    if (direction == Qt::RightToLeft)
        return QRect(cell.x() + 1, cell.y() + 1, side, side);
    // The chip's right edge is the cell's last pixel column: QRect's right() is inclusive, so count
    // from x + width rather than from right().
    const int right = cell.x() + cell.width();
    // Example: a cell at x 0 with width 20 and height 16 gives side 14; right is 20, so the chip
    // spans x 5 to 18 and y 1 to 14.
    return QRect(right - 1 - side, cell.y() + 1, side, side);
}

int CategoryChipCorner(int side) {
    // A third of the side, capped at 4 and never below 1: side 14 gives 4, side 9 gives 3, side 2
    // gives 1.
    const int corner = std::min(side / 3, 4);
    return corner > 0 ? corner : 1;
}

int PaintCategoryChip(QPainter& painter, const QRect& cell, TColor color, TColor backColor,
                      Qt::LayoutDirection direction) {
    if (!colorconv::HasOwnColors(color, backColor))
        return 0;
    const QRect chip = CategoryChipRect(cell, direction);
    if (chip.isEmpty())
        return 0;
    const qreal corner = CategoryChipCorner(chip.width());
    // The painter's brush, pen and antialiasing are restored afterwards, so the caller's drawing
    // is unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(colorconv::ToQColor(backColor));
    painter.setPen(QPen(colorconv::ToQColor(color), 1));
    // Half-pixel inset keeps the one-pixel outline inside the chip's square.
    painter.drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    painter.restore();
    return chip.width();
}

QIcon CategoryMenuIcon(TColor color, TColor backColor) {
    // Categories without colours of their own get an empty icon, so the menu item shows none.
    if (!colorconv::HasOwnColors(color, backColor))
        return QIcon();
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(colorconv::ToQColor(backColor));
    p.setPen(QPen(colorconv::ToQColor(color), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 4, 4);
    p.end();
    return QIcon(pix);
}

void TCategoryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    // The whole row is painted here, in the highlight or the base colour, instead of through the
    // style.
    painter->fillRect(opt.rect, selected ? opt.palette.highlight() : opt.palette.base());
    painter->setFont(opt.font);
    painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText) : opt.palette.color(QPalette::Text));
    const QRect textRect = opt.rect.adjusted(2, 0, -2, 0);
    painter->drawText(textRect,
                      QStyle::visualAlignment(opt.direction, Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
    painter->restore();
    // Only rows with a positive id get a chip, so the "add new" row with id -1, and rows with id
    // 0, get none. The chip is drawn over the right end of the text.
    if (index.data(catrole::Id).toInt() > 0) {
        PaintCategoryChip(*painter, opt.rect, static_cast<TColor>(index.data(catrole::Color).toInt()),
                          static_cast<TColor>(index.data(catrole::BackColor).toInt()), opt.direction);
    }
}

QSize TCategoryItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The design's 14-15 pixel rows assume an 8-point font; never go below what the font needs.
    const int fontRow = option.fontMetrics.height() + 4;
    // Example: a row height of 15 with a font 16 pixels high gives rows of 20 pixels.
    s.setHeight(std::max(FRowHeight, fontRow));
    return s;
}

// The delegate has the combo as its parent and lives as long as it.
TCategoryCombo::TCategoryCombo(QWidget* parent) : QComboBox(parent), FDelegate(new TCategoryItemDelegate(this)) {
    setItemDelegate(FDelegate);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // About twelve characters plus the icon set the combo's width, however long the category names
    // are.
    setMinimumContentsLength(12);
    setMaxVisibleItems(12);
}

void TCategoryCombo::BeginFill() {
    // Signals stay blocked until EndFill, so clearing and each addItem emit nothing; BeginFill
    // must always be paired with EndFill.
    blockSignals(true);
    clear();
}

void TCategoryCombo::EndFill() {
    setCurrentIndex(-1);
    blockSignals(false);
    // Listeners see one change: the selection is now empty.
    emit currentIndexChanged(-1);
}

void TCategoryCombo::ClearItems() {
    BeginFill();
    EndFill();
}

void TCategoryCombo::AddCategoryItem(const TCategory& c) {
    AddCategoryItem(c.Id, c.Name, c.Color, c.BackColor);
}

void TCategoryCombo::AddCategoryItem(qint32 id, const QString& name, TColor color, TColor backColor) {
    addItem(name);
    const int row = count() - 1;
    setItemData(row, id, catrole::Id);
    setItemData(row, static_cast<int>(color), catrole::Color);
    setItemData(row, static_cast<int>(backColor), catrole::BackColor);
}

qint32 TCategoryCombo::CategoryIdAt(int index) const {
    // Out-of-range indexes, including -1 for no selection, give 0, the same as a row without a
    // category.
    if (index < 0 || index >= count())
        return 0;
    return itemData(index, catrole::Id).toInt();
}

int TCategoryCombo::IndexOfCategory(qint32 id) const {
    for (int i = 0; i < count(); ++i) {
        // The first row with that id wins; -1 when no row has it.
        if (itemData(i, catrole::Id).toInt() == id)
            return i;
    }
    return -1;
}

bool TCategoryCombo::IsAddNewRow(int index) const {
    // Only the last row can be the "add new" row, and only if its id is -1.
    return index >= 0 && index == count() - 1 && itemData(index, catrole::Id).toInt() == -1;
}

void TCategoryCombo::SetRowHeight(int h) {
    FDelegate->SetRowHeight(h);
    // Re-lays out the list so every row asks the delegate for its new height.
    view()->doItemsLayout();
}

void TCategoryCombo::showPopup() {
    // Emitted before the list opens, so a listener can still refill the items.
    emit popupAboutToShow();
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    // Only a separate popup window is widened, never the combo's own window; a 200-pixel combo
    // gets a list at least 300 pixels wide.
    if (popup && popup != window()) {
        QRect g = popup->geometry();
        const int wanted = width() * 15 / 10;
        if (g.width() < wanted) {
            g.setWidth(wanted);
            popup->setGeometry(g);
        }
    }
}

void TCategoryCombo::keyPressEvent(QKeyEvent* event) {
    // Typing a name drops the list down and searches in it, as the user expects of a long list.
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier) &&
                           !(event->modifiers() & Qt::AltModifier);
    // Only a closed list with items is opened; once it is open, keys go to QComboBox as usual.
    if (printable && count() > 0 && !view()->isVisible()) {
        showPopup();
        view()->keyboardSearch(text);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TCategoryCombo::paintEvent(QPaintEvent*) {
    // The closed combo shows the chosen category's chip as well, so the colour is seen at a glance.
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const int idx = currentIndex();
    // The chip is drawn only for a selected row with a positive id and colours of its own, the
    // same rule the delegate follows.
    const bool chip = idx >= 0 && CategoryIdAt(idx) > 0 &&
                      colorconv::HasOwnColors(static_cast<TColor>(itemData(idx, catrole::Color).toInt()),
                                              static_cast<TColor>(itemData(idx, catrole::BackColor).toInt()));
    const QRect chipCell = edit.adjusted(0, 2, -2, -2);
    if (chip) {
        // Keeps the chip's width plus 8 pixels free, so the elided text never runs under the chip.
        const int room = edit.width() - CategoryChipRect(chipCell).width() - 8;
        opt.currentText = opt.fontMetrics.elidedText(opt.currentText, Qt::ElideRight, std::max(room, 0));
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    // Painted after the label, so the chip lies on top of the edit field's right end.
    if (chip) {
        PaintCategoryChip(painter, chipCell, static_cast<TColor>(itemData(idx, catrole::Color).toInt()),
                          static_cast<TColor>(itemData(idx, catrole::BackColor).toInt()), layoutDirection());
    }
}
