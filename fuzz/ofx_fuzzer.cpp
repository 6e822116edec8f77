// libFuzzer target: the OFX reader on any bytes.

#include "fuzz_checks.h"

#include "import/ofx_parser.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TImportContext context;
    const TImportResult result = TOFXParser::ParseBytes(bytes, QStringLiteral("fuzz.ofx"), context);
    fuzz::CheckResult(result, true);
    // The date conversion of OFX texts on its own.
    const QString text = QString::fromLatin1(bytes.left(64));
    QDate date;
    if (TOFXParser::OFXStrToWrittenDate(text, date))
        fuzz::Require(TDateHelper::InAcceptedRange(date), "an OFX date outside the accepted years");
    TOFXParser::OFXStrToDate(text);
    return 0;
}
