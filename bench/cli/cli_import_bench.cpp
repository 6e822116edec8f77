// quillfen-cli import of 100 000 generated transactions, in-process through TCliApp exactly as the
// command line runs it: reading, categories, the duplicate check and the one-commit store. Each
// iteration imports into a fresh budget file ("new"), or imports the same file a second time so
// that every row is looked up and found ("again").

#include "statement_generator.h"

#include "cli/cli_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillfen-bench-cli-XXXXXX"));
    return folder;
}

QString Statement(TGeneratedFormat format, int count) {
    static QMap<QPair<int, int>, QString> made;
    const auto key = qMakePair(static_cast<int>(format), count);
    if (!made.contains(key)) {
        const QString name = Folder().path() + QStringLiteral("/s%1_%2.").arg(format).arg(count) + GeneratedSuffix(format);
        WriteStatement(format, count, name);
        made.insert(key, name);
    }
    return made.value(key);
}

// Runs one command line with its printed summary sent to /dev/null.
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

QString FreshBudget() {
    const QString budget = Folder().path() + QStringLiteral("/b.qfdb");
    QFile::remove(budget);
    RunCli({QStringLiteral("--budget"), budget, QStringLiteral("add-category"), QStringLiteral("--name"),
            QStringLiteral("Food"), QStringLiteral("--type"), QStringLiteral("expense")});
    return budget;
}

void Import(benchmark::State& state, TGeneratedFormat format, bool again) {
    const QString file = Statement(format, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const QString budget = FreshBudget();
        const QStringList args{QStringLiteral("--budget"), budget, QStringLiteral("import"), file};
        if (again && RunCli(args) != 0)
            state.SkipWithError("first import failed");
        state.ResumeTiming();
        if (RunCli(args) != 0)
            state.SkipWithError("import failed");
    }
    state.counters["txn"] = static_cast<double>(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);
}

BENCHMARK_CAPTURE(Import, CSV_new, gfCSV, false)->Apply(Sizes);
BENCHMARK_CAPTURE(Import, QIF_new, gfQIF, false)->Apply(Sizes);
BENCHMARK_CAPTURE(Import, OFX_SGML_new, gfOFXSgml, false)->Apply(Sizes);
BENCHMARK_CAPTURE(Import, CSV_again, gfCSV, true)->Apply(Sizes);
BENCHMARK_CAPTURE(Import, OFX_SGML_again, gfOFXSgml, true)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    // The data module keeps its settings under the user's config folder: keep them in the
    // benchmark's own folder.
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
