/*
 * Gives each budget test a data module on a new budget file in a temporary folder: the file is
 * created, appended as the current entry, opened, and its schedule types and categories loaded, in
 * that order. The helpers fill one record each and return the id the data module's add call gives
 * back.
 */
#include "budget_fixture.h"

void BudgetTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    fileName = dir.filePath(QStringLiteral("budget.qfdb"));
    dm = std::make_unique<Tdm>(&host, dir.filePath(QStringLiteral("quillfen.ini")));
    // The file has to exist before it is opened below.
    ASSERT_TRUE(dm->CreateDataBaseFile(fileName));
    dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(fileName, QStringLiteral("test"))));
    dm->LoadDatabase();
    ASSERT_TRUE(dm->CheckConnection());
    dm->LoadScheduleTypes();
    dm->LoadCategories();
    // A fixed today keeps date-dependent results the same whatever day the tests run.
    dm->SetToday(QDate(2024, 3, 15));
}

int BudgetTest::AddCategory(const QString& name, int type, const QString& group) {
    TCategory c;
    c.Name = name;
    c.CategoryType = type;
    c.GroupName = group;
    return dm->AddCategory(c, true);
}

int BudgetTest::AddTransaction(const QDate& date, int type, double in, double out, int catid, const QString& notes,
                               int atid) {
    TTransaction t;
    t.Date = date;
    t.TransactionType = type;
    t.AmountIn = in;
    t.AmountOut = out;
    t.Category = catid;
    t.Notes = notes;
    t.AutoId = atid;
    return dm->AddTransactionToDB(t);
}

int BudgetTest::AddSchedule(const QDate& next, const QDate& end, int code, int type, double in, double out, int catid,
                            bool hold) {
    TSchedule s;
    s.Date = next;
    s.EndDate = end;
    s.ScheduleType = code;
    s.TransactionType = type;
    s.AmountIn = in;
    s.AmountOut = out;
    s.Category = catid;
    s.Hold = hold;
    return dm->AddScheduleToDB(s);
}

void BudgetTest::Exec(const QString& sql) { dm->Connection().Execute(sql); }
