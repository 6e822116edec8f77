/*
 * Tests how the data module learns import patterns, which map text in a transaction's notes to a
 * category, and how it finds stored transactions by reference, date and net amount. Patterns are
 * learned in memory, written to the budget file, and read back by LoadCategoryImportPatterns.
 * TStoredLines needs Begin before Claim, runs inside a write transaction, and marks each stored
 * transaction it returns so that it is not returned again until Forget.
 */
#include "budget_fixture.h"

#include <gtest/gtest.h>

namespace {

// A budget file made through the real schema check, so the patterns and references are written to
// the columns and indexes the program really has.
class ImportPatterns : public BudgetTest {};

} // namespace

TEST_F(ImportPatterns, LearnedPatternIsFoundInLaterNotesAndAfterAReload) {
    // Learning trims and upper-cases the text, and searching matches a stored pattern anywhere in
    // the notes regardless of case.
    dm->LearnImportPattern(QStringLiteral("  Shop Xyz 123 "), 7);
    ASSERT_EQ(dm->CategoryImportPatterns().Count(), 1);
    EXPECT_EQ(dm->CategoryImportPatterns().Item(0).Pattern, QStringLiteral("SHOP XYZ 123"));
    EXPECT_TRUE(dm->Dirty());
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("card payment shop xyz 123 ref 9")), 7);

    dm->LoadCategoryImportPatterns();
    ASSERT_EQ(dm->CategoryImportPatterns().Count(), 1);
    // After a reload the pattern carries a positive Id, showing it was written to the file.
    EXPECT_GT(dm->CategoryImportPatterns().Item(0).Id, 0);
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("card payment shop xyz 123 ref 9")), 7);
    // Notes made only of spaces match no pattern and return 0.
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("   ")), 0);
}

TEST_F(ImportPatterns, RelearningMovesTheCategoryAndOlderPatternsWin) {
    dm->LearnImportPattern(QStringLiteral("Shop Xyz 123"), 7);
    // The same text in another case is one pattern, so learning it again replaces its category
    // with 9.
    dm->LearnImportPattern(QStringLiteral("shop xyz 123"), 9);
    dm->LoadCategoryImportPatterns();
    ASSERT_EQ(dm->CategoryImportPatterns().Count(), 1);
    EXPECT_EQ(dm->CategoryImportPatterns().Item(0).Category, 9);

    dm->LearnImportPattern(QStringLiteral("SHOP"), 3);
    dm->LearnImportPattern(QStringLiteral("SHOP XYZ"), 7);
    dm->LoadCategoryImportPatterns();
    // "SHOP XYZ 123" (9) was learned first, then "SHOP" (3), then "SHOP XYZ" (7).
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("SHOP XYZ")), 3);
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("shop xyz 123")), 9);

    // Adding an existing pattern keeps its category.
    EXPECT_EQ(dm->AddCategoryImportPattern(0, QStringLiteral("shop"), 11)->Category, 3);
}

// 250 'a' characters are stored as 200. A look-up with a different tail still finds the pattern
// because only the first 200 characters are compared.
TEST_F(ImportPatterns, LongPatternsAreComparedAndStoredByTheirFirst200Characters) {
    const QString longText = QString(250, QLatin1Char('a'));
    dm->LearnImportPattern(longText, 5);
    dm->LoadCategoryImportPatterns();
    ASSERT_EQ(dm->CategoryImportPatterns().Count(), 1);
    EXPECT_EQ(dm->CategoryImportPatterns().Item(0).Pattern.size(), 200);
    EXPECT_NE(dm->FindCategoryImportPattern(0, longText + QStringLiteral("different tail")), nullptr);
}

TEST_F(ImportPatterns, ReferenceLookUpIsExactAndSafe) {
    for (const char* reference : {"O'Brien 1", "FIT-2"}) {
        TTransaction t;
        t.Date = QDate(2024, 3, 1);
        t.TransactionType = ttExpense;
        t.AmountOut = 1;
        t.Reference = QString::fromLatin1(reference);
        dm->AddTransactionToDB(t);
    }
    const struct {
        const char* reference;
        int tid;
    } cases[] = {{"O'Brien 1", 1}, {" FIT-2 ", 2}, {"FIT", 0}, {"   ", 0}, {"' OR '1'='1", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(dm->SearchTransactionReference(QString::fromLatin1(c.reference)), c.tid) << c.reference;

    // A pattern deleted straight after being added is gone from the file after a reload.
    dm->DeleteCategoryImportPattern(*dm->AddCategoryImportPattern(0, QStringLiteral("x"), 1));
    dm->LoadCategoryImportPatterns();
    EXPECT_EQ(dm->CategoryImportPatterns().Count(), 0);
}

TEST_F(ImportPatterns, StoredLinesAreCountedBySameReferenceDateAndNetAmount) {
    const auto make = [](const char* reference, const QDate& date, double in, double out) {
        auto t = std::make_unique<TTransaction>();
        t->Date = date;
        t->TransactionType = in > out ? ttIncome : ttExpense;
        t->AmountIn = in;
        t->AmountOut = out;
        t->Reference = QString::fromLatin1(reference);
        return t;
    };
    const QDate day(2024, 3, 1);
    const QString longReference = QString(70, u'x');
    auto stored1 = make("FIT-1", day, 0, 12.5);
    auto stored2 = make("", day, 0, 3);
    auto stored3 = make(longReference.toLatin1().constData(), day, 7, 0);
    auto stored4 = make("TWICE", day, 0, 1);
    auto stored5 = make("TWICE", day, 0, 1);
    auto legacy = make("REF9", day, 0, 4);
    legacy->Notes = QStringLiteral("Shop: memo REF9");
    ASSERT_EQ(dm->AddTransactionsToDB(
                  {stored1.get(), stored2.get(), stored3.get(), stored4.get(), stored5.get(), legacy.get()}),
              6);

    // The net amount is in ten-thousandths, negative for money out: 12.5 out is -125000.
    // LegacyNotes is set only when notes are given, returning the first and last of them.
    const auto line = [](const QString& key, const QDate& date, qint64 net, const QString& legacyReference = QString(),
                         const QStringList& legacyNotes = {}) {
        TStoredLineQuery q{key, date, net, legacyReference, {}};
        if (!legacyNotes.isEmpty())
            q.LegacyNotes = [legacyNotes] { return std::array<QString, 2>{legacyNotes.first(), legacyNotes.last()}; };
        return q;
    };
    // count: how many lines of a file that repeats the line are found stored, one stored
    // transaction for each.
    const struct {
        const char* name;
        TStoredLineQuery line;
        int count;
    } cases[] = {
        {"same line", line(QStringLiteral("FIT-1"), day, -125000), 1},
        {"other date", line(QStringLiteral("FIT-1"), day.addDays(1), -125000), 0},
        {"other amount", line(QStringLiteral("FIT-1"), day, -124000), 0},
        {"money in instead of out", line(QStringLiteral("FIT-1"), day, 125000), 0},
        {"other reference", line(QStringLiteral("FIT-2"), day, -125000), 0},
        {"no reference", line(QString(), day, -30000), 0},
        {"long reference, stored cut",
         line(Tdm::StoredReferenceKey(longReference + QStringLiteral("more")), day, 70000), 1},
        {"stored twice", line(QStringLiteral("TWICE"), day, -10000), 2},
        {"apostrophe", line(QStringLiteral("' OR '1'='1"), day, -125000), 0},
        {"legacy reference with its notes",
         line(QStringLiteral("qf1:new"), day, -40000, QStringLiteral("REF9"),
              {QStringLiteral("x"), QStringLiteral("Shop: memo REF9")}),
         1},
        {"legacy reference, other notes",
         line(QStringLiteral("qf1:new"), day, -40000, QStringLiteral("REF9"),
              {QStringLiteral("x"), QStringLiteral("y")}),
         0},
    };
    TStoredLines lines(*dm);
    // The look-ups run inside an open write transaction, as they would during an import.
    dm->Connection().Execute(QStringLiteral("BEGIN"));
    lines.Begin();
    ASSERT_TRUE(lines.Legacy()); // the file holds references that are no digest keys
    for (const auto& c : cases) {
        // Forget clears the claims made by earlier cases, so each case sees every stored
        // transaction again.
        lines.Forget();
        int found = 0;
        // The loop stops after 4 claims, so a Claim that keeps returning true still ends with a
        // count the check can report.
        while (found <= 3 && lines.Claim(c.line))
            ++found;
        EXPECT_EQ(found, c.count) << c.name;
    }
    // One stored transaction stands for one line: once claimed by a line it is not found again.
    lines.Forget();
    EXPECT_TRUE(lines.Claim(line(QStringLiteral("FIT-1"), day, -125000)));
    EXPECT_FALSE(lines.Claim(line(QStringLiteral("FIT-1"), day, -125000)));
    // After the commit a new insert succeeds, showing that the look-ups left no statement open.
    dm->Connection().Execute(QStringLiteral("COMMIT"));
    // The look-ups leave no statement open behind them.
    EXPECT_EQ(dm->AddTransactionsToDB({stored1.get()}), 1);
}

// Claim only finds transactions that were stored before the latest Begin. A second Begin takes in
// the copy already added, but not the copy added after it.
TEST_F(ImportPatterns, OnlyTransactionsStoredBeforeTheCheckBeganAreFound) {
    TTransaction t;
    t.Date = QDate(2024, 3, 1);
    t.TransactionType = ttExpense;
    t.AmountOut = 2;
    t.Reference = QStringLiteral("FIT-1");
    const TStoredLineQuery line{t.Reference, t.Date, -20000, QString(), {}};

    TStoredLines lines(*dm);
    // The guard holds a write transaction for the whole check, and it is committed at the end.
    store::TransactionGuard write(dm->Connection());
    lines.Begin(); // an empty file: nothing to look up
    EXPECT_FALSE(lines.Legacy());
    dm->AddTransactionsToDB({&t});
    EXPECT_FALSE(lines.Claim(line)); // stored after Begin, by the same import
    lines.Begin();
    EXPECT_TRUE(lines.Claim(line));
    dm->AddTransactionsToDB({&t});
    EXPECT_FALSE(lines.Claim(line)); // the second copy came later
    write.Commit();
}
