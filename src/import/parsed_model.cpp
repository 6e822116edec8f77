/*
 * Holds imported accounts and their transactions in a compact form. A transaction keeps its common
 * texts in one packed block and its date as a Julian day. Rare data such as investment fields,
 * splits and out-of-range dates goes into an Extra that is allocated on first write. An account
 * lists its transactions by raw pointer in FSlots, each transaction knows its slot, and while any
 * transaction is attached the account holds itself through FSelf. Transactions are owned by their
 * shared pointers and detach on destruction, which may free the account. The account's date range
 * is cached and marked stale when a transaction is removed.
 */
#include "parsed_model.h"

#include "import/statement_amount.h"

#include <QLocale>

#include <algorithm>

// ---- TParsedTransaction ----------------------------------------------------------------------

TParsedTransaction::~TParsedTransaction() {
    // Detach may release the account's FSelf, and with it the account.
    if (FAccount)
        FAccount->Detach(this);
}

// The account stores only a raw pointer, so the returned shared pointer is what keeps the
// transaction alive. Destroying it takes the transaction off the account.
TParsedTransactionPtr TParsedTransaction::Create(const TParsedAccountPtr& anAccount) {
    auto T = std::make_shared<TParsedTransaction>();
    if (anAccount)
        TParsedAccount::AddTransaction(anAccount, T.get());
    return T;
}

// Getters test FExtra instead of calling this, so reading never allocates.
TParsedTransaction::TExtra& TParsedTransaction::Extra() {
    if (!FExtra)
        FExtra = std::make_unique<TExtra>();
    return *FExtra;
}

// Null when the transaction belongs to no account. shared_from_this works because an account with
// a live transaction holds FSelf.
TParsedAccountPtr TParsedTransaction::AccountPtr() const { return FAccount ? FAccount->shared_from_this() : nullptr; }

// kTouched is set even when the text already held value.
void TParsedTransaction::SetText(int index, const QString& value) {
    FText.Set(index, value);
    FFlags |= kTouched;
}

void TParsedTransaction::SetExtraText(int index, const QString& value) {
    // Writing nothing where nothing is keeps a plain record without its extra block.
    if (FExtra || !value.isEmpty())
        Extra().Text.Set(index, value);
    FFlags |= kTouched;
}

// QF_SETTER assigns a field and QF_TEXT writes a packed text by its tx constant. QF_EXTRA_TEXT and
// QF_EXTRA define a getter and setter on Extra, and their getters return an empty or zero value
// while no Extra exists. Each generated setter sets kTouched.
#define QF_SETTER(Name, Type, Field)                                                                                   \
    void TParsedTransaction::Set##Name(Type value) {                                                                   \
        Field = value;                                                                                                 \
        FFlags |= kTouched;                                                                                            \
    }
#define QF_TEXT(Name)                                                                                                  \
    void TParsedTransaction::Set##Name(const QString& value) { SetText(tx##Name, value); }
#define QF_EXTRA_TEXT(Name)                                                                                            \
    QString TParsedTransaction::Name() const { return ExtraText(xt##Name); }                                           \
    void TParsedTransaction::Set##Name(const QString& value) { SetExtraText(xt##Name, value); }
#define QF_EXTRA(Name, Type)                                                                                           \
    Type TParsedTransaction::Name() const { return FExtra ? FExtra->Name : Type(); }                                   \
    void TParsedTransaction::Set##Name(Type value) {                                                                   \
        Extra().Name = value;                                                                                          \
        FFlags |= kTouched;                                                                                            \
    }

QF_SETTER(Row, int, FRow)
QF_SETTER(TransactionType, int, FTransactionType)
QF_SETTER(AmountIn, double, FAmountIn)
QF_SETTER(AmountOut, double, FAmountOut)
QF_SETTER(AlreadyAdded, int, FAlreadyAdded)

QF_TEXT(RawCategory)
QF_TEXT(Memo)
QF_TEXT(Payee)
QF_TEXT(Reference)
QF_TEXT(CheckNum)
QF_TEXT(TransType)

QF_EXTRA_TEXT(Address)
QF_EXTRA_TEXT(Cleared)
QF_EXTRA_TEXT(Reimbursed)
QF_EXTRA_TEXT(InvestmentAction)
QF_EXTRA_TEXT(SecurityName)
QF_EXTRA_TEXT(SecurityID)

QF_EXTRA(Id, int)
QF_EXTRA(Category, int)
QF_EXTRA(Price, double)
QF_EXTRA(Quantity, double)
QF_EXTRA(Commission, double)
QF_EXTRA(AmountTransferred, double)
QF_EXTRA(Fees, double)
QF_EXTRA(Markup, double)

#undef QF_SETTER
#undef QF_TEXT
#undef QF_EXTRA_TEXT
#undef QF_EXTRA

void TParsedTransaction::SetSplitPart(bool value) {
    // The cast is needed because ~ and | promote the flags to int. kTouched is set whether the
    // flag changes or not.
    FFlags = static_cast<quint8>(value ? FFlags | kSplitPart : FFlags & ~kSplitPart) | kTouched;
}

void TParsedTransaction::SetSplitParent(bool value) {
    FFlags = static_cast<quint8>(value ? FFlags | kSplitParent : FFlags & ~kSplitParent) | kTouched;
}

// This setter leaves kTouched alone. ApplyBalance calls it for every transaction.
void TParsedTransaction::SetBalance(double value) { FBalance = value; }

QDate TParsedTransaction::Date() const {
    // kNoDay means no date. kFarDay means the date lives in Extra.
    if (FDay == kNoDay)
        return {};
    if (FDay == kFarDay)
        return FExtra ? FExtra->FarDate : QDate();
    return QDate::fromJulianDay(FDay);
}

void TParsedTransaction::SetDate(const QDate& value) {
    const qint64 day = value.isValid() ? value.toJulianDay() : kNoDay;
    if (!value.isValid()) {
        FDay = kNoDay;
    } else if (day > kFarDay && day <= std::numeric_limits<qint32>::max()) {
        FDay = static_cast<qint32>(day);
    } else {
        FDay = kFarDay;
        Extra().FarDate = value;
    }
    FFlags |= kTouched;
    // Adds the date to the account's cached range, or does nothing while that range is stale.
    if (FAccount)
        FAccount->UpdateMinMaxDateForTransaction(this);
}

// A split parent counts 0 and each part its own SplitAmount, so the parent's amount is not added
// on top of its parts. Every other row gives Amount().
double TParsedTransaction::SplitAmount() const {
    if (SplitParent())
        return 0;
    if (SplitPart())
        return FExtra ? FExtra->SplitAmount : 0;
    return Amount();
}

void TParsedTransaction::SetSplitAmount(double value) {
    Extra().SplitAmount = value;
    FFlags |= kTouched;
}

const std::vector<TParsedTransactionPtr>& TParsedTransaction::Split() const {
    // A static empty list lets a row without Extra return a reference without allocating.
    static const std::vector<TParsedTransactionPtr> none;
    return FExtra ? FExtra->Split : none;
}

// Returns the new part's index, or -1 for a null pointer. The part is only appended, not attached
// to an account.
int TParsedTransaction::AddSplitTransaction(const TParsedTransactionPtr& T) {
    if (!T)
        return -1;
    auto& split = Extra().Split;
    split.push_back(T);
    return static_cast<int>(split.size()) - 1;
}

// Payee "Shop" and memo "Milk" give "Shop: Milk". When one of them is empty, the result is just
// the other.
QString TParsedTransaction::NotesWithoutCategory() const {
    QString result = Memo();
    QString separator = result.isEmpty() ? QString() : QStringLiteral(": ");
    const QString payee = Payee();
    if (!payee.isEmpty())
        result = payee + separator + result;
    return result;
}

// Category "Food" on that example gives "Food: Shop: Milk", and check number 12 adds ": Ch: 12". A
// row with only a check number gives "Ch: 12".
QString TParsedTransaction::Notes() const {
    QString result = NotesWithoutCategory();
    QString separator = result.isEmpty() ? QString() : QStringLiteral(": ");
    const QString category = RawCategory();
    if (!category.isEmpty()) {
        result = category + separator + result;
        // Set here because a category with no payee or memo still needs a separator before the
        // check number, which gives "Food: Ch: 12".
        separator = QStringLiteral(": ");
    }
    const QString checkNum = CheckNum();
    if (!checkNum.isEmpty())
        result = result + separator + QStringLiteral("Ch: ") + checkNum;
    return result;
}

// Gives "Name (ID)" when both are known, and otherwise whichever one is set.
QString TParsedTransaction::Security() const {
    const QString name = SecurityName();
    const QString id = SecurityID();
    if (!name.isEmpty() && !id.isEmpty())
        return QStringLiteral("%1 (%2)").arg(name, id);
    return name.isEmpty() ? id : name;
}

// The account fields read through FAccount give empty values, 0 or atNone while the transaction is
// detached.
QString TParsedTransaction::FileName() const { return FAccount ? FAccount->FileName() : QString(); }
QString TParsedTransaction::AccountID() const { return FAccount ? FAccount->AccountID : QString(); }
QString TParsedTransaction::BankID() const { return FAccount ? FAccount->BankID : QString(); }
QString TParsedTransaction::AccountRawType() const { return FAccount ? FAccount->AccountRawType : QString(); }
quint8 TParsedTransaction::AccountType() const { return FAccount ? FAccount->AccountType : atNone; }
QString TParsedTransaction::Currency() const { return FAccount ? FAccount->Currency : QString(); }
QString TParsedTransaction::IntuBID() const { return FAccount ? FAccount->IntuBID : QString(); }
QString TParsedTransaction::FinancialOrganization() const {
    return FAccount ? FAccount->FinancialOrganization : QString();
}
QString TParsedTransaction::FinancialOrganizationID() const {
    return FAccount ? FAccount->FinancialOrganizationID : QString();
}
double TParsedTransaction::AccountBalance() const { return FAccount ? FAccount->Balance : 0; }
// Falls back to the raw type text when the account has no name.
QString TParsedTransaction::AccountName() const {
    if (!FAccount)
        return {};
    return FAccount->AccountName.isEmpty() ? FAccount->AccountRawType : FAccount->AccountName;
}

// An unknown or empty ID yields an empty name. That empty name clears an old one only when an
// Extra already exists.
void TParsedTransaction::PopulateSecurity(const TSecurityList& securities) {
    const QString id = SecurityID();
    const QString name = id.isEmpty() ? QString() : securities.value(id);
    // Plain bank records have no security block; do not grow one just to store nothing.
    if (name.isEmpty() && !FExtra)
        return;
    SetSecurityName(name);
}

// ---- TParsedAccount --------------------------------------------------------------------------

TParsedAccount::~TParsedAccount() {
    // An account lives while it lists anyone, so none can still point here; clear defensively.
    for (TParsedTransaction* T : FSlots)
        if (T) {
            T->FSlot = -1;
            T->FAccount = nullptr;
        }
}

// Live transactions in slot order. This is also insertion order, because Compact keeps order.
QList<TParsedTransaction*> TParsedAccount::Transactions() const {
    QList<TParsedTransaction*> result;
    result.reserve(FLive);
    for (TParsedTransaction* T : FSlots)
        if (T)
            result.append(T);
    return result;
}

void TParsedAccount::AddTransaction(const TParsedAccountPtr& account, TParsedTransaction* T) {
    // Adding a transaction to the account it is already in does nothing. Otherwise it is first
    // taken off its old account.
    if (!account || !T || T->FAccount == account.get())
        return;
    if (T->FAccount)
        T->FAccount->RemoveTransaction(T);
    T->FAccount = account.get();
    T->FSlot = static_cast<qint32>(account->FSlots.size());
    account->FSlots.push_back(T);
    if (account->FLive++ == 0)
        account->FSelf = account;
    // Runs after FAccount and the slot are set, so the date widens this account's range.
    account->UpdateMinMaxDateForTransaction(T);
}

void TParsedAccount::Detach(TParsedTransaction* T) {
    T->FAccount = nullptr;
    // FAccount is already cleared. A slot that does not point back at T is left alone.
    if (T->FSlot < 0 || T->FSlot >= static_cast<qsizetype>(FSlots.size()) || FSlots[T->FSlot] != T)
        return;
    FSlots[T->FSlot] = nullptr;
    T->FSlot = -1;
    --FLive;
    // Recomputing the range at once would make freeing a large statement quadratic.
    FRangeStale = true;
    const qsizetype holes = static_cast<qsizetype>(FSlots.size()) - FLive;
    // Moving FSelf into a local frees the account when the local goes out of scope, unless
    // something else holds it. That is why nothing follows it.
    if (FLive == 0) {
        FSlots.clear();
        // May free this account: the last thing done here.
        TParsedAccountPtr self = std::move(FSelf);
    } else if (holes > 64 && holes > FLive) {
        Compact();
    }
}

void TParsedAccount::Compact() {
    qint32 out = 0;
    for (TParsedTransaction* T : FSlots) {
        if (!T)
            continue;
        // Each survivor's FSlot is rewritten so that Detach can still find it.
        T->FSlot = out;
        FSlots[out++] = T;
    }
    FSlots.resize(out);
}

// Removes holes and then frees the spare capacity of FSlots.
void TParsedAccount::Squeeze() {
    if (static_cast<qsizetype>(FSlots.size()) > FLive)
        Compact();
    FSlots.shrink_to_fit();
}

void TParsedAccount::RemoveTransaction(TParsedTransaction* T) {
    if (!T || T->FAccount != this)
        return;
    Detach(T); // may free this account; touch nothing afterwards
}

void TParsedAccount::UpdateMinMaxDateForTransaction(const TParsedTransaction* T) {
    // Skipped while the range is stale, because RefreshMinMaxDate will recompute it from every
    // slot.
    if (!T || !T->Date().isValid() || FRangeStale)
        return;
    const QDate date = T->Date();
    if (!FMinDate.isValid() || FMinDate > date)
        FMinDate = date;
    if (!FMaxDate.isValid() || FMaxDate < date)
        FMaxDate = date;
}

void TParsedAccount::RefreshMinMaxDate() {
    FMinDate = QDate();
    FMaxDate = QDate();
    // Cleared before the loop. Otherwise every UpdateMinMaxDateForTransaction call would return at
    // once.
    FRangeStale = false;
    for (TParsedTransaction* T : FSlots)
        if (T)
            UpdateMinMaxDateForTransaction(T);
}

QDate TParsedAccount::MinDate() const {
    // Recomputes on the first read after a removal. const_cast lets the cache change behind a
    // const getter.
    if (FRangeStale)
        const_cast<TParsedAccount*>(this)->RefreshMinMaxDate();
    return FMinDate;
}

QDate TParsedAccount::MaxDate() const {
    if (FRangeStale)
        const_cast<TParsedAccount*>(this)->RefreshMinMaxDate();
    return FMaxDate;
}

QString TParsedAccount::AccountLabel() const {
    if (!AccountName.isEmpty() && !AccountID.isEmpty())
        return QStringLiteral("%1 (%2)").arg(AccountName, AccountID);
    // Plain concatenation covers one field alone: only ID 123 gives "123", and neither field gives
    // an empty label.
    return AccountID + AccountName;
}

void TParsedAccount::ApplyBalance(bool FromBeginning, QChar decimal) {
    // Without a given mark, the vote is taken on the balance text itself. ',' is passed when the
    // user's locale uses a comma, and '.' otherwise.
    if (decimal.isNull()) {
        TDecimalMarkVote vote;
        vote.Add(RawBalance);
        decimal = vote.Decide(QLocale().decimalPoint() == u"," ? QLatin1Char(',') : QLatin1Char('.'));
    }
    const statement_amount::TAmount raw = statement_amount::Read(RawBalance, decimal);
    // A blank or unreadable RawBalance keeps whatever Balance already held.
    if (!RawBalance.trimmed().isEmpty() && raw.Status == statement_amount::asOk)
        Balance = raw.Value;
    double running = Balance;
    // FromBeginning treats Balance as the opening balance, and each row gets the balance after it:
    // 100 with amounts 10 and -30 gives 110, then 80. Otherwise Balance is the closing balance and
    // the walk runs backwards: the last row (-30) gets 100 and the row before it gets 130.
    if (FromBeginning) {
        for (TParsedTransaction* T : FSlots) {
            if (!T)
                continue;
            running += T->Amount();
            T->SetBalance(running);
        }
    } else {
        for (auto it = FSlots.rbegin(); it != FSlots.rend(); ++it) {
            if (!*it)
                continue;
            (*it)->SetBalance(running);
            running -= (*it)->Amount();
        }
    }
}

void TParsedAccount::PopulateSecurities(const TSecurityList& securities) {
    for (TParsedTransaction* T : FSlots)
        if (T)
            T->PopulateSecurity(securities);
}

// Matching is by uppercase substring, and groups are tried in order so the first hit wins. "CREDIT
// UNION CREDIT CARD" is atBank because the bank words come first, and "SAVINGS" matches through
// "SAVING".
quint8 TParsedAccount::GetAccountType(const QString& text) {
    const QString s = text.toUpper();
    const auto any = [&s](std::initializer_list<const char16_t*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&s](const char16_t* w) { return s.contains(QStringView(w)); });
    };
    if (any({u"DEBIT", u"BANK", u"CREDIT UNION", u"CHECKING", u"CHEQUING", u"SAVING"}))
        return atBank;
    if (any({u"CREDIT LINE"}))
        return atCreditLine;
    if (any({u"INVESTMENT", u"INVST"}))
        return atInvestment;
    if (any({u"VISA", u"MASTER", u"AMERICAN EXPRESS", u"CREDIT CARD"}))
        return atCreditCard;
    return atNone;
}
