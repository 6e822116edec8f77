// Charts and printed reports on a large budget file (the generated files of bench/store in
// QUILLFEN_BENCH_DATA, default: a folder next to the program). Goals on the 1M-transaction file:
// each chart built and painted under 100 ms; the categories report to its first page under 200 ms;
// the transactions report of a month (about 8k rows) to a PDF under 2 s; memory while a report is
// laid out (the preview's state) under 150 MB. The counter peak_rss_mb is the process's peak so far.
#include "../store/budget_generator.h"
#include "../support/bench_support.h"
#include "../support/silent_host.h"

#include "domain/data_module.h"
#include "report/budget_reports.h"
#include "report/chart_data.h"
#include "report/chart_view.h"
#include "report/report_document.h"
#include "report/report_renderer.h"

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The generated files spread their rows over 2014-2023; a month in the middle.
const QDate kMonth(2019, 3, 15);

struct OpenBudget {
    explicit OpenBudget(int transactions) {
        dm = std::make_unique<Tdm>(&host, settings.filePath(QStringLiteral("quillfen.ini")));
        const QString file = bench::BudgetFileFor(bench::DataFolder(), transactions);
        dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(file, QStringLiteral("Bench"))));
        dm->LoadDatabase();
        dm->LoadScheduleTypes();
        dm->LoadCategories();
        dm->UpdateMonth(kMonth);
    }
    QTemporaryDir settings;
    bench::SilentHost host;
    std::unique_ptr<Tdm> dm;
};

// A chart view as the window shows it, painted into an image.
struct PaintedChart {
    PaintedChart() : view(new QChart) {
        charts::SetChartLook(*view.chart(), true);
        view.resize(1000, 600);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
    }
    void Paint() {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        view.render(&painter);
    }
    QChartView view;
};

void BM_TotalsChart(benchmark::State& state) {
    OpenBudget budget(static_cast<int>(state.range(0)));
    PaintedChart chart;
    for (auto _ : state) {
        charts::FillTotalsChart(*chart.view.chart(), charts::TotalsOverview(*budget.dm, kMonth), {});
        chart.Paint();
    }
    state.counters["peak_rss_mb"] = bench::PeakRssMb();
}
BENCHMARK(BM_TotalsChart)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExpensesChart(benchmark::State& state) {
    OpenBudget budget(static_cast<int>(state.range(0)));
    PaintedChart chart;
    const auto period = static_cast<charts::TPiePeriod>(state.range(1));
    for (auto _ : state) {
        charts::FillExpensesChart(*chart.view.chart(), charts::ExpensesPie(*budget.dm, kMonth, period,
                                                                           charts::TPieBreakdown::Categories, true));
        chart.Paint();
    }
    state.counters["peak_rss_mb"] = bench::PeakRssMb();
}
BENCHMARK(BM_ExpensesChart)->Args({1000000, 0})->Args({1000000, 2})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CategoryChart(benchmark::State& state) {
    OpenBudget budget(static_cast<int>(state.range(0)));
    budget.dm->RefreshCategories();
    const int catid = budget.dm->Categories().isEmpty() ? 0 : budget.dm->Categories().first()->Id;
    PaintedChart chart;
    for (auto _ : state) {
        charts::FillCategoryChart(*chart.view.chart(), charts::CategoryLine(*budget.dm, catid, kMonth));
        chart.Paint();
    }
}
BENCHMARK(BM_CategoryChart)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the menu command to the first page of the preview: the data set re-run, the report built
// and laid out, its first page painted at printer resolution.
void BM_CategoriesReportFirstPage(benchmark::State& state) {
    OpenBudget budget(static_cast<int>(state.range(0)));
    budget.dm->RefreshCategories();
    for (auto _ : state) {
        const TReport report =
            report::CategoryReport(*budget.dm, TReportKind::Categories, QStringLiteral("March, 2019"));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(600);
        pdf.setPageLayout(report::PageLayoutFor(report, QPageSize(QPageSize::Letter)));
        report::TReportRenderer renderer(report);
        renderer.Layout(pdf, pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
        QPainter painter(&pdf);
        renderer.PaintPage(painter, 0);
        state.counters["pages"] = renderer.PageCount();
    }
    state.counters["peak_rss_mb"] = bench::PeakRssMb();
}
BENCHMARK(BM_CategoriesReportFirstPage)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shown month's transactions to a PDF file.
void BM_TransactionsReportPdf(benchmark::State& state) {
    OpenBudget budget(static_cast<int>(state.range(0)));
    budget.dm->RefreshTransactions();
    QTemporaryDir out;
    for (auto _ : state) {
        const TReport report = report::TransactionsReport(*budget.dm->tmTransactions(), QStringLiteral("Transactions"),
                                                          QStringLiteral("March, 2019"));
        report::WriteReport(report, out.filePath(QStringLiteral("month.pdf")), report::TExportFormat::Pdf,
                            QPageSize(QPageSize::Letter));
        state.counters["rows"] = static_cast<double>(report.Rows.size());
    }
    state.counters["peak_rss_mb"] = bench::PeakRssMb();
}
BENCHMARK(BM_TransactionsReportPdf)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
