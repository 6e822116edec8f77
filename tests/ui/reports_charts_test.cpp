// The main window's charts and printed reports, driven as a user drives them.

#include "main_window_fixture.h"

#include "ui/main/categories_tab.h"
#include "ui/main/overview_tab.h"
#include "ui/main/refresh_flags.h"
#include "ui/main/transactions_tab.h"

#include <QBarSeries>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace {

// Adds three transactions to the fixture's budget: a 40 Food expense and a 900 Salary income in
// the current month, and a 25 Food expense one month earlier.
class ReportsChartsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Counting from day 1 keeps first and first + 1 day inside the current month, while
        // addMonths(-1) puts the 25 in the month before.
        const QDate first(Today().year(), Today().month(), 1);
        food = CategoryIdOf(QStringLiteral("Food"));
        StoreTransaction(first, ttExpense, food, 40, QStringLiteral("market"));
        StoreTransaction(first.addDays(1), ttIncome, CategoryIdOf(QStringLiteral("Salary")), 900);
        StoreTransaction(first.addMonths(-1), ttExpense, food, 25);
        // The transactions are stored after the window exists, so every refresh flag is marked to
        // make the window rebuild from them.
        window->MarkDirty(refresh::All, true, true);
    }
    int CategoryIdOf(const QString& name) {
        const auto c = dm->FindCategoryByName(name);
        // A name that is not found gives id 0 rather than failing.
        return c ? c->Id : 0;
    }
    // Runs trigger, expects the print preview titled title to open with pages, and closes it.
    void ExpectPreview(const std::function<void()>& trigger, const QString& title) {
        // seen proves the dialog opened at all; without it a trigger that opens nothing would
        // pass.
        bool seen = false;
        // The handler is registered before trigger runs, since the modal preview blocks inside
        // trigger until the handler rejects it.
        WhenModal(QStringLiteral("QPrintPreviewDialog"), [&](QWidget* dialog) {
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), title);
            auto* pages = dialog->findChild<QPrintPreviewWidget*>();
            ASSERT_NE(pages, nullptr);
            // updatePreview lays out the pages so that pageCount reflects the report.
            pages->updatePreview();
            EXPECT_GE(pages->pageCount(), 1);
            // Every preview must offer an action named actExportReport.
            EXPECT_NE(dialog->findChild<QAction*>(QStringLiteral("actExportReport")), nullptr);
            static_cast<QDialog*>(dialog)->reject();
        });
        trigger();
        EXPECT_TRUE(seen) << title.toStdString();
    }
    int food = 0;
};

TEST_F(ReportsChartsTest, TransactionsPrintPreviewsTheShownPeriod) {
    QAction* print = window->TransactionsTab()->btPrint;
    ASSERT_TRUE(print->isEnabled());
    ExpectPreview([print] { print->trigger(); }, QStringLiteral("Transactions"));
}

TEST_F(ReportsChartsTest, CategoryReportMenuAndPopupPreviewEachReport) {
    window->SetActiveTab(TfmMain::tabCategories);
    TCategoriesTab* tab = window->CategoriesTab();
    const QList<QAction*> entries = tab->pmCategoryReports->actions();
    // The reports menu must hold exactly four entries, matched by position to the titles below.
    ASSERT_EQ(entries.size(), 4);
    const QStringList titles = {QStringLiteral("Monthly Summary - Categories (Year to date)"),
                                QStringLiteral("Monthly Summary - Categories (Last 12 Months)"),
                                QStringLiteral("Monthly Summary - Categories grouped by Color"),
                                QStringLiteral("Monthly Summary")};
    for (int i = 0; i < entries.size(); ++i)
        ExpectPreview([&] { entries[i]->trigger(); }, titles[i]);
    // The popup items share titles with the menu: by group gives the year-to-date report, by
    // colour the colour report, summary the plain one.
    ExpectPreview([tab] { tab->mnSummaryByGroup->trigger(); }, titles[0]);
    ExpectPreview([tab] { tab->mnSummaryByColor->trigger(); }, titles[2]);
    ExpectPreview([tab] { tab->mnSummary->trigger(); }, titles[3]);
}

TEST_F(ReportsChartsTest, CategoryChartFollowsTheSelectedCategory) {
    window->SetActiveTab(TfmMain::tabCategories);
    dm->LocateCategory(food);
    QApplication::processEvents();
    QChartView* view = window->CategoryChart();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->chart()->series().size(), 1);
    auto* line = qobject_cast<QLineSeries*>(view->chart()->series().at(0));
    ASSERT_NE(line, nullptr);
    // Six monthly points ending with the current month: point 5 holds this month's 40 and point 4
    // last month's 25.
    ASSERT_EQ(line->count(), 6);
    EXPECT_DOUBLE_EQ(line->at(5).y(), 40); // spending upwards
    EXPECT_DOUBLE_EQ(line->at(4).y(), 25);
    // The stored 0x0000FF is read with its low byte as red, giving QColor(0xFF, 0, 0).
    EXPECT_EQ(line->pen().color(), QColor(0xFF, 0, 0)); // Food's own colour (stored 0x0000FF)
}

TEST_F(ReportsChartsTest, OverviewChartsAndTheirSwitches) {
    window->SetActiveTab(TfmMain::tabOverview);
    QApplication::processEvents();
    TOverviewTab* overview = window->OverviewTab();
    QChart* totals = overview->Chart2->chart();
    EXPECT_EQ(totals->title(), QStringLiteral("Actual Plus Expected Overview"));
    EXPECT_EQ(totals->series().size(), 4); // bars, net income, running total and its markers
    for (QCheckBox* box : {overview->ckIncome, overview->ckExpenses, overview->ckNetIncome, overview->ckRunningTotal})
        ClickIndicator(box);
    EXPECT_TRUE(totals->series().isEmpty());
    EXPECT_EQ(totals->title(), QStringLiteral("Actual Plus Expected Overview"));
    // Checking only Expenses again brings back one bar series.
    ClickIndicator(overview->ckExpenses);
    ASSERT_EQ(totals->series().size(), 1);
    EXPECT_NE(qobject_cast<QBarSeries*>(totals->series().at(0)), nullptr);

    overview->pcCharts->setCurrentIndex(1);
    QChart* pie = overview->PieChartExpenses->chart();
    ASSERT_EQ(pie->series().size(), 1);
    auto* slices = qobject_cast<QPieSeries*>(pie->series().at(0));
    ASSERT_NE(slices, nullptr);
    // Food's 40 and the net income of 900 - 40 = 860 make two slices.
    EXPECT_EQ(slices->count(), 2); // Food and the net income
    EXPECT_TRUE(pie->title().endsWith(QStringLiteral(", by categories"))) << pie->title().toStdString();
    // Period button 1 switches the pie to year to date, seen in the title.
    ClickIndicator(qobject_cast<QRadioButton*>(overview->rgPeriod->button(1)));
    EXPECT_TRUE(pie->title().contains(QStringLiteral("Year to date"))) << pie->title().toStdString();
    // Breakdown button 1 switches from categories to groups.
    ClickIndicator(qobject_cast<QRadioButton*>(overview->rgBreakdown->button(1)));
    EXPECT_TRUE(pie->title().endsWith(QStringLiteral(", by groups"))) << pie->title().toStdString();
}

TEST_F(ReportsChartsTest, EachOverviewPagePrintsItsChart) {
    window->SetActiveTab(TfmMain::tabOverview);
    QApplication::processEvents();
    for (const char* name : {"btPrintTotals", "btPrintExpenses"}) {
        auto* print = window->OverviewTab()->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(print, nullptr) << name;
        bool seen = false;
        WhenModal(QStringLiteral("QPrintPreviewDialog"), [&](QWidget* dialog) {
            seen = true;
            auto* pages = dialog->findChild<QPrintPreviewWidget*>();
            ASSERT_NE(pages, nullptr);
            pages->updatePreview();
            // Each overview page must print on exactly one page, a stricter check than
            // ExpectPreview's at least one.
            EXPECT_EQ(pages->pageCount(), 1);
            static_cast<QDialog*>(dialog)->reject();
        });
        print->click();
        EXPECT_TRUE(seen) << name;
    }
}

TEST_F(ReportsChartsTest, CategoryChartWidthIsKept) {
    window->CategoriesTab()->SetChartWidth(240);
    // The width is read back rather than assumed to be 240, and that value is what must be stored.
    const int width = window->CategoriesTab()->ChartWidth();
    CloseWindow();
    // Closing the window stores the chart width under fmMain\Chart1_Width.
    EXPECT_EQ(dm->Storage()->ReadInteger(QStringLiteral("fmMain\\Chart1_Width"), 0), width);
    OpenWindow();
    window->SetActiveTab(TfmMain::tabCategories);
    QApplication::processEvents();
    // After reopening, the restored width may differ by up to 4 pixels.
    EXPECT_NEAR(window->CategoriesTab()->ChartWidth(), width, 4);
}

} // namespace
