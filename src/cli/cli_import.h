#pragma once

#include "import/reader_types.h"

#include <QString>

// The command-line forms of the import choices; each throws TCliError on a bad text.
namespace cli_import {

// "mdy" or "dmy" -> the readers' date order ("m/d/y", "d/m/y").
QString DateFormatForOrder(const QString& order);
// One character, or "tab".
QChar ParseSeparator(const QString& text);
// "date=0,payee=1,memo=2,amount=3,debit=4,credit=5,reference=6,category=7,checknum=8": 0-based
// columns, each name at most once; a date column and either amount or debit/credit are required.
TCSVColumnMap ParseCsvMap(const QString& text);
// The highest column a map names; -1 when none.
int HighestColumn(const TCSVColumnMap& map);

} // namespace cli_import
