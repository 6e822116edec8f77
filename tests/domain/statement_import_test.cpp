/*
 * Tests for bank-statement import. Parsed lines from QIF, CSV and OFX accounts are wrapped into
 * transactions with a category and a type, marked New, Duplicate, Skipped or Refused against rows
 * already in the budget file, and stored. Two paths are checked against each other:
 * TStatementImport prepares a whole list and stores it in one commit, and its rows may instead be
 * made on a worker thread through a read connection and adopted; TStatementImportStream takes one
 * row at a time between Begin and Finish. Every test runs on the BudgetTest data module, whose
 * SetUp adds two categories and two learned payee patterns that the category cases rely on. Rows
 * are checked again under the write lock at Store, so a commit by a second data module on the same
 * file is seen.
 */
#include "budget_fixture.h"
#include "domain/statement_import.h"
#include "import/import_context.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

namespace {

// Fixture shared by the batch and stream tests. Parsed fills the member account on first use, and
// a test that calls context.CreateAccount replaces it, so every later Parsed call belongs to the
// new file kind.
class StatementImport : public BudgetTest {
protected:
    // The base SetUp runs first so dm exists before the categories are added. The learned patterns
    // "shop" and "acme" are what give a payee with no category name Food or Salary.
    void SetUp() override {
        BudgetTest::SetUp();
        food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
        salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
        dm->LearnImportPattern(QStringLiteral("shop"), food);
        dm->LearnImportPattern(QStringLiteral("acme"), salary);
    }

    // Builds one parsed line with memo "memo". A positive amount goes in as money in; anything
    // else, zero included, goes out as money out with the sign dropped, so -10 becomes an outflow
    // of 10.
    TParsedTransactionPtr Parsed(const QString& payee, const QString& category, double amount,
                                 const QString& reference = QString(), const QDate& date = QDate(2024, 3, 1)) {
        // Made lazily so a test may set its own account, and with it the file kind, before its
        // first line.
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

    // Owns the parsed accounts that CreateAccount returns. These tests rely on the file name's
    // extension to decide whether a line's reference acts as a bank id: .ofx yes, .qif and .csv
    // no.
    TImportContext context;
    TParsedAccountPtr account;
    // Category ids set in SetUp, compared with the category the import picks.
    int food = 0;
    int salary = 0;
};

} // namespace

// Each case is wrapped alone. The category is found first by raw name, with blanks and case
// ignored, and otherwise by learned payee pattern. The type comes from the category's kind and the
// sign: +3 on the Food expense category is a refund, with no category a positive amount is income,
// and zero counts as an expense. A raw name that is not known goes in front of the notes.
TEST_F(StatementImport, CategoryByNameThenByPatternAndTypeFromCategoryAndSign) {
    const struct {
        const char* payee;
        const char* category;
        double amount;
        const char* wantCategory;
        int wantType;
        const char* wantNotes;
    } cases[] = {
        {"Corner Shop", " FOOD ", -10, "Food", ttExpense, "Corner Shop: memo"}, // by name, blanks and case aside
        {"Corner Shop", "", -10, "Food", ttExpense, "Corner Shop: memo"},       // by pattern
        {"Corner Shop", "", 3, "Food", ttRefund, "Corner Shop: memo"},          // money back on an expense
        {"ACME payroll", "", 2000, "Salary", ttIncome, "ACME payroll: memo"},   // pattern, income category
        {"Corner Shop", "Salary", 50, "Salary", ttIncome, "Corner Shop: memo"}, // the name wins over the pattern
        {"Cinema", "Fun", -8, "", ttExpense, "Fun: Cinema: memo"},              // unknown name keeps it in the notes
        {"Lottery", "", 100, "", ttIncome, "Lottery: memo"},                    // nothing known: by sign
        {"Nobody", "Fun", 0, "", ttExpense, "Fun: Nobody: memo"},               // no amount counts as expense
    };
    for (const auto& c : cases) {
        const auto T = TStatementImport::Wrap(
            *dm, Parsed(QString::fromLatin1(c.payee), QString::fromLatin1(c.category), c.amount));
        const std::string name = std::string(c.payee) + " / " + c.category;
        EXPECT_EQ(dm->GetCategoryNameById(0, T->Category), QString::fromLatin1(c.wantCategory)) << name;
        EXPECT_EQ(T->TransactionType, c.wantType) << name;
        EXPECT_EQ(T->Notes, QString::fromLatin1(c.wantNotes)) << name;
        // Wrapping alone leaves the account type unset in every case, and the parsed line stays
        // attached to the wrapped transaction.
        EXPECT_EQ(T->AccountType, atNone) << name;
        EXPECT_TRUE(T->ParsedTransaction) << name;
    }
}

namespace {

// One statement line as a test writes it.
struct Line {
    const char* payee;
    const char* memo;
    double amount;
    // These defaults match Parsed's, so a case writes only what sets its line apart.
    const char* reference = "";
    QDate date = QDate(2024, 3, 1);
};

// Collects the rows' statuses in order, so a whole import is compared in one vector.
std::vector<TImportStatus> Statuses(const TStatementImport& import) {
    std::vector<TImportStatus> result;
    for (const TImportRow& row : import.Rows())
        result.push_back(row.Status);
    return result;
}

} // namespace

// A line is a duplicate only while an unused stored row stands for it. Repeats inside one file are
// therefore all new, a second file with the same repeats is all duplicates, and a third copy of a
// twice-stored line is new. The batch path and the stream path must give the same statuses and
// leave the same total.
TEST_F(StatementImport, RepeatedLinesAreStoredAndOnlyLinesStoredBeforeAreDuplicates) {
    const TImportStatus n = TImportStatus::New, d = TImportStatus::Duplicate;
    // In the fourth case only " memo " matches, because texts are trimmed before comparing. In the
    // fifth, " FIT-1 " trimmed finds the stored line even though payee and memo differ, while the
    // same id on another day does not.
    const struct {
        const char* name;
        const char* file; // QIF and CSV have no bank id; OFX has one
        std::vector<Line> first, second;
        std::vector<TImportStatus> wantFirst, wantSecond;
    } cases[] = {
        {"two parking tickets of one day",
         "s.qif",
         {{"Parking", "", -2}, {"Parking", "", -2}},
         {{"Parking", "", -2}, {"Parking", "", -2}},
         {n, n},
         {d, d}},
        {"two shops, same day, amount and memo",
         "s.qif",
         {{"Shop A", "Card payment", -9.5, "Card payment"}, {"Shop B", "Card payment", -9.5, "Card payment"}},
         {{"Shop B", "Card payment", -9.5, "Card payment"}, {"Shop A", "Card payment", -9.5, "Card payment"}},
         {n, n},
         {d, d}},
        {"a third copy of a twice-stored line is new",
         "s.csv",
         {{"Bakery", "", -4}, {"Bakery", "", -4}},
         {{"Bakery", "", -4}, {"Bakery", "", -4}, {"Bakery", "", -4}},
         {n, n},
         {d, d, n}},
        {"another day, amount, payee or memo is another line",
         "s.qif",
         {{"Shop", "memo", -1}},
         {{"Shop", "memo", -1, "", QDate(2024, 3, 2)},
          {"Shop", "memo", -1.5},
          {"Shop 2", "memo", -1},
          {"Shop", "memo 2", -1},
          {"Shop", " memo ", -1}},
         {n},
         {n, n, n, n, d}},
        {"a bank id names the line whatever the texts say",
         "s.ofx",
         {{"Shop", "memo", -1, "FIT-1"}},
         {{"Other text", "", -1, " FIT-1 "},
          {"Shop", "memo", -1, "FIT-2"},
          {"Shop", "memo", -1, "FIT-1", QDate(2024, 3, 2)}},
         {n},
         {d, n, n}},
        {"a bank id listed twice in one file is two transactions",
         "s.ofx",
         {{"Coffee", "", -5, "F-3"}, {"Coffee", "", -5, "F-3"}},
         {{"Coffee", "", -5, "F-3"}, {"Coffee", "", -5, "F-3"}},
         {n, n},
         {d, d}},
    };
    // Each case begins from an empty transactions table so that rows from earlier cases cannot be
    // found as duplicates.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("DELETE FROM transactions"));
        // A fresh account per case sets the file kind, and so whether the reference counts as a
        // bank id.
        account = context.CreateAccount(QString::fromLatin1(c.file));
        const auto parse = [&](const std::vector<Line>& lines) {
            std::vector<TParsedTransactionPtr> parsed;
            for (const Line& l : lines) {
                auto T =
                    Parsed(QString::fromLatin1(l.payee), QString(), l.amount, QString::fromLatin1(l.reference), l.date);
                T->SetMemo(QString::fromLatin1(l.memo));
                parsed.push_back(T);
            }
            return parsed;
        };
        TStatementImport first(*dm);
        first.Prepare(parse(c.first));
        EXPECT_EQ(Statuses(first), c.wantFirst);
        // On an empty table every first-file line is new, and Store returns how many rows it
        // wrote.
        EXPECT_EQ(first.Store(), static_cast<int>(c.first.size()));

        TStatementImport second(*dm);
        second.Prepare(parse(c.second));
        EXPECT_EQ(Statuses(second), c.wantSecond);
        // Store's result is compared with the New count taken before it. The statuses are compared
        // again afterwards: storing must not change them.
        const int added = second.Count(TImportStatus::New);
        EXPECT_EQ(second.Store(), added);
        EXPECT_EQ(Statuses(second), c.wantSecond);
        // Total = first-file lines + second-file new lines; in the third-copy case 2 + 1 = 3.
        EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(),
                  static_cast<int>(c.first.size()) + added);

        // The same two imports a row at a time, as the command line makes them.
        Exec(QStringLiteral("DELETE FROM transactions"));
        // The stream replays both files on a cleared table. Each stream is its own import, and
        // Finish returns the number of New rows it stored, which must reach the same table total
        // as the batch path.
        for (const auto& [lines, want] : {std::pair{c.first, c.wantFirst}, std::pair{c.second, c.wantSecond}}) {
            TStatementImportStream stream(*dm, TStatementImportStream::TMode::Store);
            stream.Begin();
            std::vector<TImportStatus> got;
            for (const TParsedTransactionPtr& PT : parse(lines))
                got.push_back(stream.Add(PT).Status);
            EXPECT_EQ(got, want);
            EXPECT_EQ(stream.Finish(), static_cast<int>(std::count(want.begin(), want.end(), TImportStatus::New)));
        }
        EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(),
                  static_cast<int>(c.first.size()) + added);
    }
}

TEST_F(StatementImport, LinesStoredByEarlierVersionsUnderTheirReferenceAreStillFound) {
    // Earlier versions stored a QIF line under the memo's tail as its reference, with the notes of
    // the import window; those rows keep their reference.
    const int food2 = food;
    // Amounts are kept in ten-thousandths: outflow 125000 is the 12.5 of the first line and 20000
    // the 2 of the cinema line. The notes follow the old "payee: memo" form, with an unknown
    // category in front.
    Exec(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid, notes, reference) "
                        "VALUES ('2024-03-01', 0, 125000, %1, 1, 0, 'SHOP XYZ: Card payment:REF7', 'REF7')")
             .arg(food2));
    Exec(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid, notes, reference) "
                        "VALUES ('2024-03-01', 0, 20000, 0, 1, 0, 'Fun: Cinema: Tickets:REF8', 'REF8')"));
    const auto line = [&](const char* payee, const char* memo, const char* category, double amount,
                          const char* reference) {
        auto T =
            Parsed(QString::fromLatin1(payee), QString::fromLatin1(category), amount, QString::fromLatin1(reference));
        T->SetMemo(QString::fromLatin1(memo));
        return T;
    };
    // The first copy takes the old REF7 row and the second finds none left. The cinema line
    // matches because its unknown category "Fun" goes in front of the notes as it was stored. The
    // other shop shares the reference but not the notes.
    TStatementImport import(*dm);
    import.Prepare({
        line("SHOP XYZ", "Card payment:REF7", "", -12.5, "REF7"),   // the stored row
        line("SHOP XYZ", "Card payment:REF7", "", -12.5, "REF7"),   // a second copy: not stored before
        line("Cinema", "Tickets:REF8", "Fun", -2, "REF8"),          // stored with the category in the notes
        line("OTHER SHOP", "Card payment:REF7", "", -12.5, "REF7"), // same reference, other notes
    });
    const TImportStatus n = TImportStatus::New, d = TImportStatus::Duplicate;
    EXPECT_EQ(Statuses(import), (std::vector<TImportStatus>{d, n, d, n}));
    EXPECT_EQ(import.Store(), 2);
    // Only the old row carries the bare reference REF7 afterwards, so the two new rows are stored
    // under another key.
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions WHERE reference = 'REF7'")).toInt(), 1);
}

// Both the current look-up statement and the legacy one must use the reference index and nothing
// else: one plan line, no date index and no walk by primary key.
TEST_F(StatementImport, TheLookUpIsAnIndexSearchOnTheReference) {
    for (const bool legacy : {false, true}) {
        // A value for each parameter the statement names, so it can be prepared and explained.
        const TParams params{{":reference", QStringLiteral("x")},
                             {":tdate", QStringLiteral("2024-03-01")},
                             {":net", qint64(1)},
                             {":last", qint64(5)}};
        auto st = dm->GetDataSet(QStringLiteral("EXPLAIN QUERY PLAN ") + Tdm::StoredLineSql(legacy), params);
        QStringList plan;
        while (st->Step())
            plan << st->Text(st->ColumnCount() - 1);
        const QString text = plan.join(u'\n');
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("SEARCH TABLE transactions USING (COVERING )?INDEX "
                                                                    "reference \\(reference=\\?\\)"))))
            << text.toStdString();
        // Neither the date index (every row of the day) nor a walk of the table by key.
        EXPECT_FALSE(text.contains(QStringLiteral("tdate"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("PRIMARY KEY"))) << text.toStdString();
        EXPECT_EQ(plan.size(), 1) << text.toStdString();
    }
}

// Two data modules on one file each prepare before either stores, so both see three new lines. The
// one that stores second must find all of them already stored.
TEST_F(StatementImport, TwoImportsOfOneFileAtTheSameTimeStoreItOnce) {
    const auto lines = [&] {
        account = context.CreateAccount(QStringLiteral("s.qif"));
        return std::vector<TParsedTransactionPtr>{Parsed(QStringLiteral("Parking"), QString(), -2),
                                                  Parsed(QStringLiteral("Parking"), QString(), -2),
                                                  Parsed(QStringLiteral("Rent"), QString(), -900)};
    };
    // A second program on the same budget file, with its own connection.
    Tdm other(nullptr, dir.filePath(QStringLiteral("other.ini")));
    other.SetCurrentBudgetFile(other.AppendBudgetFile(std::make_unique<TBudgetFile>(fileName, QStringLiteral("o"))));
    other.LoadDatabase();
    ASSERT_TRUE(other.CheckConnection());
    other.LoadCategories();

    TStatementImport mine(*dm);
    TStatementImport theirs(other);
    mine.Prepare(lines());
    theirs.Prepare(lines());
    EXPECT_EQ(mine.Count(TImportStatus::New), 3);
    EXPECT_EQ(theirs.Count(TImportStatus::New), 3);
    EXPECT_EQ(theirs.Store(), 3);
    // The check is made again under the write lock: every line is found stored.
    EXPECT_EQ(mine.Store(), 0);
    // The failed Store leaves the rows re-marked as duplicates, so Count reports what was found
    // under the lock.
    EXPECT_EQ(mine.Count(TImportStatus::Duplicate), 3);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 3);
}

// An amount is refused when it is not a number, when it is infinite, or when its size is above
// 1e13 in either direction. 1e13 itself is accepted and 1e13 + 0.01 is not. A refused row's
// message names the amount.
TEST_F(StatementImport, AmountsOutsideTheRangeAreRefusedAndNeverStored) {
    account = context.CreateAccount(QStringLiteral("s.qif"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<TParsedTransactionPtr> parsed;
    for (const double amount : {1e30, -1e30, 1e20, nan, inf, 10000000000000.01, -12.5, 10000000000000.0}) {
        // Built at zero and then set below: NaN fails every comparison with 0, so it is sent to
        // money in explicitly, and the others go in or out by sign.
        auto T = Parsed(QStringLiteral("Row"), QString(), 0);
        (amount >= 0 || std::isnan(amount) ? T->SetAmountIn(amount) : T->SetAmountOut(-amount));
        parsed.push_back(T);
    }
    TStatementImport import(*dm);
    import.Prepare(parsed);
    const TImportStatus n = TImportStatus::New, r = TImportStatus::Refused;
    EXPECT_EQ(Statuses(import), (std::vector<TImportStatus>{r, r, r, r, r, r, n, n}));
    EXPECT_TRUE(import.Rows()[0].Message.contains(QStringLiteral("1e+30"))) << import.Rows()[0].Message.toStdString();
    EXPECT_EQ(import.Store(), 2);
    // Two rows are stored: 1e13 in, which is 1e17 in ten-thousandths, and 12.5 out, which is
    // 125000. The net is therefore 1e17 - 125000.
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT sum(inflow) - sum(outflow) FROM transactions")).toLongLong(),
              100000000000000000LL - 125000);
}

// On a credit-card account the incoming "Payment - thank you" line is Skipped and the purchase
// stays New.
TEST_F(StatementImport, CardPaymentsAreLeftOutLikeTheWindowLeavesThemUnticked) {
    account = context.CreateAccount(QStringLiteral("card.ofx"));
    account->AccountType = atCreditCard;
    TStatementImport import(*dm);
    import.Prepare({Parsed(QStringLiteral("Payment - thank you"), QString(), 100),
                    Parsed(QStringLiteral("Shop"), QString(), -10)});
    EXPECT_EQ(import.Rows()[0].Status, TImportStatus::Skipped);
    EXPECT_EQ(import.Rows()[1].Status, TImportStatus::New);
    EXPECT_EQ(import.Count(TImportStatus::Skipped), 1);
}

namespace {

// A statement as the command line reads it: a row at a time.
class StatementImportStream : public StatementImport {
protected:
    // Makes a new account per call, so Lines also sets the file kind for every Parsed call after
    // it.
    std::vector<TParsedTransactionPtr> Lines(const QString& file, const std::vector<Line>& lines) {
        account = context.CreateAccount(file);
        std::vector<TParsedTransactionPtr> parsed;
        for (const Line& l : lines) {
            auto T =
                Parsed(QString::fromLatin1(l.payee), QString(), l.amount, QString::fromLatin1(l.reference), l.date);
            T->SetMemo(QString::fromLatin1(l.memo));
            parsed.push_back(T);
        }
        return parsed;
    }
    // Row count as this connection sees it, including rows of its own open write transaction.
    int Stored() { return dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(); }
};

} // namespace

// Rows the stream stored in this import are never matched by its later lines. Of three parkings
// after one stored, the first takes the old row and the other two are new, for 1 + 2 = 3. A third
// run finds all three stored and adds none.
TEST_F(StatementImportStream, RowsTheImportStoredItselfAreNeverTakenForEarlierOnes) {
    const std::vector<Line> once = {{"Parking", "", -2}};
    const std::vector<Line> thrice = {{"Parking", "", -2}, {"Parking", "", -2}, {"Parking", "", -2}};
    const TImportStatus n = TImportStatus::New, d = TImportStatus::Duplicate;
    const struct {
        const std::vector<Line>* lines;
        std::vector<TImportStatus> want;
        int total;
    } imports[] = {{&once, {n}, 1}, {&thrice, {d, n, n}, 3}, {&thrice, {d, d, d}, 3}};
    for (const auto& import : imports) {
        TStatementImportStream stream(*dm, TStatementImportStream::TMode::Store);
        stream.Begin();
        std::vector<TImportStatus> got;
        for (const TParsedTransactionPtr& PT : Lines(QStringLiteral("s.qif"), *import.lines))
            got.push_back(stream.Add(PT).Status);
        EXPECT_EQ(got, import.want);
        stream.Finish();
        EXPECT_EQ(Stored(), import.total);
    }
}

// In both modes, Restart drops everything the first reading did. Neither the rows it stored nor
// the stored rows it used up count for the second reading, so both re-read rows are New although
// the first reading had two copies of one line.
TEST_F(StatementImportStream, ARestartVoidsTheRowsOfTheFirstReading) {
    for (const auto mode : {TStatementImportStream::TMode::Store, TStatementImportStream::TMode::Look}) {
        Exec(QStringLiteral("DELETE FROM transactions"));
        TStatementImportStream stream(*dm, mode);
        stream.Begin();
        // Read first with the wrong date order: two rows, one of them a copy of the other.
        for (const TParsedTransactionPtr& PT :
             Lines(QStringLiteral("s.csv"),
                   {{"Bakery", "", -4, "", QDate(2024, 1, 2)}, {"Bakery", "", -4, "", QDate(2024, 1, 2)}}))
            stream.Add(PT);
        stream.Restart();
        std::vector<TImportStatus> got;
        for (const TParsedTransactionPtr& PT :
             Lines(QStringLiteral("s.csv"),
                   {{"Bakery", "", -4, "", QDate(2024, 2, 1)}, {"Bakery", "", -4, "", QDate(2024, 1, 2)}}))
            got.push_back(stream.Add(PT).Status);
        // Nothing of the first reading counts: not as stored, not as claimed.
        EXPECT_EQ(got, (std::vector<TImportStatus>{TImportStatus::New, TImportStatus::New}));
        EXPECT_EQ(stream.Rows(), 2);
        EXPECT_EQ(stream.Count(TImportStatus::New), 2);
        const bool store = mode == TStatementImportStream::TMode::Store;
        // Look writes nothing, so Finish returns 0 and the table stays empty. Store keeps both
        // rows in the re-read order: by tid, 2024-02-01 and then 2024-01-02.
        EXPECT_EQ(stream.Finish(), store ? 2 : 0);
        EXPECT_EQ(
            dm->GetOne(QStringLiteral("SELECT group_concat(tdate) FROM (SELECT tdate FROM transactions ORDER BY tid)"))
                .toString(),
            store ? QStringLiteral("2024-02-01,2024-01-02") : QString());
    }
}

// Look never writes and leaves the dirty flag alone. A Store stream destroyed without Finish rolls
// its transaction back, leaving no rows and no open transaction.
TEST_F(StatementImportStream, LookingNeverWritesAndLeavingWithoutFinishStoresNothing) {
    const std::vector<Line> lines = {{"Rent", "", -900}, {"Salary", "", 2000}};
    // Cleared first so that a write by either stream would show as dirty.
    dm->SetDirty(false);
    {
        TStatementImportStream look(*dm, TStatementImportStream::TMode::Look);
        look.Begin();
        for (const TParsedTransactionPtr& PT : Lines(QStringLiteral("s.qif"), lines))
            EXPECT_EQ(look.Add(PT).Status, TImportStatus::New);
        EXPECT_EQ(look.Finish(), 0);
    }
    {
        TStatementImportStream store(*dm, TStatementImportStream::TMode::Store);
        store.Begin();
        for (const TParsedTransactionPtr& PT : Lines(QStringLiteral("s.qif"), lines))
            store.Add(PT);
        // no Finish: an import that stopped
    }
    EXPECT_EQ(Stored(), 0);
    EXPECT_FALSE(dm->Connection().InTransaction());
    EXPECT_EQ(dm->Dirty(), false);
}

// A trigger makes the second insert fail. The stream's error reaches the caller, and destroying
// the stream rolls back the first row as well.
TEST_F(StatementImportStream, AFailureWhileStoringStoresNothing) {
    Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON transactions WHEN NEW.notes LIKE 'City%' "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    {
        TStatementImportStream stream(*dm, TStatementImportStream::TMode::Store);
        stream.Begin();
        const auto parsed =
            Lines(QStringLiteral("s.qif"), {{"Rent", "", -900}, {"City Water", "", -80}, {"Shop", "", -5}});
        EXPECT_NO_THROW(stream.Add(parsed[0]));
        EXPECT_THROW(stream.Add(parsed[1]), store::DbError);
        EXPECT_EQ(Stored(), 1); // inside the open write transaction
    }
    // Once the stream has gone out of scope nothing remains, and the connection has left the write
    // transaction.
    EXPECT_EQ(Stored(), 0);
    EXPECT_FALSE(dm->Connection().InTransaction());
}

// The card payment and the line without a date are Skipped, -1e30 is Refused, and the shop and
// cinema are New. Only the cinema lacks a category, since "Corner Shop" fits the learned "shop"
// pattern.
TEST_F(StatementImportStream, RowsAreCountedAsTheCommandLineReportsThem) {
    account = context.CreateAccount(QStringLiteral("card.ofx"));
    account->AccountType = atCreditCard;
    TStatementImportStream stream(*dm, TStatementImportStream::TMode::Store);
    stream.Begin();
    const TImportStatus got[] = {
        stream.Add(Parsed(QStringLiteral("Payment - thank you"), QString(), 100, QStringLiteral("F1"))).Status,
        stream.Add(Parsed(QStringLiteral("Corner Shop"), QString(), -10, QStringLiteral("F2"))).Status,
        stream.Add(Parsed(QStringLiteral("Cinema"), QString(), -8, QStringLiteral("F3"))).Status,
        stream.Add(Parsed(QStringLiteral("Huge"), QString(), -1e30, QStringLiteral("F4"))).Status,
        stream.Add(Parsed(QStringLiteral("No date"), QString(), -1, QStringLiteral("F5"), QDate())).Status,
    };
    const TImportStatus n = TImportStatus::New, s = TImportStatus::Skipped, r = TImportStatus::Refused;
    EXPECT_EQ(std::vector<TImportStatus>(std::begin(got), std::end(got)), (std::vector<TImportStatus>{s, n, n, r, s}));
    EXPECT_EQ(stream.Rows(), 5);
    EXPECT_EQ(stream.Count(TImportStatus::Skipped), 2);
    EXPECT_EQ(stream.Count(TImportStatus::Refused), 1);
    EXPECT_EQ(stream.Uncategorised(), 1); // the shop has its pattern, the cinema none
    EXPECT_EQ(stream.Finish(), 2);
    EXPECT_TRUE(dm->Dirty());
    // Stored outflow is 10 + 8 = 18, which is 180000 in ten-thousandths. Finish has also marked
    // the data module dirty.
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT sum(outflow) FROM transactions")).toLongLong(), 180000);
}

// A row stored by earlier versions under its reader's reference stands for one line of a file, like
// any stored row: of two lines that both fit it, the second is new.
TEST_F(StatementImportStream, ARowStoredTheOldWayStandsForOneLineOnly) {
    // An old-style row: 2 out, notes "A: B", reference REF8.
    Exec(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid, notes, reference) "
                        "VALUES ('2024-03-01', 0, 20000, 0, 1, 0, 'A: B', 'REF8')"));
    TStatementImportStream stream(*dm, TStatementImportStream::TMode::Look);
    stream.Begin();
    auto first = Parsed(QStringLiteral("A"), QString(), -2, QStringLiteral("REF8"));
    first->SetMemo(QStringLiteral("B"));
    auto second = Parsed(QStringLiteral("A: B"), QString(), -2, QStringLiteral("REF8"));
    second->SetMemo(QString());
    // Payee "A" with memo "B" gives notes "A: B" and takes the row. The second line gives the same
    // notes, but the row is already used.
    EXPECT_EQ(stream.Add(first).Status, TImportStatus::Duplicate);
    EXPECT_EQ(stream.Add(second).Status, TImportStatus::New);
    stream.Finish();
}

// The key of a line without a bank id is what earlier imports stored: a digest of date, net amount
// in ten-thousandths, payee, memo and reference, each trimmed, joined by the unit separator.
TEST_F(StatementImport, KeysStayThoseOfEarlierImports) {
    // For a CSV account the key is "qf1:" followed by the unpadded URL-safe Base64 of the SHA-256
    // digest, and ImportKey with skCSV must give the same key.
    account = context.CreateAccount(QStringLiteral("s.csv"));
    for (int i = 0; i < 3; ++i) { // the hash object is reused from line to line
        auto T = Parsed(QStringLiteral(" ALDI %1 ").arg(i), QString(), -12.5, QStringLiteral("R1"), QDate(2024, 3, 1));
        T->SetMemo(QStringLiteral("Card"));
        // The expected digest input: the payee trimmed of its blanks and -12.5 written as -125000,
        // each field separated by the unit separator.
        const QByteArray line = QStringLiteral("2024-03-01\x1f-125000\x1f"
                                               "ALDI %1\x1f"
                                               "Card\x1fR1")
                                    .arg(i)
                                    .toUtf8();
        const QString want =
            QStringLiteral("qf1:") +
            QString::fromLatin1(QCryptographicHash::hash(line, QCryptographicHash::Sha256)
                                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        EXPECT_EQ(TStatementImport::ImportKey(*T), want) << i;
        EXPECT_EQ(TStatementImport::ImportKey(*T, skCSV), want) << i;
    }
    // For an OFX account the key is the trimmed reference itself.
    account = context.CreateAccount(QStringLiteral("s.ofx"));
    EXPECT_EQ(TStatementImport::ImportKey(*Parsed(QStringLiteral("x"), QString(), -1, QStringLiteral(" FIT-9 "))),
              QStringLiteral("FIT-9"));
}

// The window's way of preparing: the rows made on a worker thread through a read connection of its
// own are the rows Prepare makes on the data module's connection.
TEST_F(StatementImport, RowsMadeOnAWorkerWithItsOwnConnectionAreThoseOfPrepare) {
    // Stored before: one line of the statement (a duplicate) and a transaction entered by hand that
    // the rent matches.
    {
        // Storing the corner shop first makes it a duplicate in the statement. The rent of 900
        // entered by hand on the next day is what the Rent line will match.
        TStatementImport first(*dm);
        account = context.CreateAccount(QStringLiteral("s.qif"));
        first.Prepare({Parsed(QStringLiteral("Corner shop"), QString(), -12.5)});
        ASSERT_EQ(first.Store(), 1);
    }
    const int rent = AddTransaction(QDate(2024, 3, 2), ttExpense, 0, 900, 0, QStringLiteral("rent by hand"));
    const auto lines = [&] {
        account = context.CreateAccount(QStringLiteral("s.qif"));
        return std::vector<TParsedTransactionPtr>{Parsed(QStringLiteral("Corner shop"), QString(), -12.5),
                                                  Parsed(QStringLiteral("ACME"), QString(), 2000),
                                                  Parsed(QStringLiteral("Rent"), QString(), -900),
                                                  Parsed(QStringLiteral("Nobody"), QStringLiteral("Food"), -3),
                                                  Parsed(QStringLiteral("Too much"), QString(), -1e18)};
    };
    TStatementImport prepared(*dm);
    prepared.Prepare(lines());

    // The order this test and the next ones use: BeginPrepare on the data module's side, MakeRows
    // on the worker through a read connection from the opener, AdoptRows back on this side, then
    // Store.
    TStatementImport worker(*dm);
    worker.BeginPrepare();
    const auto open = dm->ReadConnectionOpener();
    ASSERT_TRUE(open);
    // Called before the thread starts, because lines() writes the fixture's account member.
    const std::vector<TParsedTransactionPtr> parsed = lines();
    std::optional<std::vector<TImportRow>> rows;
    std::thread thread([&] {
        std::unique_ptr<store::Database> db = open();
        // rows is set only once MakeRows returns, and join makes the value visible to the test
        // thread.
        rows = TStatementImport::MakeRows(*dm, db.get(), parsed);
    });
    thread.join();
    ASSERT_TRUE(rows);
    worker.AdoptRows(std::move(*rows));

    ASSERT_EQ(worker.Rows().size(), prepared.Rows().size());
    for (size_t i = 0; i < worker.Rows().size(); ++i) {
        const TImportRow& a = worker.Rows()[i];
        const TImportRow& b = prepared.Rows()[i];
        EXPECT_EQ(a.Status, b.Status) << i;
        EXPECT_EQ(a.Ticked, b.Ticked) << i;
        EXPECT_EQ(a.MatchId, b.MatchId) << i;
        EXPECT_EQ(a.Transaction->Category, b.Transaction->Category) << i;
        EXPECT_EQ(a.Transaction->Reference, b.Transaction->Reference) << i;
        EXPECT_EQ(a.Transaction->Notes, b.Transaction->Notes) << i;
    }
    EXPECT_EQ(Statuses(worker),
              (std::vector<TImportStatus>{TImportStatus::Duplicate, TImportStatus::New, TImportStatus::New,
                                          TImportStatus::New, TImportStatus::Refused}));
    // The Rent line is linked to the hand-entered row, which also leaves it unticked.
    EXPECT_EQ(worker.Rows()[2].MatchId, rent);
    EXPECT_EQ(worker.Rows()[1].Transaction->Category, salary);
    EXPECT_EQ(worker.Rows()[3].Transaction->Category, food);
    EXPECT_EQ(worker.Store(), 2); // ACME and the row named Food; the rent waits for its link
    // Four rows: the earlier corner shop, the rent by hand, ACME and Nobody.
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 4);
}

// The callback answers false on its third call, and MakeRows then gives up with an empty result.
// With a null connection nothing is looked up, so every row is new and ticked. A delete through
// the read connection throws.
TEST_F(StatementImport, MakeRowsStopsWhenAskedAndALookUpConnectionNeverWrites) {
    account = context.CreateAccount(QStringLiteral("s.qif"));
    std::vector<TParsedTransactionPtr> parsed;
    // Enough rows that the callback is asked three times.
    for (int i = 0; i < 1000; ++i)
        parsed.push_back(Parsed(QStringLiteral("Shop %1").arg(i), QString(), -1));
    std::unique_ptr<store::Database> db = dm->ReadConnectionOpener()();
    qint64 asked = 0;
    EXPECT_FALSE(TStatementImport::MakeRows(*dm, db.get(), parsed, [&asked](qint64) { return ++asked < 3; }));
    EXPECT_EQ(asked, 3);
    // Without a budget file every row is new.
    const auto rows = TStatementImport::MakeRows(*dm, nullptr, parsed);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(std::all_of(rows->begin(), rows->end(),
                            [](const TImportRow& row) { return row.Status == TImportStatus::New && row.Ticked; }));
    EXPECT_THROW(db->Execute(QStringLiteral("DELETE FROM transactions")), store::DbError);
}

// A commit that lands while the worker looks the rows up (after BeginPrepare) is seen at Store: the
// rows are classified again under the write lock and a line stored meanwhile is not stored twice.
TEST_F(StatementImport, AnImportStoredWhileTheRowsWereMadeIsSeenAtStore) {
    // Rows made before another module commits the same lines still say New when adopted. Store
    // checks them again: none is stored and both turn Duplicate.
    const auto lines = [&] {
        account = context.CreateAccount(QStringLiteral("s.qif"));
        return std::vector<TParsedTransactionPtr>{Parsed(QStringLiteral("Parking"), QString(), -2),
                                                  Parsed(QStringLiteral("Rent"), QString(), -900)};
    };
    TStatementImport mine(*dm);
    mine.BeginPrepare();
    std::unique_ptr<store::Database> db = dm->ReadConnectionOpener()();
    auto rows = TStatementImport::MakeRows(*dm, db.get(), lines());
    db.reset();
    ASSERT_TRUE(rows);
    // Another program stores the same statement before this one adopts its rows.
    Tdm other(nullptr, dir.filePath(QStringLiteral("other.ini")));
    other.SetCurrentBudgetFile(other.AppendBudgetFile(std::make_unique<TBudgetFile>(fileName, QStringLiteral("o"))));
    other.LoadDatabase();
    ASSERT_TRUE(other.CheckConnection());
    other.LoadCategories();
    TStatementImport theirs(other);
    theirs.Prepare(lines());
    ASSERT_EQ(theirs.Store(), 2);

    // Adopted after the other module's commit, the rows still show New until Store checks them
    // again.
    mine.AdoptRows(std::move(*rows));
    EXPECT_EQ(mine.Count(TImportStatus::New), 2);
    EXPECT_EQ(mine.Store(), 0);
    EXPECT_EQ(mine.Count(TImportStatus::Duplicate), 2);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 2);
}

// Proceed's progress: asked between rows and once before the commit; a stop there rolls the whole
// store back.
TEST_F(StatementImport, StoreReportsProgressAndAStopStoresNothing) {
    const auto lines = [&] {
        account = context.CreateAccount(QStringLiteral("s.qif"));
        std::vector<TParsedTransactionPtr> parsed;
        for (int i = 0; i < 600; ++i)
            parsed.push_back(Parsed(QStringLiteral("Shop %1").arg(i), QString(), -1));
        return parsed;
    };
    // stopAt 0 stops at the first report, 300 part way, and 600 at the report made just before the
    // commit, whose done equals the total; -1 never stops. A stopped store returns -1, leaves no
    // rows and no import batch, and resets every row's Id to 0.
    const struct {
        const char* name;
        qint64 stopAt; // the first report whose done is at least this answers false; -1 never
        int wantStored;
    } cases[] = {
        {"stopped at the first rows", 0, -1},
        {"stopped half-way", 300, -1},
        {"stopped before the commit", 600, -1},
        {"never stopped", -1, 600},
    };
    for (const auto& c : cases) {
        // Both tables are cleared so each case counts only its own rows and its single batch.
        Exec(QStringLiteral("DELETE FROM transactions"));
        Exec(QStringLiteral("DELETE FROM import_batches"));
        TStatementImport import(*dm);
        import.Prepare(lines());
        std::vector<std::pair<qint64, qint64>> reports;
        const int stored = import.Store([&](qint64 done, qint64 total) {
            reports.emplace_back(done, total);
            return c.stopAt < 0 || done < c.stopAt;
        });
        EXPECT_EQ(stored, c.wantStored) << c.name;
        const int inFile = dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt();
        EXPECT_EQ(inFile, std::max(c.wantStored, 0)) << c.name;
        EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM import_batches")).toInt(), c.wantStored > 0 ? 1 : 0)
            << c.name;
        ASSERT_FALSE(reports.empty()) << c.name;
        // The first report already carries the total of 600, and the pairs only grow.
        EXPECT_EQ(reports.front().second, 600) << c.name;
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << c.name;
        if (c.wantStored < 0) {
            EXPECT_TRUE(std::all_of(import.Rows().begin(), import.Rows().end(), [](const TImportRow& row) {
                return row.Transaction->Id == 0;
            })) << c.name;
        } else {
            // A finished store's last report is done == total, the one made before the commit.
            EXPECT_EQ(reports.back(), std::make_pair(qint64(600), qint64(600))) << c.name;
        }
    }
}

// Rows entered by hand match statement rows of the same amount within a few days: the nearest first,
// of two as near the earlier, each stored row once; rows with a reference or of an import never.
TEST_F(StatementImport, HandEnteredRowsMatchTheNearestRowOfTheSameAmountOnce) {
    // The day d is 10 March, with hand-entered rows of 20 out on the 8th, 11th, 12th and 14th. A
    // takes the 11th (one day away). B takes the 8th: it is two days away like the 12th, and the
    // earlier date wins. C takes the 12th, and D gets nothing because the 14th is four days away.
    const QDate d(2024, 3, 10);
    const int before2 = AddTransaction(d.addDays(-2), ttExpense, 0, 20, 0, QStringLiteral("two days before"));
    const int after1 = AddTransaction(d.addDays(1), ttExpense, 0, 20, 0, QStringLiteral("a day after"));
    const int after2 = AddTransaction(d.addDays(2), ttExpense, 0, 20, 0, QStringLiteral("two days after"));
    AddTransaction(d.addDays(4), ttExpense, 0, 20, 0, QStringLiteral("too far"));
    AddTransaction(d, ttExpense, 0, 21, 0, QStringLiteral("another amount"));
    // With a reference set, the 21 row counts as a bank row and so cannot match E. The same holds
    // for the 30 row and F.
    Exec(QStringLiteral("UPDATE transactions SET reference = 'bank' WHERE notes = 'another amount'"));
    AddTransaction(d, ttExpense, 0, 30, 0, QStringLiteral("has a reference"));
    Exec(QStringLiteral("UPDATE transactions SET reference = 'REF1' WHERE notes = 'has a reference'"));
    account = context.CreateAccount(QStringLiteral("s.qif"));
    TStatementImport import(*dm);
    import.Prepare({Parsed(QStringLiteral("A"), QString(), -20, QString(), d),
                    Parsed(QStringLiteral("B"), QString(), -20, QString(), d),
                    Parsed(QStringLiteral("C"), QString(), -20, QString(), d),
                    Parsed(QStringLiteral("D"), QString(), -20, QString(), d),
                    Parsed(QStringLiteral("E"), QString(), -21, QString(), d),
                    Parsed(QStringLiteral("F"), QString(), -30, QString(), d)});
    std::vector<int> matches;
    for (const TImportRow& row : import.Rows())
        matches.push_back(row.MatchId);
    EXPECT_EQ(matches, (std::vector<int>{after1, before2, after2, 0, 0, 0}));
    // A match carries the stored row's notes and date, for the window to show.
    EXPECT_EQ(import.Rows()[0].MatchNotes, QStringLiteral("a day after"));
    EXPECT_EQ(import.Rows()[0].MatchDate, d.addDays(1));
    EXPECT_EQ(import.Rows()[1].MatchDate, d.addDays(-2));
    // Matched rows wait for the user; the others are ticked.
    EXPECT_EQ(import.Rows()[0].Ticked, false);
    EXPECT_EQ(import.Rows()[3].Ticked, true);
}

// The window commits on another thread: the rows are stored as without it, and once.
TEST_F(StatementImport, TheCommitCanRunOnAnotherThread) {
    account = context.CreateAccount(QStringLiteral("s.qif"));
    TStatementImport import(*dm);
    import.Prepare({Parsed(QStringLiteral("A"), QString(), -1), Parsed(QStringLiteral("B"), QString(), -2)});
    int runs = 0;
    // No progress callback, and a runner that is given the commit as a function. Here the runner
    // runs it on a new thread and joins before returning; runs confirms it was called once.
    EXPECT_EQ(import.Store({},
                           [&runs](const std::function<void()>& commit) {
                               std::thread thread(commit);
                               thread.join();
                               ++runs;
                           }),
              2);
    EXPECT_EQ(runs, 1);
    // After the commit the data module's connection has no open transaction.
    EXPECT_FALSE(dm->Connection().InTransaction());
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 2);
}
