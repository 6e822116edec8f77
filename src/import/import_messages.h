/*
 * Builds the user-facing text of every problem the statement readers report, as inline functions
 * that return a QString filled in with QString::arg. Shared reports come first, then groups for
 * QIF, OFX and CSV. LeftOut wraps a reason that another function here builds, so the two are used
 * together, for example LeftOut(NoDate()).
 */
#pragma once

#include <QString>

// Every text the statement readers report, in one place for a later translation.
namespace import_messages {

inline QString CannotOpen(const QString& file, const QString& reason) {
    // The two-argument arg fills %1 and %2 in one pass, so a "%1" inside the file name is not
    // replaced by the reason.
    return QStringLiteral("The file \"%1\" cannot be read: %2").arg(file, reason);
}
inline QString BinaryFile() {
    return QStringLiteral("The file holds binary data, not a bank statement.");
}
inline QString EmptyFile() {
    return QStringLiteral("The file is empty.");
}
inline QString NoTransactions() {
    return QStringLiteral("The file holds no transactions.");
}
inline QString UnknownExtension(const QString& suffix) {
    // The suffix is expected without its dot, since the text adds the "." before it.
    return QStringLiteral("Files ending in \".%1\" cannot be imported; choose a QIF, OFX, QFX, OFC, QBO or CSV file.")
        .arg(suffix);
}
// A transaction left out of the result; `why` says what could not be read.
inline QString LeftOut(const QString& why) {
    // The reason must end with its own full stop, because the added text begins with a space:
    // LeftOut(NoDate()) gives "The transaction has no date. The transaction was left out."
    return why + QStringLiteral(" The transaction was left out.");
}
inline QString BadDate(const QString& shown) {
    return QStringLiteral("\"%1\" is no date.").arg(shown);
}
inline QString NoDate() {
    return QStringLiteral("The transaction has no date.");
}
inline QString NoAmount() {
    return QStringLiteral("The row has no amount.");
}
inline QString BadNumber(const QString& shown) {
    return QStringLiteral("\"%1\" is no number; the value was not read.").arg(shown);
}
inline QString MoreLeftOut(int count) {
    // The total is a count across the whole file, unlike LeftOut, which is for one transaction.
    return QStringLiteral("%1 transaction(s) were left out in all because their date or amount could not be read.")
        .arg(count);
}
inline QString LineTooLong(qint64 line, qsizetype most) {
    return QStringLiteral("Line %1 is longer than %2 characters: the file is not a bank statement that can be read.")
        .arg(line)
        .arg(most);
}
inline QString ValueTooLong(qint64 line, qsizetype most) {
    return QStringLiteral("A tag or value near line %1 is longer than %2 characters: the file is not a bank statement "
                          "that can be read.")
        .arg(line)
        .arg(most);
}
inline QString DateOrderChanged(const QString& from, const QString& to) {
    // The arguments are swapped on purpose: `to` fills %1 and `from` fills %2, so the order now
    // used is named first and the one given up second.
    return QStringLiteral("The dates are written in the order %1, not %2; the file was read again.").arg(to, from);
}

// QIF
inline QString QifNoHeader() {
    return QStringLiteral("No \"!Type:\" header of a transaction list was found: the file is not a QIF statement.");
}

// OFX
inline QString OfxNoBody() {
    return QStringLiteral("No <OFX> element was found: the file is not an OFX statement.");
}
inline QString OfxUnclosedTag() {
    return QStringLiteral("A \"<\" is never closed by \">\"; the rest of the file was not read.");
}
inline QString OfxUnclosedComment() {
    return QStringLiteral("A comment or CDATA section is never closed; the rest of the file was not read.");
}
inline QString OfxNoStatement() {
    return QStringLiteral("The file holds no bank, credit-card or investment statement.");
}
inline QString OfxSkippedInvestment(const QString& tag, int count) {
    // The count fills %1 and the tag name fills %2.
    return QStringLiteral("%1 investment transaction(s) of the kind %2 were not read.").arg(count).arg(tag);
}

// CSV
inline QString CsvNoColumns() {
    return QStringLiteral("The file has no columns.");
}
inline QString CsvNoAmountColumn() {
    return QStringLiteral("No amount column was chosen.");
}
inline QString CsvUnclosedQuote() {
    return QStringLiteral("A quoted field is never closed; it was read up to the end of the file.");
}
inline QString CsvSkippedLines(int count) {
    return QStringLiteral("%1 line(s) before the column names were skipped.").arg(count);
}
inline QString CsvTooManyFields(qint64 line, int most) {
    return QStringLiteral("Line %1 has more than %2 fields: the file is not a bank statement that can be read.")
        .arg(line)
        .arg(most);
}
inline QString CsvShortRow(int fields, int needed) {
    // The first argument is the number of fields the row has and the second is the number the
    // chosen columns need.
    return QStringLiteral("The row has %1 field(s); the chosen columns need %2.").arg(fields).arg(needed);
}

} // namespace import_messages
