// Switching the shown month must feel instant on a large budget file: the time from a calendar click
// to the grid and the totals painted. Runs the real main window on the offscreen platform over the
// generated files of bench/store (QUILLFEN_BENCH_DATA, default: a folder next to the program).
//
// With QUILLFEN_SCREENSHOT_DIR set, the program instead saves pictures of the main window at
// 1024x600 and 1920x1080 (normal and compact layout) over a file with a few dozen transactions a
// month, for a look at the layout.
#include "../store/budget_generator.h"
#include "../support/bench_support.h"
#include "../support/silent_host.h"

#include "domain/data_module.h"
#include "ui/main/activity_calendar.h"
#include "ui/main/main_window.h"
#include "ui/main/sidebar.h"
#include "ui/widgets/data_grid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A data module on a copy-free open of the file, with its own settings file.
struct OpenBudget {
    explicit OpenBudget(const QString& file) {
        dm = std::make_unique<Tdm>(&host, settings.filePath(QStringLiteral("quillfen.ini")));
        dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(file, QStringLiteral("Bench"))));
        dm->LoadDatabase();
        dm->LoadCategories();
    }
    QTemporaryDir settings;
    bench::SilentHost host;
    std::unique_ptr<Tdm> dm;
};

// One click on a day of another month, then the paint of everything that changed.
void ClickMonth(TfmMain& window, const QDate& date) {
    window.SideBar()->mcActivityCalendar->SetDate(date);
    window.mcActivityCalendarClick();
    window.repaint();
    QApplication::processEvents();
}

void BM_MonthSwitch(benchmark::State& state) {
    const QString file = bench::BudgetFileFor(bench::DataFolder(), static_cast<int>(state.range(0)));
    OpenBudget budget(file);
    TfmMain window(*budget.dm);
    window.resize(1024, 700);
    window.show();
    QApplication::processEvents();
    const QDate months[] = {QDate(2019, 3, 15), QDate(2019, 4, 15)};
    int i = 0;
    for (auto _ : state)
        ClickMonth(window, months[i++ % 2]);
    state.counters["rows"] = window.grTransactions()->model()->rowCount();
    state.SetLabel(QStringLiteral("%1 transactions").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_MonthSwitch)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

int Screenshots(const QString& folder) {
    QDir().mkpath(folder);
    const QString file = bench::BudgetFileFor(bench::DataFolder(), 3000);
    OpenBudget budget(file);
    struct Shot {
        int w, h;
        bool compact;
    };
    for (const Shot& shot : {Shot{1024, 600, false}, Shot{1024, 600, true}, Shot{1920, 1080, false}}) {
        TfmMain window(*budget.dm);
        window.resize(shot.w, shot.h);
        window.SetNetbookMode(shot.compact);
        window.show();
        QApplication::processEvents();
        ClickMonth(window, QDate(2023, 6, 12));
        window.grTransactions()->SelectRow(3);
        QApplication::processEvents();
        const QString name = QStringLiteral("%1/main_%2x%3%4.png")
                                 .arg(folder)
                                 .arg(shot.w)
                                 .arg(shot.h)
                                 .arg(shot.compact ? QStringLiteral("_compact") : QString());
        window.grab().save(name);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QByteArray shots = qgetenv("QUILLFEN_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        return Screenshots(QString::fromLocal8Bit(shots));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
