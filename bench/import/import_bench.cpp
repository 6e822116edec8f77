// Reading speed and memory of the statement readers on generated statements of 10k, 100k and 1M
// transactions. Counters: bytes_per_second (file bytes), txn (transactions read), heap_x_file (heap
// still held by the result divided by the file size) and peak_rss_mb (process peak so far).

#include "statement_generator.h"

#include "import/csv_reader.h"
#include "import/import_context.h"
#include "import/ofx_parser.h"
#include "import/qif_parser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillfen-bench-XXXXXX"));
    return folder;
}

// Generated once per format and size, removed with the folder at exit.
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

TImportResult Read(TGeneratedFormat format, const QString& file, TImportContext& context) {
    switch (format) {
    case gfQIF:
        return TQIFParser::ParseFile(file, context, QStringLiteral("m/d/y"));
    case gfCSV: {
        TImportOptions options;
        options.Separator = u',';
        TCSVTable table;
        TCSVReader::OpenCSV(file, u',', table, -1, 5);
        options.Columns = TCSVReader::GuessColumns(table.ColumnNames);
        return TCSVReader::ParseFile(file, context, options);
    }
    default:
        return TOFXParser::ParseFile(file, context);
    }
}

void ReadStatement(benchmark::State& state, TGeneratedFormat format) {
    const int count = static_cast<int>(state.range(0));
    const QString file = Statement(format, count);
    const qint64 size = QFileInfo(file).size();
    size_t transactions = 0;
    double heapRatio = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        TImportContext context;
        TImportResult result = Read(format, file, context);
        const size_t after = mallinfo2().uordblks;
        heapRatio = static_cast<double>(after - before) / static_cast<double>(size);
        transactions = result.Transactions.size();
        benchmark::DoNotOptimize(result);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["txn"] = static_cast<double>(transactions);
    state.counters["file_mb"] = static_cast<double>(size) / 1e6;
    state.counters["heap_x_file"] = heapRatio;
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK_CAPTURE(ReadStatement, QIF, gfQIF)->Apply(Sizes);
BENCHMARK_CAPTURE(ReadStatement, OFX_SGML, gfOFXSgml)->Apply(Sizes);
BENCHMARK_CAPTURE(ReadStatement, OFX_XML, gfOFXXml)->Apply(Sizes);
BENCHMARK_CAPTURE(ReadStatement, CSV, gfCSV)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
