#pragma once

#include <QString>

// Writes statements of a chosen size in each format the readers take, with the variety of real
// files (payees, memos, check numbers, both signs, month-first dates).
enum TGeneratedFormat { gfQIF, gfOFXSgml, gfOFXXml, gfCSV };

// Returns false when the file cannot be written.
bool WriteStatement(TGeneratedFormat format, int transactions, const QString& fileName);
QString GeneratedSuffix(TGeneratedFormat format);
