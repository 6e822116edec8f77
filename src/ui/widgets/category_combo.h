#pragma once

#include "domain/business_model.h"

#include <QComboBox>
#include <QIcon>
#include <QStyledItemDelegate>

class QPainter;

// Item data roles under which a category row keeps its key and colours. Values are copied from the
// data module's records, so a combo never holds a pointer into lists that a reload frees.
namespace catrole {
inline constexpr int Id = Qt::UserRole + 1;
inline constexpr int Color = Qt::UserRole + 2;
inline constexpr int BackColor = Qt::UserRole + 3;
} // namespace catrole

// The colour chip of a category: a rounded square at the end of a cell where its text ends (the right
// end, the left one right to left). side is the smaller of width - 2 and height - 2; the corner is
// side / 3, at most 4 and at least 1.
QRect CategoryChipRect(const QRect& cell, Qt::LayoutDirection direction = Qt::LeftToRight);
int CategoryChipCorner(int side);
// Draws the chip of a category with the given colours at the end of cell; nothing for the default
// colours. Returns the chip's side, 0 when none was drawn.
int PaintCategoryChip(QPainter& painter, const QRect& cell, TColor color, TColor backColor,
                      Qt::LayoutDirection direction = Qt::LeftToRight);
// The 16 x 16 menu picture of a category; a null icon for the default colours.
QIcon CategoryMenuIcon(TColor color, TColor backColor);
inline QIcon CategoryMenuIcon(const TCategory& c) {
    return CategoryMenuIcon(c.Color, c.BackColor);
}

// Draws a category row: its name 2 pixels from the left and, for a real category (key > 0) with its
// own colours, the chip at the right end. "Unknown" (key 0) and "Add new..." (key -1) get no chip.
class TCategoryItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TCategoryItemDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void SetRowHeight(int h) { FRowHeight = h; }

private:
    int FRowHeight = 0; // 0 = from the font
};

// The drop-down list of categories used everywhere a category is chosen. It shows one of the data
// module's category lists ("Unknown" first, "Add new..." last), drops down 1.5 times as wide as
// itself, opens when the user starts typing, and tells its owner before it drops down so that the
// owner can remember the selection (to restore it when "Add new..." is cancelled).
class TCategoryCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TCategoryCombo(QWidget* parent = nullptr);

    // The list code the combo currently shows (1 expense/refund, 2 income, 0 all categories).
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    // Fills the combo from any range of category pointers (raw, unique_ptr, ...) in list order and
    // clears the selection.
    template <class Range> void SetCategories(const Range& list) {
        BeginFill();
        for (const auto& item : list)
            AddCategoryItem(*item);
        EndFill();
    }
    void AddCategoryItem(const TCategory& c);
    void AddCategoryItem(qint32 id, const QString& name, TColor color, TColor backColor);
    void ClearItems();

    // Key of the row at index; 0 when the index is outside the list.
    qint32 CategoryIdAt(int index) const;
    qint32 CurrentCategoryId() const { return CategoryIdAt(currentIndex()); }
    // First row whose key is id, -1 when absent.
    int IndexOfCategory(qint32 id) const;
    // True when index is the last row and that row is the "Add new..." entry.
    bool IsAddNewRow(int index) const;

    void SetRowHeight(int h);
    TCategoryItemDelegate* Delegate() const { return FDelegate; }

    void showPopup() override;

signals:
    // Emitted right before the list drops down.
    void popupAboutToShow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BeginFill();
    void EndFill();

    TCategoryItemDelegate* FDelegate;
    int FTag = 0;
};
