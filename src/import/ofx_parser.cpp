/*
 * Reads OFX and OFC statements token by token into parsed accounts and transactions. Parse maps
 * each tag text through TagTable to a TTag and dispatches it against a few flags (inside a
 * statement, a transaction, a ledger balance or a security list). A transaction's raw texts gather
 * in a TPending until its closing tag, the next transaction or the statement's end, and complete()
 * then checks its date and amount and builds it. The file may be read a second time when the
 * amounts vote for a decimal comma. Afterwards, kept transactions are handed to the sink grouped
 * by account; the date helpers at the end convert OFX date text.
 */
#include "ofx_parser.h"

#include "import/date_helper.h"
#include "import/import_messages.h"
#include "import/ofx_tokenizer.h"
#include "import/reader_sink.h"
#include "import/statement_amount.h"
#include "import/text_source.h"

#include <QFileInfo>
#include <QHash>
#include <QTimeZone>

namespace {

// Tags the reader acts on; everything else carries no meaning for it.
enum TTag {
    // The default for every tag missing from the table, and the value a tag is remapped to when it
    // means nothing in the form being read.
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
    // Counted per tag name while inside a statement and reported after reading; the contents of
    // these elements are not read.
    tgUnreadInvestment,
};

// The keys are whole tag texts with their angle brackets, with "/" for closing tags, and the
// lookup is exact and case-sensitive. The table is built once, on the first call.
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

// Returns 0 when the range runs past the end or holds a non-digit, so a broken month or day gives
// an invalid QDate. For example, Digits("20110304", 4, 2) reads '0' and then '3' and returns 3.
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

// The texts of the transaction being read are kept raw until complete(), because how an amount is
// read depends on the decimal mark of the current pass.
struct TPending {
    QString TrnType, Date, Amount, FitId, Name, Memo, CheckNum, UniqueId, UniqueIdType, Units, UnitPrice, Markup,
        Commission, Fees;
    // Assigning a default-built value empties every field at once.
    void Clear() { *this = TPending(); }
};

} // namespace

using ofx::DecodeEntities;
using ofx::TOfxTokenizer;

TImportResult TOFXParser::ParseFile(const QString& filename, TImportContext& context,
                                    const TReaderCallbacks& callbacks) {
    TTextSource source;
    // A file that cannot be opened is reported and never parsed.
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
    // The lines are joined with '\n' and encoded as UTF-8, so they take the same byte path as a
    // file.
    return ParseBytes(lines.join(u'\n').toUtf8(), filename, context, callbacks);
}

TImportResult TOFXParser::Parse(TTextSource& source, const QString& filename, TImportContext& context,
                                const TReaderCallbacks& callbacks) {
    TImportResult result;
    result.Encoding = source.EncodingName();
    TReaderSink sink(callbacks, result);
    sink.Load(0, 0);
    // The binary check comes before the size check, so an empty file is reported as empty and not
    // as binary.
    if (sink.RejectBinary(source))
        return result;
    if (source.Size() == 0) {
        sink.Problem(0, import_messages::EmptyFile());
        sink.Load(2, 0);
        return result;
    }

    // Accounts are named after the file name without its directory.
    const QString shortName = QFileInfo(filename).fileName();
    // The file is read with "." as its decimal mark first; when its amounts show ",", it is read
    // once more with that. Kept transactions reach the caller only at the end; a streaming caller
    // has had them one by one and is told to forget them before the second reading.
    QChar decimal = QLatin1Char('.');
    // These outlive a pass because the code after the loop uses them.
    bool sawStatement = false;
    std::vector<TParsedAccountPtr> accounts;
    QHash<QString, int> unread;
    // The transactions wait here until the whole file is read; accounts only list them.
    std::vector<TParsedTransactionPtr> made;
    // There are at most two passes: the second happens only when the first pass finds a different
    // decimal mark, and a second pass always ends with the break. Each pass rewinds the source,
    // makes a fresh tokenizer and resets all reading state.
    for (int pass = 0;; ++pass) {
        source.Rewind();
        TOfxTokenizer tokens(source);
        bool ofc = false;
        // FindBody tells through ofc whether the body is the older form, and that choice switches
        // the tag remapping below.
        if (!tokens.FindBody(ofc)) {
            sink.Problem(0, import_messages::OfxNoBody());
            sink.Load(2, 0);
            return result;
        }

        bool inStatement = false;
        bool inTransaction = false;
        bool inLedger = false;
        bool inSecList = false;
        sawStatement = false;
        TParsedAccountPtr account;
        accounts.clear();
        TPending pending;
        // This is the line where the current transaction opened, and it is used for every problem
        // reported about it.
        qint64 pendingLine = 0;
        // The action is kept outside TPending because pending.Clear() runs right after it is set
        // when a transaction opens.
        QString pendingAction;
        QString secId;
        QString secName;
        // Numbers kept transactions from 1 upward; a transaction that is left out takes no number.
        int row = 0;
        unread.clear();
        made.clear();
        // Collects the amount text of every transaction, including those left out, to choose the
        // decimal mark after the pass.
        TDecimalMarkVote vote;

        // Every account made is also listed in accounts, and that list fixes the order in which
        // results are handed on.
        const auto newAccount = [&] {
            account = context.CreateAccount(shortName);
            accounts.push_back(account);
        };
        // A number beside the amount (units, price, commission, fees, markup): one that cannot be
        // read is reported and left unset.
        const auto number = [&](const QString& text, double& v) {
            // On failure v is left as it was; the callers skip their setter then.
            const statement_amount::TAmount amount = statement_amount::Read(text, decimal);
            if (amount.Status != statement_amount::asOk) {
                sink.Problem(pendingLine, import_messages::BadNumber(statement_amount::Shown(text)));
                return false;
            }
            v = amount.Value;
            return true;
        };
        // Gives at most one reason for leaving a transaction out. The date is checked first, and
        // an amount problem is used only when the date is fine. For example, a missing date
        // together with a bad amount reports only NoDate.
        const auto complete = [&] {
            inTransaction = false;
            // The vote is taken before the checks, so amounts of transactions that are left out
            // still count.
            vote.Add(pending.Amount);
            // A transaction whose date or amount cannot be read is left out, never handed on with a
            // made-up date or amount.
            QString unreadable;
            QDate date;
            if (pending.Date.isEmpty())
                unreadable = import_messages::NoDate();
            else if (!OFXStrToWrittenDate(pending.Date, date))
                unreadable = import_messages::BadDate(statement_amount::Shown(pending.Date));
            const statement_amount::TAmount amount = statement_amount::Read(pending.Amount, decimal);
            if (unreadable.isEmpty() && amount.Status != statement_amount::asOk)
                unreadable = statement_amount::Problem(amount, pending.Amount);
            if (!unreadable.isEmpty()) {
                sink.LeftOut(pendingLine, unreadable);
                pending.Clear();
                return;
            }
            ++row;
            if (!account)
                newAccount();
            auto T = TParsedTransaction::Create(account);
            // Without streaming, the transaction waits in made until the grouping at the end. With
            // streaming, it is handed on below once all its fields are set.
            if (!sink.Streaming())
                made.push_back(T);
            T->SetRow(row);
            T->SetDate(date);
            // Only a positive amount is money in; zero and negative amounts go out as their
            // negation, so -12.5 becomes SetAmountOut(12.5) and 0 becomes SetAmountOut(0).
            if (amount.Value > 0)
                T->SetAmountIn(amount.Value);
            else
                T->SetAmountOut(-amount.Value);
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
            // The same v is reused for each field, which is safe because a setter runs only when
            // number() succeeded.
            double v = 0;
            if (!pending.UnitPrice.isEmpty() && number(pending.UnitPrice, v))
                T->SetPrice(v);
            if (!pending.Commission.isEmpty() && number(pending.Commission, v))
                T->SetCommission(v);
            if (!pending.Units.isEmpty() && number(pending.Units, v))
                T->SetQuantity(v);
            if (!pending.Fees.isEmpty() && number(pending.Fees, v))
                T->SetFees(v);
            if (!pending.Markup.isEmpty() && number(pending.Markup, v))
                T->SetMarkup(v);
            pending.Clear();
            if (sink.Streaming())
                sink.View(T);
        };
        // Closes a transaction that is still open, so an SGML statement whose transactions have no
        // closing tags still keeps its last one.
        const auto endStatement = [&] {
            if (inTransaction)
                complete();
            inStatement = false;
            inLedger = false;
        };

        QString tag;
        QString value;
        const auto& table = TagTable();
        while (true) {
            // Load is called before every token; when it returns false the token loop stops and
            // the pass goes on as at the end of the file.
            if (!sink.Load(1, row))
                break;
            if (!tokens.Next(tag, value))
                break;
            // A tag missing from the table becomes tgOther.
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
                // In OFX, the OFC-only names carry no meaning.
                t = tgOther;
            }

            // One token may be handled twice. When an opener arrives while a statement or
            // transaction is still open, the open one is closed and the same token is dispatched
            // again. A `continue` inside this loop goes back to the condition, so it ends the
            // token unless again was set.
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
                // break and not continue: outside the security list, UNIQUEID goes on to be read
                // as a transaction field below.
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

                // A new statement opener inside an open statement ends that statement first. On
                // the repeated dispatch inStatement is false, so a new account is started.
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
                // A closing tag with no open statement is ignored.
                if (t == tgStmtRsEnd || t == tgCcStmtRsEnd || t == tgInvStmtRsEnd) {
                    if (inStatement)
                        endStatement();
                    continue;
                }
                // Every token outside a statement is dropped. The first such token after a
                // statement also removes that statement's account from the list when it got no
                // transactions.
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
                // The ACCTTYPE text is kept as the account name; in OFC this tag was already
                // mapped to tgOther.
                case tgAcctType:
                    account->AccountName = value;
                    continue;
                case tgCurDef:
                    account->Currency = value;
                    continue;
                // Only a BALAMT inside LEDGERBAL is taken as the balance. AVAILBAL ends that
                // block, so its own BALAMT is ignored. The text stays raw until ApplyBalance reads
                // it with the final decimal mark.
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
                    // Strips the brackets from the tag text: "<SPLIT>" counts under "SPLIT".
                    ++unread[tag.mid(1, tag.size() - 2)];
                    continue;
                case tgStmtTrn:
                case tgInvBuy:
                case tgInvSell:
                case tgIncome:
                case tgTransfer:
                case tgInvExpense:
                    // An opener inside an open transaction completes that transaction first and
                    // then starts again, as with statements. STMTTRN sets no action.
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
                    pendingLine = tokens.Line();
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
                // Field tags are read only inside a transaction.
                if (!inTransaction)
                    continue;
                switch (t) {
                case tgTrnType:
                    pending.TrnType = value;
                    break;
                case tgDtPosted:
                // DTSETTLE and DTPOSTED share the date, and TOTAL and TRNAMT share the amount, so
                // whichever comes later in the transaction wins.
                case tgDtSettle:
                    pending.Date = value;
                    break;
                case tgTrnAmt:
                case tgTotal:
                    pending.Amount = value;
                    break;
                case tgFitId:
                    // Free text is entity-decoded; codes and numbers are kept as written.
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
        // A value that is too long fails the whole import, and the transactions gathered in made
        // are not handed on.
        if (tokens.Stop() == TOfxTokenizer::stTooLong) {
            sink.Fail(import_messages::ValueTooLong(tokens.Line(), TTextSource::kMaxLineLength));
            sink.Load(2, 0);
            return result;
        }
        // An unclosed tag, comment or CDATA section is only reported; what was read before it is
        // kept.
        if (tokens.Stop() == TOfxTokenizer::stUnclosedTag)
            sink.Problem(tokens.Line(), import_messages::OfxUnclosedTag());
        else if (tokens.Stop() == TOfxTokenizer::stUnclosedComment || tokens.UnclosedCdata())
            sink.Problem(tokens.Line(), import_messages::OfxUnclosedComment());
        // A statement still open at the end of the file is closed, so its last transaction is
        // completed.
        if (inStatement)
            endStatement();
        // OFX writes no thousands separators, so a file whose amounts show only "," as a mark
        // writes decimal commas even where "1,000" alone would not tell.
        const QChar mark =
            vote.Decided() ? vote.Decide(QLatin1Char('.')) : (vote.OnlyCommas() ? QLatin1Char(',') : QLatin1Char('.'));
        // A second pass happens only after the first and never after a cancel. A streaming caller
        // is told to drop what it got; otherwise the first pass's problems are forgotten, so they
        // are not reported twice.
        if (pass == 0 && mark != decimal && !result.Cancelled) {
            decimal = mark;
            if (sink.Streaming())
                sink.Reset();
            else
                sink.ForgetProblems();
            continue;
        }
        break;
    }

    // Account by account, each in the order its transactions were made.
    QHash<const TParsedAccount*, qsizetype> accountIndex;
    // Maps each account to its place in accounts, so that the transactions can be grouped in that
    // order while keeping the order in which they were made.
    for (const TParsedAccountPtr& a : accounts)
        accountIndex.insert(a.get(), accountIndex.size());
    std::vector<std::vector<TParsedTransactionPtr>> byAccount(accounts.size());
    result.Transactions.reserve(made.size());
    for (TParsedTransactionPtr& T : made)
        byAccount[accountIndex.value(T->Account())].push_back(std::move(T));
    // Assigning an empty vector releases the moved-from list.
    made = {};
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        // The balance is read with the decimal mark of the final pass. When streaming, byAccount
        // is empty, but every account still gets its balance and securities here.
        accounts[i]->ApplyBalance(false, decimal);
        accounts[i]->PopulateSecurities(context.Securities());
        accounts[i]->Squeeze();
        for (TParsedTransactionPtr& T : byAccount[i])
            sink.View(T);
        byAccount[i] = {};
    }
    // One problem is reported per skipped tag name, in the hash's order.
    for (auto it = unread.cbegin(); it != unread.cend(); ++it)
        sink.Problem(0, import_messages::OfxSkippedInvestment(it.key(), it.value()));
    // NoTransactions is reported only when nothing was handed on, the import was not cancelled and
    // nothing was left out, since left-out transactions have their own reports.
    if (!sawStatement)
        sink.Problem(0, import_messages::OfxNoStatement());
    else if (sink.NoneHanded() && !result.Cancelled && sink.LeftOutCount() == 0)
        sink.Problem(0, import_messages::NoTransactions());
    sink.Finish();
    return result;
}

// Takes the calendar date from the first eight characters and ignores any zone. Any time between
// the date and the first '.' or '[' must be valid. For "20110304123000.000[-5:EST]" the cut is at
// the '.', the clock is "123000" (12:30:00), and the date is 4 March 2011.
bool TOFXParser::OFXStrToWrittenDate(const QString& s, QDate& date) {
    const QStringView text = QStringView(s).trimmed();
    if (text.size() < 8)
        return false;
    const QDate d(Digits(text, 0, 4), Digits(text, 4, 2), Digits(text, 6, 2));
    if (!TDateHelper::InAcceptedRange(d))
        return false;
    // A time that is given must be a real one as well.
    qsizetype cut = text.size();
    for (const QChar stop : {QChar(u'.'), QChar(u'[')}) {
        const qsizetype at = text.indexOf(stop);
        if (at >= 0 && at < cut)
            cut = at;
    }
    // The clock is empty when the text has only the date or a '.' or '[' right after it. The max
    // guards against a cut placed before position 8.
    const QStringView clock = text.mid(8, std::max<qsizetype>(0, cut - 8));
    // A short clock reads missing parts as 0: "12" gives 12:00:00.
    if (!clock.isEmpty() && !QTime(Digits(clock, 0, 2), Digits(clock, 2, 2), Digits(clock, 4, 2)).isValid())
        return false;
    date = d;
    return true;
}

// The zone is split off at '[' and the fraction at '.'; then the fields are read, with 0 for any
// that cannot be parsed. The date and time must both be valid, or the result is today at midnight.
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
        // The fraction keeps its dot, so ".5" reads as 0.5 and gives 500 ms.
        msecs = ok ? static_cast<int>(fraction * 1000) : 0;
        dateTime.truncate(dot);
    }
    const auto piece = [&](qsizetype from, qsizetype count) {
        bool ok = false;
        const int v = QStringView(dateTime).mid(from, count).toInt(&ok);
        return ok ? v : 0;
    };
    // Missing time fields read as 0, so "20110304" alone gives midnight.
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
    // The offset is the number before ':' or ']', or the whole zone text when neither appears. For
    // "20110304120000[-5:EST]" the offset is -5, so 12:00 becomes 17:00 UTC, which is then shown
    // in local time.
    const double offset = QStringView(zone).left(stop < 0 ? zone.size() : stop).toDouble(&ok);
    QDateTime utc(date, time, Qt::UTC);
    if (ok && offset != 0)
        utc = utc.addSecs(static_cast<qint64>(-offset * 3600));
    return utc.toLocalTime();
}

QString TOFXParser::OFXDateToStr(const QDateTime& d, const QString& ADateFormat) {
    // Integer division drops minutes: an offset of +5:30 (19800 s) is written as [5].
    const int offsetHours = d.offsetFromUtc() / 3600;
    return d.toString(ADateFormat) + QStringLiteral("[%1]").arg(offsetHours);
}

QString TOFXParser::OFXDateToStrShort(const QDateTime& d) {
    // Writes only the date, followed by the zone offset.
    return OFXDateToStr(d, QStringLiteral("yyyyMMdd"));
}
