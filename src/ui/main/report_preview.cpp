/*
 * Shows reports and charts in Qt's modal print preview and lets a report be exported from there.
 * PreviewReport sets up a printer on the report's page layout, redraws the report with a renderer
 * each time the dialog asks for pages, and adds an export command to the dialog's toolbar.
 * ExportReport picks the file format from the typed extension or the chosen filter and writes
 * under RunCommand. The texts here are defaults that the text section at the end can replace.
 */
#include "ui/main/report_preview.h"
#include "ui/text_sections.h"

#include "report/budget_reports.h"
#include "report/report_document.h"
#include "report/report_renderer.h"
#include "ui/command_runner.h"

#include <QAction>
#include <QChartView>
#include <QFileDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace ui {

namespace {

struct PreviewTexts {
    // Defaults in English; the text section binds these fields by number so they can be replaced.
    QString exportCmd = QStringLiteral("Export...");
    QString exportTitle = QStringLiteral("Export Report");
    QString filters = QStringLiteral("PDF (*.pdf);;HTML (*.html *.htm);;OpenDocument Text (*.odt)");
};

PreviewTexts& Texts() {
    static PreviewTexts texts;
    return texts;
}

// A printer that starts on the report's paper (the user's default paper where nothing is chosen).
void PreparePrinter(QPrinter& printer, const TReport& report) {
    printer.setPageLayout(report::PageLayoutFor(report, report::DefaultPageSize(QLocale())));
    printer.setDocName(report.Title);
}

void ExportReport(QWidget* parent, const TReport& report) {
    QString filter;
    // Suggests the report's title with ".pdf"; filter receives the filter the user chose.
    QString name = QFileDialog::getSaveFileName(parent, Texts().exportTitle, report.Title + QStringLiteral(".pdf"),
                                                Texts().filters, &filter);
    if (name.isEmpty())
        return;
    auto format = report::FormatOfFileName(name);
    // Typing "budget" with the HTML filter chosen gives "budget.html"; any unmatched filter falls
    // back to PDF.
    if (!format) {
        // No known extension typed: the chosen filter's.
        const bool html = filter.startsWith(QLatin1String("HTML"));
        const bool odt = filter.startsWith(QLatin1String("Open"));
        name += html ? QStringLiteral(".html") : odt ? QStringLiteral(".odt") : QStringLiteral(".pdf");
        format = report::FormatOfFileName(name);
    }
    // No parent widget is passed; a write failure takes RunCommand's error path instead of
    // escaping the dialog.
    ui::RunCommand(nullptr, [&] { report::WriteReport(report, name, *format, report::DefaultPageSize(QLocale())); });
}

} // namespace

void PreviewReport(QWidget* parent, const TReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, report);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(report.Title);
    // Called whenever the preview needs its pages again, such as after a page setup change, so a
    // new renderer draws each time.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&report](QPrinter* p) {
        report::TReportRenderer renderer(report);
        renderer.Print(*p);
    });
    // Only added when the dialog has a toolbar; otherwise the preview has no export command.
    if (auto* bar = preview.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* exportAction = bar->addAction(Texts().exportCmd);
        exportAction->setObjectName(QStringLiteral("actExportReport"));
        QObject::connect(exportAction, &QAction::triggered, &preview,
                         [&preview, &report] { ExportReport(&preview, report); });
    }
    preview.resize(900, 800);
    preview.exec();
}

void PrintPreviewTransactions(QWidget* parent, const TMemoryTable& rows, const QString& caption) {
    PreviewReport(parent, report::TransactionsReport(rows, caption, caption));
}

void PreviewChart(QWidget* parent, QChartView& chart) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(report::DefaultPageSize(QLocale()));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(chart.chart() ? chart.chart()->title() : QString());
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&chart](QPrinter* p) {
        QPainter painter(p);
        const QRect page = p->pageLayout().paintRectPixels(p->resolution());
        // Drawn at the view's own size, then scaled onto the page keeping its proportions.
        const QSize size = chart.size();
        // The smaller ratio keeps the proportions: an 800 x 600 chart on a 3200 x 2000 page gives
        // min(4, 3.33), so 3.33.
        const double scale = std::min(page.width() / double(size.width()), page.height() / double(size.height()));
        painter.scale(scale, scale);
        chart.render(&painter, QRectF(0, 0, size.width(), size.height()), chart.rect());
    });
    preview.resize(900, 700);
    preview.exec();
    // The chart is repainted after the modal dialog closes.
    chart.update();
}

} // namespace ui

TTextSection& ReportPreviewTextSection() {
    // Built once; binds the three texts by number so a loaded section replaces the defaults.
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TfmMain"));
        ui::PreviewTexts& t = ui::Texts();
        section.Bind(29391, t.exportCmd);
        section.Bind(29392, t.exportTitle);
        section.Bind(29393, t.filters);
        return section;
    }();
    return section;
}
