// Not a test: draws the overview tab's two pages and the categories tab with its chart at 1280x800
// from a budget file, for looking at them:
//   quillfen_report_shots BUDGET.qfdb YYYY-MM OUTPUT_FOLDER
#include "test_environment.h"

#include "domain/data_module.h"
#include "ui/gui_host.h"
#include "ui/main/categories_tab.h"
#include "ui/main/main_window.h"
#include "ui/main/overview_tab.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QTabWidget>

#include <cstdio>

int main(int argc, char** argv) {
    // Three arguments are needed after the program name; with fewer, usage goes to stderr and the
    // tool exits 1 before any Qt object exists.
    if (argc < 4) {
        std::fprintf(stderr, "usage: quillfen_report_shots BUDGET.qfdb YYYY-MM OUTPUT_FOLDER\n");
        return 1;
    }
    testenv::Prepare();
    QApplication app(argc, argv);
    const QString budget = QString::fromLocal8Bit(argv[1]);
    // Appending "-15" turns a YYYY-MM argument into a full ISO date inside that month, e.g.
    // "2024-03" gives 2024-03-15; an argument in another form gives an invalid QDate.
    const QDate month = QDate::fromString(QString::fromLocal8Bit(argv[2]) + QStringLiteral("-15"), Qt::ISODate);
    const QDir out(QString::fromLocal8Bit(argv[3]));
    TGuiTdmHost host;
    Tdm dm(&host, testenv::Home() + QStringLiteral("/quillfen.ini"));
    dm.SetCurrentBudgetFile(dm.AppendBudgetFile(std::make_unique<TBudgetFile>(budget, QStringLiteral("Demo"))));
    dm.LoadDatabase();
    // Exits 1 when the budget file cannot be connected, so no pictures are written.
    if (!dm.CheckConnection())
        return 1;
    dm.LoadScheduleTypes();
    dm.LoadCategories();
    // A few categories in colours of their own, the rest in the palette's.
    const std::pair<const char*, quint32> colours[] = {
        {"Groceries", 0x4CAF50}, {"Rent", 0x3F51B5}, {"Salary", 0x009688}};
    for (const auto& [name, rgb] : colours)
        if (const auto c = dm.FindCategoryByName(QString::fromLatin1(name))) {
            // The category is changed on a copy and written back through UpdateCategory; a name
            // that is not found is skipped.
            TCategory copy = *c;
            copy.BackColor = RgbToColor(rgb);
            dm.UpdateCategory(copy);
        }
    // Categories are loaded again after the updates, so the window built next sees the new
    // colours.
    dm.LoadCategories();

    TfmMain window(dm);
    window.resize(1280, 800);
    window.show();
    window.GoToMonthOf(month);
    // Five passes of the event loop let pending layout and chart updates finish before each grab.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    const auto shoot = [&](QWidget* w, const char* name) {
        settle();
        // grab renders the widget into a pixmap, saved under OUTPUT_FOLDER by file name; a failed
        // save is not reported.
        w->grab().save(out.filePath(QString::fromLatin1(name)));
    };
    window.SetActiveTab(TfmMain::tabOverview);
    shoot(&window, "overview-totals.png");
    window.OverviewTab()->pcCharts->setCurrentIndex(1);
    shoot(&window, "overview-expenses.png");
    window.SetActiveTab(TfmMain::tabCategories);
    settle();
    if (const auto c = dm.FindCategoryByName(QStringLiteral("Groceries")))
        dm.LocateCategory(c->Id);
    shoot(&window, "categories-chart.png");
    // The second picture holds only the chart view, not the whole window.
    shoot(window.CategoryChart(), "category-chart-only.png");
    return 0;
}
