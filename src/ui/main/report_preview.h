#pragma once

// Print preview, printing and export of the printed reports and of the charts, on Qt's print
// preview window. The preview's tool bar gets an "Export..." command that writes the report as PDF,
// HTML or ODT.

#include "report/report_model.h"

#include <QString>

class QChartView;
class QWidget;
class TMemoryTable;

namespace ui {

// Shows the report in the print preview (modal); the user prints or exports it from there.
void PreviewReport(QWidget* parent, const TReport& report);

// The transactions report over the visible rows of a transactions table (fields tdate, name, notes,
// inflow, outflow) in the order shown, titled caption, with caption as its period line too: what a
// window that lists transactions of its own (the transaction view) prints.
void PrintPreviewTransactions(QWidget* parent, const TMemoryTable& rows, const QString& caption);

// The print preview of a chart, drawn to fit the page; the chart is repainted afterwards.
void PreviewChart(QWidget* parent, QChartView& chart);

} // namespace ui
