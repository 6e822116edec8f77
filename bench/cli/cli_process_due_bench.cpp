// quillfen-cli process-due --yes on a budget file whose schedules have 10 000 due occurrences (ten
// daily schedules, each 999 days behind, so each proposes its limit of 1000), in-process through
// TCliApp exactly as on the command line: reading the schedules, proposing, and storing the whole
// approval (the transactions and every schedule's new next date) in one commit.

#include "cli/cli_app.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillfen-bench-due-XXXXXX"));
    return folder;
}

// Runs one command line with its printed output sent to /dev/null.
int RunCli(const QStringList& arguments) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    const int code = TCliApp().Run(arguments);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return code;
}

QString BudgetWithDueSchedules(int schedules) {
    const QString budget = Folder().path() + QStringLiteral("/due.qfdb");
    QFile::remove(budget);
    const QString next = QDate::currentDate().addDays(-999).toString(Qt::ISODate);
    for (int i = 0; i < schedules; ++i)
        RunCli({QStringLiteral("--budget"), budget, QStringLiteral("add-schedule"), QStringLiteral("--next"), next,
                QStringLiteral("--kind"), QStringLiteral("daily"), QStringLiteral("--type"), QStringLiteral("expense"),
                QStringLiteral("--amount"), QStringLiteral("%1.25").arg(i + 1)});
    return budget;
}

void ProcessDue(benchmark::State& state) {
    const int schedules = static_cast<int>(state.range(0)) / 1000;
    for (auto _ : state) {
        state.PauseTiming();
        const QString budget = BudgetWithDueSchedules(schedules);
        state.ResumeTiming();
        if (RunCli({QStringLiteral("--budget"), budget, QStringLiteral("process-due"), QStringLiteral("--yes")}) != 0)
            state.SkipWithError("process-due failed");
    }
    state.counters["occurrences"] = static_cast<double>(state.range(0));
}

BENCHMARK(ProcessDue)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("HOME", Folder().path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (Folder().path() + QStringLiteral("/.config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillfen"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
