// The writing half of TOFXParser: an SGML OFX 1.02 statement, line by line.

#include "ofx_parser.h"

#include <QLocale>

namespace {

// Process-wide settings read by every write. They fill in what an account lacks, and the setters
// at the end of this file change them for all later output.
struct TWriterDefaults {
    QString AccountID = QStringLiteral("1");
    QString BankID = QStringLiteral("1");
    QString Currency = QStringLiteral("USD");
    QString AccountType = QStringLiteral("CHECKING");
    bool SwitchPayeeDescription = false;
};

// A function-local static, so the defaults are built on first use and shared by every caller.
TWriterDefaults& Defaults() {
    static TWriterDefaults defaults;
    return defaults;
}

enum TWriterKind { wkBank, wkCreditCard, wkInvestment };

// Every type other than credit card and investment, atNone included, is written as a bank
// statement.
TWriterKind KindOf(const TParsedAccount& A) {
    switch (A.AccountType) {
    case atCreditCard:
        return wkCreditCard;
    case atInvestment:
        return wkInvestment;
    default:
        return wkBank;
    }
}

// Aggregate names that differ by statement kind. Credit cards and banks share BANKTRANLIST.
struct TKindNames {
    const char16_t* MessageSet;
    const char16_t* Response;
    const char16_t* Statement;
    const char16_t* AccountFrom;
    const char16_t* TransactionList;
};

TKindNames NamesOf(TWriterKind kind) {
    switch (kind) {
    case wkCreditCard:
        return {u"CREDITCARDMSGSRSV1", u"CCSTMTTRNRS", u"CCSTMTRS", u"CCACCTFROM", u"BANKTRANLIST"};
    case wkInvestment:
        return {u"INVSTMTMSGSRSV1", u"INVSTMTTRNRS", u"INVSTMTRS", u"INVACCTFROM", u"INVTRANLIST"};
    default:
        return {u"BANKMSGSRSV1", u"STMTTRNRS", u"STMTRS", u"BANKACCTFROM", u"BANKTRANLIST"};
    }
}

// Builds an SGML start tag such as "<STMTRS>". Close gives "</STMTRS>".
QString Open(const char16_t* name) {
    return u'<' + QString::fromUtf16(name) + u'>';
}
QString Close(const char16_t* name) {
    return QStringLiteral("</") + QString::fromUtf16(name) + u'>';
}

// "0.00;-0.00": two decimals, a minus only for what is still negative after rounding.
QString Money(double value) {
    // The C locale keeps a '.' decimal point whatever the user's locale. -0.001 rounds to "-0.00",
    // which the next line rewrites as "0.00".
    QString text = QLocale::c().toString(value, 'f', 2);
    if (text == u"-0.00")
        text = QStringLiteral("0.00");
    return text;
}

// Calendar dates are written at local midnight; an account without transactions has no dates and
// takes today's instead, since a transaction list must carry its bounds.
QString DateText(const QDate& date) {
    return TOFXParser::OFXDateToStr(QDateTime(date.isValid() ? date : QDate::currentDate(), QTime(0, 0)));
}

} // namespace

// Output stays on one line and holds no markup character, so DecodeEntities gives the text back
// except for line breaks. "A<B" becomes "A&lt;B", "x\r\ny" and "x\ny" both become "x y", and
// "&#39;" decodes back to an apostrophe.
QString TOFXParser::EscapeOFX(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&#39;");
            break;
        case u'\r':
            // A CRLF pair yields one space, not two. A lone CR also becomes one space.
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            out += u' ';
            break;
        case u'\n':
            out += u' ';
            break;
        default:
            out += c;
        }
    }
    return out;
}

// An empty value writes no line at all, so optional elements such as CHECKNUM are left out rather
// than written empty. The leaf element gets no end tag.
void TOFXParser::TransactionItemToOFX(QStringList& OFXLines, const QString& OFXType, const QString& OFXValue) {
    if (!OFXValue.isEmpty())
        OFXLines.append(OFXType + EscapeOFX(OFXValue));
}

// Writes the plain-text header block and the blank line that ends it. It then opens <OFX> and
// writes a complete sign-on response with status 0 and the current time. The <OFX> opened here is
// closed only by AddOFXFooter, and each account goes between them as AddAccountTypeHeader,
// AddAccountHeader, one AddTransaction per row, AddAccountFooter, then AddAccountTypeFooter, so
// that the tags pair up.
void TOFXParser::AddOFXHeader(QStringList& OFXLines, const QString& INTUBID) {
    Q_UNUSED(INTUBID);
    OFXLines << QStringLiteral("OFXHEADER:100") << QStringLiteral("DATA:OFXSGML") << QStringLiteral("VERSION:102")
             << QStringLiteral("SECURITY:TYPE1") << QStringLiteral("ENCODING:USASCII") << QStringLiteral("CHARSET:1252")
             << QStringLiteral("COMPRESSION:NONE") << QStringLiteral("OLDFILEUID:NONE")
             << QStringLiteral("NEWFILEUID:NONE") << QString() << QStringLiteral("<OFX>")
             << QStringLiteral("<SIGNONMSGSRSV1>") << QStringLiteral("<SONRS>") << QStringLiteral("<STATUS>")
             << QStringLiteral("<CODE>0") << QStringLiteral("<SEVERITY>INFO") << QStringLiteral("<MESSAGE>OK")
             << QStringLiteral("</STATUS>") << QStringLiteral("<DTSERVER>") + OFXDateToStr(QDateTime::currentDateTime())
             << QStringLiteral("<LANGUAGE>ENG") << QStringLiteral("</SONRS>") << QStringLiteral("</SIGNONMSGSRSV1>");
}

void TOFXParser::AddAccountTypeHeader(QStringList& OFXLines, const TParsedAccount& A) {
    OFXLines.append(Open(NamesOf(KindOf(A)).MessageSet));
}

void TOFXParser::AddAccountTypeFooter(QStringList& OFXLines, const TParsedAccount& A) {
    OFXLines.append(Close(NamesOf(KindOf(A)).MessageSet));
}

// Leaves the response, statement and transaction list open. AddAccountFooter closes them in
// reverse order, so the two are called as a pair with the transactions between them.
void TOFXParser::AddAccountHeader(QStringList& OFXLines, const TParsedAccount& A) {
    const TWriterKind kind = KindOf(A);
    const TKindNames names = NamesOf(kind);
    const TWriterDefaults& defaults = Defaults();
    const QString label = A.AccountLabel();
    const auto item = [&](const QString& tag, const QString& value) { OFXLines.append(tag + EscapeOFX(value)); };

    OFXLines.append(Open(names.Response));
    // TRNUID takes the account label, or the current time as yyyyMMddHHmmss when the account has
    // neither name nor ID.
    item(QStringLiteral("<TRNUID>"),
         label.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) : label);
    OFXLines << QStringLiteral("<STATUS>") << QStringLiteral("<CODE>0") << QStringLiteral("<SEVERITY>INFO")
             << QStringLiteral("<MESSAGE>OK") << QStringLiteral("</STATUS>");
    OFXLines.append(Open(names.Statement));
    item(QStringLiteral("<CURDEF>"), A.Currency.isEmpty() ? defaults.Currency : A.Currency);
    OFXLines.append(Open(names.AccountFrom));
    // A credit card account carries only ACCTID inside CCACCTFROM, so BANKID and ACCTTYPE are left
    // out for it.
    if (kind != wkCreditCard)
        item(QStringLiteral("<BANKID>"), A.BankID.isEmpty() ? defaults.BankID : A.BankID);
    // ACCTID is the label, so an account named Main with ID 123 is written as "Main (123)".
    item(QStringLiteral("<ACCTID>"), label.isEmpty() ? defaults.AccountID : label);
    if (kind != wkCreditCard) {
        QString type;
        // atNone takes the configurable default type, atCreditLine and atSavings take their own
        // names, and every other type is written as CHECKING.
        switch (A.AccountType) {
        case atNone:
            type = defaults.AccountType;
            break;
        case atCreditLine:
            type = QStringLiteral("CREDITLINE");
            break;
        case atSavings:
            type = QStringLiteral("SAVINGS");
            break;
        default:
            type = QStringLiteral("CHECKING");
            break;
        }
        item(QStringLiteral("<ACCTTYPE>"), type);
    }
    OFXLines.append(Close(names.AccountFrom));
    // DTSTART and DTEND are the account's earliest and latest transaction dates. When no
    // transaction has a date, both are today.
    OFXLines << Open(names.TransactionList) << QStringLiteral("<DTSTART>") + DateText(A.MinDate())
             << QStringLiteral("<DTEND>") + DateText(A.MaxDate());
}

// The same Balance is written as both ledger and available balance, dated at the latest
// transaction date.
void TOFXParser::AddAccountFooter(QStringList& OFXLines, const TParsedAccount& A) {
    const TKindNames names = NamesOf(KindOf(A));
    const QString balance = QStringLiteral("<BALAMT>") + Money(A.Balance);
    const QString asOf = QStringLiteral("<DTASOF>") + DateText(A.MaxDate());
    OFXLines << Close(names.TransactionList) << QStringLiteral("<LEDGERBAL>") << balance << asOf
             << QStringLiteral("</LEDGERBAL>") << QStringLiteral("<AVAILBAL>") << balance << asOf
             << QStringLiteral("</AVAILBAL>") << Close(names.Statement) << Close(names.Response);
}

void TOFXParser::AddTransaction(QStringList& OFXLines, const TParsedTransaction& T) {
    const double amount = T.Amount();
    const QString checkNum = T.CheckNum();
    QString fitId = T.Reference();
    if (fitId.isEmpty())
        fitId = QDateTime(T.Date(), QTime(0, 0)).toString(QStringLiteral("yyyyMMddHHmmss")) + QString::number(T.Row());
    QString name = T.Payee();
    QString memo = T.Memo();
    // While the switch is on, NAME and MEMO trade contents for every transaction written.
    if (Defaults().SwitchPayeeDescription)
        std::swap(name, memo);

    OFXLines.append(QStringLiteral("<STMTTRN>"));
    // Only a positive amount is CREDIT. Zero and negative amounts are CHECK when a check number is
    // present, and DEBIT otherwise.
    TransactionItemToOFX(OFXLines, QStringLiteral("<TRNTYPE>"),
                         amount > 0 ? QStringLiteral("CREDIT")
                                    : (checkNum.isEmpty() ? QStringLiteral("DEBIT") : QStringLiteral("CHECK")));
    // An invalid date is passed as empty so the line is skipped, instead of DateText putting today
    // in its place.
    TransactionItemToOFX(OFXLines, QStringLiteral("<DTPOSTED>"), T.Date().isValid() ? DateText(T.Date()) : QString());
    TransactionItemToOFX(OFXLines, QStringLiteral("<TRNAMT>"), Money(amount));
    TransactionItemToOFX(OFXLines, QStringLiteral("<FITID>"), fitId);
    TransactionItemToOFX(OFXLines, QStringLiteral("<CHECKNUM>"), checkNum);
    TransactionItemToOFX(OFXLines, QStringLiteral("<NAME>"), name);
    TransactionItemToOFX(OFXLines, QStringLiteral("<MEMO>"), memo);
    OFXLines.append(QStringLiteral("</STMTTRN>"));
}

void TOFXParser::AddOFXFooter(QStringList& OFXLines) {
    OFXLines.append(QStringLiteral("</OFX>"));
}

// Accessors over the shared defaults. A change affects every write that follows.
QString TOFXParser::GetDefaultAccountID() {
    return Defaults().AccountID;
}
QString TOFXParser::GetDefaultBankID() {
    return Defaults().BankID;
}
QString TOFXParser::GetDefaultCurrency() {
    return Defaults().Currency;
}
QString TOFXParser::GetDefaultAccountType() {
    return Defaults().AccountType;
}
void TOFXParser::SetDefaultAccountID(const QString& s) {
    Defaults().AccountID = s;
}
void TOFXParser::SetDefaultBankID(const QString& s) {
    Defaults().BankID = s;
}
void TOFXParser::SetDefaultCurrency(const QString& s) {
    Defaults().Currency = s;
}
void TOFXParser::SetDefaultAccountType(const QString& s) {
    Defaults().AccountType = s;
}
void TOFXParser::SetSwitchPayeeDescription(bool value) {
    Defaults().SwitchPayeeDescription = value;
}
bool TOFXParser::GetSwitchPayeeDescription() {
    return Defaults().SwitchPayeeDescription;
}
