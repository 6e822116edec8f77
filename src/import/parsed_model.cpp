#include "parsed_model.h"

#include "app/utilities.h"

#include <algorithm>

// ---- TParsedTransaction ----------------------------------------------------------------------

TParsedTransaction::~TParsedTransaction() {
    if (FAccount)
        FAccount->Detach(this);
}

TParsedTransactionPtr TParsedTransaction::Create(const TParsedAccountPtr& anAccount) {
    auto T = std::make_shared<TParsedTransaction>();
    if (anAccount)
        TParsedAccount::AddTransaction(anAccount, T.get());
    return T;
}

TParsedTransaction::TExtra& TParsedTransaction::Extra() {
    if (!FExtra)
        FExtra = std::make_unique<TExtra>();
    return *FExtra;
}

#define QF_SETTER(Name, Type, Field)                                                                                   \
    void TParsedTransaction::Set##Name(Type value) {                                                                   \
        Field = value;                                                                                                 \
        FTouched = true;                                                                                               \
    }
#define QF_EXTRA(Name, Type, Ret, Empty)                                                                               \
    Ret TParsedTransaction::Name() const { return FExtra ? FExtra->Name : Empty; }                                     \
    void TParsedTransaction::Set##Name(Type value) {                                                                   \
        Extra().Name = value;                                                                                          \
        FTouched = true;                                                                                               \
    }

QF_SETTER(Row, int, FRow)
QF_SETTER(Id, int, FId)
QF_SETTER(TransactionType, int, FTransactionType)
QF_SETTER(AmountIn, double, FAmountIn)
QF_SETTER(AmountOut, double, FAmountOut)
QF_SETTER(Category, int, FCategory)
QF_SETTER(RawCategory, const QString&, FRawCategory)
QF_SETTER(Memo, const QString&, FMemo)
QF_SETTER(Payee, const QString&, FPayee)
QF_SETTER(Reference, const QString&, FReference)
QF_SETTER(CheckNum, const QString&, FCheckNum)
QF_SETTER(TransType, const QString&, FTransType)
QF_SETTER(AlreadyAdded, int, FAlreadyAdded)
QF_SETTER(SplitPart, bool, FSplitPart)
QF_SETTER(SplitParent, bool, FSplitParent)

QF_EXTRA(Address, const QString&, QString, QString())
QF_EXTRA(Cleared, const QString&, QString, QString())
QF_EXTRA(Reimbursed, const QString&, QString, QString())
QF_EXTRA(InvestmentAction, const QString&, QString, QString())
QF_EXTRA(SecurityName, const QString&, QString, QString())
QF_EXTRA(SecurityID, const QString&, QString, QString())
QF_EXTRA(Price, double, double, 0.0)
QF_EXTRA(Quantity, double, double, 0.0)
QF_EXTRA(Commission, double, double, 0.0)
QF_EXTRA(AmountTransferred, double, double, 0.0)
QF_EXTRA(Fees, double, double, 0.0)
QF_EXTRA(Markup, double, double, 0.0)

#undef QF_SETTER
#undef QF_EXTRA

void TParsedTransaction::SetBalance(double value) { FBalance = value; }

void TParsedTransaction::SetDate(const QDate& value) {
    FDate = value;
    FTouched = true;
    if (FAccount)
        FAccount->UpdateMinMaxDateForTransaction(this);
}

double TParsedTransaction::SplitAmount() const {
    if (FSplitParent)
        return 0;
    if (FSplitPart)
        return FExtra ? FExtra->SplitAmount : 0;
    return Amount();
}

void TParsedTransaction::SetSplitAmount(double value) {
    Extra().SplitAmount = value;
    FTouched = true;
}

const std::vector<TParsedTransactionPtr>& TParsedTransaction::Split() const {
    static const std::vector<TParsedTransactionPtr> none;
    return FExtra ? FExtra->Split : none;
}

int TParsedTransaction::AddSplitTransaction(const TParsedTransactionPtr& T) {
    if (!T)
        return -1;
    auto& split = Extra().Split;
    split.push_back(T);
    return static_cast<int>(split.size()) - 1;
}

QString TParsedTransaction::NotesWithoutCategory() const {
    QString result;
    QString separator;
    if (!FMemo.isEmpty()) {
        result = FMemo;
        separator = QStringLiteral(": ");
    }
    if (!FPayee.isEmpty())
        result = FPayee + separator + result;
    return result;
}

QString TParsedTransaction::Notes() const {
    QString result = NotesWithoutCategory();
    QString separator = result.isEmpty() ? QString() : QStringLiteral(": ");
    if (!FRawCategory.isEmpty()) {
        result = FRawCategory + separator + result;
        separator = QStringLiteral(": ");
    }
    if (!FCheckNum.isEmpty())
        result = result + separator + QStringLiteral("Ch: ") + FCheckNum;
    return result;
}

QString TParsedTransaction::Security() const {
    const QString name = SecurityName();
    const QString id = SecurityID();
    if (!name.isEmpty() && !id.isEmpty())
        return QStringLiteral("%1 (%2)").arg(name, id);
    return name.isEmpty() ? id : name;
}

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
QString TParsedTransaction::AccountName() const {
    if (!FAccount)
        return {};
    return FAccount->AccountName.isEmpty() ? FAccount->AccountRawType : FAccount->AccountName;
}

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
    // Transactions hold their account alive, so none can still point here; clear defensively.
    for (TParsedTransaction* T : FSlots)
        if (T)
            T->FSlot = -1;
}

QList<TParsedTransaction*> TParsedAccount::Transactions() const {
    QList<TParsedTransaction*> result;
    result.reserve(FLive);
    for (TParsedTransaction* T : FSlots)
        if (T)
            result.append(T);
    return result;
}

void TParsedAccount::AddTransaction(const TParsedAccountPtr& account, TParsedTransaction* T) {
    if (!account || !T || T->FAccount == account)
        return;
    if (T->FAccount)
        T->FAccount->RemoveTransaction(T);
    T->FAccount = account;
    T->FSlot = static_cast<qsizetype>(account->FSlots.size());
    account->FSlots.push_back(T);
    ++account->FLive;
    account->UpdateMinMaxDateForTransaction(T);
}

void TParsedAccount::Detach(TParsedTransaction* T) {
    if (T->FSlot < 0 || T->FSlot >= static_cast<qsizetype>(FSlots.size()) || FSlots[T->FSlot] != T)
        return;
    FSlots[T->FSlot] = nullptr;
    T->FSlot = -1;
    --FLive;
    // Recomputing the range at once would make freeing a large statement quadratic.
    FRangeStale = true;
    const qsizetype holes = static_cast<qsizetype>(FSlots.size()) - FLive;
    if (FLive == 0)
        FSlots.clear();
    else if (holes > 64 && holes > FLive)
        Compact();
}

void TParsedAccount::Compact() {
    qsizetype out = 0;
    for (TParsedTransaction* T : FSlots) {
        if (!T)
            continue;
        T->FSlot = out;
        FSlots[out++] = T;
    }
    FSlots.resize(out);
}

void TParsedAccount::RemoveTransaction(TParsedTransaction* T) {
    if (!T || T->FAccount.get() != this)
        return;
    Detach(T);
    // Releasing the pointer may free this account; touch nothing afterwards.
    TParsedAccountPtr keep = std::move(T->FAccount);
    T->FAccount.reset();
}

void TParsedAccount::UpdateMinMaxDateForTransaction(const TParsedTransaction* T) {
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
    FRangeStale = false;
    for (TParsedTransaction* T : FSlots)
        if (T)
            UpdateMinMaxDateForTransaction(T);
}

QDate TParsedAccount::MinDate() const {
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
    return AccountID + AccountName;
}

void TParsedAccount::ApplyBalance(bool FromBeginning) {
    double raw = 0;
    if (!RawBalance.trimmed().isEmpty() && TryStrToAmount(RawBalance, raw))
        Balance = raw;
    double running = Balance;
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
