// quillfen-statement-read FILE: reads a statement with the reader of its extension, as the import
// window would, and prints the number of transactions read; for timing the readers from outside
// (bench/import/compare.sh). A CSV file's separator is found from the file and its columns are
// taken from its header by keyword.

#include "import/csv_reader.h"
#include "import/statement_reader.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    TImportOptions options;
    if (StatementKindForFile(fileName) == skCSV) {
        TCSVTable table;
        if (!TCSVReader::OpenCSV(fileName, QChar(), table, -1, 5)) {
            std::fprintf(stderr, "%s\n", qPrintable(table.Error));
            return 1;
        }
        options.Separator = table.Separator;
        options.HeaderRow = table.HeaderRow;
        options.Columns = TCSVReader::GuessColumns(table.ColumnNames, table.Rows);
    }
    TImportContext context;
    const TImportResult result = ReadStatementFile(fileName, context, options);
    if (!result.Ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.Error));
        return 1;
    }
    std::printf("%zu\n", result.Transactions.size());
    return 0;
}
