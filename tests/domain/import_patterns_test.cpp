#include "budget_fixture.h"

#include <gtest/gtest.h>

namespace {

// A budget file made through the real schema check, so the patterns and references are written to
// the columns and indexes the program really has.
class ImportPatterns : public BudgetTest {};

} // namespace

TEST_F(ImportPatterns, LearnedPatternIsFoundInLaterNotesAndAfterAReload) {
    dm->LearnImportPattern(QStringLiteral("  Shop Xyz 123 "), 7);
    ASSERT_EQ(dm->CategoryImportPatterns.Count(), 1);
    EXPECT_EQ(dm->CategoryImportPatterns.Item(0).Pattern, QStringLiteral("SHOP XYZ 123"));
    EXPECT_TRUE(dm->Dirty);
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("card payment shop xyz 123 ref 9")), 7);

    dm->LoadCategoryImportPatterns();
    ASSERT_EQ(dm->CategoryImportPatterns.Count(), 1);
    EXPECT_GT(dm->CategoryImportPatterns.Item(0).Id, 0);
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("card payment shop xyz 123 ref 9")), 7);
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("   ")), 0);
}

TEST_F(ImportPatterns, RelearningMovesTheCategoryAndOlderPatternsWin) {
    dm->LearnImportPattern(QStringLiteral("Shop Xyz 123"), 7);
    dm->LearnImportPattern(QStringLiteral("shop xyz 123"), 9);
    dm->LoadCategoryImportPatterns();
    ASSERT_EQ(dm->CategoryImportPatterns.Count(), 1);
    EXPECT_EQ(dm->CategoryImportPatterns.Item(0).Category, 9);

    dm->LearnImportPattern(QStringLiteral("SHOP"), 3);
    dm->LearnImportPattern(QStringLiteral("SHOP XYZ"), 7);
    dm->LoadCategoryImportPatterns();
    // "SHOP XYZ 123" (9) was learned first, then "SHOP" (3), then "SHOP XYZ" (7).
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("SHOP XYZ")), 3);
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("shop xyz 123")), 9);

    // Adding an existing pattern keeps its category.
    EXPECT_EQ(dm->AddCategoryImportPattern(0, QStringLiteral("shop"), 11)->Category, 3);
}

TEST_F(ImportPatterns, LongPatternsAreComparedAndStoredByTheirFirst200Characters) {
    const QString longText = QString(250, QLatin1Char('a'));
    dm->LearnImportPattern(longText, 5);
    dm->LoadCategoryImportPatterns();
    ASSERT_EQ(dm->CategoryImportPatterns.Count(), 1);
    EXPECT_EQ(dm->CategoryImportPatterns.Item(0).Pattern.size(), 200);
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

    dm->DeleteCategoryImportPattern(*dm->AddCategoryImportPattern(0, QStringLiteral("x"), 1));
    dm->LoadCategoryImportPatterns();
    EXPECT_EQ(dm->CategoryImportPatterns.Count(), 0);
}

TEST_F(ImportPatterns, ImportedBeforeMeansSameReferenceDateAndNetAmount) {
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
    ASSERT_EQ(dm->AddTransactionsToDB({stored1.get(), stored2.get(), stored3.get()}), 3);

    const struct {
        const char* name;
        std::unique_ptr<TTransaction> t;
        bool found;
    } cases[] = {
        {"same line", make("FIT-1", day, 0, 12.5), true},
        {"blanks around the reference", make("  FIT-1 ", day, 0, 12.5), true},
        {"other date", make("FIT-1", day.addDays(1), 0, 12.5), false},
        {"other amount", make("FIT-1", day, 0, 12.4), false},
        {"money in instead of out", make("FIT-1", day, 12.5, 0), false},
        {"other reference", make("FIT-2", day, 0, 12.5), false},
        {"no reference", make("", day, 0, 3), false},
        {"long reference, stored cut", make((longReference + QStringLiteral("more")).toLatin1().constData(), day, 7, 0),
         true},
        {"apostrophe", make("' OR '1'='1", day, 0, 12.5), false},
    };
    std::vector<const TTransaction*> list;
    for (const auto& c : cases)
        list.push_back(c.t.get());
    const std::vector<bool> found = dm->FindImportedBefore(list);
    ASSERT_EQ(found.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(found[i], cases[i].found) << cases[i].name;
    // The look-ups leave no transaction open behind them.
    EXPECT_EQ(dm->AddTransactionsToDB({cases[0].t.get()}), 1);
}
