#pragma once

#include "import/import_context.h"
#include "import/reader_types.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class TTextSource;

// An opened CSV file as the column configuration shows it: the column names and the first rows.
struct TCSVTable {
    QChar Separator;
    QStringList ColumnNames; // from the header row, or "Field1", "Field2", ... without one
    bool HasHeader = false;
    int HeaderRow = -1;      // 0-based record of the column names; -1 without a header
    int SkippedRecords = 0;  // records before the header (an account summary, for instance)
    QList<QStringList> Rows; // the first data rows
    QString Encoding;
    QString Error; // set when the file could not be opened
};

// Reads CSV statements: RFC 4180 quoting (separators and line breaks inside double quotes, ""
// for a quote), a chosen separator, a header row found automatically or generated column names.
class TCSVReader {
public:
    // The separator used when none is chosen and the file does not tell: ";" where the decimal
    // mark is a comma, else ",".
    static QChar RegionalListSeparator();

    // Opens a file for the column configuration; false with table.Error set when it cannot. A
    // null separator is found from the file's first lines (table.Separator says which).
    // Statement records are short: a line longer than TTextSource::kMaxLineLength or a record of
    // more than a thousand fields is an error, so that any input is read in bounded memory.
    static bool OpenCSV(const QString& fileName, QChar separator, TCSVTable& table, int headerRow = -1,
                        int previewRows = 100);
    static bool OpenCSVBytes(const QByteArray& bytes, QChar separator, TCSVTable& table, int headerRow = -1,
                             int previewRows = 100);

    // The columns guessed from the header names, by keyword; a keyword matches whole words of a
    // name. A column whose values in `rows` (the first data rows) read as dates is never taken for
    // an amount.
    static TCSVColumnMap GuessColumns(const QStringList& columnNames, const QList<QStringList>& rows = {});

    // Reads the rows into transactions of one account named after the file. options.Columns says
    // which column holds what; options.DateFormat is the order to start with.
    static TImportResult ParseFile(const QString& fileName, TImportContext& context, const TImportOptions& options,
                                   const TReaderCallbacks& callbacks = {});
    static TImportResult ParseBytes(const QByteArray& bytes, const QString& fileName, TImportContext& context,
                                    const TImportOptions& options, const TReaderCallbacks& callbacks = {});

    // An amount as banks write it in CSV files: "-1.001,00", "$1,036.47", "(12.50)", "+1,23",
    // "11'373.94", "12.50-", "12.50 DR" (see statement_amount.h for the whole grammar). `decimal`
    // is the decimal mark; an empty text is 0. False for anything else, and for an amount
    // outside the amount range.
    static bool ParseAmount(const QString& text, QChar decimal, double& value);
    // "," or "." by what the amount texts show; the regional decimal mark when they do not tell.
    static QChar DetectDecimalSeparator(const QStringList& amounts);

private:
    static bool Open(TTextSource& source, QChar separator, TCSVTable& table, int headerRow, int previewRows);
    static TImportResult Parse(TTextSource& source, const QString& fileName, TImportContext& context,
                               const TImportOptions& options, const TReaderCallbacks& callbacks);
};
