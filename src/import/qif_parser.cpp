/*
 * Reads QIF statements into parsed accounts and transactions, and writes parsed transactions and
 * accounts back out as QIF lines. ParseFile, ParseBytes and ParseStrings all open a TTextSource
 * and pass it to Parse. Parse first samples the file's amounts to choose a decimal mark, then
 * reads line by line through a mode machine: outside, account block, transaction list or skipped
 * list. Each record is built detached and handed to the sink when it ends, either at "^" or when a
 * split part starts. A date that only reads in another day/month order switches the format and
 * restarts the whole pass, at most twice.
 */
#include "qif_parser.h"

#include "import/date_helper.h"
#include "import/import_messages.h"
#include "import/reader_sink.h"
#include "import/statement_amount.h"
#include "import/text_source.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// mOutside ignores lines until a header; mAccountBlock reads an "!Account" block up to its "^";
// mTransactions builds records; mSkipped ignores a non-transaction list until the next header.
enum TMode { mOutside, mAccountBlock, mTransactions, mSkipped };

// FullValue is everything after the tag character; Value and SubTag differ from it only for "M"
// and "!" lines that contain a colon.
struct TQifLine {
    QChar Tag;
    QString FullValue;
    QString Value;
    QString SubTag;
};

// For example, "!Type:Bank" gives Tag '!', SubTag "Type", Value "Bank", and "Mref:12" gives
// FullValue "ref:12", SubTag "ref", Value "12". A blank line gives a null Tag, which Parse skips.
TQifLine SplitLine(const QString& raw) {
    TQifLine result;
    QString line = raw.trimmed();
    // One leading quote is removed, and a trailing one only if present, so a quoted line is read
    // like an unquoted one.
    if (line.size() >= 2 && line.startsWith(u'"')) {
        line.remove(0, 1);
        if (line.endsWith(u'"'))
            line.chop(1);
    }
    if (line.isEmpty())
        return result;
    result.Tag = line.at(0);
    result.FullValue = line.mid(1);
    result.Value = result.FullValue;
    if (result.Tag == u'M' || result.Tag == u'!') {
        const qsizetype colon = result.Value.indexOf(u':');
        if (colon >= 0) {
            result.SubTag = result.Value.left(colon).trimmed();
            result.Value = result.Value.mid(colon + 1).trimmed();
        }
    }
    return result;
}

// Parse passes the upper-cased header value, so "!Type:Cat" matches "CAT" too.
bool IsSkippedList(const QString& type) {
    static const QStringList lists = {
        QStringLiteral("CAT"),    QStringLiteral("MEMORIZED"), QStringLiteral("CLASS"),
        QStringLiteral("TAG"),    QStringLiteral("SECURITY"),  QStringLiteral("PRICES"),
        QStringLiteral("BUDGET"), QStringLiteral("INVITEM"),   QStringLiteral("TEMPLATE")};
    return lists.contains(type);
}

// Expects an upper-cased name; an unrecognised one keeps the current code, so a later unknown
// header does not wipe a type already known.
quint8 AccountTypeOfQifType(const QString& type, quint8 current) {
    if (type == u"BANK")
        return atBank;
    if (type == u"CCARD")
        return atCreditCard;
    if (type == u"CASH")
        return atCash;
    if (type == u"INVST")
        return atInvestment;
    if (type == u"OTH A")
        return atOtherAsset;
    if (type == u"OTH L")
        return atOtherLiability;
    return current;
}

// The decimal mark of the file, from the amounts of its first records ("T", "U" and "$" lines);
// the regional mark when they do not tell.
QChar FindDecimalMark(TTextSource& source) {
    // Sampling stops after 1000 amount lines or 100000 lines, whichever comes first, so a large
    // file is not read twice in full.
    constexpr int kAmounts = 1000;
    constexpr int kLines = 100000;
    TDecimalMarkVote vote;
    QString raw;
    int amounts = 0;
    for (int lines = 0; lines < kLines && amounts < kAmounts && source.ReadLine(raw); ++lines) {
        const TQifLine line = SplitLine(raw);
        if (line.Tag == u'T' || line.Tag == u'U' || line.Tag == u'$') {
            vote.Add(line.Value);
            ++amounts;
        }
    }
    // Parse goes on reading the same source, so it must start again at the first line.
    source.Rewind();
    // The regional mark is used only when the vote cannot decide, reduced to ',' or '.'.
    return vote.Decide(QLocale().decimalPoint() == u"," ? QLatin1Char(',') : QLatin1Char('.'));
}

} // namespace

TImportResult TQIFParser::ParseFile(const QString& filename, TImportContext& context, const QString& aDateFormat,
                                    const TReaderCallbacks& callbacks) {
    TTextSource source;
    // Parsing never starts on a file that cannot be opened.
    if (!source.OpenFile(filename))
        return CannotOpenResult(filename, source);
    return Parse(source, filename, context, aDateFormat, callbacks);
}

TImportResult TQIFParser::ParseBytes(const QByteArray& bytes, const QString& filename, TImportContext& context,
                                     const QString& aDateFormat, const TReaderCallbacks& callbacks) {
    TTextSource source;
    source.OpenBytes(bytes);
    return Parse(source, filename, context, aDateFormat, callbacks);
}

TImportResult TQIFParser::ParseStrings(const QStringList& lines, const QString& filename, TImportContext& context,
                                       const QString& aDateFormat, const TReaderCallbacks& callbacks) {
    // Joined and UTF-8 encoded, the lines take the same byte path as a file's contents.
    return ParseBytes(lines.join(u'\n').toUtf8(), filename, context, aDateFormat, callbacks);
}

TImportResult TQIFParser::Parse(TTextSource& source, const QString& filename, TImportContext& context,
                                const QString& aDateFormat, const TReaderCallbacks& callbacks) {
    TImportResult result;
    result.Encoding = source.EncodingName();
    TReaderSink sink(callbacks, result);
    // Load reports stage 0 at the start, stage 1 with the row count for each line read, and stage
    // 2 after a failure.
    sink.Load(0, 0);
    if (sink.RejectBinary(source))
        return result;

    const QString shortName = QFileInfo(filename).fileName();
    // Decided once, before the passes, so each restart reuses the same mark.
    const QChar decimal = FindDecimalMark(source);
    // The format may later be replaced by the order that the file's dates actually match.
    QString format = aDateFormat.isEmpty() ? TDateHelper::GetDefaultDateFormats().first() : aDateFormat;
    // These three survive restarts: restarts limits them, and the other two choose the closing
    // note.
    int restarts = 0;
    bool sawTypeHeader = false;
    bool anyLine = false;

    TParsedAccountPtr account;
    TParsedTransactionPtr current;
    TMode mode = mOutside;
    int row = 0;
    // What of the current record could not be read (its date or amount), and where; such a record
    // is left out, never handed on with a made-up date or amount.
    QString unreadable;
    qint64 unreadableLine = 0;
    // The whole of a split record was left out: its parts go with it.
    bool recordLeftOut = false;
    // The "A" lines of the current record, joined as they come (set once, not line by line).
    QString address;

    // Transaction lines with no "!Account" block before them get an account named after the file.
    const auto ensureAccount = [&] {
        if (!account)
            account = context.CreateAccount(shortName);
    };
    // Rows count every handed record, split parts included, but only non-part records move the
    // running balance, because a parent's amount already covers its parts. Records of +100 and -30
    // added to an account balance of 0 show balances 100 and 70.
    const auto hand = [&](const TParsedTransactionPtr& T) {
        ++row;
        T->SetRow(row);
        if (!T->SplitPart()) {
            account->Balance += T->Amount();
            T->SetBalance(account->Balance);
        }
        sink.View(T);
    };
    const auto markUnreadable = [&](const QString& why) {
        // Only the first problem of a record is kept, together with its line.
        if (unreadable.isEmpty()) {
            unreadable = why;
            unreadableLine = source.LineNumber();
        }
    };
    // Ends the current transaction: one that set nothing is dropped, one that could not be read is
    // reported and left out. Records are built detached and join the account only when handed
    // on, so a dropped one never takes the account with it.
    const auto close = [&] {
        if (current && current->isTouched()) {
            // The address is set before the record joins the account, so the joined text of all
            // "A" lines is what gets handed on.
            if (!address.isEmpty())
                current->SetAddress(address);
            // Parts of a parent that was left out are dropped without a second report.
            if (recordLeftOut && current->SplitPart()) {
                // a part of a record reported as left out
            } else if (!unreadable.isEmpty()) {
                sink.LeftOut(unreadableLine, unreadable);
                // Only a whole record marks its group as left out; a bad part is reported alone,
                // and its sibling parts are still handed on.
                if (!current->SplitPart())
                    recordLeftOut = true;
            } else {
                TParsedAccount::AddTransaction(account, current.get());
                hand(current);
            }
        }
        // Cleared even when nothing was closed, so the next record starts clean.
        unreadable.clear();
        address.clear();
    };
    // Unlike close, which "S" uses between parts, finish also ends the split group.
    const auto finish = [&] {
        close();
        current.reset();
        recordLeftOut = false;
    };
    const auto ensureCurrent = [&] {
        if (!current)
            current = std::make_shared<TParsedTransaction>();
    };
    // A number beside the amount (price, quantity, commission, transfer): one that cannot be read
    // is reported and left unset.
    const auto number = [&](const QString& text, double& value) {
        // On failure the value is left unchanged and the record is still handed on; only the
        // number is lost.
        const statement_amount::TAmount amount = statement_amount::Read(text, decimal);
        if (amount.Status != statement_amount::asOk) {
            sink.Problem(source.LineNumber(), import_messages::BadNumber(statement_amount::Shown(text)));
            return false;
        }
        value = amount.Value;
        return true;
    };

    QString raw;
    bool restart = true;
    // Each pass rewinds the source and clears all record state, so a restart rereads the file from
    // its first line.
    while (restart) {
        restart = false;
        source.Rewind();
        account.reset();
        current.reset();
        unreadable.clear();
        address.clear();
        recordLeftOut = false;
        mode = mOutside;
        row = 0;
        while (source.ReadLine(raw)) {
            anyLine = true;
            // A false Load stops reading while keeping whatever was handed on so far.
            if (!sink.Load(1, row))
                break;
            const TQifLine line = SplitLine(raw);
            if (line.Tag == u'!') {
                const QString sub = line.SubTag.toUpper();
                const QString value = line.Value.toUpper();
                // "!Option:AutoSwitch" and "!Clear:AutoSwitch" return to outside mode, so lines up
                // to the next header are ignored.
                if ((sub == u"OPTION" || sub == u"CLEAR") && value == u"AUTOSWITCH") {
                    mode = mOutside;
                    continue;
                }
                // "!Account" without a colon always starts a new account, even when one already
                // exists.
                if (sub.isEmpty() && value == u"ACCOUNT") {
                    finish();
                    account = context.CreateAccount(shortName);
                    mode = mAccountBlock;
                    continue;
                }
                if (sub == u"TYPE") {
                    finish();
                    if (IsSkippedList(value)) {
                        mode = mSkipped;
                    } else {
                        ensureAccount();
                        // The raw type keeps its original case; only the mapping uses the
                        // upper-cased value.
                        account->AccountRawType = line.Value;
                        account->AccountType = AccountTypeOfQifType(value, account->AccountType);
                        mode = mTransactions;
                        sawTypeHeader = true;
                    }
                    continue;
                }
            }
            if (mode == mAccountBlock) {
                // In an account block "T" is the account id, not an amount, and lines with any
                // other tag are ignored.
                if (line.Tag == u'N')
                    account->AccountName = line.Value;
                else if (line.Tag == u'T')
                    account->AccountID = line.Value;
                else if (line.Tag == u'^')
                    mode = mOutside;
                continue;
            }
            if (mode != mTransactions)
                continue;

            ensureAccount();
            if (line.Tag == u'^') {
                finish();
                continue;
            }
            if (line.Tag.isNull())
                continue;
            // Any tag line, even an unknown one, creates a record, but close drops a record that
            // nothing touched.
            ensureCurrent();
            switch (line.Tag.unicode()) {
            case u'D': {
                QDate date;
                QString used = format;
                // When the date only reads in another order, format switches, and the pass
                // restarts so earlier dates are read again with that order. After two restarts the
                // new order is kept without another restart.
                if (TDateHelper::ConvertDate(line.Value, date, used)) {
                    if (used.compare(format, Qt::CaseInsensitive) != 0) {
                        const QString previous = format;
                        format = used;
                        if (restarts < 2) {
                            ++restarts;
                            sink.Reset();
                            sink.Problem(0, import_messages::DateOrderChanged(previous, used));
                            restart = true;
                            // This break only leaves the switch; the check after the switch leaves
                            // the line loop.
                            break;
                        }
                    }
                    current->SetDate(date);
                } else {
                    // Touched, so that the record is reported rather than dropped as empty.
                    current->SetDate(QDate());
                    markUnreadable(import_messages::BadDate(statement_amount::Shown(line.Value)));
                }
                break;
            }
            case u'M':
                current->SetMemo(line.FullValue);
                current->SetReference(line.Value);
                break;
            case u'P':
                current->SetPayee(line.Value);
                break;
            case u'N':
                // In an investment account "N" is the action, elsewhere the check number.
                if (account->AccountType == atInvestment)
                    current->SetInvestmentAction(line.Value);
                else
                    current->SetCheckNum(line.Value);
                break;
            case u'T': {
                const statement_amount::TAmount amount = statement_amount::Read(line.Value, decimal);
                // "-45.10" gives AmountOut 45.10 and AmountIn 0, and a zero amount also goes to
                // AmountOut. An unreadable amount leaves the record out.
                if (amount.Status != statement_amount::asOk) {
                    current->SetAmountIn(0);
                    markUnreadable(statement_amount::Problem(amount, line.Value));
                } else if (amount.Value > 0) {
                    current->SetAmountIn(amount.Value);
                    current->SetAmountOut(0);
                } else {
                    current->SetAmountOut(-amount.Value);
                    current->SetAmountIn(0);
                }
                break;
            }
            case u'A':
                // An address longer in total than one line may be fails the import, and the check
                // after the switch then stops reading.
                if (address.size() + line.Value.size() > TTextSource::kMaxLineLength) {
                    sink.Fail(import_messages::ValueTooLong(source.LineNumber(), TTextSource::kMaxLineLength));
                    break;
                }
                // The first line is set at once only to touch the record; close replaces it with
                // the joined text.
                if (address.isEmpty())
                    current->SetAddress(line.Value); // touches the record
                address += line.Value;
                break;
            case u'L':
                current->SetRawCategory(line.Value);
                break;
            case u'C':
                current->SetCleared(line.Value);
                break;
            case u'F':
                current->SetReimbursed(line.Value);
                break;
            case u'Y':
                current->SetSecurityName(line.Value);
                break;
            case u'I':
                if (double v = 0; number(line.Value, v))
                    current->SetPrice(v);
                break;
            case u'Q':
                if (double v = 0; number(line.Value, v))
                    current->SetQuantity(v);
                break;
            case u'O':
                if (double v = 0; number(line.Value, v))
                    current->SetCommission(v);
                break;
            case u'S': {
                // "S" starts a split part. A touched record is closed first; it becomes a parent
                // only when it is not itself a part and was readable. The new part takes its date
                // and payee from the record just closed.
                auto part = std::make_shared<TParsedTransaction>();
                if (current->isTouched()) {
                    if (!current->SplitPart() && unreadable.isEmpty())
                        current->SetSplitParent(true);
                    close();
                    part->SetDate(current->Date());
                    part->SetPayee(current->Payee());
                }
                // Repeated here because close is skipped when the current record was untouched,
                // and the untouched record is then dropped.
                unreadable.clear();
                address.clear();
                part->SetSplitPart(true);
                part->SetRawCategory(line.Value);
                current = part;
                break;
            }
            case u'$':
                // In a part, "$" is that part's amount, and an unreadable one leaves the part out.
                // Elsewhere it is the amount transferred, reported but not fatal.
                if (current->SplitPart()) {
                    // The amount of this part of the split.
                    const statement_amount::TAmount amount = statement_amount::Read(line.Value, decimal);
                    if (amount.Status == statement_amount::asOk)
                        current->SetSplitAmount(amount.Value);
                    else
                        markUnreadable(statement_amount::Problem(amount, line.Value));
                } else if (double v = 0; number(line.Value, v)) {
                    current->SetAmountTransferred(v);
                }
                break;
            case u'E':
                // "E" has no sub-tag handling, so memo and reference both take the whole value.
                current->SetMemo(line.Value);
                current->SetReference(line.Value);
                break;
            default:
                break;
            }
            if (restart || !result.Ok)
                break;
        }
        // The last record is handed on even without a final "^", but only after a full pass.
        if (!restart && result.Ok)
            finish();
    }
    // The account now lives only through its transactions.
    account.reset();

    // A too-long line is only found out after reading has stopped.
    if (source.LineTooLong())
        sink.Fail(import_messages::LineTooLong(source.LineNumber(), TTextSource::kMaxLineLength));
    if (!result.Ok) {
        sink.Load(2, 0);
        return result;
    }
    // At most one closing note is given, checked in this order.
    if (!anyLine)
        sink.Problem(0, import_messages::EmptyFile());
    else if (!sawTypeHeader)
        sink.Problem(0, import_messages::QifNoHeader());
    else if (sink.NoneHanded() && !result.Cancelled && sink.LeftOutCount() == 0)
        sink.Problem(0, import_messages::NoTransactions());
    sink.Squeeze();
    sink.Finish();
    return result;
}

// ---- writing ---------------------------------------------------------------------------------

void TQIFParser::TransactionItemToQIF(QStringList& QIFLines, const QString& QIFType, const QString& QIFValue) {
    // Empty values write no line, so a missing payee or a zero price leaves no trace.
    if (!QIFValue.isEmpty())
        QIFLines.append(QIFType + QIFValue);
}

QStringList TQIFParser::TransactionToQIF(const TParsedTransaction& T, const QString& QIFDateFormat,
                                         int QIFNumberDecimals, int QIFSharesDecimals, bool AlwaysMarkCleared) {
    // The C locale writes '.' decimals and no group separators whatever the regional settings.
    const QLocale c = QLocale::c();
    // A zero share value becomes empty and is therefore omitted.
    const auto shares = [&](double v) { return v == 0 ? QString() : c.toString(v, 'f', QIFSharesDecimals); };
    QStringList lines;
    TransactionItemToQIF(lines, QStringLiteral("D"), T.Date().isValid() ? T.Date().toString(QIFDateFormat) : QString());
    TransactionItemToQIF(lines, QStringLiteral("M"), T.Memo());
    TransactionItemToQIF(lines, QStringLiteral("P"), T.Payee());
    // "N" appears twice: here for the check number, or the reference when there is none, and again
    // further on for the investment action.
    TransactionItemToQIF(lines, QStringLiteral("N"), T.CheckNum().isEmpty() ? T.Reference() : T.CheckNum());
    // Never empty, so a "T" line is written even for a zero amount.
    TransactionItemToQIF(lines, QStringLiteral("T"), c.toString(T.Amount(), 'f', QIFNumberDecimals));
    TransactionItemToQIF(lines, QStringLiteral("A"), T.Address());
    TransactionItemToQIF(lines, QStringLiteral("L"), T.RawCategory());
    TransactionItemToQIF(lines, QStringLiteral("C"), AlwaysMarkCleared ? QStringLiteral("*") : T.Cleared());
    TransactionItemToQIF(lines, QStringLiteral("F"), T.Reimbursed());
    TransactionItemToQIF(lines, QStringLiteral("N"), T.InvestmentAction());
    TransactionItemToQIF(lines, QStringLiteral("Y"), T.SecurityName());
    TransactionItemToQIF(lines, QStringLiteral("I"), shares(T.Price()));
    TransactionItemToQIF(lines, QStringLiteral("Q"), shares(T.Quantity()));
    TransactionItemToQIF(lines, QStringLiteral("O"), shares(T.Commission()));
    lines.append(QStringLiteral("^"));
    return lines;
}

QString TQIFParser::QIFAccountType(const TParsedAccount& A, const QString& DefaultAccountType) {
    // The stored type comes first, then a type guessed from the raw type, then one from the label.
    // Codes with no QIF name, such as atSavings or atCreditLine, fall back to DefaultAccountType.
    quint8 type = A.AccountType;
    if (type == atNone)
        type = TParsedAccount::GetAccountType(A.AccountRawType);
    if (type == atNone)
        type = TParsedAccount::GetAccountType(A.AccountLabel());
    switch (type) {
    case atBank:
        return QStringLiteral("BANK");
    case atCreditCard:
        return QStringLiteral("CCARD");
    case atCash:
        return QStringLiteral("CASH");
    case atInvestment:
        return QStringLiteral("INVST");
    case atOtherAsset:
        return QStringLiteral("OTH A");
    case atOtherLiability:
        return QStringLiteral("OTH L");
    default:
        return DefaultAccountType;
    }
}

QStringList TQIFParser::QIFAccountInfo(const TParsedAccount& A, const QString& DefaultAccountType,
                                       const QString& DefaultAccountLabel, bool AccountHeader) {
    QStringList lines;
    const QString type = QIFAccountType(A, DefaultAccountType);
    // The optional block names the account, with the default label when it has none, and repeats
    // the type. The "!TYPE:" line is always written.
    if (AccountHeader) {
        const QString label = A.AccountLabel();
        lines << QStringLiteral("!ACCOUNT") << QStringLiteral("N") + (label.isEmpty() ? DefaultAccountLabel : label)
              << QStringLiteral("T") + type << QStringLiteral("^");
    }
    lines << QStringLiteral("!TYPE:") + type;
    return lines;
}
