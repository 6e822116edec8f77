/*
 * Tests how statement rows parsed from a file become budget transactions. TStatementImport::Wrap
 * picks a category, a transaction type and notes for one row. An import object's Prepare marks
 * each row New, Duplicate or Skipped, and Store then writes the New ones. The fixture makes an
 * expense category Food and an income category Salary and learns the patterns shop and acme for
 * them. Parsed builds rows on one account, each with the memo text memo. Duplicates are judged
 * against rows stored by an earlier import and against earlier rows of the same file.
 */
#include "budget_fixture.h"
#include "cli/statement_import.h"
#include "import/import_context.h"

#include <gtest/gtest.h>

namespace {

class StatementImport : public BudgetTest {
protected:
    void SetUp() override {
        BudgetTest::SetUp();
        food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
        salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
        dm->LearnImportPattern(QStringLiteral("shop"), food);
        dm->LearnImportPattern(QStringLiteral("acme"), salary);
    }

    // Creates the account t.qif on first use unless a test has already set one. A positive amount
    // becomes inflow and anything else an outflow with its sign flipped: -10 is an outflow of 10,
    // and 0 an outflow of 0.
    TParsedTransactionPtr Parsed(const QString& payee, const QString& category, double amount,
                                 const QString& reference = QString(), const QDate& date = QDate(2024, 3, 1)) {
        if (!account)
            account = context.CreateAccount(QStringLiteral("t.qif"));
        auto T = TParsedTransaction::Create(account);
        T->SetDate(date);
        T->SetPayee(payee);
        T->SetMemo(QStringLiteral("memo"));
        T->SetRawCategory(category);
        (amount > 0 ? T->SetAmountIn(amount) : T->SetAmountOut(-amount));
        T->SetReference(reference);
        return T;
    }

    TImportContext context;
    TParsedAccountPtr account;
    int food = 0;
    int salary = 0;
};

} // namespace

TEST_F(StatementImport, CategoryByNameThenByPatternAndTypeFromCategoryAndSign) {
    const struct {
        const char* payee;
        const char* category;
        double amount;
        const char* wantCategory;
        int wantType;
        const char* wantNotes;
    } cases[] = {
        {"Corner Shop", " FOOD ", -10, "Food", ttExpense, "Corner Shop: memo"},      // by name, blanks and case aside
        {"Corner Shop", "", -10, "Food", ttExpense, "Corner Shop: memo"},            // by pattern
        {"Corner Shop", "", 3, "Food", ttRefund, "Corner Shop: memo"},               // money back on an expense
        {"ACME payroll", "", 2000, "Salary", ttIncome, "ACME payroll: memo"},        // pattern, income category
        {"Corner Shop", "Salary", 50, "Salary", ttIncome, "Corner Shop: memo"},      // the name wins over the pattern
        {"Cinema", "Fun", -8, "", ttExpense, "Fun: Cinema: memo"},                   // unknown name keeps it in the notes
        {"Lottery", "", 100, "", ttIncome, "Lottery: memo"},                         // nothing known: by sign
        {"Nobody", "Fun", 0, "", ttExpense, "Fun: Nobody: memo"},                    // no amount counts as expense
    };
    for (const auto& c : cases) {
        const auto T = TStatementImport::Wrap(*dm, Parsed(QString::fromLatin1(c.payee), QString::fromLatin1(c.category),
                                                          c.amount));
        const std::string name = std::string(c.payee) + " / " + c.category;
        EXPECT_EQ(dm->GetCategoryNameById(0, T->Category), QString::fromLatin1(c.wantCategory)) << name;
        // The type follows the category when one is found (income for Salary; expense or refund
        // for Food, by sign) and follows the sign alone otherwise.
        EXPECT_EQ(T->TransactionType, c.wantType) << name;
        // Notes join payee and memo with a colon and a space; an unknown category name goes in
        // front, as in Fun: Cinema: memo.
        EXPECT_EQ(T->Notes, QString::fromLatin1(c.wantNotes)) << name;
        EXPECT_EQ(T->AccountType, atNone) << name;
        EXPECT_TRUE(T->ParsedTransaction) << name;
    }
}

TEST_F(StatementImport, DuplicatesAreTheSameLineStoredBeforeOrEarlierInTheFile) {
    const QString longReference = QString(70, u'R');
    // Stores A with reference R1 and B with a 70-character reference, so the second import has
    // rows to match against.
    TStatementImport first(*dm);
    first.Prepare({Parsed(QStringLiteral("A"), QString(), -1, QStringLiteral("R1")),
                   Parsed(QStringLiteral("B"), QString(), -2, longReference)});
    EXPECT_EQ(first.Store(), 2);

    TStatementImport import(*dm);
    import.Prepare({
        Parsed(QStringLiteral("A"), QString(), -1, QStringLiteral(" R1 ")),                       // stored before
        Parsed(QStringLiteral("B"), QString(), -2, longReference + QStringLiteral("tail")),       // stored cut to 63
        Parsed(QStringLiteral("A"), QString(), -1.5, QStringLiteral("R1")),                       // other amount
        Parsed(QStringLiteral("A"), QString(), -1, QStringLiteral("R1"), QDate(2024, 3, 2)),      // other date
        Parsed(QStringLiteral("C"), QString(), -3, QStringLiteral("R2")),                         // new
        Parsed(QStringLiteral("C"), QString(), -3, QStringLiteral("R2")),                         // repeated in the file
        Parsed(QStringLiteral("D"), QString(), -4),                                               // no reference: new
        Parsed(QStringLiteral("D"), QString(), -4),                                               // and again new
        Parsed(QStringLiteral("E"), QString(), -5, QStringLiteral("R3"), QDate()),                // no date
    });
    const TImportStatus n = TImportStatus::New, d = TImportStatus::Duplicate, s = TImportStatus::Skipped;
    // The first two match stored rows once the reference is trimmed or cut. The next two differ in
    // amount or date. C is new and then repeated. Both D rows lack a reference and so never match,
    // and E, having no date, is skipped.
    const std::vector<TImportStatus> want = {d, d, n, n, n, d, n, n, s};
    ASSERT_EQ(import.Rows().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(import.Rows()[i].Status, want[i]) << "row " << i;
    // Five rows are New, and none of their payees A, C or D matches a learned pattern, giving five
    // uncategorised rows.
    EXPECT_EQ(import.Uncategorised(), 5);
    EXPECT_EQ(import.Store(), 5);
    // 2 rows from the first import plus 5 New rows from this one gives 7.
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 7);
}

TEST_F(StatementImport, CardPaymentsAreLeftOutLikeTheWindowLeavesThemUnticked) {
    // Setting the account first makes Parsed use this credit card account instead of creating
    // t.qif.
    account = context.CreateAccount(QStringLiteral("card.ofx"));
    account->AccountType = atCreditCard;
    TStatementImport import(*dm);
    import.Prepare({Parsed(QStringLiteral("Payment - thank you"), QString(), 100),
                    Parsed(QStringLiteral("Shop"), QString(), -10)});
    // On a credit card account the incoming payment row is Skipped, while the purchase stays New.
    EXPECT_EQ(import.Rows()[0].Status, TImportStatus::Skipped);
    EXPECT_EQ(import.Rows()[1].Status, TImportStatus::New);
    EXPECT_EQ(import.Count(TImportStatus::Skipped), 1);
}
