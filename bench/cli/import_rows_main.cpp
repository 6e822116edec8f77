// quillfen-import-rows STATEMENT [BUDGET]: the import as the import window makes it, keeping every
// row (TStatementImport: the parsed transactions, their domain transactions, the statuses), and
// prints what those rows hold on the heap, per row, beside the peak memory of the process. BUDGET
// (default: a new empty file in a temporary folder) is only read.

#include "../support/bench_support.h"
#include "domain/data_module.h"
#include "domain/statement_import.h"
#include "import/csv_reader.h"
#include "import/statement_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
namespace {

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s STATEMENT [BUDGET]\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    const QString file = QString::fromLocal8Bit(argv[1]);
    QString budget = argc == 3 ? QString::fromLocal8Bit(argv[2]) : folder.filePath(QStringLiteral("b.qfdb"));
    Tdm dm(nullptr, folder.filePath(QStringLiteral("bench.ini")));
    if (argc == 2 && !dm.CreateDataBaseFile(budget)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(budget));
        return 1;
    }
    dm.SetCurrentBudgetFile(dm.AppendBudgetFile(std::make_unique<TBudgetFile>(budget, QStringLiteral("bench"))));
    dm.LoadDatabase();
    dm.LoadCategories();

    TImportOptions options;
    if (StatementKindForFile(file) == skCSV) {
        TCSVTable table;
        if (!TCSVReader::OpenCSV(file, u',', table, -1, 5)) {
            std::fprintf(stderr, "%s\n", qPrintable(table.Error));
            return 1;
        }
        options.Separator = table.Separator;
        options.HeaderRow = table.HeaderRow;
        options.Columns = TCSVReader::GuessColumns(table.ColumnNames);
    }
    const size_t before = HeapInUse();
    TImportContext context;
    TImportResult result = ReadStatementFile(file, context, options);
    if (!result.Ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.Error));
        return 1;
    }
    const size_t parsed = HeapInUse() - before;
    const double rows = static_cast<double>(result.Transactions.size());
    TStatementImport import(dm);
    import.Prepare(result.Transactions);
    result.Transactions.clear();
    result.Transactions.shrink_to_fit();
    const size_t kept = HeapInUse() - before;
    std::printf("%zu rows: parsed %.0f bytes/row, kept as import rows %.0f bytes/row (%.1f MiB), peak %.1f MiB\n",
                import.Rows().size(), static_cast<double>(parsed) / rows, static_cast<double>(kept) / rows,
                static_cast<double>(kept) / 1048576.0, bench::PeakRssMb());
    return 0;
}
