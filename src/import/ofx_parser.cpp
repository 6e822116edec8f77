#include "ofx_parser.h"

#include "app/utilities.h"
#include "import/import_messages.h"
#include "import/reader_sink.h"
#include "import/text_source.h"

#include <QFileInfo>
#include <QHash>
#include <QTimeZone>

namespace {

// Tags the reader acts on; everything else carries no meaning for it.
enum TTag {
    tgOther,
    tgSecList,
    tgSecListEnd,
    tgSecInfo,
    tgSecInfoEnd,
    tgSecName,
    tgStmtRs,
    tgCcStmtRs,
    tgInvStmtRs,
    tgStmtRsEnd,
    tgCcStmtRsEnd,
    tgInvStmtRsEnd,
    tgAcctStmt,    // OFC statement
    tgAcctStmtEnd, // OFC
    tgAcctId,
    tgBankId,
    tgIntuBid,
    tgOrg,
    tgFid,
    tgAcctType,
    tgCurDef,
    tgLedgerBal,
    tgLedgerBalEnd,
    tgAvailBal,
    tgBalAmt,
    tgLedger, // OFC balance
    tgStmtTrn,
    tgInvBuy,
    tgInvSell,
    tgIncome,
    tgTransfer,
    tgInvExpense,
    tgStmtTrnEnd,
    tgInvBuyEnd,
    tgInvSellEnd,
    tgIncomeEnd,
    tgTransferEnd,
    tgInvExpenseEnd,
    tgTrnType,
    tgDtPosted,
    tgDtSettle,
    tgTrnAmt,
    tgTotal,
    tgFitId,
    tgName,
    tgMemo,
    tgCheckNum,
    tgChkNum, // OFC
    tgUniqueId,
    tgUniqueIdType,
    tgUnits,
    tgUnitPrice,
    tgMarkup,
    tgCommission,
    tgFees,
    tgUnreadInvestment,
};

const QHash<QString, TTag>& TagTable() {
    static const QHash<QString, TTag> table = {
        {QStringLiteral("<SECLIST>"), tgSecList},
        {QStringLiteral("</SECLIST>"), tgSecListEnd},
        {QStringLiteral("<SECINFO>"), tgSecInfo},
        {QStringLiteral("</SECINFO>"), tgSecInfoEnd},
        {QStringLiteral("<SECNAME>"), tgSecName},
        {QStringLiteral("<STMTRS>"), tgStmtRs},
        {QStringLiteral("<CCSTMTRS>"), tgCcStmtRs},
        {QStringLiteral("<INVSTMTRS>"), tgInvStmtRs},
        {QStringLiteral("</STMTRS>"), tgStmtRsEnd},
        {QStringLiteral("</CCSTMTRS>"), tgCcStmtRsEnd},
        {QStringLiteral("</INVSTMTRS>"), tgInvStmtRsEnd},
        {QStringLiteral("<ACCTSTMT>"), tgAcctStmt},
        {QStringLiteral("</ACCTSTMT>"), tgAcctStmtEnd},
        {QStringLiteral("<ACCTID>"), tgAcctId},
        {QStringLiteral("<BANKID>"), tgBankId},
        {QStringLiteral("<INTU.BID>"), tgIntuBid},
        {QStringLiteral("<ORG>"), tgOrg},
        {QStringLiteral("<FID>"), tgFid},
        {QStringLiteral("<ACCTTYPE>"), tgAcctType},
        {QStringLiteral("<CURDEF>"), tgCurDef},
        {QStringLiteral("<LEDGERBAL>"), tgLedgerBal},
        {QStringLiteral("</LEDGERBAL>"), tgLedgerBalEnd},
        {QStringLiteral("<AVAILBAL>"), tgAvailBal},
        {QStringLiteral("<BALAMT>"), tgBalAmt},
        {QStringLiteral("<LEDGER>"), tgLedger},
        {QStringLiteral("<STMTTRN>"), tgStmtTrn},
        {QStringLiteral("<INVBUY>"), tgInvBuy},
        {QStringLiteral("<INVSELL>"), tgInvSell},
        {QStringLiteral("<INCOME>"), tgIncome},
        {QStringLiteral("<TRANSFER>"), tgTransfer},
        {QStringLiteral("<INVEXPENSE>"), tgInvExpense},
        {QStringLiteral("</STMTTRN>"), tgStmtTrnEnd},
        {QStringLiteral("</INVBUY>"), tgInvBuyEnd},
        {QStringLiteral("</INVSELL>"), tgInvSellEnd},
        {QStringLiteral("</INCOME>"), tgIncomeEnd},
        {QStringLiteral("</TRANSFER>"), tgTransferEnd},
        {QStringLiteral("</INVEXPENSE>"), tgInvExpenseEnd},
        {QStringLiteral("<TRNTYPE>"), tgTrnType},
        {QStringLiteral("<DTPOSTED>"), tgDtPosted},
        {QStringLiteral("<DTSETTLE>"), tgDtSettle},
        {QStringLiteral("<TRNAMT>"), tgTrnAmt},
        {QStringLiteral("<TOTAL>"), tgTotal},
        {QStringLiteral("<FITID>"), tgFitId},
        {QStringLiteral("<NAME>"), tgName},
        {QStringLiteral("<MEMO>"), tgMemo},
        {QStringLiteral("<CHECKNUM>"), tgCheckNum},
        {QStringLiteral("<CHKNUM>"), tgChkNum},
        {QStringLiteral("<UNIQUEID>"), tgUniqueId},
        {QStringLiteral("<UNIQUEIDTYPE>"), tgUniqueIdType},
        {QStringLiteral("<UNITS>"), tgUnits},
        {QStringLiteral("<UNITPRICE>"), tgUnitPrice},
        {QStringLiteral("<MARKUP>"), tgMarkup},
        {QStringLiteral("<COMMISSION>"), tgCommission},
        {QStringLiteral("<FEES>"), tgFees},
        // Investment aggregates the statement model has no place for.
        {QStringLiteral("<REINVEST>"), tgUnreadInvestment},
        {QStringLiteral("<RETOFCAP>"), tgUnreadInvestment},
        {QStringLiteral("<SPLIT>"), tgUnreadInvestment},
        {QStringLiteral("<JRNLFUND>"), tgUnreadInvestment},
        {QStringLiteral("<JRNLSEC>"), tgUnreadInvestment},
        {QStringLiteral("<MARGININTEREST>"), tgUnreadInvestment},
        {QStringLiteral("<CLOSUREOPT>"), tgUnreadInvestment},
    };
    return table;
}

// Entities of the text values (names, memos, identifiers), which a writer must escape. Files often
// hold a bare "&", which stays as it is.
QString DecodeEntities(const QString& s) {
    if (!s.contains(u'&'))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            const qsizetype semi = s.indexOf(u';', i + 1);
            if (semi > i && semi - i <= 8) {
                const QString name = s.mid(i + 1, semi - i - 1).toLower();
                QChar c;
                if (name == u"amp")
                    c = u'&';
                else if (name == u"lt")
                    c = u'<';
                else if (name == u"gt")
                    c = u'>';
                else if (name == u"quot")
                    c = u'"';
                else if (name == u"apos")
                    c = u'\'';
                else if (name.startsWith(u'#')) {
                    bool ok = false;
                    const uint code = name.startsWith(u"#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
                    if (ok && code > 0 && code < 0xD800)
                        c = QChar(char16_t(code));
                }
                if (!c.isNull()) {
                    out.append(c);
                    i = semi;
                    continue;
                }
            }
        }
        out.append(s[i]);
    }
    return out;
}

int Digits(QStringView s, qsizetype from, qsizetype count) {
    if (from + count > s.size())
        return 0;
    int v = 0;
    for (qsizetype k = from; k < from + count; ++k) {
        if (!s[k].isDigit())
            return 0;
        v = v * 10 + s[k].digitValue();
    }
    return v;
}

struct TPending {
    QString TrnType, Date, Amount, FitId, Name, Memo, CheckNum, UniqueId, UniqueIdType, Units, UnitPrice, Markup,
        Commission, Fees;
    void Clear() { *this = TPending(); }
};

// The body of the file as one stream of trimmed lines joined without separator, pulled lazily so
// that a large file is never held whole.
class TOfxTokenizer {
public:
    explicit TOfxTokenizer(TTextSource& source) : FSource(source) {}

    bool FindBody(bool& ofc);
    // Next (tag, value) pair; false at the end. `problem` is set when the text ends inside a tag
    // or a comment.
    bool Next(QString& tag, QString& value, QString& problem);
    qint64 Line() const { return FSource.LineNumber(); }

private:
    bool Pull();
    // Offset of needle at or after pos + rel, pulling lines as needed; -1 at the end of the text.
    qsizetype Find(QStringView needle, qsizetype rel);
    bool StartsWith(QStringView prefix);

    TTextSource& FSource;
    QString FBuf;
    qsizetype FPos = 0;
};

bool TOfxTokenizer::Pull() {
    QString line;
    if (!FSource.ReadLine(line))
        return false;
    if (FPos > 0 && (FPos > 65536 || FPos * 2 > FBuf.size())) {
        FBuf.remove(0, FPos);
        FPos = 0;
    }
    FBuf.append(QStringView(line).trimmed());
    return true;
}

qsizetype TOfxTokenizer::Find(QStringView needle, qsizetype rel) {
    while (true) {
        const qsizetype at = QStringView(FBuf).indexOf(needle, FPos + rel);
        if (at >= 0)
            return at;
        rel = std::max(rel, FBuf.size() - FPos - needle.size() + 1);
        if (rel < 0)
            rel = 0;
        if (!Pull())
            return -1;
    }
}

bool TOfxTokenizer::StartsWith(QStringView prefix) {
    while (FBuf.size() - FPos < prefix.size())
        if (!Pull())
            break;
    return QStringView(FBuf).mid(FPos).startsWith(prefix, Qt::CaseInsensitive);
}

bool TOfxTokenizer::FindBody(bool& ofc) {
    QString line;
    bool inComment = false;
    while (FSource.ReadLine(line)) {
        qsizetype i = 0;
        while (i < line.size()) {
            if (inComment) {
                const qsizetype end = line.indexOf(QStringLiteral("-->"), i);
                if (end < 0) {
                    i = line.size();
                    break;
                }
                inComment = false;
                i = end + 3;
                continue;
            }
            const qsizetype lt = line.indexOf(u'<', i);
            if (lt < 0)
                break;
            if (QStringView(line).mid(lt).startsWith(u"<!--")) {
                inComment = true;
                i = lt + 4;
                continue;
            }
            const qsizetype gt = line.indexOf(u'>', lt + 1);
            if (gt < 0)
                break;
            const QStringView tag = QStringView(line).mid(lt, gt - lt + 1);
            if (tag.compare(u"<OFX>", Qt::CaseInsensitive) == 0 || tag.compare(u"<OFC>", Qt::CaseInsensitive) == 0) {
                ofc = tag.compare(u"<OFC>", Qt::CaseInsensitive) == 0;
                FBuf = QStringView(line).mid(gt + 1).trimmed().toString();
                FPos = 0;
                return true;
            }
            i = gt + 1;
        }
    }
    return false;
}

bool TOfxTokenizer::Next(QString& tag, QString& value, QString& problem) {
    while (true) {
        const qsizetype lt = Find(u"<", 0);
        if (lt < 0) {
            FBuf.clear();
            FPos = 0;
            return false;
        }
        FPos = lt;
        if (StartsWith(u"<!--")) {
            const qsizetype end = Find(u"-->", 4);
            if (end < 0) {
                problem = import_messages::OfxUnclosedComment();
                return false;
            }
            FPos = end + 3;
            continue;
        }
        if (StartsWith(u"<![CDATA[")) {
            const qsizetype end = Find(u"]]>", 9);
            if (end < 0) {
                problem = import_messages::OfxUnclosedComment();
                return false;
            }
            FPos = end + 3;
            continue;
        }
        const qsizetype gt = Find(u">", 1);
        if (gt < 0) {
            problem = import_messages::OfxUnclosedTag();
            return false;
        }
        tag = QStringView(FBuf).mid(FPos, gt - FPos + 1).toString().toUpper();
        FPos = gt + 1;
        // The value runs to the next tag; CDATA sections inside it give their text.
        value.clear();
        while (true) {
            const qsizetype next = Find(u"<", 0);
            if (next < 0) {
                value += QStringView(FBuf).mid(FPos);
                FPos = FBuf.size();
                break;
            }
            value += QStringView(FBuf).mid(FPos, next - FPos);
            FPos = next;
            if (!StartsWith(u"<![CDATA["))
                break;
            const qsizetype end = Find(u"]]>", 9);
            if (end < 0) {
                value += QStringView(FBuf).mid(FPos + 9);
                FPos = FBuf.size();
                problem = import_messages::OfxUnclosedComment();
                break;
            }
            value += QStringView(FBuf).mid(FPos + 9, end - FPos - 9);
            FPos = end + 3;
        }
        value = value.trimmed();
        return true;
    }
}

} // namespace

TImportResult TOFXParser::ParseFile(const QString& filename, TImportContext& context,
                                    const TReaderCallbacks& callbacks) {
    TTextSource source;
    if (!source.OpenFile(filename))
        return CannotOpenResult(filename, source);
    return Parse(source, filename, context, callbacks);
}

TImportResult TOFXParser::ParseBytes(const QByteArray& bytes, const QString& filename, TImportContext& context,
                                     const TReaderCallbacks& callbacks) {
    TTextSource source;
    source.OpenBytes(bytes);
    return Parse(source, filename, context, callbacks);
}

TImportResult TOFXParser::ParseStrings(const QStringList& lines, const QString& filename, TImportContext& context,
                                       const TReaderCallbacks& callbacks) {
    return ParseBytes(lines.join(u'\n').toUtf8(), filename, context, callbacks);
}

TImportResult TOFXParser::Parse(TTextSource& source, const QString& filename, TImportContext& context,
                                const TReaderCallbacks& callbacks) {
    TImportResult result;
    result.Encoding = source.EncodingName();
    TReaderSink sink(callbacks, result);
    sink.Load(0, 0);
    if (sink.RejectBinary(source))
        return result;
    if (source.Size() == 0) {
        sink.Problem(0, import_messages::EmptyFile());
        sink.Load(2, 0);
        return result;
    }

    const QString shortName = QFileInfo(filename).fileName();
    TOfxTokenizer tokens(source);
    bool ofc = false;
    if (!tokens.FindBody(ofc)) {
        sink.Problem(0, import_messages::OfxNoBody());
        sink.Load(2, 0);
        return result;
    }

    bool inStatement = false;
    bool inTransaction = false;
    bool inLedger = false;
    bool inSecList = false;
    bool sawStatement = false;
    TParsedAccountPtr account;
    std::vector<TParsedAccountPtr> accounts;
    TPending pending;
    QString pendingAction;
    QString secId;
    QString secName;
    int row = 0;
    QHash<QString, int> unread;
    // The transactions wait here until the whole file is read; accounts only list them.
    std::vector<TParsedTransactionPtr> made;

    const auto newAccount = [&] {
        account = context.CreateAccount(shortName);
        accounts.push_back(account);
    };
    const auto amountOf = [&](const QString& text, bool& ok) {
        double v = 0;
        ok = text.isEmpty() || TryStrToAmount(text, v);
        if (!ok)
            sink.Problem(tokens.Line(), import_messages::BadAmount(text));
        return v;
    };
    const auto complete = [&] {
        inTransaction = false;
        ++row;
        if (!account)
            newAccount();
        auto T = TParsedTransaction::Create(account);
        if (!sink.Streaming())
            made.push_back(T);
        T->SetRow(row);
        QDate date;
        if (!OFXStrToWrittenDate(pending.Date, date)) {
            sink.Problem(tokens.Line(), import_messages::BadDate(pending.Date));
            date = QDate::currentDate();
        }
        T->SetDate(date);
        bool ok = true;
        const double amount = amountOf(pending.Amount, ok);
        if (amount > 0)
            T->SetAmountIn(amount);
        else
            T->SetAmountOut(-amount);
        T->SetMemo(pending.Memo);
        T->SetPayee(pending.Name);
        T->SetCheckNum(pending.CheckNum);
        T->SetReference(pending.FitId);
        T->SetTransType(pending.TrnType);
        if (!pendingAction.isEmpty())
            T->SetInvestmentAction(pendingAction);
        if (!pending.UniqueIdType.isEmpty())
            T->SetSecurityName(pending.UniqueIdType);
        if (!pending.UniqueId.isEmpty())
            T->SetSecurityID(pending.UniqueId);
        if (!pending.UnitPrice.isEmpty())
            T->SetPrice(amountOf(pending.UnitPrice, ok));
        if (!pending.Commission.isEmpty())
            T->SetCommission(amountOf(pending.Commission, ok));
        if (!pending.Units.isEmpty())
            T->SetQuantity(amountOf(pending.Units, ok));
        if (!pending.Fees.isEmpty())
            T->SetFees(amountOf(pending.Fees, ok));
        if (!pending.Markup.isEmpty())
            T->SetMarkup(amountOf(pending.Markup, ok));
        pending.Clear();
        if (sink.Streaming())
            sink.View(T);
    };
    const auto endStatement = [&] {
        if (inTransaction)
            complete();
        inStatement = false;
        inLedger = false;
    };

    QString tag;
    QString value;
    QString problem;
    const auto& table = TagTable();
    while (true) {
        if (!sink.Load(1, row))
            break;
        if (!tokens.Next(tag, value, problem))
            break;
        TTag t = table.value(tag, tgOther);
        if (ofc) {
            // The older form wraps each statement in ACCTSTMT, names the account before STMTRS
            // and writes the ledger balance and check number under other names.
            if (t == tgAcctStmt)
                t = tgStmtRs;
            else if (t == tgAcctStmtEnd)
                t = tgStmtRsEnd;
            else if (t == tgStmtRs || t == tgStmtRsEnd || t == tgAcctType)
                t = tgOther;
            else if (t == tgChkNum)
                t = tgCheckNum;
        } else if (t == tgAcctStmt || t == tgAcctStmtEnd || t == tgLedger || t == tgChkNum) {
            t = tgOther;
        }

        bool again = true;
        while (again) {
            again = false;
            switch (t) {
            case tgSecList:
                inSecList = true;
                secId.clear();
                secName.clear();
                continue;
            case tgSecInfo:
                continue;
            case tgSecInfoEnd:
            case tgSecListEnd:
                if (!secId.isEmpty() && !secName.isEmpty())
                    context.Securities().insert(secId, secName);
                if (t == tgSecListEnd)
                    inSecList = false;
                continue;
            case tgUniqueId:
                if (inSecList)
                    secId = value;
                break;
            case tgSecName:
                if (inSecList)
                    secName = DecodeEntities(value);
                continue;
            default:
                break;
            }

            if (t == tgStmtRs || t == tgCcStmtRs || t == tgInvStmtRs) {
                if (inStatement) {
                    endStatement();
                    again = true;
                    continue;
                }
                inStatement = true;
                sawStatement = true;
                newAccount();
                if (t == tgStmtRs) {
                    account->AccountType = atBank;
                    account->AccountRawType = QStringLiteral("Bank");
                } else if (t == tgCcStmtRs) {
                    account->AccountType = atCreditCard;
                    account->AccountRawType = QStringLiteral("Credit Card");
                } else {
                    account->AccountType = atInvestment;
                    account->AccountRawType = QStringLiteral("Investment");
                }
                inLedger = false;
                continue;
            }
            if (t == tgStmtRsEnd || t == tgCcStmtRsEnd || t == tgInvStmtRsEnd) {
                if (inStatement)
                    endStatement();
                continue;
            }
            if (!inStatement) {
                if (account && !account->HasTransactions()) {
                    accounts.erase(std::remove(accounts.begin(), accounts.end(), account), accounts.end());
                    account.reset();
                }
                continue;
            }

            switch (t) {
            case tgAcctId:
                account->AccountID = DecodeEntities(value);
                continue;
            case tgBankId:
                account->BankID = DecodeEntities(value);
                continue;
            case tgIntuBid:
                account->IntuBID = value;
                continue;
            case tgOrg:
                account->FinancialOrganization = DecodeEntities(value);
                continue;
            case tgFid:
                account->FinancialOrganizationID = value;
                continue;
            case tgAcctType:
                account->AccountName = value;
                continue;
            case tgCurDef:
                account->Currency = value;
                continue;
            case tgLedgerBal:
                inLedger = true;
                continue;
            case tgAvailBal:
            case tgLedgerBalEnd:
                inLedger = false;
                continue;
            case tgBalAmt:
                if (inLedger)
                    account->RawBalance = value;
                continue;
            case tgLedger:
                account->RawBalance = value;
                continue;
            case tgUnreadInvestment:
                ++unread[tag.mid(1, tag.size() - 2)];
                continue;
            case tgStmtTrn:
            case tgInvBuy:
            case tgInvSell:
            case tgIncome:
            case tgTransfer:
            case tgInvExpense:
                if (inTransaction) {
                    complete();
                    again = true;
                    continue;
                }
                switch (t) {
                case tgInvBuy:
                    pendingAction = QStringLiteral("BUY");
                    break;
                case tgInvSell:
                    pendingAction = QStringLiteral("SELL");
                    break;
                case tgIncome:
                    pendingAction = QStringLiteral("INCOME");
                    break;
                case tgTransfer:
                    pendingAction = QStringLiteral("TRANSFER");
                    break;
                case tgInvExpense:
                    pendingAction = QStringLiteral("EXPENSE");
                    break;
                default:
                    pendingAction.clear();
                    break;
                }
                inTransaction = true;
                pending.Clear();
                continue;
            case tgStmtTrnEnd:
            case tgInvBuyEnd:
            case tgInvSellEnd:
            case tgIncomeEnd:
            case tgTransferEnd:
            case tgInvExpenseEnd:
                if (inTransaction)
                    complete();
                continue;
            default:
                break;
            }
            if (!inTransaction)
                continue;
            switch (t) {
            case tgTrnType:
                pending.TrnType = value;
                break;
            case tgDtPosted:
            case tgDtSettle:
                pending.Date = value;
                break;
            case tgTrnAmt:
            case tgTotal:
                pending.Amount = value;
                break;
            case tgFitId:
                pending.FitId = DecodeEntities(value);
                break;
            case tgName:
                pending.Name = DecodeEntities(value);
                break;
            case tgMemo:
                pending.Memo = DecodeEntities(value);
                break;
            case tgCheckNum:
                pending.CheckNum = DecodeEntities(value);
                break;
            case tgUniqueId:
                pending.UniqueId = value;
                break;
            case tgUniqueIdType:
                pending.UniqueIdType = value;
                break;
            case tgUnits:
                pending.Units = value;
                break;
            case tgUnitPrice:
                pending.UnitPrice = value;
                break;
            case tgMarkup:
                pending.Markup = value;
                break;
            case tgCommission:
                pending.Commission = value;
                break;
            case tgFees:
                pending.Fees = value;
                break;
            default:
                break;
            }
        }
    }
    if (!problem.isEmpty())
        sink.Problem(tokens.Line(), problem);
    if (inStatement)
        endStatement();

    // Account by account, each in the order its transactions were made.
    QHash<const TParsedAccount*, qsizetype> accountIndex;
    for (const TParsedAccountPtr& a : accounts)
        accountIndex.insert(a.get(), accountIndex.size());
    std::vector<std::vector<TParsedTransactionPtr>> byAccount(accounts.size());
    result.Transactions.reserve(made.size());
    for (TParsedTransactionPtr& T : made)
        byAccount[accountIndex.value(T->Account())].push_back(std::move(T));
    made = {};
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        accounts[i]->ApplyBalance(false);
        accounts[i]->PopulateSecurities(context.Securities());
        accounts[i]->Squeeze();
        for (TParsedTransactionPtr& T : byAccount[i])
            sink.View(T);
        byAccount[i] = {};
    }
    for (auto it = unread.cbegin(); it != unread.cend(); ++it)
        sink.Problem(0, import_messages::OfxSkippedInvestment(it.key(), it.value()));
    if (!sawStatement)
        sink.Problem(0, import_messages::OfxNoStatement());
    else if (sink.NoneHanded() && !result.Cancelled)
        sink.Problem(0, import_messages::NoTransactions());
    sink.Load(2, 0);
    return result;
}

bool TOFXParser::OFXStrToWrittenDate(const QString& s, QDate& date) {
    const QStringView text = QStringView(s).trimmed();
    if (text.size() < 8)
        return false;
    const QDate d(Digits(text, 0, 4), Digits(text, 4, 2), Digits(text, 6, 2));
    if (!d.isValid())
        return false;
    // A time that is given must be a real one as well.
    qsizetype cut = text.size();
    for (const QChar stop : {QChar(u'.'), QChar(u'[')}) {
        const qsizetype at = text.indexOf(stop);
        if (at >= 0 && at < cut)
            cut = at;
    }
    const QStringView clock = text.mid(8, std::max<qsizetype>(0, cut - 8));
    if (!clock.isEmpty() && !QTime(Digits(clock, 0, 2), Digits(clock, 2, 2), Digits(clock, 4, 2)).isValid())
        return false;
    date = d;
    return true;
}

QDateTime TOFXParser::OFXStrToDate(const QString& s) {
    QString dateTime = s.trimmed();
    QString zone;
    const qsizetype bracket = dateTime.indexOf(u'[');
    bool hasZone = false;
    if (bracket >= 0) {
        zone = dateTime.mid(bracket + 1);
        dateTime.truncate(bracket);
        hasZone = true;
    }
    int msecs = 0;
    const qsizetype dot = dateTime.indexOf(u'.');
    if (dot >= 0) {
        bool ok = false;
        const double fraction = QStringView(dateTime).mid(dot).toDouble(&ok);
        msecs = ok ? static_cast<int>(fraction * 1000) : 0;
        dateTime.truncate(dot);
    }
    const auto piece = [&](qsizetype from, qsizetype count) {
        bool ok = false;
        const int v = QStringView(dateTime).mid(from, count).toInt(&ok);
        return ok ? v : 0;
    };
    const QDate date(piece(0, 4), piece(4, 2), piece(6, 2));
    const QTime time(piece(8, 2), piece(10, 2), piece(12, 2), std::clamp(msecs, 0, 999));
    if (!date.isValid() || !time.isValid())
        return QDateTime(QDate::currentDate(), QTime(0, 0));
    if (!hasZone)
        return QDateTime(date, time);
    qsizetype stop = zone.indexOf(u':');
    if (stop < 0)
        stop = zone.indexOf(u']');
    bool ok = false;
    const double offset = QStringView(zone).left(stop < 0 ? zone.size() : stop).toDouble(&ok);
    QDateTime utc(date, time, Qt::UTC);
    if (ok && offset != 0)
        utc = utc.addSecs(static_cast<qint64>(-offset * 3600));
    return utc.toLocalTime();
}

QString TOFXParser::OFXDateToStr(const QDateTime& d, const QString& ADateFormat) {
    const int offsetHours = d.offsetFromUtc() / 3600;
    return d.toString(ADateFormat) + QStringLiteral("[%1]").arg(offsetHours);
}

QString TOFXParser::OFXDateToStrShort(const QDateTime& d) { return OFXDateToStr(d, QStringLiteral("yyyyMMdd")); }
