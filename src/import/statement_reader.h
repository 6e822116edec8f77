#pragma once

#include "import/import_context.h"
#include "import/reader_types.h"

// One entry point for every statement kind, chosen by the file name's extension.
enum TStatementKind { skUnknown, skQIF, skOFX, skCSV };

// .qif -> QIF; .ofx, .qfx, .ofc, .qbo -> OFX; .csv -> CSV (case does not matter).
TStatementKind StatementKindForFile(const QString& fileName);

// Reads the file with the reader of its kind. A file of no known kind gives Ok = false and a
// message; a CSV file needs options.Columns (see TCSVReader::OpenCSV and GuessColumns).
TImportResult ReadStatementFile(const QString& fileName, TImportContext& context, const TImportOptions& options,
                                const TReaderCallbacks& callbacks = {});
