/*
 * Drives TfmTransaction through its static EditTransaction, which shows the dialog modally and
 * returns true after Save with the entered values written into the passed TTransaction, or false
 * on cancel or reject. EditTransaction blocks until the dialog closes, so each test first
 * registers a WhenModal handler that acts on the dialog once it is shown. The fixture adds two
 * expense and two income categories, and prompt records each message box shown and returns queued
 * answers. The tests cover calculator keys, the type options and their category lists, the
 * zero-amount question, keyboard save and cancel, the notes limit, editing an existing record, and
 * adding a category from the combo.
 */
#include "dialog_fixture.h"

#include "ui/dialogs/category_dialog.h"
#include "ui/dialogs/transaction_dialog.h"
#include "ui/widgets/amount_edit.h"
#include "ui/widgets/category_combo.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using uitest::WhenModal;

namespace {

class TransactionDialogTest : public uitest::BudgetFileTest {
protected:
    void SetUp() override {
        BudgetFileTest::SetUp();
        // Two categories of each type, so each type's list in the combo has two real rows between
        // "Unknown" and "Add new...".
        groceries = AddCategory(QStringLiteral("Groceries"), ctExpenseCategory, QStringLiteral("Food"), 0x0099CCFF);
        rent = AddCategory(QStringLiteral("Rent"), ctExpenseCategory);
        salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory);
        bonus = AddCategory(QStringLiteral("Bonus"), ctIncomeCategory);
    }
    // Returns every row's text, the "Unknown" and "Add new..." rows included.
    static QStringList Items(const TCategoryCombo* cb) {
        QStringList items;
        for (int i = 0; i < cb->count(); ++i)
            items << cb->itemText(i);
        return items;
    }
    int groceries = 0, rent = 0, salary = 0, bonus = 0;
};

TEST_F(TransactionDialogTest, AmountTypedWithTheCalculatorKeysIsSaved) {
    TTransaction t;
    WhenModal<TfmTransaction>([](TfmTransaction* dlg) {
        dlg->edAmount->setFocus();
        dlg->edAmount->selectAll();
        QTest::keyClicks(dlg->edAmount, QStringLiteral("12"));
        // The '*' key opens the calculator with 12; typing "3-6" and Return then gives 12 * 3 - 6
        // = 36 - 6 = 30, which comes back into the field as 30.00.
        QTest::keyClick(dlg->edAmount, '*');
        TCalculatorPopup* calc = dlg->edAmount->Calculator();
        ASSERT_NE(calc, nullptr);
        QTest::keyClicks(calc, QStringLiteral("3-6"));
        QTest::keyClick(calc, Qt::Key_Return);
        EXPECT_EQ(dlg->edAmount->text(), QStringLiteral("30.00"));
        dlg->btSave->click();
    });
    ASSERT_TRUE(TfmTransaction::EditTransaction(*dm, t));
    // A fresh record saved without choosing a type comes back as an expense dated today, with the
    // amount in AmountOut.
    EXPECT_EQ(t.TransactionType, ttExpense);
    EXPECT_DOUBLE_EQ(t.AmountOut, 30);
    EXPECT_DOUBLE_EQ(t.AmountIn, 0);
    EXPECT_EQ(t.Date, QDate::currentDate());
    EXPECT_TRUE(prompt.messages.isEmpty()); // a non-zero amount is not questioned
}

TEST_F(TransactionDialogTest, SwitchingTheTypeChangesTheListAndKeepsEachListsSelection) {
    TTransaction t;
    WhenModal<TfmTransaction>([this](TfmTransaction* dlg) {
        TCategoryCombo* cb = dlg->cbCategory;
        EXPECT_EQ(Items(cb), (QStringList{QStringLiteral("Unknown"), QStringLiteral("Groceries"),
                                          QStringLiteral("Rent"), QStringLiteral("Add new...")}));
        EXPECT_EQ(cb->currentIndex(), 0);
        cb->setCurrentIndex(cb->IndexOfCategory(groceries));

        QTest::mouseClick(dlg->rbInFlow, Qt::LeftButton);
        // Bonus is listed before Salary although it was added after it, so each list is in name
        // order.
        EXPECT_EQ(Items(cb), (QStringList{QStringLiteral("Unknown"), QStringLiteral("Bonus"), QStringLiteral("Salary"),
                                          QStringLiteral("Add new...")}));
        EXPECT_EQ(cb->currentIndex(), 0); // first visit of the income list: "Unknown"
        cb->setCurrentIndex(cb->IndexOfCategory(salary));

        // Going back to the expense list restores Groceries, chosen before the switch; each list
        // keeps its own selection.
        QTest::mouseClick(dlg->rbOutFlow, Qt::LeftButton);
        EXPECT_EQ(cb->CurrentCategoryId(), groceries);
        QTest::mouseClick(dlg->rbRefund, Qt::LeftButton);
        EXPECT_EQ(cb->CurrentCategoryId(), groceries); // refund shares the expense list
        QTest::mouseClick(dlg->rbInFlow, Qt::LeftButton);
        EXPECT_EQ(cb->CurrentCategoryId(), salary);
        // From income back to refund shows the expense list's selection again, not the income one.
        QTest::mouseClick(dlg->rbRefund, Qt::LeftButton);
        EXPECT_EQ(cb->CurrentCategoryId(), groceries);
        dlg->edAmount->SetValue(4.5);
        dlg->btSave->click();
    });
    ASSERT_TRUE(TfmTransaction::EditTransaction(*dm, t));
    // The last option picked decides the saved type; a refund's amount goes into AmountIn.
    EXPECT_EQ(t.TransactionType, ttRefund);
    EXPECT_EQ(t.Category, groceries);
    EXPECT_DOUBLE_EQ(t.AmountIn, 4.5);
    EXPECT_DOUBLE_EQ(t.AmountOut, 0);
}

TEST_F(TransactionDialogTest, ZeroAmountIsSavedOnlyAfterYes) {
    TTransaction t;
    // Answers are given in queue order: the first Save meets No, the second meets Yes.
    prompt.QueueAnswer(idbutton::NO);
    prompt.QueueAnswer(idbutton::YES);
    WhenModal<TfmTransaction>([this](TfmTransaction* dlg) {
        dlg->edNotes->setPlainText(QStringLiteral("parking"));
        dlg->btSave->click();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages.at(0), QStringLiteral("The transaction amount was not set. Continue?"));
        // A warning with Yes and No, where DEFBUTTON2 makes No the default answer.
        EXPECT_EQ(prompt.flagsShown.at(0), mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2);
        EXPECT_TRUE(dlg->isVisible()); // No keeps the dialog open with everything as typed
        EXPECT_EQ(dlg->edNotes->toPlainText(), QStringLiteral("parking"));
        dlg->btSave->click();
    });
    ASSERT_TRUE(TfmTransaction::EditTransaction(*dm, t));
    EXPECT_EQ(prompt.messages.size(), 2);
    EXPECT_DOUBLE_EQ(t.AmountOut, 0);
    EXPECT_EQ(t.Notes, QStringLiteral("parking"));
}

TEST_F(TransactionDialogTest, EnterInTheAmountSaves) {
    TTransaction t;
    WhenModal<TfmTransaction>([](TfmTransaction* dlg) {
        dlg->edAmount->setFocus();
        dlg->edAmount->selectAll();
        QTest::keyClicks(dlg->edAmount, QStringLiteral("7.25"));
        // Return pressed in the amount field, with no calculator open, acts as Save.
        QTest::keyClick(dlg->edAmount, Qt::Key_Return);
    });
    ASSERT_TRUE(TfmTransaction::EditTransaction(*dm, t));
    EXPECT_DOUBLE_EQ(t.AmountOut, 7.25);
}

TEST_F(TransactionDialogTest, EscapeCancelsAndLeavesTheRecord) {
    TTransaction t;
    t.Date = QDate(2024, 3, 4);
    t.TransactionType = ttExpense;
    t.AmountOut = 12;
    t.Category = rent;
    WhenModal<TfmTransaction>([](TfmTransaction* dlg) {
        dlg->edAmount->SetValue(99);
        // Escape rejects the dialog, so the 99 typed in is dropped and t keeps its earlier values.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    EXPECT_FALSE(TfmTransaction::EditTransaction(*dm, t));
    EXPECT_DOUBLE_EQ(t.AmountOut, 12);
    EXPECT_EQ(t.Date, QDate(2024, 3, 4));
}

TEST_F(TransactionDialogTest, NotesStopAt198Characters) {
    TTransaction t;
    WhenModal<TfmTransaction>([](TfmTransaction* dlg) {
        dlg->edNotes->setFocus();
        // Types 205 characters; the field keeps only kMaxNotesLength of them and drops the rest.
        QTest::keyClicks(dlg->edNotes, QString(205, QLatin1Char('x')));
        EXPECT_EQ(dlg->edNotes->toPlainText().size(), TfmTransaction::kMaxNotesLength);
        dlg->reject();
    });
    EXPECT_FALSE(TfmTransaction::EditTransaction(*dm, t));
}

// One row per record type: the stored amounts, the option expected to be checked, the amount
// expected in the field, and the text expected in combo row 1.
struct EditCase {
    const char* label;
    int type;
    double in;
    double out;
    bool incomeCategory;
    const char* checked; // object name of the selected option
    double shown;
    const char* firstListed; // the first real category of the shown list
};

class EditExistingTest : public TransactionDialogTest, public ::testing::WithParamInterface<EditCase> {};

// Fields the dialog does not show (Id, AutoId, Reference) must survive a Save unchanged, while
// date, notes and amount take the new values.
TEST_P(EditExistingTest, OpensOnTheRecordAndRefillsOnlyItsEditableFields) {
    const EditCase& c = GetParam();
    TTransaction t;
    t.Id = 77;
    t.AutoId = 5;
    t.Reference = QStringLiteral("REF-1");
    t.Date = QDate(2024, 2, 29);
    t.TransactionType = c.type;
    t.AmountIn = c.in;
    t.AmountOut = c.out;
    t.Category = c.incomeCategory ? salary : groceries;
    t.Notes = QStringLiteral("old notes");
    const int category = t.Category;
    WhenModal<TfmTransaction>([&](TfmTransaction* dlg) {
        EXPECT_EQ(dlg->findChild<QRadioButton*>(QString::fromLatin1(c.checked))->isChecked(), true) << c.label;
        EXPECT_DOUBLE_EQ(dlg->edAmount->Value(), c.shown) << c.label;
        EXPECT_EQ(dlg->cbCategory->itemText(1), QString::fromLatin1(c.firstListed)) << c.label;
        EXPECT_EQ(dlg->cbCategory->CurrentCategoryId(), category) << c.label;
        EXPECT_EQ(dlg->edDate->date(), QDate(2024, 2, 29));
        EXPECT_EQ(dlg->edNotes->toPlainText(), QStringLiteral("old notes"));
        dlg->edAmount->SetValue(c.shown + 1);
        dlg->edNotes->setPlainText(QStringLiteral("new notes"));
        dlg->edDate->setDate(QDate(2024, 3, 1));
        dlg->btSave->click();
    });
    ASSERT_TRUE(TfmTransaction::EditTransaction(*dm, t)) << c.label;
    EXPECT_EQ(t.Id, 77);
    EXPECT_EQ(t.AutoId, 5);
    EXPECT_EQ(t.Reference, QStringLiteral("REF-1"));
    EXPECT_EQ(t.Date, QDate(2024, 3, 1));
    EXPECT_EQ(t.Notes, QStringLiteral("new notes"));
    EXPECT_EQ(t.Category, category);
    // Income and refund save into AmountIn, the other types into AmountOut, and the other side is
    // left at 0.
    const bool inflow = t.TransactionType == ttIncome || t.TransactionType == ttRefund;
    EXPECT_DOUBLE_EQ(inflow ? t.AmountIn : t.AmountOut, c.shown + 1) << c.label;
    EXPECT_DOUBLE_EQ(inflow ? t.AmountOut : t.AmountIn, 0) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Table, EditExistingTest,
                         ::testing::Values(EditCase{"expense", ttExpense, 0, 20, false, "rbOutFlow", 20, "Groceries"},
                                           EditCase{"income", ttIncome, 800, 0, true, "rbInFlow", 800, "Bonus"},
                                           EditCase{"refund", ttRefund, 30, 0, false, "rbRefund", 30, "Groceries"},
                                           EditCase{"untyped income", 0, 50, 0, true, "rbInFlow", 50, "Bonus"}));

TEST_F(TransactionDialogTest, AddNewFromARefundAddsAnExpenseCategoryAndSelectsIt) {
    TTransaction t;
    t.TransactionType = ttRefund;
    t.AmountIn = 3;
    int fuel = 0;
    WhenModal<TfmTransaction>([&](TfmTransaction* dlg) {
        TCategoryCombo* cb = dlg->cbCategory;
        // "Add new..." is always the combo's last row.
        const int addNew = cb->count() - 1;
        ASSERT_TRUE(cb->IsAddNewRow(addNew));
        // Nested handler for the category dialog that choosing "Add new..." opens; from a refund
        // it must start with the expense option checked.
        WhenModal<TfmCategory>([](TfmCategory* cat) {
            EXPECT_TRUE(cat->rbOutFlow->isChecked());
            cat->edName->setText(QStringLiteral("Fuel"));
            cat->btOk->click();
        });
        cb->showPopup(); // remembers the selection to come back to
        cb->hidePopup();
        cb->setCurrentIndex(addNew);
        // setCurrentIndex does not emit activated, so the test emits it by hand as a user's choice
        // of the row would.
        emit cb->activated(addNew);
        fuel = cb->CurrentCategoryId();
        EXPECT_EQ(cb->currentText(), QStringLiteral("Fuel"));
        // Adding a category leaves the transaction's type option as it was.
        EXPECT_TRUE(dlg->rbRefund->isChecked());
        dlg->btSave->click();
    });
    ASSERT_TRUE(TfmTransaction::EditTransaction(*dm, t));
    EXPECT_GT(fuel, 0);
    EXPECT_EQ(t.Category, fuel);
    // The new category is stored as an expense category, the type the refund's list uses.
    EXPECT_EQ(dm->GetCategoryTypeById(0, fuel), ctExpenseCategory);
}

TEST_F(TransactionDialogTest, CancelledAddNewRestoresTheEarlierSelection) {
    TTransaction t;
    t.Category = rent;
    t.TransactionType = ttExpense;
    t.AmountOut = 1;
    WhenModal<TfmTransaction>([&](TfmTransaction* dlg) {
        TCategoryCombo* cb = dlg->cbCategory;
        EXPECT_EQ(cb->CurrentCategoryId(), rent);
        // Cancel on the category dialog must put the combo back on Rent.
        WhenModal<TfmCategory>([](TfmCategory* cat) { cat->btCancel->click(); });
        cb->showPopup();
        cb->hidePopup();
        cb->setCurrentIndex(cb->count() - 1);
        emit cb->activated(cb->count() - 1);
        EXPECT_EQ(cb->CurrentCategoryId(), rent);
        dlg->reject();
    });
    EXPECT_FALSE(TfmTransaction::EditTransaction(*dm, t));
    // Still the four categories from SetUp: a cancelled "Add new..." stores nothing.
    EXPECT_EQ(dm->Categories().size(), 4);
}

} // namespace
