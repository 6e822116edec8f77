/*
 * Exercises the categories tab against a fake host window and a budget file seeded with three
 * categories and four transactions in the current month. Each test drives the tab through its
 * public methods, the data module's locate calls or simulated mouse and key input. It then checks
 * the data module, the grid models, the recorded prompts or the fake host's counters. The fake
 * host passes category creation, connection checks and commands to the real code, but only records
 * requests for views, charts and quick entry, so a test can read what the tab asked for. Dialogs
 * the tab opens are answered ahead of time with WhenModal, before the call that shows them.
 */
#include "dialog_fixture.h"

#include "ui/command_runner.h"
#include "ui/dialogs/category_dialog.h"
#include "ui/dialogs/replace_category_dialog.h"
#include "ui/main/categories_tab.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/search_box.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using uitest::WhenModal;

namespace {

// The main window as far as the categories tab sees it; records what the tab asked for.
class FakeMainWindow : public ICategoriesTabHost {
public:
    explicit FakeMainWindow(Tdm& dm) : FDm(dm) {}
    // Set only after the tab is built, because the tab needs the host first; while it is null
    // MarkDirty refreshes nothing.
    TCategoriesTab* tab = nullptr;

    // Goes through the real category dialog, so any test that ends up adding a category must queue
    // a WhenModal answer first.
    int AddCategory(int aType) override { return TfmCategory::AddCategories(FDm, aType); }
    void RefreshAllCombos(QComboBox*, int) override { ++refreshAllCombos; }
    bool ConfirmAmount(double aValue, const QString& aLabel, const QString& aTitle) override {
        return ConfirmZeroAmount(aValue, aLabel, aTitle);
    }
    bool EnsureConnection() override { return FDm.CheckConnection(); }
    // Commands run through the real runner, so its handling of store errors is part of what the
    // tests observe.
    bool RunCommand(const std::function<void()>& command) override { return ui::RunCommand(nullptr, command); }
    // Only a category refresh reaches the tab: refresh must be true and the mask must hold
    // refresh::Categories; the third flag is ignored.
    void MarkDirty(int mask, bool refresh, bool) override {
        if (refresh && (mask & refresh::Categories) && tab)
            tab->RefreshCategoriesView(-1);
    }
    bool IsCategoriesTabActive() const override { return true; }
    // Records the tid of the current record and reports that no edit was made.
    bool EditCurrentTransaction(TMemoryTable& Dataset) override {
        editedTid = static_cast<int>(Dataset.AsInteger(QStringLiteral("tid")));
        return false;
    }
    bool DeleteSelectedTransactions(TDataGrid*) override { return false; }
    // Each request is kept as a (category id, range) pair in call order, so a test can check both
    // the category and the range a column chose.
    void ShowCategoryTransactionView(int catid, int range) override { views << qMakePair(catid, range); }
    // Tests turn this off and call UpdateCommandStates to see the tab disable its view commands.
    bool HasCategoryTransactionView() const override { return hasTransactionView; }
    bool HasCategoryReports() const override { return false; }
    void QuickEntryAddNew() override { ++quickEntryAddNew; }
    void SelectQuickEntryCategory(int, int catid) override { quickEntryCategory = catid; }
    void ShowCategoryChart(int catid) override { chartCategory = catid; }
    // -100 marks a cleared chart, apart from the -1 start value and from any category id.
    void ClearCategoryChart() override { chartCategory = -100; }
    void ChangeGridBackground(TDataGrid*) override {}

    bool hasTransactionView = true;
    // Counters and last values of what the tab asked for; -1 means the tab never asked.
    int refreshAllCombos = 0;
    int editedTid = 0;
    int quickEntryAddNew = 0;
    int quickEntryCategory = -1;
    int chartCategory = -1;
    QList<QPair<int, int>> views;

private:
    Tdm& FDm;
};

class CategoriesTabTest : public uitest::BudgetFileTest {
protected:
    // Food and Car are expenses and Salary is income; Car gets no transactions and one expense has
    // catid 0, so the summary holds four rows, one of them for transactions without a category.
    void SetUp() override {
        BudgetFileTest::SetUp();
        food = AddCategory(QStringLiteral("Food"), ctExpenseCategory, QStringLiteral("Home"), 0x0099CCFF);
        car = AddCategory(QStringLiteral("Car"), ctExpenseCategory, QStringLiteral("Transport"));
        salary = AddCategory(QStringLiteral("Salary"), ctIncomeCategory, QStringLiteral("Work"), 0x00CCFF99);
        // The first of the current month, so the milk entry on the second day still falls inside
        // the month that UpdateMonth loads.
        const QDate month(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        AddTransaction(month, ttExpense, food, 10, QStringLiteral("bread"));
        AddTransaction(month.addDays(1), ttExpense, food, 5.5, QStringLiteral("milk"));
        AddTransaction(month, ttIncome, salary, 1000, QStringLiteral("pay"));
        AddTransaction(month, ttExpense, 0, 2, QStringLiteral("no category"));
        dm->UpdateMonth(month);
        window = std::make_unique<FakeMainWindow>(*dm);
        tab = std::make_unique<TCategoriesTab>(*dm, *window);
        // Wired after both exist so that MarkDirty can refresh this tab.
        window->tab = tab.get();
        tab->resize(760, 520);
        tab->show();
        // Fills the summary once before any test reads the grids.
        tab->RefreshCategoriesView(-1);
    }
    void TearDown() override {
        // The tab goes first, since it was built on the host and the data module.
        tab.reset();
        window.reset();
        BudgetFileTest::TearDown();
    }
    // The summary row of a category, -1 when not shown.
    int SummaryRow(int catid) const {
        const TMemoryTable& t = *dm->quCategories();
        for (int row = 0; row < t.RecordCount(); ++row) {
            if (t.Value(row, QStringLiteral("catid")).toInt() == catid)
                return row;
        }
        return -1;
    }
    // Reads the display text, so formatting such as "1,000.00" or a blank for zero is what gets
    // compared.
    QString Cell(TDataGrid* grid, int row, const QString& field) const {
        return grid->model()->index(row, grid->ColumnOfField(field)).data().toString();
    }
    void DoubleClickCell(TDataGrid* grid, int row, const QString& field) {
        // The click lands on the centre of the cell's rectangle in viewport coordinates, which
        // needs the cell to be on screen; SetUp sizes the tab for that.
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->ColumnOfField(field)));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    int food = 0, car = 0, salary = 0;
    std::unique_ptr<FakeMainWindow> window;
    std::unique_ptr<TCategoriesTab> tab;
};

TEST_F(CategoriesTabTest, ShowsTheSummaryAndTheSelectedCategorysTransactions) {
    TDataGrid* grid = tab->grCategories;
    // Every category has a row, and so do the transactions without one.
    ASSERT_EQ(grid->model()->rowCount(), 4);
    const int foodRow = SummaryRow(food);
    ASSERT_GE(foodRow, 0);
    // The type shows as text ("Expense"), not as its stored id.
    EXPECT_EQ(Cell(grid, foodRow, QStringLiteral("name")), QStringLiteral("Food"));
    EXPECT_EQ(Cell(grid, foodRow, QStringLiteral("ctypeid")), QStringLiteral("Expense"));
    EXPECT_EQ(Cell(grid, foodRow, QStringLiteral("tcount")), QStringLiteral("2"));
    // Two food transactions: 10 + 5.5 = 15.50 outflow.
    EXPECT_EQ(Cell(grid, foodRow, QStringLiteral("outflow")), QStringLiteral("15.50"));
    EXPECT_EQ(Cell(grid, SummaryRow(salary), QStringLiteral("inflow")), QStringLiteral("1,000.00"));
    EXPECT_EQ(Cell(grid, SummaryRow(car), QStringLiteral("tcount")).trimmed(), QString()); // zero shows blank
    EXPECT_EQ(grid->columnWidth(grid->ColumnOfField(QStringLiteral("name"))), 164);

    // Moving the data module's current record is enough: the tab follows it and passes the
    // category on to the chart and to quick entry.
    dm->LocateCategory(food);
    EXPECT_EQ(tab->SelectedCategoryId(), food);
    EXPECT_EQ(window->chartCategory, food);
    EXPECT_EQ(window->quickEntryCategory, food);
    TDataGrid* lower = tab->grTransCat;
    // The lower grid lists only the selected category's transactions, here bread before milk.
    ASSERT_EQ(lower->model()->rowCount(), 2);
    EXPECT_EQ(Cell(lower, 0, QStringLiteral("notes")), QStringLiteral("bread"));
    EXPECT_EQ(Cell(lower, 1, QStringLiteral("notes")), QStringLiteral("milk"));

    dm->LocateCategory(salary);
    ASSERT_EQ(lower->model()->rowCount(), 1);
    EXPECT_EQ(Cell(lower, 0, QStringLiteral("notes")), QStringLiteral("pay"));
}

TEST_F(CategoriesTabTest, DeletingAUsedCategoryMovesItsTransactionsAndSelectsTheReplacement) {
    WhenModal<TfmReplaceDeletingCategory>([this](TfmReplaceDeletingCategory* dlg) {
        // Item 1 is Car, so the list offers the other expense category first.
        EXPECT_EQ(dlg->cbCategory->itemText(1), QStringLiteral("Car"));
        dlg->cbCategory->setCurrentIndex(dlg->cbCategory->IndexOfCategory(car));
        dlg->btOk->click();
    });
    dm->LocateCategory(food);
    // Food's two transactions move to Car, Food is removed, and the summary selects the
    // replacement.
    tab->DeleteCategoryById(food);
    EXPECT_EQ(dm->GetCategoryById(0, food), nullptr);
    EXPECT_FALSE(dm->CheckExistingTransactions(food));
    EXPECT_EQ(SummaryRow(food), -1);
    EXPECT_EQ(tab->SelectedCategoryId(), car);
    EXPECT_EQ(Cell(tab->grCategories, SummaryRow(car), QStringLiteral("tcount")), QStringLiteral("2"));
    EXPECT_EQ(tab->grTransCat->model()->rowCount(), 2);
    // Combos elsewhere in the window are told to reload at least once.
    EXPECT_GE(window->refreshAllCombos, 1);
}

TEST_F(CategoriesTabTest, CancellingTheReplacementKeepsTheCategory) {
    // Cancel leaves both the category and its transactions as they were.
    WhenModal<TfmReplaceDeletingCategory>([](TfmReplaceDeletingCategory* dlg) { dlg->btCancel->click(); });
    tab->DeleteCategoryById(food);
    EXPECT_NE(dm->GetCategoryById(0, food), nullptr);
    EXPECT_TRUE(dm->CheckExistingTransactions(food));
}

TEST_F(CategoriesTabTest, DeletingAnUnusedCategoryAsksByNameAndSelectsTheNeighbour) {
    // The first answer refuses, so Car must survive and exactly one question, naming it in quotes,
    // is recorded.
    prompt.QueueAnswer(idbutton::NO);
    tab->DeleteCategoryById(car);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.at(0), QStringLiteral("Delete \"Car\" category?"));
    EXPECT_NE(dm->GetCategoryById(0, car), nullptr);

    prompt.QueueAnswer(idbutton::YES);
    dm->LocateCategory(car);
    const int carRow = SummaryRow(car);
    // The neighbour is the next row, or the previous one when Car is the last row; it is read
    // before deleting because Car's row disappears afterwards.
    const int neighbour =
        dm->quCategories()
            ->Value(carRow + 1 < dm->quCategories()->RecordCount() ? carRow + 1 : carRow - 1, QStringLiteral("catid"))
            .toInt();
    tab->DeleteCategoryById(car);
    EXPECT_EQ(dm->GetCategoryById(0, car), nullptr);
    EXPECT_EQ(tab->SelectedCategoryId(), neighbour);
}

TEST_F(CategoriesTabTest, SetCategoryMovesTheSelectedTransactions) {
    dm->LocateCategory(food);
    TDataGrid* lower = tab->grTransCat;
    ASSERT_EQ(lower->model()->rowCount(), 2);
    // Selects both food rows so that both are moved in one call.
    lower->selectAll();
    ASSERT_EQ(lower->SelectedRows().size(), 2);
    tab->SetCategoryOfSelected(lower, car);
    EXPECT_FALSE(dm->CheckExistingTransactions(food));
    EXPECT_TRUE(dm->CheckExistingTransactions(car));
    EXPECT_EQ(lower->model()->rowCount(), 0); // the food row shows no transactions any more
}

TEST_F(CategoriesTabTest, SetCategoryMovesAllSelectedOrNoneWithOneMessage) {
    dm->LocateCategory(food);
    TDataGrid* lower = tab->grTransCat;
    ASSERT_EQ(lower->model()->rowCount(), 2);
    // The trigger aborts any update of the milk row, so moving both rows fails halfway through.
    dm->ExecuteSql(QStringLiteral("CREATE TRIGGER refuse_milk BEFORE UPDATE ON transactions WHEN OLD.notes = 'milk' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    lower->selectAll();
    ASSERT_EQ(lower->SelectedRows().size(), 2);
    // Cleared so that index 0 belongs to this call's message and flags.
    prompt.messages.clear();
    prompt.flagsShown.clear();
    tab->SetCategoryOfSelected(lower, car);
    // Both rows still belong to Food, even though bread alone could have moved: the move is
    // applied to all selected rows or to none.
    EXPECT_EQ(
        dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions WHERE catid = :c"), QString(), {{":c", food}})
            .toInt(),
        2);
    EXPECT_FALSE(dm->CheckExistingTransactions(car));
    EXPECT_EQ(lower->model()->rowCount(), 2);
    // A single message carries the store's own text with an error icon, not one message per row.
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.at(0).contains(QStringLiteral("refused"))) << prompt.messages.at(0).toStdString();
    EXPECT_EQ(prompt.flagsShown.at(0) & mb::ICONMASK, mb::ICONERROR);
}

TEST_F(CategoriesTabTest, SetCategoryMenuLeavesOutTheShownCategory) {
    dm->LocateCategory(food);
    // The menu is rebuilt when it opens, so it must be popped up before its actions are read.
    tab->pmSetCategory->popup(QPoint(0, 0)); // rebuilt on opening
    QStringList items;
    for (QAction* a : tab->pmSetCategory->actions()) {
        if (!a->isSeparator())
            items << a->text();
    }
    tab->pmSetCategory->hide();
    // Food is shown and left out, Salary is income and not offered, so only Car and the add entry
    // remain.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Car"), QStringLiteral("Add a new category")}));
}

TEST_F(CategoriesTabTest, DoubleClickOpensTheViewForTheColumnsRangeOrTheCategory) {
    TDataGrid* grid = tab->grCategories;
    dm->LocateCategory(food);
    // A year-to-date column asks for range 2, the month's inflow for range 1.
    DoubleClickCell(grid, SummaryRow(food), QStringLiteral("outflowYTD"));
    DoubleClickCell(grid, SummaryRow(food), QStringLiteral("inflow"));
    ASSERT_EQ(window->views.size(), 2);
    EXPECT_EQ(window->views.at(0), qMakePair(food, 2));
    EXPECT_EQ(window->views.at(1), qMakePair(food, 1));

    // The row of transactions without a category offers a new category instead of editing one.
    dm->LocateCategory(0);
    DoubleClickCell(grid, SummaryRow(0), QStringLiteral("name"));
    EXPECT_EQ(window->quickEntryAddNew, 1);

    // Answered before the double-click on Food's name opens the editor; the rename is stored and
    // the summary redraws through MarkDirty.
    WhenModal<TfmCategory>([](TfmCategory* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Edit category"));
        EXPECT_EQ(dlg->edName->text(), QStringLiteral("Food"));
        dlg->edName->setText(QStringLiteral("Food & Drink"));
        dlg->btOk->click();
    });
    dm->LocateCategory(food);
    DoubleClickCell(grid, SummaryRow(food), QStringLiteral("name"));
    EXPECT_EQ(dm->GetCategoryNameById(0, food), QStringLiteral("Food & Drink"));
    EXPECT_EQ(Cell(grid, SummaryRow(food), QStringLiteral("name")), QStringLiteral("Food & Drink"));
}

TEST_F(CategoriesTabTest, WithoutTheTransactionViewItsCommandsAreOffAndFiguresIgnoreADoubleClick) {
    window->hasTransactionView = false;
    // Command states are recomputed from the host's answers only when asked.
    tab->UpdateCommandStates();
    for (QAction* command : {tab->btMonth, tab->btYear, tab->bt12Months, tab->mnShowMonth, tab->mnShowYear})
        EXPECT_FALSE(command->isEnabled()) << command->text().toStdString();
    // Reports are not there either: the summary entries and "Print" are off.
    for (QAction* command : {tab->mnSummaryByGroup, tab->mnSummaryByColor, tab->mnSummary})
        EXPECT_FALSE(command->isEnabled()) << command->text().toStdString();
    EXPECT_FALSE(tab->btPrint->isEnabled());

    TDataGrid* grid = tab->grCategories;
    dm->LocateCategory(food);
    DoubleClickCell(grid, SummaryRow(food), QStringLiteral("outflowYTD"));
    DoubleClickCell(grid, SummaryRow(food), QStringLiteral("inflow"));
    // Triggering the disabled month button records nothing either.
    tab->btMonth->trigger();
    EXPECT_TRUE(window->views.isEmpty());
    // The name cell keeps its own commands.
    dm->LocateCategory(0);
    DoubleClickCell(grid, SummaryRow(0), QStringLiteral("name"));
    EXPECT_EQ(window->quickEntryAddNew, 1);

    // A host that has the view gets the commands back.
    window->hasTransactionView = true;
    tab->UpdateCommandStates();
    EXPECT_TRUE(tab->btMonth->isEnabled());
    dm->LocateCategory(food);
    tab->btYear->trigger();
    ASSERT_EQ(window->views.size(), 1);
    EXPECT_EQ(window->views.at(0), qMakePair(food, 2));
}

TEST_F(CategoriesTabTest, EditingAMissingCategoryOnlyInforms) {
    // 4242 names no category, so the tab only shows a message and opens no editor.
    tab->EditCategoryById(4242);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.at(0),
              QStringLiteral("This category does not exist. Try to set existing category for transactions below"));
}

TEST_F(CategoriesTabTest, NewCategoryIsSelectedInTheSummary) {
    WhenModal<TfmCategory>([](TfmCategory* dlg) {
        // An income request opens with the inflow button chosen.
        EXPECT_TRUE(dlg->rbInFlow->isChecked());
        dlg->edName->setText(QStringLiteral("Interest"));
        dlg->btOk->click();
    });
    tab->NewCategory(ctIncomeCategory);
    // The tab leaves the categories table on the new record, so its catid is the new key.
    const int key = dm->quCategories()->AsInteger(QStringLiteral("catid"));
    EXPECT_EQ(dm->GetCategoryNameById(0, key), QStringLiteral("Interest"));
    EXPECT_GE(SummaryRow(key), 0);
}

TEST_F(CategoriesTabTest, SearchFiltersTheSummary) {
    // Entering the box takes its hint away (offscreen windows are not activated by themselves).
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(tab->edSearchCategories, &focusIn);
    ASSERT_FALSE(tab->edSearchCategories->ShowsHint());
    // "sal" matches "Salary" despite the capital, so the filter ignores case; one row remains.
    QTest::keyClicks(tab->edSearchCategories, QStringLiteral("sal"));
    ASSERT_EQ(tab->grCategories->model()->rowCount(), 1);
    EXPECT_EQ(Cell(tab->grCategories, 0, QStringLiteral("name")), QStringLiteral("Salary"));
    tab->edSearchCategories->clear();
    // Clearing the box brings back all four rows.
    EXPECT_EQ(tab->grCategories->model()->rowCount(), 4);
}

} // namespace
