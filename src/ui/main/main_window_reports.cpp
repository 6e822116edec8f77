// The main window's charts and printed reports: the category chart beside the categories tab's
// lower grid, the overview tab's charts, the transactions tab's "Print" and the categories tab's
// report menu and popup entries.

#include "ui/main/main_window.h"
#include "ui/text_sections.h"

#include "domain/data_module.h"
#include "report/budget_reports.h"
#include "report/chart_view.h"
#include "ui/main/overview_tab.h"
#include "ui/main/report_preview.h"
#include "ui/main/sidebar.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/search_box.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QMenu>
#include <QToolButton>

namespace {

// The report menu's English defaults. One shared instance is kept by Texts().
// ReportMenuTextSection binds each of its five fields under its own number.
struct ReportMenuTexts {
    QString summaryByGroupYtd = QStringLiteral("Summary by Group (YTD)");
    QString summaryByGroup12 = QStringLiteral("Summary by Group (last 12 months)");
    QString summaryByColor = QStringLiteral("Summary by Color");
    QString summary = QStringLiteral("Summary");
    QString print = QStringLiteral("Print");
};

// A function-local static: created on the first call, shared by the menu code and the text
// section.
ReportMenuTexts& Texts() {
    static ReportMenuTexts texts;
    return texts;
}

} // namespace

// pcMain becomes the Qt parent and owns the tab. The date callback reads CalendarDate() each time
// it runs, so the tab follows month changes.
TOverviewTab* TfmMain::CreateOverviewTab() {
    FOverview = new TOverviewTab(
        FDm, [this] { return CalendarDate(); }, pcMain);
    FOverview->setObjectName(QStringLiteral("tsTotal"));
    return FOverview;
}

void TfmMain::CreateChartsAndReports() {
    auto* chart = new QChart;
    charts::SetChartLook(*chart, false);
    chart->setMargins(QMargins(2, 2, 2, 2));
    // The view takes the chart made above.
    Chart1 = new QChartView(chart);
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setBackgroundBrush(Qt::white);
    tsTransactionsByCategory->SetChartWidget(Chart1);

    TCategoriesTab& tab = *tsTransactionsByCategory;
    // Returns a new slot for each report kind, capturing kind by value, so every action prints its
    // own report.
    const auto printer = [this](TReportKind kind) { return [this, kind] { PrintCategoryReport(kind); }; };
    tab.pmCategoryReports->addAction(Texts().summaryByGroupYtd, this, printer(TReportKind::Categories))
        ->setObjectName(QStringLiteral("mnReportCategories"));
    tab.pmCategoryReports->addAction(Texts().summaryByGroup12, this, printer(TReportKind::Categories12Months))
        ->setObjectName(QStringLiteral("mnReportCategories12Months"));
    tab.pmCategoryReports->addAction(Texts().summaryByColor, this, printer(TReportKind::CategoriesByColor))
        ->setObjectName(QStringLiteral("mnReportCategoriesByColor"));
    tab.pmCategoryReports->addAction(Texts().summary, this, printer(TReportKind::Summary))
        ->setObjectName(QStringLiteral("mnReportSummary"));
    // The popup's "Summary by Group" prints the year-to-date Categories report, the same one the
    // first menu entry prints.
    connect(tab.mnSummaryByGroup, &QAction::triggered, this, printer(TReportKind::Categories));
    connect(tab.mnSummaryByColor, &QAction::triggered, this, printer(TReportKind::CategoriesByColor));
    // An entry that did nothing would be a broken promise: the popup's "Summary" prints the summary.
    connect(tab.mnSummary, &QAction::triggered, this, printer(TReportKind::Summary));
    // Called after the menu is filled and the popup entries are connected.
    tab.UpdateCommandStates();

    QAction* print = tsAllTransactions->btPrint;
    print->setEnabled(true);
    print->setToolTip(Texts().print);
    connect(print, &QAction::triggered, this, &TfmMain::PrintTransactions);

    // The transaction view prints its rows as the transactions report under its own title.
    TransactionViewPrint = [this](TMemoryTable& rows, const QString& title) {
        ui::PrintPreviewTransactions(this, rows, title);
    };
}

void TfmMain::PrintPreviewReport(const TReport& report) {
    if (FDm.CheckConnection())
        ui::PreviewReport(this, report);
}

// Uses the double-clicked day when DoubleClickDay is set, and the calendar date otherwise. The
// period text also carries the current search text.
void TfmMain::PrintTransactions() {
    if (!FDm.CheckConnection())
        return;
    RunCommand([this] {
        const QDate day = DoubleClickDay ? DoubleClickDate : CalendarDate();
        const QString period = report::TransactionsPeriod(ReportCaption, DoubleClickDay, day,
                                                          tsAllTransactions->edSearchTransactions->GetSearchText());
        PrintPreviewReport(
            report::TransactionsReport(*FDm.tmTransactions(), report::TitleOf(TReportKind::Transactions), period));
    });
}

void TfmMain::PrintCategoryReport(TReportKind kind) {
    if (!FDm.CheckConnection())
        return;
    // A pending categories refresh is done first, so the report reads data for the shown month.
    RunCommand([this, kind] {
        // The data sets are bound for the shown month when the categories view is refreshed.
        if (DirtyFlags() & refresh::Categories)
            RefreshDirty(true);
        PrintPreviewReport(report::CategoryReport(FDm, kind, report::MonthPeriod(CalendarDate())));
    });
}

void TfmMain::ShowCategoryChart(int catid) {
    if (!Chart1)
        return;
    // Without a connection, an empty line is drawn, which leaves the chart blank.
    charts::FillCategoryChart(*Chart1->chart(), FDm.CheckConnection() ? charts::CategoryLine(FDm, catid, CalendarDate())
                                                                      : charts::TCategoryLine());
}

void TfmMain::ClearCategoryChart() {
    if (Chart1)
        charts::FillCategoryChart(*Chart1->chart(), charts::TCategoryLine());
}

// FOverview is used without a check, so CreateOverviewTab must have run first.
void TfmMain::RefreshOverview() {
    FOverview->ShowTotalsChart();
    FOverview->ShowExpensesChart();
}

// Built once, on its first call. It binds the shared ReportMenuTexts fields under the section name
// "TfmMain", the same name MainWindowTextSection uses.
TTextSection& ReportMenuTextSection() {
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TfmMain"));
        ReportMenuTexts& t = Texts();
        section.Bind(29341, t.summaryByGroupYtd);
        section.Bind(29342, t.summaryByGroup12);
        section.Bind(29343, t.summaryByColor);
        section.Bind(29344, t.summary);
        section.Bind(29345, t.print);
        return section;
    }();
    return section;
}
