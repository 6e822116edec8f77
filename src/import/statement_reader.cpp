/*
 * Maps a file name's extension, lowercased, to a statement kind and hands the file to that kind's
 * reader; an unknown extension gives a failed result naming the suffix, with no reader run.
 */
#include "statement_reader.h"

#include "import/csv_reader.h"
#include "import/import_messages.h"
#include "import/ofx_parser.h"
#include "import/qif_parser.h"

#include <QFileInfo>

TStatementKind StatementKindForFile(const QString& fileName) {
    // QFileInfo::suffix takes the text after the last dot, so "a.tar.QIF" gives "qif"; a name
    // without a dot has an empty suffix and is skUnknown.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"qif")
        return skQIF;
    if (suffix == u"ofx" || suffix == u"qfx" || suffix == u"ofc" || suffix == u"qbo")
        return skOFX;
    if (suffix == u"csv")
        return skCSV;
    return skUnknown;
}

TImportResult ReadStatementFile(const QString& fileName, TImportContext& context, const TImportOptions& options,
                                const TReaderCallbacks& callbacks) {
    switch (StatementKindForFile(fileName)) {
    case skQIF:
        return TQIFParser::ParseFile(fileName, context, options.DateFormat, callbacks);
    case skOFX:
        return TOFXParser::ParseFile(fileName, context, callbacks);
    case skCSV:
        return TCSVReader::ParseFile(fileName, context, options, callbacks);
    case skUnknown:
        break;
    }
    TImportResult result;
    result.Ok = false;
    result.Error = import_messages::UnknownExtension(QFileInfo(fileName).suffix());
    return result;
}
