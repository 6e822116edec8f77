/*
 * Exercises the data module's categories on the fixture's budget file: the full list, the expense
 * and income lists with their pseudo entries, groups, look-ups, colour text in the table, the
 * palette, replacing, initial setup through a host, and handles that outlive a write. List 0 is
 * the full list, 1 the expense list and 2 the income list, the last two starting with "Unknown"
 * and ending with "Add new...". Rows put in with Exec bypass the data module, so LoadCategories
 * runs before the lists can show them.
 */
#include "budget_fixture.h"

using CategoriesTest = BudgetTest;

namespace {

// Names in list order, so a comparison checks order as well as content.
QStringList Names(const TCategoryList& list) {
    QStringList names;
    for (const TCategoryRef& c : list)
        names << c->Name;
    return names;
}

// A host that declines every question except initial setup, where it offers Rent and Salary,
// records in hidden each name exists reports and adds the rest.
class InitialSetupHost : public ITdmHost {
public:
    int MessageBox(const QString&, int, const QString&) override { return idbutton::OK; }
    QString ChooseFolder(const QString&, const QString&) override { return QString(); }
    bool GetPassword(QString&) override { return false; }
    TBudgetFile* ChooseBudgetFile(Tdm&, TBudgetFile*) override { return nullptr; }
    int AskBudgetFile(Tdm&, TBudgetFile&, QString&, int) override { return 0; }
    bool RunInitialCategorySetup(Tdm&, const std::function<bool(const QString&)>& exists,
                                 const std::function<int(TCategory&)>& add) override {
        bool added = false;
        for (const QString& name : {QStringLiteral("Rent"), QStringLiteral("Salary")}) {
            if (exists(name)) {
                hidden << name;
                continue;
            }
            TCategory c;
            c.Name = name;
            c.CategoryType = name == u"Salary" ? ctIncomeCategory : ctExpenseCategory;
            // add runs before the || so every name not found is added even after an earlier one
            // succeeded; any positive id counts as added.
            added = add(c) > 0 || added;
        }
        return added;
    }
    QStringList hidden;
};

} // namespace

TEST_F(CategoriesTest, EmptyFileHasOnlyThePseudoEntries) {
    EXPECT_TRUE(dm->Categories().isEmpty());
    EXPECT_EQ(Names(dm->CategoriesExpense()), QStringList({QStringLiteral("Unknown"), QStringLiteral("Add new...")}));
    EXPECT_EQ(Names(dm->CategoriesIncome()), QStringList({QStringLiteral("Unknown"), QStringLiteral("Add new...")}));
    // In list 1, index 0 ("Unknown") gives id 0, index 1 ("Add new...") gives -1, and index 2,
    // past the end, gives 0 as well.
    EXPECT_EQ(dm->GetCategoryId(1, 0), 0);
    EXPECT_EQ(dm->GetCategoryId(1, 1), -1);
    EXPECT_EQ(dm->GetCategoryId(1, 2), 0);
}

TEST_F(CategoriesTest, ListsAreSortedAndTypedAndGroupsAreDistinct) {
    AddCategory(QStringLiteral("zoo"), ctExpenseCategory, QStringLiteral(" Fun "));
    const int salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory, QStringLiteral("work"));
    AddCategory(QStringLiteral("Books"), ctExpenseCategory, QStringLiteral("fun"));
    // Raw rows with type ids 0 and 3 appear in the full list and the expense list, but not in the
    // income list.
    Exec(QStringLiteral("INSERT INTO categories (name, typeid) VALUES ('Odd zero', 0), ('Odd three', 3)"));
    dm->LoadCategories();
    EXPECT_EQ(Names(dm->Categories()),
              QStringList({QStringLiteral("Books"), QStringLiteral("Odd three"), QStringLiteral("Odd zero"),
                           QStringLiteral("Salary"), QStringLiteral("zoo")}));
    EXPECT_EQ(Names(dm->CategoriesExpense()),
              QStringList({QStringLiteral("Unknown"), QStringLiteral("Books"), QStringLiteral("Odd three"),
                           QStringLiteral("Odd zero"), QStringLiteral("zoo"), QStringLiteral("Add new...")}));
    EXPECT_EQ(Names(dm->CategoriesIncome()),
              QStringList({QStringLiteral("Unknown"), QStringLiteral("Salary"), QStringLiteral("Add new...")}));
    // " Fun " is trimmed and "fun", the same group in other case, shows once; Salary's "work" is
    // the second group.
    EXPECT_EQ(dm->CategoryGroups(), QStringList({QStringLiteral("Fun"), QStringLiteral("work")}));
    // Salary sits at index 1 of the income list because "Unknown" takes 0; the full list has no
    // entry for id 0 and list 9 does not exist, so both give -1.
    EXPECT_EQ(dm->GetCategoryIndex(2, salary), 1);
    EXPECT_EQ(dm->GetCategoryIndex(2, 0), 0);
    EXPECT_EQ(dm->GetCategoryIndex(0, 0), -1);
    EXPECT_EQ(dm->GetCategoryIndex(9, salary), -1);
    EXPECT_EQ(dm->GetCategoryList(9), nullptr);
    // Id 0 is not found by id in the expense list, though "Unknown" at its index 0 carries that
    // id.
    EXPECT_EQ(dm->GetCategoryById(1, 0), nullptr);
    EXPECT_EQ(dm->GetCategoryNameById(0, salary), QStringLiteral("Salary"));
    EXPECT_EQ(dm->GetCategoryNameById(1, salary), QString()); // not in the expense list
    EXPECT_EQ(dm->GetCategoryTypeById(0, salary), ctIncomeCategory);
}

TEST_F(CategoriesTest, NamesAreCutAndFoundWithoutRegardToCase) {
    const int id = AddCategory(QString(40, u'n'), ctExpenseCategory);
    // A 40-character name is kept as its first 31 characters.
    EXPECT_EQ(dm->GetCategoryNameById(0, id).size(), 31);
    AddCategory(QStringLiteral("GROCERIES"), ctExpenseCategory);
    // The check trims and ignores case, and the "Unknown" pseudo entry does not count.
    EXPECT_TRUE(dm->CheckCategoryNameExists(QStringLiteral("  groceries ")));
    EXPECT_FALSE(dm->CheckCategoryNameExists(QStringLiteral("Unknown")));
    TTransaction t;
    t.ImportedCategory = QStringLiteral(" Groceries");
    // The imported name, trimmed and matched without regard to case, sets Category to the id of
    // "GROCERIES".
    dm->FindOrAddCategory(t);
    EXPECT_EQ(dm->GetCategoryNameById(0, t.Category), QStringLiteral("GROCERIES"));
    TTransaction other;
    other.ImportedCategory = QStringLiteral("Nothing like it");
    dm->FindOrAddCategory(other);
    // With no match Category becomes 0 and nothing is added, so the full list still holds two.
    EXPECT_EQ(other.Category, 0);
    EXPECT_EQ(dm->Categories().size(), 2);
}

TEST_F(CategoriesTest, ColoursAreWrittenAsTextAndReadBack) {
    TCategory c;
    c.Name = QStringLiteral("Plain");
    c.CategoryType = ctExpenseCategory;
    c.BackColor = clWindow;
    // Adding writes clWindow as the name "clWindow"; updating the same record then writes an empty
    // value, which reads back as clWindow for the background and clWindowText for the text.
    const int id = dm->AddCategory(c, true);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT backcolor FROM categories WHERE catid = :id"), QString(), {{":id", id}})
                  .toString(),
              QStringLiteral("clWindow"));
    dm->UpdateCategory(c);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT backcolor FROM categories WHERE catid = :id"), QString(), {{":id", id}})
                  .toString(),
              QString());
    EXPECT_EQ(dm->GetCategoryBackColor(0, id), clWindow);
    EXPECT_EQ(dm->GetCategoryColor(0, id), clWindowText);

    // RgbToColor puts the red byte lowest, so 0xFFC080 becomes 0x0080C0FF, written as "$" and
    // eight hex digits.
    c.BackColor = RgbToColor(0xFFC080); // orange, red first
    dm->UpdateCategory(c);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT backcolor FROM categories WHERE catid = :id"), QString(), {{":id", id}})
                  .toString(),
              QStringLiteral("$0080C0FF"));
    EXPECT_EQ(dm->GetCategoryBackColor(0, id), static_cast<TColor>(0x0080C0FF));

    // The statement changes every row; a colour name reads back as its value, and text that is no
    // colour falls back to clWindow.
    Exec(QStringLiteral("UPDATE categories SET color = 'clRed', backcolor = 'not a colour'"));
    dm->LoadCategories();
    EXPECT_EQ(dm->GetCategoryColor(0, id), static_cast<TColor>(0x000000FF));
    EXPECT_EQ(dm->GetCategoryBackColor(0, id), clWindow);

    struct Case {
        const char* text;
        bool ok;
        quint32 value;
    } cases[] = {{"clwindowtext", true, 0xFF000008}, {"$00FF0000", true, 0x00FF0000}, {"255", true, 0xFF},
                 {"0x10", true, 0x10},                {"", false, 0},                  {"$zz", false, 0}};
    for (const Case& cs : cases) {
        TColor color = 42;
        EXPECT_EQ(StringToColor(QString::fromLatin1(cs.text), color), cs.ok) << cs.text;
        EXPECT_EQ(static_cast<quint32>(color), cs.ok ? cs.value : 42u) << cs.text;
    }
    // A value that has a name is written as the name rather than as hex.
    EXPECT_EQ(ColorToString(static_cast<TColor>(0x00FFFFFF)), QStringLiteral("clWhite"));
}

TEST_F(CategoriesTest, Palette) {
    EXPECT_EQ(ColorToRgb(Tdm::GetColor(117)), 0x2F4F4Fu);
    EXPECT_EQ(ColorToRgb(Tdm::GetColor(0)), 0x00FF00u);
    EXPECT_EQ(ColorToRgb(Tdm::GetColor(3)), 0xFF6347u);
    // -1 and 118 lie outside the fixed indexes, and each of twenty calls for them must still give
    // a value between 0 and 2147483646.
    for (int index : {-1, 118})
        for (int i = 0; i < 20; ++i) {
            const TColor c = Tdm::GetColor(index);
            EXPECT_GE(c, 0);
            EXPECT_LE(c, 2147483646);
        }
    EXPECT_EQ(dm->MaxColorUsed(), -1);
    EXPECT_EQ(dm->GetCTypeIdName(1), QStringLiteral("Expense"));
    EXPECT_EQ(dm->GetCTypeIdName(2), QStringLiteral("Income"));
    EXPECT_EQ(dm->GetCTypeIdName(3), QString());
}

TEST_F(CategoriesTest, ReplaceAndDelete) {
    const int from = AddCategory(QStringLiteral("Old"), ctExpenseCategory);
    const int to = AddCategory(QStringLiteral("New"), ctExpenseCategory);
    AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 5, from);
    AddSchedule(QDate(2024, 3, 1), QDate(), 4, ttExpense, 0, 5, from);
    // Id 0 cannot be replaced, so the call returns false.
    EXPECT_FALSE(dm->ReplaceCategory(0, to));
    EXPECT_TRUE(dm->CheckExistingRecurringTransactions(from));
    // Replacing moves both the transaction and the schedule to the new id, leaving nothing on the
    // old one.
    ASSERT_TRUE(dm->ReplaceCategory(from, to));
    EXPECT_FALSE(dm->CheckExistingTransactions(from));
    EXPECT_FALSE(dm->CheckExistingRecurringTransactions(from));
    EXPECT_TRUE(dm->CheckExistingTransactions(to));
    EXPECT_TRUE(dm->CheckExistingRecurringTransactions(to));
    dm->DeleteCategory(from);
    EXPECT_EQ(Names(dm->Categories()), QStringList({QStringLiteral("New")}));
}

TEST_F(CategoriesTest, InitialSetupGoesThroughTheHost) {
    InitialSetupHost host;
    // A second data module with its own settings file on the same budget file, so this host's
    // answers are used.
    Tdm withHost(&host, dir.filePath(QStringLiteral("other.ini")));
    withHost.SetCurrentBudgetFile(
        withHost.AppendBudgetFile(std::make_unique<TBudgetFile>(fileName, QStringLiteral("b"))));
    withHost.LoadDatabase();
    withHost.LoadCategories();
    TCategory rent;
    rent.Name = QStringLiteral("rent");
    rent.CategoryType = ctExpenseCategory;
    // "rent" in lower case makes exists report Rent as present, so the host hides it and adds only
    // Salary.
    withHost.AddCategory(rent, true);
    EXPECT_TRUE(withHost.CategoriesInitialSetup());
    EXPECT_EQ(host.hidden, QStringList({QStringLiteral("Rent")}));
    EXPECT_EQ(Names(withHost.Categories()), QStringList({QStringLiteral("rent"), QStringLiteral("Salary")}));
    EXPECT_FALSE(dm->CategoriesInitialSetup()); // no host: nothing to show
}

// A category handed out before a category write stays valid and readable after it, whichever way it
// was taken: the write builds new records and lists, and the record a window holds lives on,
// unchanged, while it is held. (Before, every write freed the records the handed-out pointers
// pointed to.) A fresh look-up shows the write.
TEST_F(CategoriesTest, AHandleTakenBeforeACategoryWriteStaysReadableAfterIt) {
    const int food = AddCategory(QStringLiteral("Food"), ctExpenseCategory, QStringLiteral("Home"));
    const int rent = AddCategory(QStringLiteral("Rent"), ctExpenseCategory);
    const int salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
    dm->LoadCategories();

    struct Write {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Write> writes = {
        {"update",
         [&] {
             // A copy of the record is renamed and written; the held record is not touched through
             // it.
             TCategory renamed = *dm->GetCategoryById(0, food);
             renamed.Name = QStringLiteral("Groceries");
             dm->UpdateCategory(renamed);
         }},
        {"add",
         [&] {
             TCategory added;
             added.Name = QStringLiteral("Books");
             added.CategoryType = ctExpenseCategory;
             dm->AddCategory(added, true);
         }},
        {"reload", [&] { dm->LoadCategories(); }},
        {"delete", [&] { dm->DeleteCategory(rent); }}, // last: the later rounds look rent up
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.name);
        // Each round reloads first, so its handles come from lists built after the previous
        // round's write.
        dm->LoadCategories();
        const auto byId = dm->GetCategoryById(0, food);
        const auto byName = dm->FindCategoryByName(QStringLiteral("rent"));
        // Index 1 of the income list is Salary, as index 0 is Unknown.
        const auto byIndex = dm->GetCategory(ttIncome, 1);
        const auto unknown = dm->GetCategory(ttExpense, 0);
        // A copy of the whole list; after the write every record it holds must still have a name.
        const TCategoryList all = dm->Categories();
        ASSERT_TRUE(byId && byName && byIndex && unknown);
        const QString foodName = byId->Name;
        const QString rentName = byName->Name;

        write.run();

        EXPECT_EQ(byId->Id, food);
        // In the update round the held record still reads Food, though the table now says
        // Groceries.
        EXPECT_EQ(byId->Name, foodName);
        EXPECT_EQ(byId->GroupName, QStringLiteral("Home"));
        EXPECT_EQ(byName->Id, rent);
        EXPECT_EQ(byName->Name, rentName);
        EXPECT_EQ(byIndex->Id, salary);
        EXPECT_EQ(byIndex->Name, QStringLiteral("Salary"));
        EXPECT_EQ(unknown->Id, 0);
        EXPECT_EQ(unknown->Name, QStringLiteral("Unknown"));
        ASSERT_FALSE(all.isEmpty());
        for (const TCategoryRef& c : all)
            EXPECT_FALSE(c->Name.isEmpty());
    }
    // A look-up after the writes sees them; the handles held before kept what they had.
    EXPECT_EQ(dm->GetCategoryById(0, food)->Name, QStringLiteral("Groceries"));
    // Rent was deleted in the last round, so a fresh look-up finds nothing.
    EXPECT_EQ(dm->GetCategoryById(0, rent), nullptr);
    EXPECT_NE(dm->FindCategoryByName(QStringLiteral("Books")), nullptr);
}
