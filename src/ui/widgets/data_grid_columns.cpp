// TDataGrid: column widths. Auto-fit of a column to its contents (double-click on a border),
// columns of numbers sized for their widest figure, and flexible columns that share out the width
// the fixed ones leave. The rest of the grid is in data_grid.cpp.

#include "ui/widgets/data_grid.h"

#include "domain/display_format.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/color_convert.h"
#include "ui/widgets/data_grid_delegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QtMath>

// ---- auto-fit ------------------------------------------------------------------------------------

int TDataGrid::BorderColumnAt(int x) const {
    // How far from a border a double-click still means that border.
    constexpr int kBorderZone = 7;
    const QHeaderView* header = horizontalHeader();
    int best = -1;
    int bestDistance = kBorderZone + 1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        const int border = header->sectionViewportPosition(column) + header->sectionSize(column);
        const int distance = qAbs(x - border);
        if (distance <= kBorderZone && distance < bestDistance) {
            best = column;
            bestDistance = distance;
        }
    }
    return best;
}

void TDataGrid::AutoFitAt(int x) {
    // The border next to the pointer: the column left of it is fitted.
    const int column = BorderColumnAt(x);
    FWidthHelper.ColIndex = column;
    if (column < 0)
        return;
    AutoFitColumn(column);
}

int TDataGrid::TextMargin() const {
    // What the item delegate keeps on either side of a cell's text.
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

int TDataGrid::CellPadding() const {
    // Both text margins and the grid line that each cell gives up; never less than the classic 4.
    return qMax(4, 2 * TextMargin() + (showGrid() ? 1 : 0));
}

int TDataGrid::MeasureColumn(int column) {
    FWidthHelper.ColIndex = column;
    FWidthHelper.ColMaxWidth = -1;
    FWidthHelper.ColIconWidth = 0;
    if (!model())
        return 0;
    // Every row counts, measured as the delegate draws it: its text, in its font.
    auto* delegate = dynamic_cast<TDataGridDelegate*>(itemDelegate());
    const bool nameColumn = FieldName(column) == QStringLiteral("name");
    const int rows = model()->rowCount();
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model()->index(row, column);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        if (delegate) {
            delegate->initStyleOption(&option, index);
        } else {
            option.text = index.data(Qt::DisplayRole).toString();
            ApplyCellParams(index, option);
        }
        const int textWidth = qCeil(QFontMetricsF(option.font).horizontalAdvance(option.text));
        FWidthHelper.ColMaxWidth = qMax(FWidthHelper.ColMaxWidth, textWidth);
        int needed = textWidth + CellPadding();
        if (nameColumn) {
            const TCategory* category = CategoryOfRow(row);
            if (category && category->Id > 0 && colorconv::HasOwnColors(category->Color, category->BackColor)) {
                const int side = CategoryChipRect(QRect(0, 0, 10000, rowHeight(row) - (showGrid() ? 1 : 0))).width();
                FWidthHelper.ColIconWidth = qMax(FWidthHelper.ColIconWidth, side);
                // The chip sits at the right end of the cell, one pixel in; the text stops a pixel
                // before it.
                needed = qMax(needed, TextMargin() + textWidth + 1 + side + 2 + (showGrid() ? 1 : 0));
            }
        }
        widest = qMax(widest, needed);
    }
    // The title counts too, with room for the sort arrow when it shows one.
    if (!horizontalHeader()->isHidden()) {
        QHeaderView* header = horizontalHeader();
        const QString caption = model()->headerData(column, Qt::Horizontal).toString();
        int titleWidth = qCeil(QFontMetricsF(header->font()).horizontalAdvance(caption));
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
            titleWidth += style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 6;
        titleWidth += 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        widest = qMax(widest, titleWidth);
    }
    return widest;
}

int TDataGrid::AutoFitColumn(int column) {
    const int width = qMax(10, MeasureColumn(column));
    FFitting = true;
    setColumnWidth(column, width);
    FFitting = false;
    return width;
}

// ---- columns of numbers and flexible columns -----------------------------------------------------

bool TDataGrid::IsNumberColumn(int column) const {
    if (!FTable || column < 0 || column >= FTable->FieldCount() || isColumnHidden(column))
        return false;
    const TFieldKind kind = FTable->Field(column).Kind;
    return kind == TFieldKind::Money || kind == TFieldKind::Float || kind == TFieldKind::Integer;
}

namespace {

// The text with every digit replaced by the font's widest digit: at least as wide as any number of
// that pattern, whatever digits the font draws narrower.
int WidestDigitsWidth(const QFont& font, QString text) {
    const QFontMetricsF fm(font);
    QChar widest = QLatin1Char('0');
    qreal widestAdvance = 0;
    for (char d = '0'; d <= '9'; ++d) {
        const qreal advance = fm.horizontalAdvance(QLatin1Char(d));
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = QLatin1Char(d);
        }
    }
    for (QChar& c : text) {
        if (c.isDigit())
            c = widest;
    }
    return qCeil(fm.horizontalAdvance(text));
}

} // namespace

int TDataGrid::NumberColumnWidth(int column) const {
    if (!IsNumberColumn(column))
        return 0;
    // The widest text of a column of numbers belongs to its largest or its most negative value.
    const int rows = FTable->RecordCount();
    int maxRow = -1;
    int minRow = -1;
    double maxValue = 0;
    double minValue = 0;
    for (int row = 0; row < rows; ++row) {
        const QVariant v = FTable->Value(row, column);
        if (v.isNull())
            continue;
        const double value = v.toDouble();
        if (maxRow < 0 || value > maxValue) {
            maxValue = value;
            maxRow = row;
        }
        if (minRow < 0 || value < minValue) {
            minValue = value;
            minRow = row;
        }
    }
    if (maxRow < 0)
        return 0;
    QFont italic = font();
    italic.setItalic(true);
    int widest = 0;
    for (int row : {maxRow, minRow}) {
        const QString text = FTable->DisplayText(row, column);
        widest = qMax(widest, qMax(WidestDigitsWidth(font(), text), WidestDigitsWidth(italic, text)));
    }
    return widest + CellPadding();
}

int TDataGrid::DateColumnWidth(int column) const {
    if (!FTable || column < 0 || column >= FTable->FieldCount() || isColumnHidden(column) ||
        FTable->Field(column).Kind != TFieldKind::Date || FTable->RecordCount() == 0)
        return 0;
    // Every date of the locale's short format is as wide as one with two-digit day and month,
    // measured with the widest digit: a language whose dates are longer widens the column.
    const QString sample = display::ShortDate(QDate(2000, 12, 28));
    QFont italic = font();
    italic.setItalic(true);
    return qMax(WidestDigitsWidth(font(), sample), WidestDigitsWidth(italic, sample)) + CellPadding();
}

int TDataGrid::ContentMinimumWidth(int column) const {
    return qMax(NumberColumnWidth(column), DateColumnWidth(column));
}

void TDataGrid::FitNumberColumns() {
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column) {
        const int needed = ContentMinimumWidth(column);
        if (needed > columnWidth(column))
            setColumnWidth(column, needed);
    }
    FillWidth();
}

void TDataGrid::SectionResized(int column, int newWidth) {
    if (FFilling)
        return;
    // Neither the user nor a stored layout makes a column of numbers or dates narrower than its values.
    if (const int needed = ContentMinimumWidth(column); newWidth < needed) {
        FFilling = true;
        setColumnWidth(column, needed);
        FFilling = false;
    }
    // A width given to a fill or flexible column is its new own width; one the user gave it (a drag
    // or a fit) is not taken back when the grid is narrow. A change of any other column gives the
    // flexible ones more or less room.
    const bool byUser = FHeaderMouseDown || FFitting;
    if (IsFlexible(column)) {
        if (!FFillField.isEmpty() && column == ColumnOfField(FFillField))
            FFillBase = newWidth;
        else
            FFlexBase[FieldName(column).toLower()] = newWidth;
        if (byUser)
            FUserSized.insert(FieldName(column).toLower());
    } else {
        FillWidth();
    }
}

bool TDataGrid::IsFlexible(int column) const {
    if (column < 0 || isColumnHidden(column) || IsNumberColumn(column))
        return false;
    if (!FFillField.isEmpty() && column == ColumnOfField(FFillField))
        return true;
    return FFlexBase.contains(FieldName(column).toLower());
}

int TDataGrid::FlexMinimum(int column) const {
    const int given = FFlexMin.value(FieldName(column).toLower(), -1);
    if (given >= 0)
        return given;
    // Room for the title, or for a few characters when the title is short.
    const QString caption = model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
    const QHeaderView* header = horizontalHeader();
    const int title = header->fontMetrics().horizontalAdvance(caption) +
                      2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return qMax(title, 6 * fontMetrics().averageCharWidth() + CellPadding());
}

int TDataGrid::NaturalWidth(const QString& numberSample) const {
    const int sample = numberSample.isEmpty() ? 0 : WidestDigitsWidth(font(), numberSample) + CellPadding();
    int width = 0;
    if (model()) {
        for (int column = 0; column < model()->columnCount(); ++column) {
            if (isColumnHidden(column))
                continue;
            if (!FFillField.isEmpty() && column == ColumnOfField(FFillField))
                width += FFillBase;
            else if (IsFlexible(column))
                width += FFlexBase.value(FieldName(column).toLower(), columnWidth(column));
            else if (IsNumberColumn(column) && FTable->Field(column).Kind != TFieldKind::Integer)
                width += qMax(columnWidth(column), sample);
            else
                width += columnWidth(column);
        }
    }
    return width + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void TDataGrid::SetFillColumn(const QString& field) {
    // A column that stops filling goes back to its own width.
    const int previous = FFillField.isEmpty() ? -1 : ColumnOfField(FFillField);
    if (previous >= 0 && FFillBase > 0 && field.compare(FFillField, Qt::CaseInsensitive) != 0) {
        FFilling = true;
        setColumnWidth(previous, FFillBase);
        FFilling = false;
    }
    FFillField = field;
    const int column = field.isEmpty() ? -1 : ColumnOfField(field);
    FFillBase = column >= 0 ? columnWidth(column) : 0;
    FillWidth();
}

void TDataGrid::SetFlexibleColumn(const QString& field, int minWidth) {
    // Its own width is what it has now, unless it is flexible already (and maybe shrunk).
    const int column = ColumnOfField(field);
    if (!FFlexBase.contains(field.toLower()))
        FFlexBase[field.toLower()] = column >= 0 ? columnWidth(column) : 0;
    FFlexMin[field.toLower()] = minWidth;
    FillWidth();
}

void TDataGrid::FillWidth() {
    if (FFilling || !model())
        return;
    const int fill = FFillField.isEmpty() ? -1 : ColumnOfField(FFillField);
    QList<int> flexible;
    int fixed = 0;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        if (IsFlexible(column))
            flexible << column;
        else
            fixed += columnWidth(column);
    }
    if (flexible.isEmpty())
        return;
    auto base = [this, fill](int column) {
        return column == fill ? FFillBase : FFlexBase.value(FieldName(column).toLower(), columnWidth(column));
    };
    QHash<int, int> minimum;
    int baseSum = 0;
    int slack = 0;
    for (int column : flexible) {
        const bool userSized = FUserSized.contains(FieldName(column).toLower());
        minimum[column] = userSized ? base(column) : qMin(FlexMinimum(column), base(column));
        baseSum += base(column);
        slack += base(column) - minimum[column];
    }
    const int room = viewport()->width() - fixed;
    QHash<int, int> widths;
    if (room >= baseSum) {
        // Room to spare: every flexible column has its own width, the fill column takes the rest.
        for (int column : flexible)
            widths[column] = base(column);
        if (fill >= 0 && flexible.contains(fill))
            widths[fill] += room - baseSum;
    } else {
        // Too narrow: the flexible columns give up width in proportion to what they can spare, and
        // the grid scrolls sideways only once they are all at their minimum.
        const int deficit = qMin(baseSum - room, slack);
        int given = 0;
        for (int column : flexible) {
            const int spare = base(column) - minimum[column];
            const int give = slack > 0 ? static_cast<int>(static_cast<qint64>(deficit) * spare / slack) : 0;
            widths[column] = base(column) - give;
            given += give;
        }
        for (int column : flexible) {
            const int more = qMin(deficit - given, widths[column] - minimum[column]);
            widths[column] -= more;
            given += more;
        }
    }
    FFilling = true;
    for (int column : flexible) {
        if (widths[column] != columnWidth(column))
            setColumnWidth(column, widths[column]);
    }
    FFilling = false;
}
