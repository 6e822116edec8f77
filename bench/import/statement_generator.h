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

// Files no bank writes, made to find reading time or memory that grows faster than the file: one
// line of any length, no line break at all, a quoted field, a tag or a value of any length. About
// `bytes` bytes each; hsOfxOneLine is an ordinary statement written without a line break.
enum THostileShape {
    hsCsvHugeLine,
    hsCsvNoLineBreak,
    hsCsvHugeQuotedField,
    hsQifHugeLine,
    hsQifNoLineBreak,
    hsOfxHugeTag,
    hsOfxUnclosedTag,
    hsOfxHugeValue,
    hsOfxOneLine,
};
bool WriteHostile(THostileShape shape, qint64 bytes, const QString& fileName);
QString HostileSuffix(THostileShape shape);
