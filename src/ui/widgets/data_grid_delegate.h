#pragma once

// The item delegate of TDataGrid (data_grid.cpp sets it; the column widths measure with it).

#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"

#include <QPainter>
#include <QStyledItemDelegate>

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
            PaintCategoryChip(*painter, option.rect, category->Color, category->BackColor, option.direction);
    }

private:
    TDataGrid* FGrid;
};
