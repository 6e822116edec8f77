// Opening a budget file and checking its schema must not depend on how many rows it holds: the
// check reads structure only. The files are generated once into QUILLFEN_BENCH_DATA (default: a
// folder next to the program) and reused.
#include "budget_generator.h"
#include "../support/bench_support.h"

#include "store/database.h"
#include "store/sqlite_schema.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

namespace {

void BM_OpenAndCheck(benchmark::State& state) {
    const QString file = bench::BudgetFileFor(bench::DataFolder(), static_cast<int>(state.range(0)));
    const store::TApplicationSchema schema;
    for (auto _ : state) {
        store::Database db;
        db.Open(file, QString());
        store::TSqliteDBSchema(db).PerformCheck(schema);
        db.Close();
    }
    state.SetLabel(QStringLiteral("%1 transactions").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_OpenAndCheck)->Arg(0)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
