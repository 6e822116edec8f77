/*
 * Tests the category editor, the first-run picker of default categories and the dialog that picks
 * a replacement for a category being deleted. Each test queues the user's actions with WhenModal
 * before calling the static entry point that shows the dialog, then checks the returned code, the
 * edited record or what the data module stored, and the messages the prompt recorded. The editor's
 * "save and add another" opens the dialog again, so those tests nest a second WhenModal inside the
 * first. The replacement dialog can itself open the editor through its combo's add entry.
 */
#include "dialog_fixture.h"

#include "ui/dialogs/category_dialog.h"
#include "ui/dialogs/initial_setup_dialog.h"
#include "ui/dialogs/replace_category_dialog.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/color_convert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using uitest::WhenModal;

namespace {

class CategoryDialogTest : public uitest::BudgetFileTest {
protected:
    // Exact, case-sensitive search over the loaded categories; nullptr when no name matches.
    TCategoryRef Find(const QString& name) const {
        for (const TCategoryRef& c : dm->Categories()) {
            if (c->Name == name)
                return c;
        }
        return nullptr;
    }
};

TEST_F(CategoryDialogTest, SaveAndAddMoreStoresEachAndReturnsTheLastKey) {
    WhenModal<TfmCategory>([](TfmCategory* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Add a new category"));
        EXPECT_FALSE(dlg->btSaveAndAddAnother->isHidden());
        EXPECT_TRUE(dlg->rbInFlow->isChecked());
        WhenModal<TfmCategory>([](TfmCategory* second) {
            // Each round opens blank, with the type still set to inflow.
            EXPECT_EQ(second->edName->text(), QString()); // a fresh record each round
            EXPECT_TRUE(second->rbInFlow->isChecked());
            second->edName->setText(QStringLiteral("Bonus"));
            second->btOk->click();
        });
        dlg->edName->setText(QStringLiteral("Salary"));
        // Blanks around the group are trimmed on save: " Work " is stored as "Work".
        dlg->edGroupName->setEditText(QStringLiteral(" Work "));
        dlg->btSaveAndAddAnother->click();
    });
    // Two categories are stored but only one key comes back: the last saved, Bonus's.
    const int key = TfmCategory::AddCategories(*dm, ctIncomeCategory);
    ASSERT_GT(key, 0);
    const auto salary = Find(QStringLiteral("Salary"));
    const auto bonus = Find(QStringLiteral("Bonus"));
    ASSERT_NE(salary, nullptr);
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->Id, key);
    EXPECT_EQ(salary->CategoryType, ctIncomeCategory);
    EXPECT_EQ(salary->GroupName, QStringLiteral("Work"));
    // No colour was chosen, so the plain window colour is stored.
    EXPECT_EQ(salary->BackColor, clWindow);
    EXPECT_TRUE(dm->Dirty());
}

TEST_F(CategoryDialogTest, ClosingAfterSaveAndAddMoreKeepsTheFirstOne) {
    WhenModal<TfmCategory>([](TfmCategory* dlg) {
        // Escape closes the second round without saving anything.
        WhenModal<TfmCategory>([](TfmCategory* second) { QTest::keyClick(second, Qt::Key_Escape); });
        dlg->edName->setText(QStringLiteral("Fuel"));
        dlg->btSaveAndAddAnother->click();
    });
    const int key = TfmCategory::AddCategories(*dm, ctExpenseCategory);
    const auto fuel = Find(QStringLiteral("Fuel"));
    ASSERT_NE(fuel, nullptr);
    // Closing the second round still returns the key saved in the first.
    EXPECT_EQ(fuel->Id, key);
    EXPECT_EQ(dm->Categories().size(), 1);
}

struct NameCase {
    const char* label;
    const char* edited; // the category being edited; empty for a new one
    const char* typed;
    const char* message; // empty when accepted
    // The name expected after saving; read only when message is empty.
    const char* stored;
};

class CategoryNameTest : public CategoryDialogTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CategoryNameTest, DuplicatesAreRefusedWithoutRegardToCase) {
    const NameCase& c = GetParam();
    AddCategory(QStringLiteral("Groceries"), ctExpenseCategory);
    AddCategory(QStringLiteral("Rent"), ctExpenseCategory);
    TCategory T;
    // An empty edited name means the dialog opens for a new category.
    const bool isNew = QByteArray(c.edited).isEmpty();
    if (!isNew)
        T = *Find(QString::fromLatin1(c.edited));
    const QString message = QString::fromLatin1(c.message);
    bool refused = false;
    WhenModal<TfmCategory>([&](TfmCategory* dlg) {
        dlg->edName->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(dlg->edName, Qt::Key_Return); // Enter is the default button, "Save"
        // A dialog still shown after Enter means Save was refused.
        refused = dlg->isVisible();
        if (refused) {
            // Focus goes back to the name box, unless the offscreen dialog never became the active
            // window.
            EXPECT_TRUE(dlg->edName->hasFocus() || !dlg->isActiveWindow());
            dlg->btCancel->click();
        }
    });
    const int result = TfmCategory::GetCategory(T, dm->Categories(), dm->CategoryGroups(), isNew);
    if (message.isEmpty()) {
        EXPECT_FALSE(refused) << c.label;
        EXPECT_EQ(result, TfmCategory::mrSave) << c.label;
        EXPECT_EQ(T.Name, QString::fromLatin1(c.stored)) << c.label;
        EXPECT_TRUE(prompt.messages.isEmpty()) << c.label;
    } else {
        EXPECT_TRUE(refused) << c.label;
        // A refused save leaves the dialog open until Cancel, which returns mrClose.
        EXPECT_EQ(result, TfmCategory::mrClose) << c.label;
        ASSERT_EQ(prompt.messages.size(), 1) << c.label;
        EXPECT_EQ(prompt.messages.at(0), message) << c.label;
    }
}

// Names are compared ignoring case and trailing blanks: "RENT  " is refused as "RENT", Groceries
// renamed to GROCERIES clashes with itself, an unchanged name passes, and "  Fuel   " is stored as
// "  Fuel" because leading blanks stay.
INSTANTIATE_TEST_SUITE_P(
    Table, CategoryNameTest,
    ::testing::Values(NameCase{"new duplicate", "", "groceries", "Category \"groceries\" already exists.", ""},
                      NameCase{"new duplicate trailing blank", "", "RENT  ", "Category \"RENT\" already exists.", ""},
                      NameCase{"rename to own name in capitals", "Groceries", "GROCERIES",
                               "Category \"GROCERIES\" already exists.", ""},
                      NameCase{"rename onto another", "Groceries", "rent", "Category \"rent\" already exists.", ""},
                      NameCase{"unchanged", "Groceries", "Groceries", "", "Groceries"},
                      NameCase{"blanks", "", "  Fuel   ", "", "  Fuel"},
                      NameCase{"empty", "", "   ", "Category name should not be empty.", ""}));

TEST_F(CategoryDialogTest, EditingShowsTheRecordAndHidesSaveAndAddMore) {
    // The editor should find this colour among its swatches and mark it.
    const TColor swatch = colorconv::SwatchColor(204, 153, 255);
    AddCategory(QStringLiteral("Groceries"), ctExpenseCategory, QStringLiteral("Food"), swatch);
    AddCategory(QStringLiteral("Cable"), ctExpenseCategory, QStringLiteral("Home"));
    TCategory T = *Find(QStringLiteral("Groceries"));
    WhenModal<TfmCategory>([&](TfmCategory* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Edit category"));
        EXPECT_TRUE(dlg->btSaveAndAddAnother->isHidden());
        EXPECT_EQ(dlg->edGroupName->currentText(), QStringLiteral("Food"));
        QStringList groups;
        for (int i = 0; i < dlg->edGroupName->count(); ++i)
            groups << dlg->edGroupName->itemText(i);
        // Both existing groups are offered, with the record's own group current.
        EXPECT_EQ(groups, (QStringList{QStringLiteral("Food"), QStringLiteral("Home")}));
        EXPECT_TRUE(dlg->ckColor->isChecked());
        EXPECT_EQ(dlg->shColor->Fill(), swatch);
        ASSERT_GE(dlg->ColorGroup->Marked(), 0);
        EXPECT_EQ(dlg->ColorGroup->ColorAt(dlg->ColorGroup->Marked()), swatch);
        // A click on another swatch takes its colour; the box unticked gives the plain window colour.
        const int other = 3;
        QTest::mouseClick(dlg->ColorGroup, Qt::LeftButton, {}, dlg->ColorGroup->SwatchRect(other).center());
        EXPECT_EQ(dlg->shColor->Fill(), dlg->ColorGroup->ColorAt(other));
        dlg->ckColor->click();
        EXPECT_EQ(dlg->shColor->Fill(), clWindow);
        dlg->ckColor->click(); // ticking again takes the marked swatch
        EXPECT_EQ(dlg->shColor->Fill(), dlg->ColorGroup->ColorAt(other));
        dlg->rbInFlow->click();
        // "Shop " is saved trimmed, as "Shop".
        dlg->edGroupName->setEditText(QStringLiteral("Shop "));
        dlg->btOk->click();
    });
    ASSERT_EQ(TfmCategory::GetCategory(T, dm->Categories(), dm->CategoryGroups(), false), TfmCategory::mrSave);
    EXPECT_EQ(T.CategoryType, ctIncomeCategory);
    EXPECT_EQ(T.GroupName, QStringLiteral("Shop"));
    EXPECT_EQ(T.BackColor, colorconv::SwatchColor(153, 204, 153)); // the fourth swatch
    // The text colour is set to the window text colour, apart from the chosen background.
    EXPECT_EQ(T.Color, clWindowText);
}

TEST_F(CategoryDialogTest, SwatchesRunBlueThenGreenThenRedAndTickingWithoutMarkTakesTheLast) {
    TCategory T;
    T.CategoryType = ctExpenseCategory;
    WhenModal<TfmCategory>([](TfmCategory* dlg) {
        // 27 swatches: three levels in each of three arguments, 3 × 3 × 3.
        ASSERT_EQ(dlg->ColorGroup->Count(), 27);
        // The first argument changes first (index 1), the second every 3 (index 3), the third
        // every 9 (index 9); index 26 is then 255, 255, 255.
        EXPECT_EQ(dlg->ColorGroup->ColorAt(0), colorconv::SwatchColor(153, 153, 153));
        EXPECT_EQ(dlg->ColorGroup->ColorAt(1), colorconv::SwatchColor(204, 153, 153));
        EXPECT_EQ(dlg->ColorGroup->ColorAt(3), colorconv::SwatchColor(153, 204, 153));
        EXPECT_EQ(dlg->ColorGroup->ColorAt(9), colorconv::SwatchColor(153, 153, 204));
        // A new record has no swatch marked and the colour box unticked.
        EXPECT_EQ(dlg->ColorGroup->Marked(), -1);
        EXPECT_FALSE(dlg->ckColor->isChecked());
        // No groups yet: the list only explains what to do.
        ASSERT_EQ(dlg->edGroupName->count(), 1);
        EXPECT_EQ(dlg->edGroupName->itemText(0), QStringLiteral("Just type new group name"));
        EXPECT_EQ(dlg->edGroupName->currentText(), QString());
        dlg->ckColor->click();
        // Ticking with nothing marked marks the last swatch, 26.
        EXPECT_EQ(dlg->ColorGroup->Marked(), 26);
        dlg->edName->setText(QStringLiteral("White"));
        dlg->btOk->click();
    });
    ASSERT_EQ(TfmCategory::GetCategory(T, dm->Categories(), dm->CategoryGroups(), true), TfmCategory::mrSave);
    EXPECT_EQ(T.BackColor, colorconv::SwatchColor(255, 255, 255));
    // Stored and read back in the same form.
    const int key = dm->AddCategory(T, true);
    EXPECT_EQ(dm->GetCategoryBackColor(0, key), colorconv::SwatchColor(255, 255, 255));
}

// ---- initial setup ---------------------------------------------------------------------------

class InitialSetupTest : public CategoryDialogTest {
protected:
    // Passes callbacks for storing each chosen category and for checking whether a name already
    // exists; the tests read true as "at least one category added".
    bool Run() {
        return TfmInitialSetup::GetInitialCategories(
            [this](TCategory& c) { return dm->AddCategoryInitial(c); },
            [this](const QString& n) { return dm->CheckCategoryNameExists(n); });
    }
};

TEST_F(InitialSetupTest, OffersTheWholeSetOnAnEmptyFileAndStoresTheTickedOnes) {
    ASSERT_TRUE(dm->Categories().isEmpty());
    WhenModal<TfmInitialSetup>([](TfmInitialSetup* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Initial Setup for Categories"));
        QTableWidget* lv = dlg->lvCategories;
        // 36 defaults, all ticked on an empty file.
        ASSERT_EQ(lv->rowCount(), 36);
        EXPECT_EQ(lv->item(0, 0)->text(), QStringLiteral("Bank Charges"));
        EXPECT_EQ(lv->item(0, 1)->text(), QStringLiteral("Financials"));
        EXPECT_EQ(lv->item(0, 2)->text(), QStringLiteral("Expense"));
        EXPECT_EQ(lv->item(35, 0)->text(), QStringLiteral("Car Gas"));
        EXPECT_EQ(lv->item(35, 1)->text(), QStringLiteral("Transportation"));
        for (int row = 0; row < lv->rowCount(); ++row)
            EXPECT_EQ(lv->item(row, 0)->checkState(), Qt::Checked);
        EXPECT_TRUE(dlg->ckSelectAll->isChecked());
        for (int row = 0; row < lv->rowCount(); ++row) {
            // Two are unticked, so 36 − 2 = 34 must be stored.
            if (lv->item(row, 0)->text() == QStringLiteral("Fun") || lv->item(row, 0)->text() == QStringLiteral("Baby"))
                lv->item(row, 0)->setCheckState(Qt::Unchecked);
        }
        dlg->btAddSelected->click();
    });
    ASSERT_TRUE(Run());
    dm->LoadCategories();
    EXPECT_EQ(dm->Categories().size(), 34);
    EXPECT_EQ(Find(QStringLiteral("Fun")), nullptr);
    const auto cafe = Find(QStringLiteral("Cafe & Take out"));
    ASSERT_NE(cafe, nullptr);
    EXPECT_EQ(cafe->GroupName, QStringLiteral("Food"));
    EXPECT_EQ(cafe->CategoryType, ctExpenseCategory);
    EXPECT_EQ(cafe->BackColor, clWindow);
    // The stored defaults fall into six groups.
    EXPECT_EQ(dm->CategoryGroups().size(), 6);
}

TEST_F(InitialSetupTest, HidesExistingNamesAndUntickingAllAddsNothing) {
    // Stored in lowercase, yet it still hides the default "Groceries": the name check ignores
    // case, leaving 35 rows.
    AddCategory(QStringLiteral("groceries"), ctExpenseCategory);
    WhenModal<TfmInitialSetup>([](TfmInitialSetup* dlg) {
        ASSERT_EQ(dlg->lvCategories->rowCount(), 35);
        for (int row = 0; row < dlg->lvCategories->rowCount(); ++row)
            EXPECT_NE(dlg->lvCategories->item(row, 0)->text(), QStringLiteral("Groceries"));
        // Clicking the ticked select-all box unticks every row.
        dlg->ckSelectAll->click();
        for (int row = 0; row < dlg->lvCategories->rowCount(); ++row)
            EXPECT_EQ(dlg->lvCategories->item(row, 0)->checkState(), Qt::Unchecked);
        dlg->btAddSelected->click();
    });
    // Nothing ticked stores nothing and returns false; only the one category remains.
    EXPECT_FALSE(Run());
    dm->LoadCategories();
    EXPECT_EQ(dm->Categories().size(), 1);
}

TEST_F(InitialSetupTest, WithEveryDefaultPresentOnlyInforms) {
    // With every default present, the picker is not shown at all.
    for (const auto& [group, name] : TfmInitialSetup::DefaultCategories())
        AddCategory(name, ctExpenseCategory, group);
    EXPECT_FALSE(Run());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.at(0), QStringLiteral("All default categories are already added"));
    EXPECT_EQ(prompt.flagsShown.at(0) & mb::ICONMASK, mb::ICONINFORMATION);
}

// ---- replacing a category that is deleted --------------------------------------------------------

class ReplaceCategoryTest : public CategoryDialogTest {
protected:
    void SetUp() override {
        CategoryDialogTest::SetUp();
        // Two expense categories and one income category, so each list has something to offer.
        food = AddCategory(QStringLiteral("Food"), ctExpenseCategory);
        groceries = AddCategory(QStringLiteral("Groceries"), ctExpenseCategory);
        salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
    }
    int food = 0, groceries = 0, salary = 0;
};

TEST_F(ReplaceCategoryTest, OfferedListExcludesNothingButRefusesTheCategoryItself) {
    int newcatid = -5;
    WhenModal<TfmReplaceDeletingCategory>([this](TfmReplaceDeletingCategory* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Delete Category"));
        EXPECT_EQ(dlg->laCategoryToBeDeleted->text(), QStringLiteral("Food"));
        TCategoryCombo* cb = dlg->cbCategory;
        // The category being deleted is listed too; only choosing it is refused.
        ASSERT_EQ(cb->count(), 4); // Unknown, Food, Groceries, Add new...
        // The dialog opens on Unknown with OK enabled.
        EXPECT_EQ(cb->currentIndex(), 0);
        EXPECT_TRUE(dlg->btOk->isEnabled());
        cb->setCurrentIndex(cb->IndexOfCategory(food));
        // Choosing the category itself disables OK.
        EXPECT_FALSE(dlg->btOk->isEnabled());
        cb->setCurrentIndex(cb->IndexOfCategory(groceries));
        EXPECT_TRUE(dlg->btOk->isEnabled());
        dlg->btOk->click();
    });
    ASSERT_TRUE(TfmReplaceDeletingCategory::ReplaceDeletingCategory(*dm, food, newcatid));
    EXPECT_EQ(newcatid, groceries);
}

TEST_F(ReplaceCategoryTest, UnknownMovesToNoCategoryAndCancelChangesNothing) {
    int newcatid = -5;
    WhenModal<TfmReplaceDeletingCategory>([](TfmReplaceDeletingCategory* dlg) { dlg->btOk->click(); });
    // Unknown maps to 0, "no category".
    ASSERT_TRUE(TfmReplaceDeletingCategory::ReplaceDeletingCategory(*dm, food, newcatid));
    EXPECT_EQ(newcatid, 0);

    newcatid = -5;
    WhenModal<TfmReplaceDeletingCategory>([](TfmReplaceDeletingCategory* dlg) { dlg->btCancel->click(); });
    EXPECT_FALSE(TfmReplaceDeletingCategory::ReplaceDeletingCategory(*dm, food, newcatid));
    // Cancel returns false and leaves newcatid untouched.
    EXPECT_EQ(newcatid, -5);
}

TEST_F(ReplaceCategoryTest, IncomeCategoryOffersIncomeListAndAMissingKeyIsNamed) {
    int newcatid = 0;
    WhenModal<TfmReplaceDeletingCategory>([](TfmReplaceDeletingCategory* dlg) {
        // An income category gets the income list, Salary first.
        EXPECT_EQ(dlg->cbCategory->itemText(1), QStringLiteral("Salary"));
        dlg->btCancel->click();
    });
    EXPECT_FALSE(TfmReplaceDeletingCategory::ReplaceDeletingCategory(*dm, salary, newcatid));
    WhenModal<TfmReplaceDeletingCategory>([](TfmReplaceDeletingCategory* dlg) {
        // A key with no category is named by its number and gets the expense list.
        EXPECT_EQ(dlg->laCategoryToBeDeleted->text(), QStringLiteral("Unknown category #999"));
        EXPECT_EQ(dlg->cbCategory->itemText(1), QStringLiteral("Food"));
        dlg->btCancel->click();
    });
    EXPECT_FALSE(TfmReplaceDeletingCategory::ReplaceDeletingCategory(*dm, 999, newcatid));
}

TEST_F(ReplaceCategoryTest, AddNewInTheListAddsAndSelectsTheNewCategory) {
    int newcatid = 0;
    WhenModal<TfmReplaceDeletingCategory>([](TfmReplaceDeletingCategory* dlg) {
        WhenModal<TfmCategory>([](TfmCategory* cat) {
            cat->edName->setText(QStringLiteral("Market"));
            cat->btOk->click();
        });
        TCategoryCombo* cb = dlg->cbCategory;
        cb->setCurrentIndex(cb->count() - 1);
        // setCurrentIndex alone does not emit activated, so the signal is sent by hand to run the
        // add path.
        emit cb->activated(cb->count() - 1);
        // The editor's new category is added to the list and selected, and OK is enabled.
        EXPECT_EQ(cb->currentText(), QStringLiteral("Market"));
        EXPECT_TRUE(dlg->btOk->isEnabled());
        dlg->btOk->click();
    });
    ASSERT_TRUE(TfmReplaceDeletingCategory::ReplaceDeletingCategory(*dm, food, newcatid));
    EXPECT_EQ(dm->GetCategoryNameById(0, newcatid), QStringLiteral("Market"));
}

} // namespace
