#pragma once

#include "domain/statement_import.h"
#include "import/reader_types.h"

#include <QString>
#include <QStringList>

#include <vector>

// The command-line forms of the import choices; each throws TCliError on a bad text.
namespace cli_import {

// "mdy" or "dmy" -> the readers' date order ("m/d/y", "d/m/y").
QString DateFormatForOrder(const QString& order);
// One character, or "tab".
QChar ParseSeparator(const QString& text);
// "date=0,payee=1,memo=2,amount=3,debit=4,credit=5,reference=6,category=7,checknum=8,debitcredit=9":
// 0-based columns, each name at most once; a date column and either amount or debit/credit are
// required. debitcredit is a column saying "debit"/"credit" (or DR/CR) for amounts without a sign.
TCSVColumnMap ParseCsvMap(const QString& text);
// "none" -> -2 (no header row), a record number from 0 -> that record (TImportOptions::HeaderRow).
int ParseHeaderRow(const QString& text);
// What the import says about the rows of a file, one line each ("FILE:LINE: message").
struct TRowReport {
    // Rows that cannot be imported as the file has them: left out by the reader (no readable date
    // or amount) or refused by the import (an amount outside the range). They are never stored with
    // a made-up value; without --skip-unreadable they stop the import.
    QStringList Unreadable;
    QStringList Warnings; // everything else the reader noticed
};
TRowReport ReportRows(const QString& file, const QList<TImportProblem>& problems, const std::vector<TImportRow>& rows);
// The line naming a refused row, the number-th of the file: "FILE: transaction N (DATE NOTES): why".
QString RefusedRowText(const QString& file, qint64 number, const TImportRow& row);
// The highest column a map names; -1 when none.
int HighestColumn(const TCSVColumnMap& map);

} // namespace cli_import
