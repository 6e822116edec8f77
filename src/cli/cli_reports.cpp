// quillfen-cli report and chart: the printed reports and the charts of a month, written to a file.

#include "cli/cli_app.h"
#include "cli/cli_texts.h"

#include "domain/data_module.h"
#include "report/budget_reports.h"
#include "report/chart_view.h"
#include "report/report_document.h"
#include "report/report_renderer.h"

#include <QChart>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// An empty name takes the default page size for the current locale. "letter" and "a4" are matched
// in any case, and any other name throws.
QPageSize PaperOf(const QString& name) {
    if (name.isEmpty())
        return report::DefaultPageSize(QLocale());
    if (name.compare(QLatin1String("letter"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::Letter);
    if (name.compare(QLatin1String("a4"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::A4);
    throw TCliError(cliText(clt::BadPaper).arg(name));
}

// Appending "-01" lets QDate check the year and month. The length check refuses forms the parse
// alone might let through, so the text must be exactly seven characters, four-digit year, dash,
// two-digit month.
void CheckMonth(const QString& month) {
    const QDate d = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (month.size() != 7 || !d.isValid())
        throw TCliError(cliText(clt::BadMonth).arg(month));
}

// An empty text returns the fallback. Otherwise the text must be WIDTHxHEIGHT with a lowercase x
// and 2 to 5 digits per side, and each side must lie between 100 and 8000. "1920x1080" passes,
// while "50x50" and "1920X1080" throw.
QSize SizeOf(const QString& text, const QSize& fallback) {
    if (text.isEmpty())
        return fallback;
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{2,5})x([0-9]{2,5})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    const QSize size = m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
    if (!size.isValid() || size.width() < 100 || size.height() < 100 || size.width() > 8000 || size.height() > 8000)
        throw TCliError(cliText(clt::BadSize).arg(text));
    return size;
}

// The match is case-sensitive, and an empty text means the month.
charts::TPiePeriod PiePeriodOf(const QString& text) {
    if (text.isEmpty() || text == u"month")
        return charts::TPiePeriod::Month;
    if (text == u"year")
        return charts::TPiePeriod::YearToDate;
    if (text == u"12-months")
        return charts::TPiePeriod::Last12Months;
    throw TCliError(cliText(clt::BadPeriod).arg(text));
}

charts::TPieBreakdown BreakdownOf(const QString& text) {
    if (text.isEmpty() || text == u"categories")
        return charts::TPieBreakdown::Categories;
    if (text == u"groups")
        return charts::TPieBreakdown::Groups;
    throw TCliError(cliText(clt::BadBreakdown).arg(text));
}

// Chart kinds are this fixed list. Report kinds are checked by report::KindOfName instead.
const QStringList kChartKinds = {QStringLiteral("totals"), QStringLiteral("expenses"), QStringLiteral("category")};

} // namespace

// main asks this before building the application object, and for these commands it creates a
// QApplication instead of a QCoreApplication.
bool TCliApp::CommandDraws(const QString& command) {
    return command == u"report" || command == u"chart";
}

// Everything that can be checked without the budget file, so that a mistyped line opens nothing.
void TCliApp::CheckDrawArguments() {
    const bool isReport = FCommand == u"report";
    if (FArguments.size() != 1)
        throw TCliError(cliText(isReport ? clt::ReportNeedsKind : clt::ChartNeedsKind));
    const QString kind = FArguments.first();
    // The kind list depends on the command, and the error message names both the command and the
    // kind.
    if (isReport ? !report::KindOfName(kind) : !kChartKinds.contains(kind))
        throw TCliError(cliText(clt::UnknownDrawKind).arg(FCommand, kind));
    CheckMonth(Option(QStringLiteral("month"), true));
    const QString out = Option(QStringLiteral("out"), true);
    // The suffix is lowercased, so "out.PNG" is accepted for a chart.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (isReport) {
        if (!report::FormatOfFileName(out))
            throw TCliError(cliText(clt::ReportFormat).arg(out));
        // The report format comes from the file name, and --paper is checked only for reports.
        PaperOf(Option(QStringLiteral("paper")));
    } else {
        if (suffix != u"png" && suffix != u"svg")
            throw TCliError(cliText(clt::ChartFormat).arg(out));
        if (kind == u"category" && Option(QStringLiteral("category")).trimmed().isEmpty())
            throw TCliError(cliText(clt::ChartNeedsCategory));
        // These parsers run only for their throws. The invalid QSize fallback is never used,
        // because an empty --size returns before the limits are tested.
        SizeOf(Option(QStringLiteral("size")), QSize());
        PiePeriodOf(Option(QStringLiteral("period")));
        BreakdownOf(Option(QStringLiteral("by")));
    }
}

void TCliApp::Report() {
    SetMonth(Option(QStringLiteral("month"), true));
    // The dereference relies on CheckDrawArguments having already matched the kind name.
    const TReportKind kind = *report::KindOfName(FArguments.first());
    // The report and chart start from the first day of the period that SetMonth put into the data
    // module.
    const QDate shown = FDm->Period().FromDate;
    TReport r;
    // The transactions report reads the refreshed transactions table, and every other kind reads
    // the refreshed categories.
    if (kind == TReportKind::Transactions) {
        FDm->RefreshTransactions();
        r = report::TransactionsReport(*FDm->tmTransactions(), report::TitleOf(kind),
                                       report::TransactionsPeriod(QString(), false, shown, QString()));
    } else {
        FDm->RefreshCategories();
        r = report::CategoryReport(*FDm, kind, report::MonthPeriod(shown));
    }
    const QString out = Option(QStringLiteral("out"));
    report::WriteReport(r, out, *report::FormatOfFileName(out), PaperOf(Option(QStringLiteral("paper"))));
}

void TCliApp::Chart() {
    SetMonth(Option(QStringLiteral("month"), true));
    const QString kind = FArguments.first();
    const QDate shown = FDm->Period().FromDate;
    QChart chart;
    charts::SetChartLook(chart, kind != u"category");
    // A category chart defaults to 360x300 and the others to 1280x800. --size overrides either
    // default.
    QSize size(1280, 800);
    if (kind == u"totals") {
        charts::FillTotalsChart(chart, charts::TotalsOverview(*FDm, shown), charts::TTotalsSeries());
    } else if (kind == u"expenses") {
        charts::FillExpensesChart(chart, charts::ExpensesPie(*FDm, shown, PiePeriodOf(Option(QStringLiteral("period"))),
                                                             BreakdownOf(Option(QStringLiteral("by"))),
                                                             !Flag(QStringLiteral("all"))));
    } else {
        const QString name = Option(QStringLiteral("category"));
        const auto category = FDm->FindCategoryByName(name);
        // The category name has to exist in the opened budget file, which is why this check can
        // only happen here.
        if (!category)
            throw TCliError(cliText(clt::UnknownCategory).arg(name));
        charts::FillCategoryChart(chart, charts::CategoryLine(*FDm, category->Id, shown));
        size = QSize(360, 300);
    }
    charts::SaveChart(chart, SizeOf(Option(QStringLiteral("size")), size), Option(QStringLiteral("out")));
}
