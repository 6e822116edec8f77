#pragma once

// The "Overview" tab (tsTotal): two pages, "Totals Overview" with the twelve-month totals chart
// (Chart2) and its series switches, and "Expenses Overview" with the expenses pie
// (PieChartExpenses) and its period, breakdown and size options. Each page prints its chart.

#include <QDate>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QChart;
class QChartView;
class QCheckBox;
class QTabWidget;
class Tdm;

class TOverviewTab : public QWidget {
    Q_OBJECT
public:
    // shownMonth: the calendar's month, asked at each drawing.
    TOverviewTab(Tdm& dm, std::function<QDate()> shownMonth, QWidget* parent = nullptr);

    // Redraw the two charts from the data module (RefreshOverview).
    void ShowTotalsChart();
    void ShowExpensesChart();

    QTabWidget* pcCharts;
    QChartView* Chart2;
    QChartView* PieChartExpenses;
    QCheckBox* ckIncome;
    QCheckBox* ckExpenses;
    QCheckBox* ckNetIncome;
    QCheckBox* ckRunningTotal;
    QButtonGroup* rgPeriod;    // 0 current month, 1 year to date, 2 last 12 months
    QButtonGroup* rgBreakdown; // 0 categories, 1 groups
    QButtonGroup* rgSize;      // 0 top 10, 1 all

private:
    QWidget* BuildTotalsPage();
    QWidget* BuildExpensesPage();

    Tdm& FDm;
    std::function<QDate()> FShownMonth;
};
