#include "domain/data_module.h"
#include "scripted_prompt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ImportPatterns : public ::testing::Test {
protected:
    void SetUp() override {
        const QString name = dir.filePath(QStringLiteral("b.qfdb"));
        store::Database::CreateEmpty(name);
        dm = std::make_unique<Tdm>(nullptr, dir.filePath(QStringLiteral("quillfen.ini")));
        dm->dbConnection->Open(name, QString());
        dm->ExecuteSql(QStringLiteral("CREATE TABLE catimle (cilid INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "patterntype TINYINT, pattern TEXT(200), catid INTEGER, vorder INTEGER)"));
        dm->ExecuteSql(QStringLiteral("CREATE TABLE transactions (tid INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "reference TEXT(63))"));
    }

    QTemporaryDir dir;
    ScriptedPrompt prompt;
    std::unique_ptr<Tdm> dm;
};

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
    dm->ExecuteSql(QStringLiteral("INSERT INTO transactions (reference) VALUES (:r)"), {{":r", QStringLiteral("O'Brien 1")}});
    dm->ExecuteSql(QStringLiteral("INSERT INTO transactions (reference) VALUES (:r)"), {{":r", QStringLiteral("FIT-2")}});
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
