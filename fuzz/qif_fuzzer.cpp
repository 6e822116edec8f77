// libFuzzer target: the QIF reader on any bytes, in both date orders.

#include "fuzz_checks.h"

#include "import/qif_parser.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Each date order gets a fresh context and fresh counters, so one pass cannot affect the
    // other.
    for (const char* order : {"m/d/y", "d/m/y"}) {
        TImportContext context;
        int viewed = 0;
        int resets = 0;
        TReaderCallbacks callbacks;
        callbacks.ViewCallback = [&viewed](const TParsedTransactionPtr&) { ++viewed; };
        // A restart clears the count of rows handed on, so after it only the rows of the final
        // pass are compared with the result.
        callbacks.ResetCallback = [&] {
            ++resets;
            viewed = 0;
        };
        const TImportResult result =
            TQIFParser::ParseBytes(bytes, QStringLiteral("fuzz.qif"), context, QString::fromLatin1(order), callbacks);
        fuzz::CheckResult(result, false);
        // At most two restarts are accepted per parse.
        fuzz::Require(resets <= 2, "more than two restarts");
        // The count is compared only for an accepted file, since a refused one keeps no
        // transactions.
        if (result.Ok)
            fuzz::Require(static_cast<size_t>(viewed) == result.Transactions.size(), "handed on and kept differ");
    }
    return 0;
}
