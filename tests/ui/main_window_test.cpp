// The main window driven as a user drives it: quick entry, grid, totals, search, sort, calendar.

#include "main_window_fixture.h"

#include "app/settings_store.h"
#include "domain/data_module.h"
#include "modal_driver.h"
#include "scripted_tdm_host.h"
#include "test_environment.h"
#include "ui/main/activity_calendar.h"
#include "ui/main/main_window.h"
#include "ui/main/net_color.h"
#include "ui/main/quick_entry_panel.h"
#include "ui/main/sidebar.h"
#include "ui/main/totals_panel.h"
#include "ui/main/transactions_tab.h"
#include "ui/widgets/amount_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/search_box.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Each case gives an income, an expense and the red and green bytes the colour must carry. Net
// zero (100/100 and 0/0) gives full red and green. Any net loss (0/30, -20/10, -5/0, 50/100) gives
// full red with green 102. A net gain keeps green full, with red 164 at 100/80 and 102 at 100/50.
TEST(NetColorTest, TableOfCases) {
    struct Case {
        double income, expense;
        int r, g;
    };
    const Case cases[] = {
        {100, 100, 255, 255}, {100, 50, 102, 255}, {100, 80, 164, 255}, {0, 30, 255, 102},
        {-20, 10, 255, 102},  {0, 0, 255, 255},    {-5, 0, 255, 102},   {50, 100, 255, 102},
    };
    for (const Case& c : cases) {
        const TColor color = GetNetColor(c.income, c.expense);
        // Red is read from the lowest byte and green from the next, while the third byte must be
        // 0x68 in every case. The streamed totals name the failing case.
        EXPECT_EQ(color & 0xFF, c.r) << c.income << " / " << c.expense;
        EXPECT_EQ((color >> 8) & 0xFF, c.g) << c.income << " / " << c.expense;
        EXPECT_EQ((color >> 16) & 0xFF, 0x68);
    }
}

TEST_F(MainWindowTest, QuickEntryShowsTheTransactionInGridAndTotals) {
    // Type 1 is the value GetEntryType reports after the outflow button, so the 12.50 lands in the
    // outflow column and in the expense labels.
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("12.50"), QStringLiteral("bread"));
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(Column(QStringLiteral("notes")), QStringList{QStringLiteral("bread")});
    EXPECT_EQ(Column(QStringLiteral("name")), QStringList{QStringLiteral("Food")});
    EXPECT_EQ(Column(QStringLiteral("outflow")).value(0), QStringLiteral("12.50"));
    EXPECT_EQ(label("laExpenses"), QStringLiteral("12.50"));
    EXPECT_EQ(label("laIncome"), QStringLiteral("0.00"));
    // Net and running total are income minus expense: 0.00 - 12.50 = -12.50.
    EXPECT_EQ(label("laNetIncome"), QStringLiteral("-12.50"));
    EXPECT_EQ(label("laRunningTotal"), QStringLiteral("-12.50"));
    EXPECT_EQ(label("laExpensesBottom"), QStringLiteral("12.50"));
    // The entry is ready for the next one and the new row is selected.
    EXPECT_EQ(quick()->edAmount->Value(), 0.0);
    EXPECT_TRUE(quick()->edNotes->toPlainText().isEmpty());
    EXPECT_EQ(grid()->currentIndex().row(), 0);
    // The net shape is coloured from the same income and expense the labels show, here 0 and 12.5.
    EXPECT_EQ(window->SideBar()->paTotals->ShapeNetIncome->Color(), GetNetColor(0, 12.5));
    EXPECT_TRUE(label("laDailyTotal").contains(QStringLiteral("Expenses: 12.50")));

    // The salary entry raises income to 100.00, so net becomes 100.00 - 12.50 = 87.50 and the
    // shape colour moves to the gain side.
    QuickAdd(2, Today(), QStringLiteral("Salary"), QStringLiteral("100"));
    EXPECT_EQ(grid()->model()->rowCount(), 2);
    EXPECT_EQ(label("laIncome"), QStringLiteral("100.00"));
    EXPECT_EQ(label("laNetIncome"), QStringLiteral("87.50"));
    EXPECT_EQ(window->SideBar()->paTotals->ShapeNetIncome->Color(), GetNetColor(100, 12.5));
}

TEST_F(MainWindowTest, ZeroAmountIsStoredOnlyAfterConfirmation) {
    struct Case {
        int answer;
        int rowsAfter;
    };
    int rows = 0;
    // No comes first and must leave the grid empty; Yes then stores the zero transaction as the
    // only row.
    for (const Case& c : {Case{idbutton::NO, 0}, Case{idbutton::YES, 1}}) {
        // The recorded messages and flags are cleared each round, so first() is the prompt raised
        // by this round's entry.
        prompt.messages.clear();
        prompt.flagsShown.clear();
        // The answer is queued before the add, which asks the prompt while it runs.
        prompt.QueueAnswer(c.answer);
        QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("0"));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages.first(), QStringLiteral("The transaction amount was not set. Continue?"));
        // Masking with BUTTONMASK keeps only the button group, apart from the default-button bit
        // checked next.
        EXPECT_EQ(prompt.flagsShown.first() & mb::BUTTONMASK, mb::YESNO);
        EXPECT_TRUE(prompt.flagsShown.first() & mb::DEFBUTTON2) << "No is the default button";
        rows = c.rowsAfter;
        EXPECT_EQ(grid()->model()->rowCount(), rows);
    }
}

TEST_F(MainWindowTest, TypeSwitchKeepsOrResetsTheCategory) {
    TCategoryCombo* combo = quick()->cbCategory;
    // Starting on the outflow list makes Car present with an index above the first entry.
    QTest::mouseClick(quick()->rbOutFlow, Qt::LeftButton);
    const int car = CategoryIndex(QStringLiteral("Car"));
    ASSERT_GT(car, 0);
    combo->setCurrentIndex(car);
    // Expense and refund share the list: the choice stays.
    QTest::mouseClick(quick()->rbRefund, Qt::LeftButton);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Car"));
    EXPECT_EQ(quick()->GetEntryType(), 3);
    // Income has its own list and starts on "Unknown".
    QTest::mouseClick(quick()->rbInFlow, Qt::LeftButton);
    EXPECT_EQ(combo->currentIndex(), 0);
    // Salary appears after Unknown and Food is gone, so the list was swapped, and the last row is
    // the add-new entry.
    EXPECT_GE(CategoryIndex(QStringLiteral("Salary")), 1);
    EXPECT_EQ(CategoryIndex(QStringLiteral("Food")), -1);
    EXPECT_TRUE(combo->IsAddNewRow(combo->count() - 1));
    // Back to expense: a different list again, so the first entry.
    QTest::mouseClick(quick()->rbOutFlow, Qt::LeftButton);
    // The earlier Car choice is not restored after the round trip through income.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(quick()->GetEntryType(), 1);
}

TEST_F(MainWindowTest, SearchByTextAndByAmount) {
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("12.50"), QStringLiteral("Bread and milk"));
    QuickAdd(1, Today(), QStringLiteral("Car"), QStringLiteral("120"), QStringLiteral("Fuel"));
    QuickAdd(1, Today(), QStringLiteral("Car"), QStringLiteral("7"), QStringLiteral("Parking"));
    TSearchBox* box = window->TransactionsTab()->edSearchTransactions;
    // Before any typing the box shows its hint text, which must not act as a filter.
    EXPECT_TRUE(box->ShowsHint());
    EXPECT_EQ(box->text(), QStringLiteral("Search..."));
    struct Case {
        QString text;
        QStringList notes;
    };
    // The cases cover notes matched regardless of case, the category name, and amounts matched as
    // text: 12 hits 12.50 and 120 but not 7, while 12.50 hits only the first.
    const Case cases[] = {
        {QStringLiteral("MILK"), {QStringLiteral("Bread and milk")}},
        {QStringLiteral("car"), {QStringLiteral("Fuel"), QStringLiteral("Parking")}},
        {QStringLiteral("12"), {QStringLiteral("Bread and milk"), QStringLiteral("Fuel")}},
        {QStringLiteral("12.50"), {QStringLiteral("Bread and milk")}},
        {QStringLiteral("nothing like it"), {}},
    };
    for (const Case& c : cases) {
        // Select-all plus Backspace empties the box through key events, so the filter reacts as to
        // user editing before the next text is typed.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, c.text);
        QStringList shown = Column(QStringLiteral("notes"));
        // Sorted, because only which rows show is checked, not their order.
        shown.sort();
        EXPECT_EQ(shown, c.notes) << c.text.toStdString();
    }
    // Leaving the box with text keeps the filter; emptying it and leaving shows the hint and everything.
    grid()->setFocus();
    EXPECT_FALSE(box->ShowsHint());
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    grid()->setFocus();
    EXPECT_TRUE(box->ShowsHint());
    EXPECT_EQ(grid()->model()->rowCount(), 3);
}

TEST_F(MainWindowTest, TypingInTheGridSearches) {
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("3"), QStringLiteral("apples"));
    QuickAdd(1, Today(), QStringLiteral("Car"), QStringLiteral("4"), QStringLiteral("oil"));
    grid()->setFocus();
    // Keys typed while the grid has focus go to the search box, which takes focus and filters down
    // to the one note containing oil.
    QTest::keyClicks(grid(), QStringLiteral("oil"));
    TSearchBox* box = window->TransactionsTab()->edSearchTransactions;
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->GetSearchText(), QStringLiteral("oil"));
    EXPECT_EQ(Column(QStringLiteral("notes")), QStringList{QStringLiteral("oil")});
    // Down in the box hands focus back to the grid.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_TRUE(grid()->hasFocus());
}

TEST_F(MainWindowTest, SortIsKeptWhenTheWindowIsOpenedAgain) {
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("1"), QStringLiteral("b"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("2"), QStringLiteral("c"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("3"), QStringLiteral("a"));
    QHeaderView* header = grid()->horizontalHeader();
    const int notes = grid()->ColumnOfField(QStringLiteral("notes"));
    // The click point is the middle of the notes header section in viewport coordinates, so it
    // hits that title wherever the column sits.
    const QPoint title(header->sectionViewportPosition(notes) + header->sectionSize(notes) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(Column(QStringLiteral("notes")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(header->sortIndicatorSection(), notes);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A second click on the same title flips to descending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(Column(QStringLiteral("notes")), (QStringList{"c", "b", "a"}));

    CloseWindow();
    // On close the sort is saved as one entry: D for descending followed by the field name.
    EXPECT_EQ(dm->Storage()->ReadList(QStringLiteral("grTransactions_sort")), QStringList{QStringLiteral("Dnotes")});
    OpenWindow();
    // Reopening restores both the row order and the header's indicator.
    EXPECT_EQ(Column(QStringLiteral("notes")), (QStringList{"c", "b", "a"}));
    EXPECT_TRUE(grid()->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorSection(), notes);
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(MainWindowTest, CalendarMovesToAnotherMonthAndToOneDay) {
    // OtherMonthDay gives a day outside today's month, as the month checks below need.
    const QDate other = OtherMonthDay();
    QuickAdd(1, other, QStringLiteral("Food"), QStringLiteral("5"), QStringLiteral("then"));
    // A new transaction in another month brings that month into view.
    EXPECT_EQ(window->CalendarDate().month(), other.month());
    EXPECT_EQ(Column(QStringLiteral("notes")), QStringList{QStringLiteral("then")});
    QuickAdd(1, other.addDays(1), QStringLiteral("Food"), QStringLiteral("6"), QStringLiteral("next day"));
    // Adding a transaction for today brings today's month back, so only its own row and its 7.00
    // expense show.
    QuickAdd(1, Today(), QStringLiteral("Car"), QStringLiteral("7"), QStringLiteral("now"));
    EXPECT_EQ(Column(QStringLiteral("notes")), QStringList{QStringLiteral("now")});
    EXPECT_EQ(label("laExpenses"), QStringLiteral("7.00"));

    TActivityCalendar* calendar = window->SideBar()->mcActivityCalendar;
    // The calendar must show the other month before that day has a cell centre, and processEvents
    // lets the page change take effect.
    calendar->setCurrentPage(other.year(), other.month());
    QApplication::processEvents();
    const QPoint cell = calendar->CellCentre(other);
    // A null point would mean the day is not on the page and the click would land nowhere.
    ASSERT_FALSE(cell.isNull());
    QTest::mouseClick(calendar->DaysView()->viewport(), Qt::LeftButton, {}, cell);
    // The window keeps the month as year times 100 plus month. The click selects the other month
    // with its two rows, 5 + 6 = 11.00 of expense, and sets the quick-entry date to the clicked
    // day.
    EXPECT_EQ(window->currentMonth, other.year() * 100 + other.month());
    EXPECT_EQ(Column(QStringLiteral("notes")).size(), 2);
    EXPECT_EQ(label("laExpenses"), QStringLiteral("11.00"));
    EXPECT_EQ(quick()->Date(), other);

    // Double-click a day (a click, then the double-click): only that day; a click on another day of the
    // month shows that day instead.
    QTest::mouseClick(calendar->DaysView()->viewport(), Qt::LeftButton, {}, cell);
    // The plain click before the double-click matches what a real mouse sends, so the handler sees
    // the same order as with a user.
    QTest::mouseDClick(calendar->DaysView()->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_TRUE(window->DoubleClickDay);
    EXPECT_EQ(Column(QStringLiteral("notes")), QStringList{QStringLiteral("then")});
    const QPoint nextCell = calendar->CellCentre(other.addDays(1));
    // With the day view on, a single click on another day moves the filter to that day instead of
    // returning to the month.
    QTest::mouseClick(calendar->DaysView()->viewport(), Qt::LeftButton, {}, nextCell);
    EXPECT_EQ(Column(QStringLiteral("notes")), QStringList{QStringLiteral("next day")});
    // Double-clicking while the day view is on shows the whole month again.
    QTest::mouseClick(calendar->DaysView()->viewport(), Qt::LeftButton, {}, nextCell);
    QTest::mouseDClick(calendar->DaysView()->viewport(), Qt::LeftButton, {}, nextCell);
    EXPECT_FALSE(window->DoubleClickDay);
    EXPECT_EQ(Column(QStringLiteral("notes")).size(), 2);
}

TEST_F(MainWindowTest, EditByDoubleClickChangesGridAndTotals) {
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("12.50"), QStringLiteral("lunch"));
    // The notes cell of the only row; its centre is where the double-click lands.
    const QRect cell = grid()->visualRect(grid()->model()->index(0, grid()->ColumnOfField(QStringLiteral("notes"))));
    // The handler is registered first because the double-click opens the edit dialog modally and
    // does not return until it closes; the polling timer fires inside that dialog's loop.
    WhenModal(QStringLiteral("TfmTransaction"), [](QWidget* dialog) {
        auto* amount = Child<TAmountEdit>(dialog, QStringLiteral("edAmount"));
        auto* notes = Child<QPlainTextEdit>(dialog, QStringLiteral("edNotes"));
        amount->SetValue(20);
        notes->setPlainText(QStringLiteral("dinner"));
        QTest::mouseClick(Child<QPushButton>(dialog, QStringLiteral("btSave")), Qt::LeftButton);
    });
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Column(QStringLiteral("notes")), QStringList{QStringLiteral("dinner")});
    // The new amount 20 replaces 12.50 both in the row and in the expense total.
    EXPECT_EQ(Column(QStringLiteral("outflow")).value(0), QStringLiteral("20.00"));
    EXPECT_EQ(label("laExpenses"), QStringLiteral("20.00"));
}

TEST_F(MainWindowTest, DeleteAsksAndSelectsTheNeighbour) {
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("1"), QStringLiteral("first"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("2"), QStringLiteral("second"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("3"), QStringLiteral("third"));
    // Row 2 is the last of three, the case where there is no following row to select.
    grid()->SelectRow(2);
    grid()->setFocus();
    // No: nothing goes.
    prompt.QueueAnswer(idbutton::NO);
    // Delete on the focused grid asks first; No leaves all three rows.
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(grid()->model()->rowCount(), 3);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("Delete selected transaction(s)?"));
    // Yes on the last row: the row before it is selected afterwards.
    prompt.QueueAnswer(idbutton::YES);
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(Column(QStringLiteral("notes")), (QStringList{"first", "second"}));
    // The table cursor follows the selection to the row before the deleted one, second at index 1.
    EXPECT_EQ(dm->tmTransactions()->AsText(QStringLiteral("notes")), QStringLiteral("second"));
    EXPECT_EQ(grid()->currentIndex().row(), 1);
    // Expenses drop to 1 + 2 = 3.00.
    EXPECT_EQ(label("laExpenses"), QStringLiteral("3.00"));
}

// The lower grid of the categories tab takes a selection of several rows.
TEST_F(MainWindowTest, ASelectionIsDeletedWhollyOrNotAtAllWithOneMessage) {
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("1"), QStringLiteral("first"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("2"), QStringLiteral("second"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("3"), QStringLiteral("third"));
    // The trigger aborts the delete of only the row with notes second, so a partial delete would
    // show as first and third gone.
    dm->ExecuteSql(QStringLiteral("CREATE TRIGGER refuse_second BEFORE DELETE ON transactions "
                                  "WHEN OLD.notes = 'second' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("pcMain"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(window->CategoriesTab());
    QApplication::processEvents();
    auto* byCategory = window->findChild<TDataGrid*>(QStringLiteral("grTransCat"));
    ASSERT_NE(byCategory, nullptr);
    // Locating Food makes the lower grid list that category's three transactions.
    dm->LocateCategory(dm->FindCategoryByName(QStringLiteral("Food"))->Id);
    ASSERT_EQ(byCategory->model()->rowCount(), 3);
    byCategory->selectAll();
    ASSERT_EQ(byCategory->SelectedRows().size(), 3);
    prompt.messages.clear();
    prompt.flagsShown.clear();
    prompt.QueueAnswer(idbutton::YES);
    // With the trigger in place the whole delete fails. False comes back, the count over two years
    // around today stays 3, and the expense stays 1 + 2 + 3 = 6.00.
    EXPECT_FALSE(window->DeleteSelectedTransactions(byCategory));
    EXPECT_EQ(Column(QStringLiteral("notes")), (QStringList{"first", "second", "third"}));
    EXPECT_EQ(dm->GetTransactionCount(Today().addYears(-1), Today().addYears(1)), 3);
    EXPECT_EQ(label("laExpenses"), QStringLiteral("6.00"));
    // The question, then the one error.
    ASSERT_EQ(prompt.messages.size(), 2);
    // The second message is a single error for the whole selection; it carries the trigger's text
    // and the error icon.
    EXPECT_TRUE(prompt.messages.at(1).contains(QStringLiteral("refused"))) << prompt.messages.at(1).toStdString();
    EXPECT_EQ(prompt.flagsShown.at(1) & mb::ICONMASK, mb::ICONERROR);

    // Without the refusal the whole selection goes.
    dm->ExecuteSql(QStringLiteral("DROP TRIGGER refuse_second"));
    // The selection is made again before the second attempt.
    byCategory->selectAll();
    ASSERT_EQ(byCategory->SelectedRows().size(), 3);
    prompt.QueueAnswer(idbutton::YES);
    EXPECT_TRUE(window->DeleteSelectedTransactions(byCategory));
    // The same two-year window now holds no transactions.
    EXPECT_EQ(dm->GetTransactionCount(Today().addYears(-1), Today().addYears(1)), 0);
    EXPECT_EQ(byCategory->model()->rowCount(), 0);
}

TEST_F(MainWindowTest, TheSelectedTransactionIsSelectedAgainNextTime) {
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("1"), QStringLiteral("first"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("2"), QStringLiteral("second"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("3"), QStringLiteral("third"));
    // Row 1 is chosen and its tid noted, then the table cursor is moved to row 2 while the window
    // is closed.
    grid()->SelectRow(1);
    const qint64 tid = dm->tmTransactions()->AsInteger(QStringLiteral("tid"));
    CloseWindow();
    dm->tmTransactions()->SetCurrentRow(2);
    OpenWindow();
    QApplication::processEvents(); // the first activation
    // On reopening, the window returns to the noted tid rather than keeping the cursor's row 2,
    // and the grid's current row agrees with the table.
    EXPECT_EQ(dm->tmTransactions()->AsInteger(QStringLiteral("tid")), tid);
    EXPECT_EQ(grid()->currentIndex().row(), dm->tmTransactions()->CurrentRow());
}

TEST_F(MainWindowTest, WholeFileCommandsReloadEverything) {
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("4"), QStringLiteral("before"));
    prompt.messages.clear();
    // Compacting reports exactly one message and reloads, and the row added before survives.
    window->mnCompactClick();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first(), QStringLiteral("The database is compacted."));
    EXPECT_EQ(Column(QStringLiteral("notes")), QStringList{QStringLiteral("before")});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Test - Quillfen"));
    // The views follow changes again after the reload.
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("5"), QStringLiteral("after"));
    EXPECT_EQ(grid()->model()->rowCount(), 2);
    // The expense total covers both entries, 4 + 5 = 9.00.
    EXPECT_EQ(label("laExpenses"), QStringLiteral("9.00"));
}

TEST_F(MainWindowTest, FileMenuListsTheBudgetFiles) {
    struct Case {
        int files;
        int entriesInFile;
        bool submenu;
    };
    // Files are only appended, so each case builds on the last. One file lists none inline, three
    // list three inline, and four move all of them into an mnOpenFile submenu of four actions.
    for (const Case& c : {Case{1, 0, false}, Case{3, 3, false}, Case{4, 0, true}}) {
        // Files are added until the case's count is reached, each with a path and name built from
        // its index.
        while (static_cast<int>(dm->BudgetFiles().size()) < c.files) {
            const int n = static_cast<int>(dm->BudgetFiles().size());
            dm->AppendBudgetFile(std::make_unique<TBudgetFile>(QStringLiteral("/tmp/none-%1.qfdb").arg(n),
                                                               QStringLiteral("Other %1").arg(n)));
        }
        // The menu is rebuilt by calling its about-to-show handler directly.
        window->mnFileAboutToShow();
        int entries = 0;
        // Inline file entries are told apart by text starting with Open and data above 1000.
        for (QAction* a : window->FileMenu()->actions())
            if (a->text().startsWith(QStringLiteral("Open ")) && a->data().toInt() > 1000)
                ++entries;
        EXPECT_EQ(entries, c.entriesInFile) << c.files;
        auto* sub = window->FileMenu()->findChild<QMenu*>(QStringLiteral("mnOpenFile"));
        EXPECT_EQ(sub != nullptr, c.submenu) << c.files;
        if (sub) {
            EXPECT_EQ(sub->actions().size(), c.files);
        }
    }
    // After the last case the second menu action is Open File.
    EXPECT_EQ(window->FileMenu()->actions().at(1)->text(), QStringLiteral("Open File"));
}

TEST_F(MainWindowTest, CompactLayoutMovesTheTotalsDown) {
    // Compact layout hides the sidebar totals and the day summary and shows the totals under the
    // grid.
    window->SetNetbookMode(true);
    EXPECT_FALSE(window->SideBar()->paTotals->paActualTotals->isVisible());
    EXPECT_TRUE(window->TransactionsTab()->paBottomTotals->isVisible());
    EXPECT_FALSE(window->TransactionsTab()->paDaySummary->isVisible());
    CloseWindow();
    // The mode is saved on close as 1 under Netbook; the -1 default would show that nothing was
    // written.
    EXPECT_EQ(dm->Storage()->ReadInteger(QStringLiteral("Netbook"), -1), 1);
    OpenWindow();
    EXPECT_TRUE(window->NetbookMode());
    // The menu command turns the mode off again, and the sidebar totals come back.
    window->mnNetbookClick();
    EXPECT_FALSE(window->NetbookMode());
    EXPECT_TRUE(window->SideBar()->paTotals->paActualTotals->isVisible());
}

TEST_F(MainWindowTest, GridSettingsAreSavedOnClose) {
    grid()->SetAlternateRowColor(0x123456);
    const int notes = grid()->ColumnOfField(QStringLiteral("notes"));
    grid()->setColumnWidth(notes, 222);
    CloseWindow();
    // The colour is stored as decimal text under a key made of the window and grid names.
    EXPECT_EQ(dm->Storage()->ReadString(QStringLiteral("fmMain\\grTransactions_AlternateRowColor")),
              QString::number(0x123456));
    OpenWindow();
    EXPECT_EQ(grid()->AlternateRowColor(), 0x123456);
    EXPECT_EQ(grid()->columnWidth(notes), 222);
    // A stored colour that is no number keeps the default.
    CloseWindow();
    // Non-numeric text is written straight into storage to check the fallback when it is read.
    dm->Storage()->WriteString(QStringLiteral("fmMain\\grTransactions_AlternateRowColor"), QStringLiteral("green"));
    OpenWindow();
    EXPECT_EQ(grid()->AlternateRowColor(), TfmMain::kDefaultAlternateColor);
}

TEST_F(MainWindowTest, AutoFitFitsTheWidestTextAndNeverGoesBelowTen) {
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("1"), QStringLiteral("a rather long note to fit"));
    const int notes = grid()->ColumnOfField(QStringLiteral("notes"));
    // The column is narrowed first, so the fit has to widen it.
    grid()->setColumnWidth(notes, 30);
    // AutoFitColumn both sets the width and returns it.
    const int width = grid()->AutoFitColumn(notes);
    EXPECT_GE(width, grid()->fontMetrics().horizontalAdvance(QStringLiteral("a rather long note to fit")));
    EXPECT_EQ(grid()->columnWidth(notes), width);
    // The category column leaves room for the colour chip of "Food".
    const int name = grid()->ColumnOfField(QStringLiteral("name"));
    grid()->AutoFitColumn(name);
    // Fitting the category column records an icon width above zero for the colour chip.
    EXPECT_GT(grid()->ColumnWidthHelper().ColIconWidth, 0);
    // A column whose texts with the cell's padding (both text margins and the grid line) come to less
    // than ten pixels still keeps ten (a grid without titles).
    TMemoryTable narrow({TFieldDef{QStringLiteral("x"), TFieldKind::Text, 10}});
    narrow.AppendRow({QString()});
    TDataGrid bare(QStringLiteral("grBare"));
    bare.SetTable(&narrow);
    bare.horizontalHeader()->hide();
    // An empty text gives the floor of 10.
    EXPECT_EQ(bare.AutoFitColumn(0), 10);
    narrow.SetValue(0, QStringLiteral("x"), QStringLiteral("'"));
    const int tick = qCeil(QFontMetricsF(bare.font()).horizontalAdvance(QStringLiteral("'")));
    // The fitted width is the rounded-up advance plus both margins plus one for the grid line. For
    // example, an advance of 2.3 with a margin of 3 gives 3 + 6 + 1 = 10, and it never goes below
    // 10.
    EXPECT_EQ(bare.AutoFitColumn(0), std::max(10, tick + 2 * bare.TextMargin() + 1));
}

TEST_F(MainWindowTest, WheelMovesTheSelectionOneRow) {
    for (int i = 1; i <= 3; ++i)
        QuickAdd(1, Today(), QStringLiteral("Food"), QString::number(i), QString::number(i));
    grid()->SelectRow(0);
    // One wheel step of -120 on the vertical axis, a downward turn, sent straight to the viewport.
    QWheelEvent down(QPointF(5, 5), grid()->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid()->viewport(), &down);
    // The step moves the selection, both table cursor and grid index, from row 0 to row 1.
    EXPECT_EQ(dm->tmTransactions()->CurrentRow(), 1);
    EXPECT_EQ(grid()->currentIndex().row(), 1);
}

TEST(SearchBoxTest, HintIsNeverReportedAsSearchText) {
    TSearchBox box;
    QStringList seen;
    // Every text change the box reports is recorded, to show the hint never appears among them.
    QObject::connect(&box, &TSearchBox::searchTextChanged, [&seen](const QString& t) { seen << t; });
    QWidget other;
    box.show();
    EXPECT_TRUE(box.ShowsHint());
    // While the hint shows, the font is italic and the search text is empty.
    EXPECT_TRUE(box.font().italic());
    EXPECT_TRUE(box.GetSearchText().isEmpty());
    box.setFocus();
    // processEvents lets the focus change reach the box, which then drops its hint.
    QApplication::processEvents();
    EXPECT_FALSE(box.ShowsHint());
    QTest::keyClicks(&box, QStringLiteral("ab"));
    box.ClearSearch();
    // Only the typed prefixes and the cleared empty text are reported, in that order, and the hint
    // shown at the start is not.
    EXPECT_EQ(seen, (QStringList{"a", "ab", ""}));
}

} // namespace
