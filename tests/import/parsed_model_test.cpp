/*
 * Tests the parsed import model: the texts a TParsedTransaction derives from its fields, its split
 * amounts and touched flag, the label, type, date range and running balances of a TParsedAccount,
 * and how TImportContext shares accounts. Accounts come from a context, and transactions join them
 * through TParsedTransaction::Create or TParsedAccount::AddTransaction. The tests show that an
 * account lives only while a caller or one of its transactions holds it, and that the context's
 * registry drops it once it dies. Each test builds its own context, so no state carries over from
 * one test to the next.
 */
#include "import_test_util.h"

#include "import/import_context.h"
#include "import/parsed_model.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Notes joins the non-empty fields with ": " in the order category, payee, memo, then "Ch: " and
// the check number. For the first row that gives "Food: SHOP: Groceries: Ch: 101".
// NotesWithoutCategory keeps only payee and memo, so the check number is dropped too. Empty fields
// leave no stray separators, and all-empty input gives an empty text.
TEST(ParsedTransaction, NotesJoinCategoryPayeeMemoAndCheckNumber) {
    const struct {
        const char *memo, *payee, *category, *check, *notes, *withoutCategory;
    } cases[] = {
        {"Groceries", "SHOP", "Food", "101", "Food: SHOP: Groceries: Ch: 101", "SHOP: Groceries"},
        {"", "SHOP", "", "7", "SHOP: Ch: 7", "SHOP"},
        {"", "", "", "7", "Ch: 7", ""},
        {"", "", "", "", "", ""},
        {"Rent", "", "Home", "", "Home: Rent", "Rent"},
    };
    for (const auto& c : cases) {
        TParsedTransaction T;
        T.SetMemo(QString::fromUtf8(c.memo));
        T.SetPayee(QString::fromUtf8(c.payee));
        T.SetRawCategory(QString::fromUtf8(c.category));
        T.SetCheckNum(QString::fromUtf8(c.check));
        EXPECT_EQ(T.Notes(), QString::fromUtf8(c.notes));
        EXPECT_EQ(T.NotesWithoutCategory(), QString::fromUtf8(c.withoutCategory));
    }
}

// AccountLabel is "name (id)" when both are set, otherwise whichever one is set, otherwise empty.
// GetAccountType picks a type from words in free text: "Credit Union Savings" is a bank and "My
// Credit Line" a credit line, while "Line of credit" matches no type.
TEST(ParsedAccount, LabelAndTypeFromText) {
    const struct {
        const char *name, *id, *label;
    } labels[] = {{"Checking", "12345", "Checking (12345)"}, {"", "12345", "12345"}, {"Checking", "", "Checking"}, {"", "", ""}};
    for (const auto& c : labels) {
        TParsedAccount A(QStringLiteral("f.ofx"));
        A.AccountName = QString::fromUtf8(c.name);
        A.AccountID = QString::fromUtf8(c.id);
        EXPECT_EQ(A.AccountLabel(), QString::fromUtf8(c.label));
    }
    const struct {
        const char* text;
        quint8 type;
    } types[] = {{"Visa Gold", atCreditCard}, {"Credit Union Savings", atBank}, {"Savings", atBank},
                 {"My Credit Line", atCreditLine}, {"Line of credit", atNone}, {"Investment", atInvestment}};
    for (const auto& c : types)
        EXPECT_EQ(TParsedAccount::GetAccountType(QString::fromUtf8(c.text)), c.type) << c.text;
}

TEST(ParsedTransaction, SplitsTouchAndSplitAmount) {
    TParsedTransaction T;
    EXPECT_FALSE(T.isTouched());
    // A null split is refused with -1, and each accepted split returns its index counted from 0.
    EXPECT_EQ(T.AddSplitTransaction(nullptr), -1);
    EXPECT_EQ(T.AddSplitTransaction(std::make_shared<TParsedTransaction>()), 0);
    EXPECT_EQ(T.AddSplitTransaction(std::make_shared<TParsedTransaction>()), 1);
    // Writing an amount marks the record as touched. A plain record's SplitAmount is its signed
    // amount with money out negative, so 12.5 out gives -12.5.
    T.SetAmountOut(12.5);
    EXPECT_TRUE(T.isTouched());
    EXPECT_EQ(T.SplitAmount(), -12.5);
    T.SetSplitAmount(4);
    T.SetSplitParent(true);
    EXPECT_EQ(T.SplitAmount(), 0); // a parent gives 0 whatever was written
    TParsedTransaction part;
    // A split part reports the split amount written to it, unlike a parent.
    part.SetSplitPart(true);
    part.SetSplitAmount(-3);
    EXPECT_EQ(part.SplitAmount(), -3);
    T.SetNotTouched();
    EXPECT_FALSE(T.isTouched());
    // Balance is bookkeeping, not content.
    T.SetBalance(5);
    EXPECT_FALSE(T.isTouched());
}

// Each Create attaches a transaction to the account, and each SetDate widens the account's range.
// The range is worked out again when a transaction leaves. Dates of 4, 1 and 9 March give a range
// of 1 to 9; dropping b makes 4 the minimum, and removing c makes 4 the maximum as well.
TEST(ParsedAccount, DateRangeFollowsTheTransactions) {
    TImportContext context;
    auto account = context.CreateAccount(QStringLiteral("f.qif"));
    auto a = TParsedTransaction::Create(account);
    a->SetDate(QDate(2011, 3, 4));
    EXPECT_EQ(account->MinDate(), QDate(2011, 3, 4));
    EXPECT_EQ(account->MaxDate(), QDate(2011, 3, 4));
    auto b = TParsedTransaction::Create(account);
    b->SetDate(QDate(2011, 3, 1));
    auto c = TParsedTransaction::Create(account);
    c->SetDate(QDate(2011, 3, 9));
    EXPECT_EQ(account->MinDate(), QDate(2011, 3, 1));
    EXPECT_EQ(account->MaxDate(), QDate(2011, 3, 9));
    TParsedAccount::AddTransaction(account, b.get()); // already there: unchanged
    EXPECT_EQ(account->TransactionCount(), 3);
    b.reset(); // the earliest leaves
    EXPECT_EQ(account->MinDate(), QDate(2011, 3, 4));
    // RemoveTransaction also clears the transaction's link back to the account.
    account->RemoveTransaction(c.get());
    EXPECT_EQ(c->Account(), nullptr);
    EXPECT_EQ(account->MaxDate(), QDate(2011, 3, 4));
    EXPECT_EQ(account->Transactions(), QList<TParsedTransaction*>{a.get()});
}

TEST(ParsedAccount, ApplyBalanceBackwardsAndForwards) {
    TImportContext context;
    auto account = context.CreateAccount(QStringLiteral("f.ofx"));
    auto a = TParsedTransaction::Create(account);
    a->SetAmountIn(30);
    auto b = TParsedTransaction::Create(account);
    b->SetAmountOut(10);
    account->RawBalance = QStringLiteral("100.00");
    // With false, the raw balance is the one after the last transaction, and balances run
    // backwards from it. b, the last transaction, gets 100, and a gets 100 minus b's -10, which is
    // 110.
    account->ApplyBalance(false);
    EXPECT_EQ(account->Balance, 100);
    EXPECT_EQ(a->Balance(), 110);
    EXPECT_EQ(b->Balance(), 100);
    account->RawBalance = QStringLiteral("no number");
    account->ApplyBalance(true); // balance unchanged, taken as the opening balance
    EXPECT_EQ(account->Balance, 100);
    // With 100 as the opening balance, a gives 100 + 30 = 130 and then b gives 130 - 10 = 120.
    EXPECT_EQ(a->Balance(), 130);
    EXPECT_EQ(b->Balance(), 120);
}

// AssignAccount finds or creates an account keyed by account name and file, so the same name in
// another file gets a separate account. The registry does not keep accounts alive: its size falls
// as the last holder of each account goes.
TEST(ImportContext, AccountsAreSharedByNameAndFileAndLiveWithTheirTransactions) {
    TImportContext context;
    auto t1 = std::make_shared<TParsedTransaction>();
    auto t2 = std::make_shared<TParsedTransaction>();
    auto t3 = std::make_shared<TParsedTransaction>();
    auto a1 = context.AssignAccount(t1.get(), QStringLiteral("Checking"), QStringLiteral("a.qif"));
    auto a2 = context.AssignAccount(t2.get(), QStringLiteral("Checking"), QStringLiteral("a.qif"));
    auto a3 = context.AssignAccount(t3.get(), QStringLiteral("Checking"), QStringLiteral("b.qif"));
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, a3);
    EXPECT_EQ(t1->AccountName(), QStringLiteral("Checking"));
    EXPECT_EQ(context.AssignAccount(t1.get(), QStringLiteral("Other"), QString()), a1); // keeps its account
    EXPECT_EQ(context.Accounts().size(), 2);

    a1.reset();
    a2.reset();
    a3.reset();
    t3.reset(); // the last transaction of b.qif: its account dies and leaves the registry
    EXPECT_EQ(context.Accounts().size(), 1);
    t1.reset();
    t2.reset();
    EXPECT_TRUE(context.Accounts().isEmpty());

    // Two contexts never share accounts or securities.
    TImportContext other;
    // Securities is a per-context map from security ID to security name.
    other.Securities().insert(QStringLiteral("123"), QStringLiteral("Acme"));
    EXPECT_TRUE(context.Securities().isEmpty());
}

// PopulateSecurity looks the transaction's security ID up in the map, and Security() formats the
// result as "name (id)". An unknown ID leaves the name empty. A transaction with no account gives
// an empty account name and a balance of 0.
TEST(ParsedTransaction, SecurityAndAccountFields) {
    TImportContext context;
    context.Securities().insert(QStringLiteral("123456789"), QStringLiteral("Acme Development"));
    auto account = context.CreateAccount(QStringLiteral("f.ofx"));
    account->AccountRawType = QStringLiteral("Investment");
    auto T = TParsedTransaction::Create(account);
    T->SetSecurityID(QStringLiteral("123456789"));
    T->PopulateSecurity(context.Securities());
    EXPECT_EQ(T->SecurityName(), QStringLiteral("Acme Development"));
    EXPECT_EQ(T->Security(), QStringLiteral("Acme Development (123456789)"));
    EXPECT_EQ(T->AccountName(), QStringLiteral("Investment")); // the raw type when the name is empty
    EXPECT_EQ(T->FileName(), QStringLiteral("f.ofx"));
    T->SetSecurityID(QStringLiteral("unknown"));
    T->PopulateSecurity(context.Securities());
    EXPECT_EQ(T->SecurityName(), QString());
    TParsedTransaction loose;
    EXPECT_EQ(loose.AccountName(), QString());
    EXPECT_EQ(loose.AccountBalance(), 0);
}

// Negative and large values read back unchanged. Dates also round-trip, including Julian days
// beyond the qint32 range and the null date, and a new record starts with an invalid date.
TEST(ParsedTransaction, SlotsAndFarDatesKeepTheirValues) {
    TParsedTransaction T;
    T.SetId(-7);
    T.SetCategory(123456);
    T.SetTransactionType(300);
    T.SetAlreadyAdded(-1);
    EXPECT_EQ(T.Id(), -7);
    EXPECT_EQ(T.Category(), 123456);
    EXPECT_EQ(T.TransactionType(), 300);
    EXPECT_EQ(T.AlreadyAdded(), -1);
    EXPECT_FALSE(T.Date().isValid());
    for (const QDate& date : {QDate(2011, 3, 4), QDate(1, 1, 1), QDate(-4713, 1, 2), QDate(9999, 12, 31),
                              QDate::fromJulianDay(std::numeric_limits<qint32>::max() + qint64(10)),
                              QDate::fromJulianDay(std::numeric_limits<qint32>::min() - qint64(10)), QDate()}) {
        T.SetDate(date);
        EXPECT_EQ(T.Date(), date) << date.toJulianDay();
    }
}

TEST(ParsedTransaction, EmptyInvestmentTextsLeaveAPlainRecordPlain) {
    TParsedTransaction T;
    T.SetInvestmentAction(QString());
    EXPECT_TRUE(T.isTouched()); // writing is touching, even when nothing is written
    EXPECT_EQ(T.InvestmentAction(), QString());
    // An address can be read, extended and written back.
    T.SetAddress(QStringLiteral("1 Main St"));
    T.SetAddress(T.Address() + QStringLiteral(", Springfield"));
    EXPECT_EQ(T.Address(), QStringLiteral("1 Main St, Springfield"));
}

TEST(ParsedAccount, LivesExactlyAsLongAsSomeoneHoldsItOrAnyOfItsTransactions) {
    TImportContext context;
    std::weak_ptr<TParsedAccount> watch;
    TParsedTransactionPtr a;
    TParsedTransactionPtr b;
    {
        auto account = context.CreateAccount(QStringLiteral("f.qif"));
        watch = account;
        a = TParsedTransaction::Create(account);
        b = TParsedTransaction::Create(account);
    }
    ASSERT_FALSE(watch.expired()); // held by its transactions alone
    EXPECT_EQ(a->AccountPtr(), watch.lock());
    a.reset();
    EXPECT_FALSE(watch.expired());
    // Moving the last transaction elsewhere lets the first account go.
    auto other = context.CreateAccount(QStringLiteral("g.qif"));
    TParsedAccount::AddTransaction(other, b.get());
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(b->Account(), other.get());
    // Once the caller drops other, b is its only holder, and FileName still reads the file name
    // through it.
    other.reset();
    EXPECT_EQ(b->FileName(), QStringLiteral("g.qif"));
    EXPECT_EQ(context.Accounts().size(), 1);
    b->Account()->RemoveTransaction(b.get()); // its last holder: the account dies here
    EXPECT_EQ(b->Account(), nullptr);
    EXPECT_EQ(b->AccountPtr(), nullptr);
    EXPECT_TRUE(context.Accounts().isEmpty());
}

} // namespace
