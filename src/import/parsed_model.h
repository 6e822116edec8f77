#pragma once

// The common result of every statement reader: the accounts found in a file and their
// transactions. Nothing of it is stored; the import window wraps the transactions into domain
// transactions and shows them for approval.
//
// Ownership: transactions are shared (std::shared_ptr), held by the reader's result and later by
// the domain transaction that wraps them. A transaction keeps its account alive; an account lists
// its live transactions without owning them, and a transaction leaves that list when it dies. An
// account whose last transaction is gone dies with it and so leaves the registry of its
// TImportContext, which only observes accounts.
//
// Size: a large statement is hundreds of thousands of transactions, so a plain bank record is
// kept small: its texts are UTF-8 in one block (converted when read), the fields that only
// investment records, addresses and splits use live in a block of their own, and the account is
// held by a plain pointer while the account keeps itself alive for as long as it lists anyone.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include "import/packed_text.h"

#include <limits>
#include <memory>
#include <vector>

struct TParsedAccount;
struct TParsedTransaction;

using TParsedTransactionPtr = std::shared_ptr<TParsedTransaction>;
using TParsedAccountPtr = std::shared_ptr<TParsedAccount>;

// Security identifier -> security name, filled from an OFX file's security list.
using TSecurityList = QHash<QString, QString>;

// Account type codes.
inline constexpr quint8 atNone = 0;
inline constexpr quint8 atBank = 1;
inline constexpr quint8 atCreditCard = 2;
inline constexpr quint8 atCash = 3;
inline constexpr quint8 atInvestment = 4;
inline constexpr quint8 atOtherAsset = 5;
inline constexpr quint8 atOtherLiability = 6;
inline constexpr quint8 atCreditLine = 7;
inline constexpr quint8 atSavings = 8;

struct TParsedTransaction {
public:
    TParsedTransaction() = default;
    ~TParsedTransaction();
    TParsedTransaction(const TParsedTransaction&) = delete;
    TParsedTransaction& operator=(const TParsedTransaction&) = delete;

    // A new transaction attached to anAccount (when one is given).
    static TParsedTransactionPtr Create(const TParsedAccountPtr& anAccount = {});

    int Row() const { return FRow; }
    void SetRow(int value);
    int Id() const;
    void SetId(int value);
    QDate Date() const;
    void SetDate(const QDate& value); // also widens the account's date range
    int TransactionType() const { return FTransactionType; }
    void SetTransactionType(int value);
    double AmountIn() const { return FAmountIn; }
    void SetAmountIn(double value);
    double AmountOut() const { return FAmountOut; }
    void SetAmountOut(double value);
    int Category() const;
    void SetCategory(int value);
    QString RawCategory() const { return FText.Get(txRawCategory); }
    void SetRawCategory(const QString& value);
    QString Memo() const { return FText.Get(txMemo); }
    void SetMemo(const QString& value);
    QString Payee() const { return FText.Get(txPayee); }
    void SetPayee(const QString& value);
    QString Reference() const { return FText.Get(txReference); }
    void SetReference(const QString& value);
    QString CheckNum() const { return FText.Get(txCheckNum); }
    void SetCheckNum(const QString& value);
    QString TransType() const { return FText.Get(txTransType); }
    void SetTransType(const QString& value);
    int AlreadyAdded() const { return FAlreadyAdded; }
    void SetAlreadyAdded(int value);
    TParsedAccount* Account() const { return FAccount; }
    TParsedAccountPtr AccountPtr() const;
    double Balance() const { return FBalance; }
    void SetBalance(double value);

    // Fields the readers leave empty in a plain bank record; they live in a block of their own.
    QString Address() const;
    void SetAddress(const QString& value);
    QString Cleared() const;
    void SetCleared(const QString& value);
    QString Reimbursed() const;
    void SetReimbursed(const QString& value);
    QString InvestmentAction() const;
    void SetInvestmentAction(const QString& value);
    QString SecurityName() const;
    void SetSecurityName(const QString& value);
    QString SecurityID() const;
    void SetSecurityID(const QString& value);
    double Price() const;
    void SetPrice(double value);
    double Quantity() const;
    void SetQuantity(double value);
    double Commission() const;
    void SetCommission(double value);
    double AmountTransferred() const;
    void SetAmountTransferred(double value);
    double Fees() const;
    void SetFees(double value);
    double Markup() const;
    void SetMarkup(double value);
    bool SplitPart() const { return FFlags & kSplitPart; }
    void SetSplitPart(bool value);
    bool SplitParent() const { return FFlags & kSplitParent; }
    void SetSplitParent(bool value);
    // 0 for a split parent, the stored value for a split part, Amount otherwise.
    double SplitAmount() const;
    void SetSplitAmount(double value);
    const std::vector<TParsedTransactionPtr>& Split() const;
    int AddSplitTransaction(const TParsedTransactionPtr& T); // index, or -1 without T

    bool isTouched() const { return FFlags & kTouched; }
    void SetNotTouched() { FFlags &= ~kTouched; }

    double Amount() const { return FAmountIn - FAmountOut; }
    QString Notes() const;
    QString NotesWithoutCategory() const;
    QString Security() const;

    // From the account; empty or 0 without one.
    QString FileName() const;
    QString AccountID() const;
    QString BankID() const;
    QString AccountRawType() const;
    quint8 AccountType() const;
    QString Currency() const;
    QString IntuBID() const;
    QString FinancialOrganization() const;
    QString FinancialOrganizationID() const;
    double AccountBalance() const;
    QString AccountName() const; // the account's name, or its raw type when the name is empty

    // SecurityName from the list by SecurityID (empty when unknown).
    void PopulateSecurity(const TSecurityList& securities);

private:
    friend struct TParsedAccount;
    // Positions in FText. A reference that is the tail of the memo is stored once, so Reference
    // follows Memo.
    enum : int { txMemo, txReference, txPayee, txRawCategory, txCheckNum, txTransType, txCount };
    enum : int { xtAddress, xtCleared, xtReimbursed, xtInvestmentAction, xtSecurityName, xtSecurityID, xtCount };
    enum : quint8 { kTouched = 1, kSplitPart = 2, kSplitParent = 4 };
    // FDay when there is no date, or when the date is too far out for 32 bits (then it is in Extra).
    static constexpr qint32 kNoDay = std::numeric_limits<qint32>::min();
    static constexpr qint32 kFarDay = kNoDay + 1;

    struct TExtra {
        TPackedText<xtCount> Text;
        double Price = 0, Quantity = 0, Commission = 0, AmountTransferred = 0, SplitAmount = 0, Fees = 0, Markup = 0;
        int Id = 0;
        int Category = 0;
        QDate FarDate;
        std::vector<TParsedTransactionPtr> Split;
    };
    TExtra& Extra();
    void SetText(int index, const QString& value);
    void SetExtraText(int index, const QString& value);
    QString ExtraText(int index) const { return FExtra ? FExtra->Text.Get(index) : QString(); }

    TParsedAccount* FAccount = nullptr;
    TPackedText<txCount> FText;
    std::unique_ptr<TExtra> FExtra;
    double FAmountIn = 0;
    double FAmountOut = 0;
    double FBalance = 0;
    qint32 FRow = 0;
    qint32 FDay = kNoDay;
    qint32 FSlot = -1; // position in the account's slot list
    qint32 FTransactionType = 0;
    qint32 FAlreadyAdded = 0;
    quint8 FFlags = 0;
};

struct TParsedAccount : public std::enable_shared_from_this<TParsedAccount> {
public:
    explicit TParsedAccount(const QString& aFileName) : FFileName(aFileName) {}
    ~TParsedAccount();
    TParsedAccount(const TParsedAccount&) = delete;
    TParsedAccount& operator=(const TParsedAccount&) = delete;

    QDate MinDate() const;
    QDate MaxDate() const;

    QString AccountName;
    QString BankID;
    QString AccountID;
    QString AccountRawType;
    quint8 AccountType = atNone;
    QString Currency;
    QString RawBalance;
    double Balance = 0;
    QString IntuBID;
    QString FinancialOrganization;
    QString FinancialOrganizationID;
    QString FileName() const { return FFileName; }

    // The live transactions in the order they were added.
    QList<TParsedTransaction*> Transactions() const;
    int TransactionCount() const { return static_cast<int>(FLive); }
    bool HasTransactions() const { return FLive > 0; }

    // Attaches T (taking it from any other account); nothing happens when T is already here.
    static void AddTransaction(const TParsedAccountPtr& account, TParsedTransaction* T);
    // Takes T out of the list; T stays alive but has no account afterwards.
    void RemoveTransaction(TParsedTransaction* T);
    void UpdateMinMaxDateForTransaction(const TParsedTransaction* T);
    void RefreshMinMaxDate();
    // Gives back the spare room of the transaction list once a reader has filled it.
    void Squeeze();

    QString AccountLabel() const;
    // Balance from RawBalance (unchanged when that is no amount, or none inside the amount range),
    // then each transaction's running balance: forwards from an opening balance or backwards from
    // a closing one. `decimal` is the file's decimal mark; null: what RawBalance itself shows, else
    // the regional one.
    void ApplyBalance(bool FromBeginning, QChar decimal = QChar());
    void PopulateSecurities(const TSecurityList& securities);

    static quint8 GetAccountType(const QString& text);

private:
    friend struct TParsedTransaction;
    void Detach(TParsedTransaction* T);
    void Compact();

    QString FFileName;
    std::vector<TParsedTransaction*> FSlots; // null where a transaction has left
    qsizetype FLive = 0;
    // Set while the account lists a transaction: the transactions keep their account alive
    // without a shared pointer each.
    TParsedAccountPtr FSelf;
    mutable QDate FMinDate;
    mutable QDate FMaxDate;
    mutable bool FRangeStale = false;
};
