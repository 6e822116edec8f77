// Tools > Delete Transactions and the transaction view of a category, driven as a user drives them.

#include "main_window_fixture.h"

#include "domain/display_format.h"
#include "ui/dialogs/bulk_delete_dialog.h"
#include "ui/dialogs/transaction_view_dialog.h"
#include "ui/main/categories_tab.h"
#include "ui/widgets/search_box.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

class BulkDeleteTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(backups.isValid());
        dm->ReadBackupSettings(true);
        dm->BackupSettings().Location = backups.path();
        dm->WriteBackupSettings();
        food = dm->FindCategoryByName(QStringLiteral("Food"))->Id;
        for (int month = 1; month <= 12; ++month) {
            StoreTransaction(QDate(2023, month, 15), ttExpense, food, month);
            StoreTransaction(QDate(2024, month, 15), ttExpense, food, month);
        }
        window->MarkDirty(refresh::All, true);
    }

    int TransactionCount() { return dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(); }
    int BackupCount() { return static_cast<int>(QDir(backups.path()).entryList(QDir::Files).size()); }

    // Tools > Delete Transactions with the range from..to.
    void DeleteRange(const QDate& from, const QDate& to) {
        WhenModal(QStringLiteral("TfmBulkDelete"), [from, to](QWidget* w) {
            auto* dlg = qobject_cast<TfmBulkDelete*>(w);
            // The dialog opens on the earliest transaction and the end of its year.
            EXPECT_EQ(dlg->edFrom->date(), QDate(2023, 1, 15));
            EXPECT_EQ(dlg->edTo->date(), QDate(2023, 12, 31));
            dlg->edFrom->setDate(from);
            dlg->edTo->setDate(to);
            QTest::mouseClick(dlg->btDelete, Qt::LeftButton);
        });
        window->findChild<QAction*>(QStringLiteral("mnDeleteTransactions"))->trigger();
    }

    QTemporaryDir backups;
    int food = 0;
};

TEST_F(BulkDeleteTest, WithTheBackupTheCopyHoldsEveryRowAndTheRangeIsGone) {
    prompt.QueueAnswer(idbutton::YES); // delete 12 transactions?
    prompt.QueueAnswer(idbutton::YES); // backup first?
    DeleteRange(QDate(2023, 1, 1), QDate(2023, 12, 31));
    ASSERT_GE(prompt.messages.size(), 2);
    EXPECT_TRUE(prompt.messages.at(prompt.messages.size() - 2).startsWith(QStringLiteral("Delete 12 transactions")));
    EXPECT_EQ(TransactionCount(), 12);
    ASSERT_EQ(BackupCount(), 1);
    // The copy was made before anything was deleted: it holds all 24 rows.
    const QString copy = QDir(backups.path()).filePath(QDir(backups.path()).entryList(QDir::Files).first());
    Tdm other(&host, QDir(testenv::Home()).filePath(QStringLiteral("other.ini")));
    other.SetCurrentBudgetFile(other.AppendBudgetFile(std::make_unique<TBudgetFile>(copy, QStringLiteral("Copy"))));
    other.LoadDatabase();
    ASSERT_TRUE(other.CheckConnection());
    EXPECT_EQ(other.GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 24);
    // The window works on the reopened file.
    EXPECT_TRUE(dm->CheckConnection());
}

TEST_F(BulkDeleteTest, WithoutTheBackupOnlyTheRangeIsDeleted) {
    prompt.QueueAnswer(idbutton::YES);
    prompt.QueueAnswer(idbutton::NO);
    DeleteRange(QDate(2024, 3, 1), QDate(2024, 4, 15));
    EXPECT_EQ(TransactionCount(), 22);
    EXPECT_EQ(BackupCount(), 0);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions WHERE tdate LIKE '2024-03%' OR tdate "
                                        "LIKE '2024-04%'"))
                  .toInt(),
              0);
}

TEST_F(BulkDeleteTest, AnEmptyRangeOnlySaysSo) {
    DeleteRange(QDate(2022, 1, 1), QDate(2022, 12, 31));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.first().startsWith(QStringLiteral("No transactions found between")));
    EXPECT_EQ(TransactionCount(), 24);
    EXPECT_EQ(BackupCount(), 0);
}

TEST_F(BulkDeleteTest, WhenTheBackupFailsNothingIsDeleted) {
    // A location below a plain file cannot hold the copy.
    QFile blocker(QDir(backups.path()).filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dm->BackupSettings().Location = blocker.fileName() + QStringLiteral("/inside");
    dm->WriteBackupSettings();
    prompt.QueueAnswer(idbutton::YES);
    prompt.QueueAnswer(idbutton::YES);
    DeleteRange(QDate(2023, 1, 1), QDate(2024, 12, 31));
    EXPECT_EQ(TransactionCount(), 24);
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("no transaction was deleted")));
    EXPECT_TRUE(dm->CheckConnection());
}

// Clicks into the view's search box and types text. The offscreen platform does not always hand the
// focus to a click in a modal window, so the focus the click gives is delivered to the box directly.
void TypeSearch(TfmTransactionView* view, const QString& text) {
    TSearchBox* box = view->edSearchTransactions;
    QTest::mouseClick(box, Qt::LeftButton);
    if (!box->hasFocus()) {
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(box, &focus);
    }
    ASSERT_FALSE(box->ShowsHint());
    QTest::keyClicks(box, text);
}

class TransactionViewTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        food = dm->FindCategoryByName(QStringLiteral("Food"))->Id;
        const QDate today = Today();
        month = QDate(today.year(), today.month(), 1);
        StoreTransaction(month, ttExpense, food, 12.4, QStringLiteral("coffee"));
        StoreTransaction(month, ttExpense, food, 500, QStringLiteral("rent"));
        StoreTransaction(month, ttExpense, food, 7, QStringLiteral("lunch 12 people"));
        // Before the month: the year's first day, the first day of the twelve months, and one day
        // before them (in none of the three ranges).
        StoreTransaction(QDate(today.year(), 1, 1), ttExpense, food, 1);
        StoreTransaction(month.addMonths(-11), ttExpense, food, 2);
        StoreTransaction(month.addMonths(-11).addDays(-1), ttExpense, food, 3);
        StoreTransaction(month, ttExpense, dm->FindCategoryByName(QStringLiteral("Car"))->Id, 4);
        window->SetActiveTab(TfmMain::tabCategories);
        window->MarkDirty(refresh::All, true);
        dm->LocateCategory(food);
    }

    // Opens the view with one of the categories tab's buttons and reads it.
    void OpenWith(QAction* button, const std::function<void(TfmTransactionView*)>& script) {
        WhenModal(QStringLiteral("TfmTransactionView"), [script](QWidget* w) {
            auto* view = qobject_cast<TfmTransactionView*>(w);
            view->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(view));
            script(view);
            QTest::mouseClick(view->btClose, Qt::LeftButton);
        });
        ASSERT_TRUE(button->isEnabled());
        button->trigger();
    }

    int food = 0;
    QDate month;
};

TEST_F(TransactionViewTest, TheThreeRangesListTheCategorysTransactions) {
    TCategoriesTab* tab = window->CategoriesTab();
    // The three days before the month count where they fall in the range (in January the year's
    // first day is in the month, in December the twelve months begin on it).
    const QDate jan1(Today().year(), 1, 1), first12 = month.addMonths(-11), before12 = first12.addDays(-1);
    const auto rows = [&](const QDate& from) {
        int n = 3;
        for (const QDate& d : {jan1, first12, before12})
            n += d >= from ? 1 : 0;
        return n;
    };
    struct Case {
        QAction* button;
        int rows;
        QDate from;
    } cases[] = {
        {tab->btMonth, rows(month), month},
        {tab->btYear, rows(jan1), jan1},
        {tab->bt12Months, rows(first12), first12},
    };
    const QDate last(month.year(), month.month(), month.daysInMonth());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        OpenWith(c.button, [&](TfmTransactionView* view) {
            EXPECT_EQ(view->View()->RecordCount(), c.rows);
            EXPECT_EQ(view->windowTitle(), QStringLiteral("Food ") + display::ShortDate(c.from) +
                                               QStringLiteral(" - ") + display::ShortDate(last));
            // The last row is selected; the main window prints the view's rows, so "Print" is offered.
            EXPECT_EQ(view->View()->CurrentRow(), c.rows - 1);
            EXPECT_TRUE(view->btPrint->isVisible());
        });
    }
}

TEST_F(TransactionViewTest, SearchByTextAndByAmount) {
    struct Case {
        QString text;
        QStringList notes;
    } cases[] = {
        {QStringLiteral("12"), {QStringLiteral("coffee"), QStringLiteral("lunch 12 people")}},
        {QStringLiteral("rent"), {QStringLiteral("rent")}},
        {QStringLiteral("50"), {QStringLiteral("rent")}},
        {QStringLiteral("FOOD"), {QStringLiteral("coffee"), QStringLiteral("rent"), QStringLiteral("lunch 12 people")}},
        {QStringLiteral("zzz"), {}},
    };
    if (Today().month() == 1)
        cases[3].notes << QString(); // the first of January is in the month too
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        OpenWith(window->CategoriesTab()->btMonth, [&](TfmTransactionView* view) {
            TypeSearch(view, c.text);
            QStringList notes;
            for (int row = 0; row < view->View()->RecordCount(); ++row)
                notes << view->View()->Value(row, QStringLiteral("notes")).toString();
            notes.sort();
            QStringList expected = c.notes;
            expected.sort();
            EXPECT_EQ(notes, expected);
        });
    }
}

TEST_F(TransactionViewTest, DeleteFromTheViewRemovesTheRowAndRefreshesIt) {
    OpenWith(window->CategoriesTab()->btMonth, [this](TfmTransactionView* view) {
        ASSERT_TRUE(view->View()->Locate(QStringLiteral("notes"), QStringLiteral("rent")));
        view->grTransactionsView->FollowModelRow(view->View()->CurrentRow());
        prompt.QueueAnswer(idbutton::YES);
        view->btTransactionDelete->trigger();
        EXPECT_EQ(view->View()->RecordCount(), 2);
        EXPECT_FALSE(view->View()->Locate(QStringLiteral("notes"), QStringLiteral("rent")));
    });
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions WHERE notes = 'rent'")).toInt(), 0);
}

TEST_F(TransactionViewTest, APrintHandlerShowsPrintAndGetsTheFilteredRows) {
    int printed = -1;
    QString title;
    window->TransactionViewPrint = [&](TMemoryTable& rows, const QString& t) {
        printed = rows.RecordCount();
        title = t;
    };
    OpenWith(window->CategoriesTab()->btMonth, [](TfmTransactionView* view) {
        EXPECT_TRUE(view->btPrint->isVisible());
        TypeSearch(view, QStringLiteral("rent"));
        view->btPrint->trigger();
    });
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(title.startsWith(QStringLiteral("Food ")));
}

} // namespace

namespace {

// A double-click on a year-to-date figure opens the year, on a figure of the month the month.
TEST_F(TransactionViewTest, DoubleClickOnAFigureOpensItsRange) {
    TDataGrid* grid = window->CategoriesTab()->grCategories;
    const QDate jan1(Today().year(), 1, 1);
    for (const auto& [field, from] :
         {std::pair{QStringLiteral("outflowYTD"), jan1}, std::pair{QStringLiteral("outflow"), month}}) {
        SCOPED_TRACE(field.toStdString());
        ASSERT_TRUE(dm->quCategories()->Locate(QStringLiteral("catid"), food));
        const int row = dm->quCategories()->CurrentRow();
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->ColumnOfField(field)));
        ASSERT_TRUE(cell.isValid());
        QString title;
        WhenModal(QStringLiteral("TfmTransactionView"), [&title](QWidget* w) {
            title = w->windowTitle();
            QTest::mouseClick(qobject_cast<TfmTransactionView*>(w)->btClose, Qt::LeftButton);
        });
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(title.startsWith(QStringLiteral("Food ") + display::ShortDate(from) + QStringLiteral(" - ")))
            << title.toStdString();
    }
}

} // namespace
