// The statement import window on a large statement, as a user meets it: the real window (offscreen
// platform, 1000 x 600, shown), a generated statement of 100 000 transactions (OFX 1.02 or CSV with a
// header, through the CSV column configuration, which is answered "Proceed" as it opens), and a
// budget file that is empty or holds 1 000 000 transactions (bench/store's generator; a fresh copy
// for every run, made outside the timing).
//
// Figures of one run (counters):
// - list_s: from LoadFile to the rows listed and painted (reading, categories, the look-ups of lines
//   stored before, the list filled);
// - list_stall_ms: the longest time the window's event loop was kept from running meanwhile, seen by
//   a 10 ms timer on the GUI thread as the largest gap between two of its ticks;
// - proceed_s, proceed_stall_ms: the same for "Proceed" storing the ticked rows in one commit;
// - stored: rows stored; peak_rss_mb: the process's memory high-water mark (getrusage) so far, so
//   run one case per process (--benchmark_filter) to read it per case.
//
// Goals: list_s < 3, proceed_s < 3, both stalls < 100 ms, peak_rss_mb < 300.
#include "../import/statement_generator.h"
#include "../store/budget_generator.h"
#include "../support/bench_support.h"
#include "../support/silent_host.h"

#include "domain/data_module.h"
#include "domain/statement_import.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/import/csv_config_dialog.h"
#include "ui/import/import_rows_model.h"
#include "ui/import/import_window.h"

#include <QLineEdit>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// The largest gap between two ticks of a 10 ms timer on the GUI thread: how long the event loop was
// kept from running at a stretch.
class TStallMeter {
public:
    TStallMeter() {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        FMax = 0;
        FLast.start();
        FTimer.start();
    }
    // Ends the measure; the gap up to now counts as well.
    qint64 Stop() {
        Tick();
        FTimer.stop();
        return FMax;
    }

private:
    void Tick() { FMax = std::max(FMax, FLast.restart()); }
    QTimer FTimer;
    QElapsedTimer FLast;
    qint64 FMax = 0;
};

// The statement of 100 000 transactions in format, generated once per process.
QString Statement(TGeneratedFormat format) {
    static QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("statement100000.") + GeneratedSuffix(format));
    if (!QFile::exists(file) && !WriteStatement(format, 100000, file))
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

// Answers the CSV column configuration with "Proceed" (its columns guessed from the header) as soon as
// it is the active modal window.
void AnswerCsvConfig() {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto* fm = qobject_cast<TfmCSVConfig*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (!fm->btProceedClick())
                qFatal("the CSV columns were not recognised");
        }
    });
    timer->start();
}

void BM_ImportWindow(benchmark::State& state) {
    const auto format = static_cast<TGeneratedFormat>(state.range(0));
    const int budgetRows = static_cast<int>(state.range(1));
    const QString statement = Statement(format);
    const QString source = bench::BudgetFileFor(bench::DataFolder(), budgetRows);
    QTemporaryDir work;
    double listS = 0, proceedS = 0;
    qint64 listStall = 0, proceedStall = 0, stored = 0, rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString budget = work.filePath(QStringLiteral("budget.qfdb"));
        QFile::remove(budget);
        if (!QFile::copy(source, budget))
            qFatal("cannot copy %s", qPrintable(source));
        bench::SilentHost host;
        auto dm = std::make_unique<Tdm>(&host, work.filePath(QStringLiteral("quillfen.ini")));
        dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(budget, QStringLiteral("Bench"))));
        dm->LoadDatabase();
        dm->LoadCategories();
        {
            TDefaultDialogHost dialogs(*dm, nullptr);
            TfmImportTransactions fm(*dm, dialogs);
            fm.resize(1000, 600);
            fm.edFileName->setText(statement); // named: the file dialog does not open by itself
            fm.show();
            QApplication::processEvents();
            state.ResumeTiming();

            TStallMeter meter;
            QElapsedTimer clock;
            if (format == gfCSV)
                AnswerCsvConfig();
            meter.Start();
            clock.start();
            fm.LoadFile(statement);
            fm.repaint();
            QApplication::processEvents();
            listS = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            listStall = meter.Stop();
            rows = fm.Model()->rowCount();
            if (rows != 100000)
                qFatal("%lld rows listed", static_cast<long long>(rows));

            meter.Start();
            clock.restart();
            if (!fm.btProceedClick())
                qFatal("Proceed failed");
            QApplication::processEvents();
            proceedS = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            proceedStall = meter.Stop();
            stored = fm.StoredCount();
            state.PauseTiming();
        }
        dm.reset();
        QFile::remove(budget);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["list_s"] = listS;
    state.counters["list_stall_ms"] = static_cast<double>(listStall);
    state.counters["proceed_s"] = proceedS;
    state.counters["proceed_stall_ms"] = static_cast<double>(proceedStall);
    state.counters["stored"] = static_cast<double>(stored);
    state.counters["peak_rss_mb"] = bench::PeakRssMb();
    state.SetLabel(QStringLiteral("%1 100k into %2 transactions")
                       .arg(format == gfCSV ? QStringLiteral("CSV") : QStringLiteral("OFX"))
                       .arg(budgetRows)
                       .toStdString());
}
BENCHMARK(BM_ImportWindow)
    ->ArgsProduct({{gfOFXSgml, gfCSV}, {0, 1000000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
