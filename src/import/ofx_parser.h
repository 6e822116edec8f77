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
    // when the text is no valid date or one outside the years a statement may carry.
    static bool OFXStrToWrittenDate(const QString& s, QDate& date);
    static QString OFXDateToStr(const QDateTime& d, const QString& ADateFormat = QStringLiteral("yyyyMMddHHmmss.zzz"));
    static QString OFXDateToStrShort(const QDateTime& d);

    // Writing an SGML OFX 1.02 statement piece by piece, each piece appended to OFXLines: the
    // header, then per account the message-set wrapper (AddAccountTypeHeader), the statement
    // (AddAccountHeader, AddTransaction for each transaction, AddAccountFooter) and the wrapper's
    // end, then AddOFXFooter. The header declares Windows-1252; what the lines are saved in is
    // the caller's choice, and the reader takes UTF-8 as well. Nothing in the program writes OFX
    // yet; these round-trip the reader's model.
    // INTUBID is accepted and not written.
    static void AddOFXHeader(QStringList& OFXLines, const QString& INTUBID = QString());
    static void AddAccountTypeHeader(QStringList& OFXLines, const TParsedAccount& A);
    static void AddAccountTypeFooter(QStringList& OFXLines, const TParsedAccount& A);
    static void AddAccountHeader(QStringList& OFXLines, const TParsedAccount& A);
    static void AddAccountFooter(QStringList& OFXLines, const TParsedAccount& A);
    static void AddTransaction(QStringList& OFXLines, const TParsedTransaction& T);
    static void AddOFXFooter(QStringList& OFXLines);
    // OFXType followed by the escaped OFXValue; nothing when the value is empty.
    static void TransactionItemToOFX(QStringList& OFXLines, const QString& OFXType, const QString& OFXValue);
    // "&", "<", ">", '"' and "'" as entities; a line break as a blank, since a value ends with its line.
    static QString EscapeOFX(const QString& value);

    // Values the writer uses where an account has none; process-wide, "1", "1", "USD" and
    // "CHECKING" until changed.
    static QString GetDefaultAccountID();
    static QString GetDefaultBankID();
    static QString GetDefaultCurrency();
    static QString GetDefaultAccountType();
    static void SetDefaultAccountID(const QString& s);
    static void SetDefaultBankID(const QString& s);
    static void SetDefaultCurrency(const QString& s);
    static void SetDefaultAccountType(const QString& s);
    // On: the memo is written as NAME and the payee as MEMO. Process-wide, off until changed.
    static void SetSwitchPayeeDescription(bool value);
    static bool GetSwitchPayeeDescription();

private:
    static TImportResult Parse(TTextSource& source, const QString& filename, TImportContext& context,
                               const TReaderCallbacks& callbacks);
};
