// Reading speed and memory of the statement readers on generated statements of 10k, 100k and 1M
// transactions. Counters: bytes_per_second (file bytes), txn (transactions read), heap_x_file (heap
// still held by the result divided by the file size) and peak_rss_mb (process peak so far). Then
// hostile shapes of 20 and 200 MB (ReadHostile, below).

#include "statement_generator.h"
#include "../support/bench_support.h"

#include "import/csv_reader.h"
#include "import/import_context.h"
#include "import/ofx_parser.h"
#include "import/qif_parser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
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
        const QString name =
            Folder().path() + QStringLiteral("/s%1_%2.").arg(format).arg(count) + GeneratedSuffix(format);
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
        // As the import does it: the separator found from the file, the columns from the header.
        TImportOptions options;
        TCSVTable table;
        if (!TCSVReader::OpenCSV(file, QChar(), table, -1, 5)) {
            TImportResult refused;
            refused.Ok = false;
            refused.Error = table.Error;
            return refused;
        }
        options.Separator = table.Separator;
        options.Columns = TCSVReader::GuessColumns(table.ColumnNames, table.Rows);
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["txn"] = static_cast<double>(transactions);
    state.counters["file_mb"] = static_cast<double>(size) / 1e6;
    state.counters["heap_x_file"] = heapRatio;
    state.counters["peak_rss_mb"] = bench::PeakRssMb();
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK_CAPTURE(ReadStatement, QIF, gfQIF)->Apply(Sizes);
BENCHMARK_CAPTURE(ReadStatement, OFX_SGML, gfOFXSgml)->Apply(Sizes);
BENCHMARK_CAPTURE(ReadStatement, OFX_XML, gfOFXXml)->Apply(Sizes);
BENCHMARK_CAPTURE(ReadStatement, CSV, gfCSV)->Apply(Sizes);

// The highest resident set size since the last reset, in MB; the reset (writing 5 to
// clear_refs) makes each hostile shape report its own peak rather than the process's so far.
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double PeakMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

QString Hostile(THostileShape shape, qint64 bytes) {
    static QMap<QPair<int, qint64>, QString> made;
    const auto key = qMakePair(static_cast<int>(shape), bytes);
    if (!made.contains(key)) {
        const QString name = Folder().path() + QStringLiteral("/h%1_%2.").arg(shape).arg(bytes) + HostileSuffix(shape);
        WriteHostile(shape, bytes, name);
        made.insert(key, name);
    }
    return made.value(key);
}

// Files no bank writes, beside the ordinary ones above: each must be read (or refused with a clear
// error) in time linear in its size and in memory that does not grow with it. Counters: ok (1 when
// the file was read, 0 when refused), txn, file_mb, peak_rss_mb (this benchmark's own peak).
void ReadHostile(benchmark::State& state, THostileShape shape) {
    const qint64 bytes = state.range(0) * 1000 * 1000;
    const QString file = Hostile(shape, bytes);
    const qint64 size = QFileInfo(file).size();
    TImportResult last;
    ResetPeak();
    for (auto _ : state) {
        TImportContext context;
        last = Read(shape == hsCsvHugeLine || shape == hsCsvNoLineBreak || shape == hsCsvHugeQuotedField ? gfCSV
                    : shape == hsQifHugeLine || shape == hsQifNoLineBreak                                ? gfQIF
                                                                                                         : gfOFXXml,
                    file, context);
        benchmark::DoNotOptimize(last);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["ok"] = last.Ok ? 1 : 0;
    state.counters["txn"] = static_cast<double>(last.Transactions.size());
    state.counters["file_mb"] = static_cast<double>(size) / 1e6;
    state.counters["peak_rss_mb"] = PeakMb();
    if (!last.Ok)
        state.SetLabel(last.Error.left(60).toStdString());
}

void HostileSizes(benchmark::internal::Benchmark* b) {
    b->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK_CAPTURE(ReadHostile, CSV_huge_line, hsCsvHugeLine)->Apply(HostileSizes);
BENCHMARK_CAPTURE(ReadHostile, CSV_no_line_break, hsCsvNoLineBreak)->Apply(HostileSizes);
BENCHMARK_CAPTURE(ReadHostile, CSV_huge_quoted_field, hsCsvHugeQuotedField)->Apply(HostileSizes);
BENCHMARK_CAPTURE(ReadHostile, QIF_huge_line, hsQifHugeLine)->Apply(HostileSizes);
BENCHMARK_CAPTURE(ReadHostile, QIF_no_line_break, hsQifNoLineBreak)->Apply(HostileSizes);
BENCHMARK_CAPTURE(ReadHostile, OFX_huge_tag, hsOfxHugeTag)->Apply(HostileSizes);
BENCHMARK_CAPTURE(ReadHostile, OFX_unclosed_tag, hsOfxUnclosedTag)->Apply(HostileSizes);
BENCHMARK_CAPTURE(ReadHostile, OFX_huge_value, hsOfxHugeValue)->Apply(HostileSizes);
BENCHMARK_CAPTURE(ReadHostile, OFX_one_line_statement, hsOfxOneLine)->Apply(HostileSizes);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
