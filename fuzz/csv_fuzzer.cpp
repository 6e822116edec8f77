// libFuzzer target: the CSV reader on any bytes, as the import runs it (separator and columns
// found from the file) and with fixed columns; and the amount grammar on its own.

#include "fuzz_checks.h"

#include "import/csv_reader.h"
#include "import/statement_amount.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    TCSVTable table;
    // With no separator given, the reader finds the separator itself; only a table it accepts goes
    // on to the guessed-columns pass.
    if (TCSVReader::OpenCSVBytes(bytes, QChar(), table)) {
        fuzz::Require(!table.Separator.isNull(), "no separator");
        TImportOptions options;
        options.Separator = table.Separator;
        // The columns come from the same guess the import makes from the header and rows; dates
        // are demanded of the result only when a date column was found.
        options.Columns = TCSVReader::GuessColumns(table.ColumnNames, table.Rows);
        TImportContext context;
        const TImportResult guessed = TCSVReader::ParseBytes(bytes, QStringLiteral("fuzz.csv"), context, options);
        fuzz::CheckResult(guessed, options.Columns.DateField >= 0);
    }

    // This fixed layout runs on every input, whether or not the guess above succeeded: date in
    // column 0, money out in 1, money in in 2, a debit/credit mark in 3.
    TImportOptions fixed;
    fixed.Columns.DateField = 0;
    fixed.Columns.TwoAmountFields = true;
    fixed.Columns.AmountOutField = 1;
    fixed.Columns.AmountInField = 2;
    fixed.Columns.DebitCreditField = 3;
    fixed.HeaderRow = -2;
    TImportContext context;
    const TImportResult result = TCSVReader::ParseBytes(bytes, QStringLiteral("fuzz.csv"), context, fixed);
    fuzz::CheckResult(result, true);

    // The amount grammar gets at most the first 128 bytes, read once with each decimal mark; an
    // accepted amount must lie in the amount range, and a refused one must carry 0 and a message.
    const QString text = QString::fromUtf8(bytes.left(128));
    for (const char mark : {'.', ','}) {
        const statement_amount::TAmount amount = statement_amount::Read(text, QLatin1Char(mark));
        if (amount.Status == statement_amount::asOk)
            fuzz::Require(money::InRange(amount.Value), "an amount read outside the amount range");
        else
            fuzz::Require(amount.Value == 0 && !statement_amount::Problem(amount, text).isEmpty(),
                          "an unread amount with a value or without a message");
    }
    return 0;
}
