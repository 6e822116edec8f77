#pragma once

// The charts drawn with Qt Charts from the figures of chart_data.h: built into a QChart for the
// window's chart views, or drawn offscreen into a PNG or SVG file (quillfen-cli chart).

#include "report/chart_data.h"

#include <QColor>
#include <QSize>

class QChart;

namespace charts {

// The colour a stored colour draws in: system colours (the window colour) as the palette has them.
QColor ToQColor(TColor color);

// Which series of the totals overview are shown.
struct TTotalsSeries {
    bool Income = true;
    bool Expenses = true;
    bool NetIncome = true;
    bool RunningTotal = true;
};

// Fill an empty chart (its series and axes removed first); the chart keeps its own look settings.
void FillCategoryChart(QChart& chart, const TCategoryLine& line);
void FillTotalsChart(QChart& chart, const TTotalsOverview& totals, const TTotalsSeries& shown,
                     const TChartTexts& texts = ChartTexts());
void FillExpensesChart(QChart& chart, const TExpensesPie& pie, const QLocale& locale = QLocale());

// The look the three charts share: white background, no drop shadow, animations off.
void SetChartLook(QChart& chart, bool withTitleAndLegend);

// Draws chart offscreen at size into fileName: PNG or SVG by the extension. A file that cannot be
// written throws TFileWriteError.
void SaveChart(QChart& chart, const QSize& size, const QString& fileName);

} // namespace charts
