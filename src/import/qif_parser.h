#pragma once

#include "import/import_context.h"
#include "import/reader_types.h"

#include <QByteArray>
#include <QStringList>

class TTextSource;

// Reads QIF (Quicken Interchange Format) statements. Every completed transaction reaches the
// caller at once through ViewCallback, so a window can fill while the file is still read. When a
// date reveals another day/month order than the one in use, the file is read again (at most twice)
// after ResetCallback.
class TQIFParser {
public:
    // aDateFormat: the order to start with ("m/d/y", "d/m/y", "y/m/d").
    static TImportResult ParseFile(const QString& filename, TImportContext& context, const QString& aDateFormat,
                                   const TReaderCallbacks& callbacks = {});
    static TImportResult ParseBytes(const QByteArray& bytes, const QString& filename, TImportContext& context,
                                    const QString& aDateFormat, const TReaderCallbacks& callbacks = {});
    static TImportResult ParseStrings(const QStringList& lines, const QString& filename, TImportContext& context,
                                      const QString& aDateFormat, const TReaderCallbacks& callbacks = {});

    // Writing (nothing in the program calls these yet; they round-trip the reader's model).
    static QStringList TransactionToQIF(const TParsedTransaction& T, const QString& QIFDateFormat,
                                        int QIFNumberDecimals = 2, int QIFSharesDecimals = 4,
                                        bool AlwaysMarkCleared = false);
    static void TransactionItemToQIF(QStringList& QIFLines, const QString& QIFType, const QString& QIFValue);
    static QString QIFAccountType(const TParsedAccount& A, const QString& DefaultAccountType);
    static QStringList QIFAccountInfo(const TParsedAccount& A, const QString& DefaultAccountType,
                                      const QString& DefaultAccountLabel, bool AccountHeader);

private:
    static TImportResult Parse(TTextSource& source, const QString& filename, TImportContext& context,
                               const QString& aDateFormat, const TReaderCallbacks& callbacks);
};
