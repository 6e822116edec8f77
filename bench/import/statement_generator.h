#pragma once

#include <QString>

// Writes statements of a chosen size in each format the readers take, with the variety of real
// files (payees, memos, check numbers, both signs, month-first dates).
enum TGeneratedFormat { gfQIF, gfOFXSgml, gfOFXXml, gfCSV };

// Returns false when the file cannot be written. first: the number of the first transaction; a
// statement that starts where another one ended holds the lines that follow it (later dates, other
// bank ids), as next month's statement follows this month's.
bool WriteStatement(TGeneratedFormat format, int transactions, const QString& fileName, int first = 0);
QString GeneratedSuffix(TGeneratedFormat format);
