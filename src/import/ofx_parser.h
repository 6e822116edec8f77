#pragma once

#include "import/import_context.h"
#include "import/reader_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

class TTextSource;

// Reads Open Financial Exchange statements: OFX 1.x SGML (with or without closing tags, with its
// header lines), OFX 2.x XML, and the older OFC form whose body starts at <OFC>. Bank,
// credit-card and investment statements are read; several statements give several accounts.
// The transactions reach the caller after the whole file has been read, account by account.
class TOFXParser {
public:
    static TImportResult ParseFile(const QString& filename, TImportContext& context,
                                   const TReaderCallbacks& callbacks = {});
    static TImportResult ParseBytes(const QByteArray& bytes, const QString& filename, TImportContext& context,
                                    const TReaderCallbacks& callbacks = {});
    static TImportResult ParseStrings(const QStringList& lines, const QString& filename, TImportContext& context,
                                      const TReaderCallbacks& callbacks = {});

    // "YYYYMMDDHHMMSS.XXX[offset:zone]" as the user's local date and time; today when the text is
    // no date. A zone offset moves the time to universal time first.
    static QDateTime OFXStrToDate(const QString& s);
    // The calendar date the file writes ("20110304..." is 4 March 2011 whatever its zone); false
    // when the text is no valid date.
    static bool OFXStrToWrittenDate(const QString& s, QDate& date);
    static QString OFXDateToStr(const QDateTime& d, const QString& ADateFormat = QStringLiteral("yyyyMMddHHmmss.zzz"));
    static QString OFXDateToStrShort(const QDateTime& d);

private:
    static TImportResult Parse(TTextSource& source, const QString& filename, TImportContext& context,
                               const TReaderCallbacks& callbacks);
};
