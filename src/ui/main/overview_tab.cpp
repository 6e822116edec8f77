/*
 * Builds the overview tab as a two-page tab widget. On the totals page, four check boxes choose
 * which series the line chart draws. On the expenses page, three radio groups choose the pie's
 * period, breakdown and size. A change of any option redraws its own page's chart through
 * ui::RunCommand, reading the options back from the widgets and the month from the shownMonth
 * callback at that moment. The page texts sit in one static table, which OverviewTabTextSection
 * binds for the translator.
 */
#include "ui/main/overview_tab.h"
#include "ui/text_sections.h"

#include "domain/data_module.h"
#include "report/chart_view.h"
#include "ui/command_runner.h"
#include "ui/main/report_preview.h"
#include "ui/widgets/flow_layout.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Default English texts of the two pages. The widgets copy these strings when the pages are built,
// so only values already in place when the tab is constructed appear on it.
struct OverviewTexts {
    QString totalsPage = QStringLiteral("Totals Overview");
    QString expensesPage = QStringLiteral("Expenses Overview");
    QString print = QStringLiteral("Print");
    QString income = QStringLiteral("Income");
    QString expenses = QStringLiteral("Expenses");
    QString netIncome = QStringLiteral("Net Income");
    QString runningTotal = QStringLiteral("Running Total");
    QString currentMonth = QStringLiteral("Current Month");
    QString yearToDate = QStringLiteral("Year To Date");
    QString last12Months = QStringLiteral("Last 12 Months");
    QString categories = QStringLiteral("Categories");
    QString groups = QStringLiteral("Groups");
    QString top10 = QStringLiteral("Top 10");
    QString all = QStringLiteral("All");
    QString period = QStringLiteral("Period");
    QString breakdown = QStringLiteral("Breakdown");
    QString size = QStringLiteral("Size");
};

// Creates one table per process on first use; the page builders and OverviewTabTextSection both
// reach that same instance through this function.
OverviewTexts& Texts() {
    static OverviewTexts texts;
    return texts;
}

// The view takes ownership of the new chart, as QChartView does with a chart passed to it, and the
// parent owns the view, so nothing here needs deleting.
QChartView* MakeChartView(const QString& name, QWidget* parent) {
    auto* chart = new QChart;
    charts::SetChartLook(*chart, true);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setBackgroundBrush(Qt::white);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

// A box of options in a row; the first is chosen.
QGroupBox* Options(const QString& title, const QStringList& names, QButtonGroup* group, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < names.size(); ++i) {
        auto* option = new QRadioButton(names.at(i), box);
        option->setChecked(i == 0);
        // Each button's id is its index in names, and ShowExpensesChart casts these ids straight
        // to the chart enums, so the order of names has to match those enums; the group is
        // exclusive by QButtonGroup's default.
        group->addButton(option, i);
        row->addWidget(option);
    }
    return box;
}

} // namespace

// Both builders fill the member pointers (check boxes, button groups, chart views) that the redraw
// methods use; nothing is drawn here, so the charts stay empty until ShowTotalsChart or
// ShowExpensesChart is first called.
TOverviewTab::TOverviewTab(Tdm& dm, std::function<QDate()> shownMonth, QWidget* parent)
    : QWidget(parent), FDm(dm), FShownMonth(std::move(shownMonth)) {
    pcCharts = new QTabWidget(this);
    pcCharts->setObjectName(QStringLiteral("pcCharts"));
    pcCharts->setDocumentMode(true);
    pcCharts->addTab(BuildTotalsPage(), Texts().totalsPage);
    pcCharts->addTab(BuildExpensesPage(), Texts().expensesPage);
    pcCharts->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcCharts);
}

QWidget* TOverviewTab::BuildTotalsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsRunningTotal"));
    // The options wrap onto a further row in a narrow window instead of widening it.
    auto* barWidget = new QWidget(page);
    auto* bar = new TFlowLayout(barWidget, 8, 4);
    auto* print = new QPushButton(Texts().print, page);
    print->setObjectName(QStringLiteral("btPrintTotals"));
    bar->addWidget(print);
    // Makes one framed row of two check boxes, both starting checked, and hands them back through
    // the reference parameters. The object names are set only after the call, because the member
    // pointers are empty until it returns.
    const auto checks = [page](const QString& a, const QString& b, QCheckBox*& first, QCheckBox*& second) {
        auto* box = new QGroupBox(page);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(6, 2, 6, 2);
        first = new QCheckBox(a, box);
        second = new QCheckBox(b, box);
        for (QCheckBox* c : {first, second}) {
            c->setChecked(true);
            row->addWidget(c);
        }
        return box;
    };
    bar->addWidget(checks(Texts().income, Texts().expenses, ckIncome, ckExpenses));
    bar->addWidget(checks(Texts().netIncome, Texts().runningTotal, ckNetIncome, ckRunningTotal));
    ckIncome->setObjectName(QStringLiteral("ckIncome"));
    ckExpenses->setObjectName(QStringLiteral("ckExpenses"));
    ckNetIncome->setObjectName(QStringLiteral("ckNetIncome"));
    ckRunningTotal->setObjectName(QStringLiteral("ckRunningTotal"));
    Chart2 = MakeChartView(QStringLiteral("Chart2"), page);
    Chart2->setRubberBand(QChartView::RectangleRubberBand); // zoom; a right click zooms out
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(barWidget);
    layout->addWidget(Chart2, 1);
    // Any of the four toggles redraws the whole totals chart, which rereads all four boxes, so one
    // slot serves them all.
    for (QCheckBox* c : {ckIncome, ckExpenses, ckNetIncome, ckRunningTotal})
        connect(c, &QCheckBox::toggled, this, [this] { ui::RunCommand(nullptr, [this] { ShowTotalsChart(); }); });
    connect(print, &QPushButton::clicked, this, [this] { ui::PreviewChart(this, *Chart2); });
    return page;
}

QWidget* TOverviewTab::BuildExpensesPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsExpenses"));
    // The options wrap onto a further row in a narrow window instead of widening it.
    auto* barWidget = new QWidget(page);
    auto* bar = new TFlowLayout(barWidget, 8, 4);
    auto* print = new QPushButton(Texts().print, page);
    print->setObjectName(QStringLiteral("btPrintExpenses"));
    bar->addWidget(print);
    rgPeriod = new QButtonGroup(page);
    rgBreakdown = new QButtonGroup(page);
    rgSize = new QButtonGroup(page);
    bar->addWidget(
        Options(Texts().period, {Texts().currentMonth, Texts().yearToDate, Texts().last12Months}, rgPeriod, page));
    bar->addWidget(Options(Texts().breakdown, {Texts().categories, Texts().groups}, rgBreakdown, page));
    bar->addWidget(Options(Texts().size, {Texts().top10, Texts().all}, rgSize, page));
    PieChartExpenses = MakeChartView(QStringLiteral("PieChartExpenses"), page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(barWidget);
    layout->addWidget(PieChartExpenses, 1);
    for (QButtonGroup* g : {rgPeriod, rgBreakdown, rgSize})
        connect(g, &QButtonGroup::idToggled, this, [this](int, bool on) {
            // idToggled fires twice when the choice moves: once with on false for the old button,
            // then with on true for the new one. Acting only on true gives one redraw per change.
            if (on)
                ui::RunCommand(nullptr, [this] { ShowExpensesChart(); });
        });
    connect(print, &QPushButton::clicked, this, [this] { ui::PreviewChart(this, *PieChartExpenses); });
    return page;
}

void TOverviewTab::ShowTotalsChart() {
    QChart& chart = *Chart2->chart();
    // Resets any rubber-band zoom before refilling, so each redraw shows the full range.
    chart.zoomReset();
    if (!FDm.CheckConnection()) {
        // With no open connection the chart is filled from default-constructed overview and series
        // values instead of querying the data module.
        charts::FillTotalsChart(chart, charts::TTotalsOverview(), charts::TTotalsSeries());
        return;
    }
    // The series flags follow the check boxes in the order income, expenses, net income, running
    // total.
    charts::FillTotalsChart(
        chart, charts::TotalsOverview(FDm, FShownMonth()),
        {ckIncome->isChecked(), ckExpenses->isChecked(), ckNetIncome->isChecked(), ckRunningTotal->isChecked()});
}

void TOverviewTab::ShowExpensesChart() {
    QChart& chart = *PieChartExpenses->chart();
    if (!FDm.CheckConnection()) {
        charts::FillExpensesChart(chart, charts::TExpensesPie());
        return;
    }
    // checkedId is -1 when no button in a group is checked; std::max turns that into 0, so an
    // empty period group, for example, draws the current month.
    const auto period = static_cast<charts::TPiePeriod>(std::max(0, rgPeriod->checkedId()));
    const auto breakdown = static_cast<charts::TPieBreakdown>(std::max(0, rgBreakdown->checkedId()));
    // The last argument is true unless the All button (id 1) is checked, so a group with no
    // checked button (-1) also draws the top ten.
    charts::FillExpensesChart(chart,
                              charts::ExpensesPie(FDm, FShownMonth(), period, breakdown, rgSize->checkedId() != 1));
}

TTextSection& OverviewTabTextSection() {
    // Built once, on first use. It binds each field of the shared text table under its own number
    // in the section named by the constructor argument.
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TfmMain"));
        OverviewTexts& t = Texts();
        section.Bind(29361, t.totalsPage);
        section.Bind(29362, t.expensesPage);
        section.Bind(29363, t.print);
        section.Bind(29364, t.income);
        section.Bind(29365, t.expenses);
        section.Bind(29366, t.netIncome);
        section.Bind(29367, t.runningTotal);
        section.Bind(29368, t.currentMonth);
        section.Bind(29369, t.yearToDate);
        section.Bind(29370, t.last12Months);
        section.Bind(29371, t.categories);
        section.Bind(29372, t.groups);
        section.Bind(29373, t.top10);
        section.Bind(29374, t.all);
        section.Bind(29375, t.period);
        section.Bind(29376, t.breakdown);
        section.Bind(29377, t.size);
        return section;
    }();
    return section;
}
