// What a first-time user meets in the main window, driven with the mouse and the keyboard: the
// calendar's month, figures that keep their digits at any window size, menus with user texts, the
// amount and date fields, the grids' columns and the commands that are not there yet.

#include "main_window_fixture.h"

#include "domain/display_format.h"
#include "ui/dialogs/transaction_dialog.h"
#include "ui/main/activity_calendar.h"
#include "ui/main/categories_tab.h"
#include "ui/main/sidebar.h"
#include "ui/main/transactions_tab.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtMath>

#include <functional>

namespace {

// A double-click as the mouse makes it: press, release, the double-click, release.
void UserDoubleClick(QWidget* widget, const QPoint& pos) {
    // The press and release before the double-click give the widget the first click of the pair,
    // so code that acts on the first press (a header that starts sorting or resizing) sees the
    // same order of events a real mouse sends.
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Runs action on the next popup menu the code under test opens (a drop-down button's menu runs its
// own event loop), then closes the menu. A menu that never opens fails the test.
void WhenPopup(std::function<void(QMenu*)> action) {
    // The timer is parented to the application, not to the caller, so it outlives this function. A
    // drop-down's menu blocks in its own event loop, so the caller registers this first and then
    // opens the menu; the timer's timeouts still run inside that loop.
    auto* timer = new QTimer(qApp);
    // Shared so that the count survives across timeouts in the copied lambda; each timeout without
    // a popup adds one.
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, polls, action = std::move(action)] {
        // The action runs only once a QMenu is the active popup; any other popup is ignored and
        // polling goes on.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Stopped and scheduled for deletion before the action runs, so a slow action or a
            // nested event loop cannot fire the timer a second time for the same menu.
            timer->stop();
            timer->deleteLater();
            action(menu);
            // The action may already have closed the menu by triggering an item; it is closed here
            // only when it is still the active popup.
            if (QApplication::activePopupWidget() == menu)
                menu->close();
            return;
        }
        // 500 polls of 10 ms each: after about five seconds without a menu the test fails instead
        // of waiting forever.
        if (++*polls > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no menu opened";
        }
    });
    // Polls every 10 ms; nothing runs until control returns to an event loop, which is the menu's
    // own once the caller's click opens it.
    timer->start(10);
}

// Room a grid cell gives its text: the delegate's margin on either side and the grid line.
int TextMargin(const QTableView* grid) {
    // The style's horizontal focus-frame margin plus one pixel for the grid line; callers take the
    // text room as width - 1 - 2 * margin.
    return grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
}

// Rounded up, so a text that overflows its room by a fraction of a pixel still fails a comparison
// with an integer room.
int TextWidth(const QFont& font, const QString& text) {
    return qCeil(QFontMetricsF(font).horizontalAdvance(text));
}

// The font a label draws its text in (labels of figures step their font down to fit).
QFont ShownFont(const QLabel* label) {
    // An invalid variant means the label never stepped its font down and draws in its own font.
    const QVariant shown = label->property("displayFont");
    return shown.isValid() ? shown.value<QFont>() : label->font();
}

// The text a grid cell shows: the model's text after the owner's cell parameters.
QString CellText(TDataGrid* grid, int row, int column) {
    // The option starts with the model's display text and the grid's font, as the delegate's would
    // before painting.
    const QModelIndex index = grid->model()->index(row, column);
    QStyleOptionViewItem option;
    option.text = index.data(Qt::DisplayRole).toString();
    option.font = grid->font();
    // The grid's owner may rewrite the text here (formatted amounts, a name for a category id of
    // 0), so the tests measure what is drawn and not the raw model value.
    grid->ApplyCellParams(index, option);
    return option.text;
}

// Tells figure labels from plain captions: a label counts as a figure when its text holds at least
// one digit.
bool HasDigit(const QString& text) {
    for (const QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

class FirstUseTest : public MainWindowTest {
protected:
    // A missing action is recorded as a failure but still returns null, so the caller decides
    // whether to go on.
    QAction* MenuAction(const QString& name) {
        auto* action = window->findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name.toStdString();
        return action;
    }
    // Clicks the centre of the tab's rectangle as a user would, then processes events so the
    // page's contents are loaded before the test looks at them.
    void ClickTab(int tab) {
        QTabBar* bar = window->PageControl()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QApplication::processEvents();
    }
    // Returns 0 when no category has the name; the value is passed on as a category id.
    int CategoryId(const QString& name) {
        for (const TCategoryRef& c : dm->Categories()) {
            if (c->Name == name)
                return c->Id;
        }
        return 0;
    }
    // Three rounds, so work that one round of events posts (a refresh queued by a slot) is done by
    // the next before the test checks.
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    TActivityCalendar* calendar() { return window->SideBar()->mcActivityCalendar; }
    QLabel* Label(const QString& name) { return window->findChild<QLabel*>(name); }
};

// ---- 1: the calendar's month ---------------------------------------------------------------------

TEST_F(FirstUseTest, TurningTheCalendarToAnotherMonthShowsThatMonth) {
    // Four expenses in January, February and April 2027 and in April 2028, each month with a
    // distinct note and amount, so the shown list tells which month is loaded.
    const int food = CategoryId(QStringLiteral("Food"));
    StoreTransaction(QDate(2027, 1, 31), ttExpense, food, 31, QStringLiteral("january"));
    StoreTransaction(QDate(2027, 2, 3), ttExpense, food, 843.75, QStringLiteral("february"));
    StoreTransaction(QDate(2027, 4, 20), ttExpense, food, 20, QStringLiteral("april"));
    StoreTransaction(QDate(2028, 4, 2), ttExpense, food, 2, QStringLiteral("april next year"));
    // Starts on January 31, so moving to a shorter month must clamp the day.
    window->DateUpdateCallback(QDate(2027, 1, 31));
    ASSERT_EQ(Column(QStringLiteral("notes")), QStringList{QStringLiteral("january")});

    struct Step {
        std::function<void()> userAction;
        QDate date; // the same day number, clamped to the month's length
        QString notes;
        QString expenses;
    };
    // Each helper returns a closure that performs one user action on the calendar's own child
    // widgets, found by Qt's internal object names.
    auto button = [this](const char* name) {
        return [this, name] {
            QTest::mouseClick(calendar()->findChild<QToolButton*>(QString::fromLatin1(name)), Qt::LeftButton);
        };
    };
    // The month button's menu holds one action per month whose data is the month number (1 to 12);
    // the one for the wanted month is triggered.
    auto monthMenu = [this](int month) {
        return [this, month] {
            QMenu* menu = calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->menu();
            for (QAction* a : menu->actions()) {
                if (a->data().toInt() == month)
                    a->trigger();
            }
        };
    };
    // A click on the year button shows a spin box; its text is selected so the typed year replaces
    // it, and Return commits it.
    auto year = [this](int y) {
        return [this, y] {
            QTest::mouseClick(calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")),
                              Qt::LeftButton);
            auto* edit = calendar()->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(y));
            QTest::keyClick(edit, Qt::Key_Return);
        };
    };
    // The steps chain from January 31, 2027: next month gives February 28 (2027 has no 29th),
    // previous month gives January 28 (the day stays 28, not 31), April gives April 28, and 2028
    // keeps April 28.
    const Step steps[] = {
        {button("qt_calendar_nextmonth"), QDate(2027, 2, 28), QStringLiteral("february"), QStringLiteral("843.75")},
        {button("qt_calendar_prevmonth"), QDate(2027, 1, 28), QStringLiteral("january"), QStringLiteral("31.00")},
        {monthMenu(4), QDate(2027, 4, 28), QStringLiteral("april"), QStringLiteral("20.00")},
        {year(2028), QDate(2028, 4, 28), QStringLiteral("april next year"), QStringLiteral("2.00")},
    };
    // After each action the calendar, the window's month, the list, both expense labels, the
    // quick-entry date and the period line must all agree on the same month.
    for (const Step& step : steps) {
        step.userAction();
        Settle();
        const std::string what = step.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(window->CalendarDate(), step.date) << what;
        // currentMonth encodes year * 100 + month: February 2027 is 202702.
        EXPECT_EQ(calendar()->yearShown() * 100 + calendar()->monthShown(), window->currentMonth) << what;
        EXPECT_EQ(window->currentMonth, step.date.year() * 100 + step.date.month()) << what;
        EXPECT_EQ(Column(QStringLiteral("notes")), QStringList{step.notes}) << what;
        EXPECT_EQ(label("laExpenses"), step.expenses) << what;
        EXPECT_EQ(label("laExpensesBottom"), step.expenses) << what;
        EXPECT_EQ(quick()->Date(), step.date) << what;
        // The period line names the month in the default locale's standalone month name.
        EXPECT_TRUE(label("laPeriod").contains(QLocale().standaloneMonthName(step.date.month()))) << what;
    }
}

TEST_F(FirstUseTest, TodayStaysMarkedWhateverDayIsPicked) {
    const QDate today = Today();
    // Today counts as marked only when its format is both bold and underlined.
    auto marked = [this, today] {
        const QTextCharFormat f = calendar()->dateTextFormat(today);
        return f.fontWeight() == QFont::Bold && f.fontUnderline();
    };
    EXPECT_TRUE(marked());
    // A neighbour in the same month: the day after when today is the 1st, otherwise the day
    // before, so the click lands in the shown month.
    const QDate other = today.day() == 1 ? today.addDays(1) : today.addDays(-1);
    QTest::mouseClick(calendar()->DaysView()->viewport(), Qt::LeftButton, {}, calendar()->CellCentre(other));
    EXPECT_EQ(window->CalendarDate(), other);
    EXPECT_TRUE(marked());
    // Turning to the next month and back rebuilds the shown days; today's marking must still be
    // there afterwards.
    QTest::mouseClick(calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")), Qt::LeftButton);
    QTest::mouseClick(calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")), Qt::LeftButton);
    EXPECT_TRUE(marked());
    // No other day is marked.
    EXPECT_FALSE(calendar()->dateTextFormat(other).fontUnderline());
}

TEST_F(FirstUseTest, AWheelStepOverTheCalendarMovesTheListNotTheMonth) {
    // Three rows, so a step down from the first row has somewhere to go.
    for (int i = 1; i <= 3; ++i)
        QuickAdd(1, Today(), QStringLiteral("Food"), QString::number(i), QString::number(i));
    grid()->SelectRow(0);
    const int month = window->currentMonth;
    QWidget* days = calendar()->DaysView()->viewport();
    const QPoint at = calendar()->CellCentre(Today());
    // An angle delta of -120 is one wheel notch downwards.
    QWheelEvent down(at, days->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(days, &down);
    // The notch over the calendar leaves the month as it was and moves the transactions list from
    // row 0 to row 1.
    EXPECT_EQ(window->currentMonth, month);
    EXPECT_EQ(calendar()->monthShown(), Today().month());
    EXPECT_EQ(dm->tmTransactions()->CurrentRow(), 1);
}

// ---- 2: the window fits its screen and no figure is cut ----------------------------------------------

class FiguresTest : public FirstUseTest, public ::testing::WithParamInterface<bool> {};

// Runs once for the normal layout (false) and once for the compact one (true).
TEST_P(FiguresTest, TheWindowFitsTheScreenAndEveryFigureShowsAllItsDigits) {
    const bool compact = GetParam();
    const int food = CategoryId(QStringLiteral("Food"));
    const int salary = CategoryId(QStringLiteral("Salary"));
    // Figures as a household file of many years holds them, one near the largest amount a field takes,
    // and the ones that were cut before.
    StoreTransaction(Today(), ttIncome, salary, 3219.00, QStringLiteral("pay"));
    StoreTransaction(Today(), ttExpense, food, 943.52, QStringLiteral("shop"));
    // The totals come to 1,251,984,192.83 income, 987,654,322,042.28 expenses and
    // -986,402,337,849.45 net, the widest figures the labels must show.
    StoreTransaction(Today(), ttIncome, salary, 1251980973.83, QStringLiteral("years of pay"));
    StoreTransaction(Today(), ttExpense, food, 987654321098.76, QStringLiteral("a fortune"));
    // Refreshes every part of the window so its labels carry the stored transactions.
    window->MarkDirty(refresh::All, true);
    // Triggering the menu item flips the mode, so it is triggered only when the current mode
    // differs from the parameter.
    if (window->NetbookMode() != compact)
        MenuAction(QStringLiteral("mnNetbook"))->trigger();
    ASSERT_EQ(window->NetbookMode(), compact);
    Settle();

    // The frame geometry includes the window's decorations, so the whole window, title bar too,
    // must lie on the available screen.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << "window " << window->frameGeometry().width() << "x" << window->frameGeometry().height() << "+"
        << window->frameGeometry().x() << "+" << window->frameGeometry().y() << " on " << screen.width() << "x"
        << screen.height();

    int figures = 0;
    // A figure is a visible label whose object name starts with "la" and whose text holds a digit.
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || !l->objectName().startsWith(QStringLiteral("la")) || !HasDigit(l->text()))
            continue;
        ++figures;
        const std::string what = l->objectName().toStdString() + " \"" + l->text().toStdString() + "\"";
        // The room for text is the contents width less the label's margin on both sides.
        const int room = l->contentsRect().width() - 2 * l->margin();
        EXPECT_LE(TextWidth(ShownFont(l), l->text()), room) << what;
        // Nothing around it cuts it off at either side.
        for (QWidget* w = l; w != window.get(); w = w->parentWidget()) {
            QWidget* parent = w->parentWidget();
            const QRect r(l->mapTo(parent, QPoint(0, 0)), l->size());
            EXPECT_GE(r.left(), 0) << what << " in " << parent->objectName().toStdString();
            EXPECT_LE(r.right(), parent->width() - 1) << what << " in " << parent->objectName().toStdString();
        }
    }
    // The totals of both kinds of layout, the day's figures and the period.
    EXPECT_GE(figures, compact ? 9 : 8);
    EXPECT_EQ(label(compact ? "laIncomeBottom" : "laIncome"), QStringLiteral("1,251,984,192.83"));
    EXPECT_EQ(label(compact ? "laExpensesBottom" : "laExpenses"), QStringLiteral("987,654,322,042.28"));
    EXPECT_EQ(label(compact ? "laNetIncomeBottom" : "laNetIncome"), QStringLiteral("-986,402,337,849.45"));
}

// Names the two instances Normal and Compact instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Layouts, FiguresTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Compact") : std::string("Normal");
                         });

// ---- 3: the categories tab ---------------------------------------------------------------------------

TEST_F(FirstUseTest, CategoriesTabShowsEveryColumnAndEveryFigureWhole) {
    // Food's outflow is 843.75 + 12,345.67 = 13,189.42; the 5.00 expense with category 0 gives a
    // row of its own.
    const int food = CategoryId(QStringLiteral("Food"));
    const int salary = CategoryId(QStringLiteral("Salary"));
    StoreTransaction(Today(), ttExpense, food, 843.75, QStringLiteral("a"));
    StoreTransaction(Today(), ttExpense, food, 12345.67, QStringLiteral("b"));
    StoreTransaction(Today(), ttIncome, salary, 3219.00, QStringLiteral("c"));
    StoreTransaction(Today(), ttExpense, 0, 5.00, QStringLiteral("without a category"));
    window->MarkDirty(refresh::All, true);
    ClickTab(TfmMain::tabCategories);
    Settle();

    TDataGrid* summary = window->CategoriesTab()->grCategories;
    // The month's and the year's columns are all in view: nothing to scroll to.
    EXPECT_EQ(summary->horizontalScrollBar()->maximum(), 0);
    const QStringList figures = {QStringLiteral("tcount"),    QStringLiteral("inflow"),     QStringLiteral("outflow"),
                                 QStringLiteral("inflowYTD"), QStringLiteral("outflowYTD"), QStringLiteral("YTDNet")};
    for (const QString& field : figures) {
        const int column = summary->ColumnOfField(field);
        ASSERT_GE(column, 0) << field.toStdString();
        // Each figure column starts at or after the viewport's left edge and ends within its
        // width.
        EXPECT_GE(summary->columnViewportPosition(column), 0) << field.toStdString();
        EXPECT_LE(summary->columnViewportPosition(column) + summary->columnWidth(column), summary->viewport()->width())
            << field.toStdString();
        for (int row = 0; row < summary->model()->rowCount(); ++row) {
            const QString text = CellText(summary, row, column);
            // The text must fit the column's width less the grid line and the delegate's margin on
            // both sides.
            EXPECT_LE(TextWidth(summary->font(), text), summary->columnWidth(column) - 1 - 2 * TextMargin(summary))
                << field.toStdString() << " \"" << text.toStdString() << "\"";
        }
    }
    // The figures of the test are there to be measured.
    QStringList outflows;
    for (int row = 0; row < summary->model()->rowCount(); ++row)
        outflows << CellText(summary, row, summary->ColumnOfField(QStringLiteral("outflow")));
    EXPECT_TRUE(outflows.contains(QStringLiteral("13,189.42")));

    // The row of transactions without a category is named like the lists' first entry.
    int unknownRow = -1;
    for (int row = 0; row < summary->model()->rowCount(); ++row) {
        // The uncategorised row is found by a category id of 0 in the query, not by its shown
        // name.
        if (dm->quCategories()->Value(row, QStringLiteral("catid")).toInt() == 0)
            unknownRow = row;
    }
    ASSERT_GE(unknownRow, 0);
    EXPECT_EQ(CellText(summary, unknownRow, summary->ColumnOfField(QStringLiteral("name"))), QStringLiteral("Unknown"));
    EXPECT_EQ(CellText(summary, unknownRow, summary->ColumnOfField(QStringLiteral("ctypeid"))),
              QStringLiteral("Expense"));
    EXPECT_EQ(CellText(summary, unknownRow, summary->ColumnOfField(QStringLiteral("outflow"))), QStringLiteral("5.00"));
}

// ---- 4: "&" in user texts ---------------------------------------------------------------------------

TEST_F(FirstUseTest, AnAmpersandInANameIsShownNotTakenAsAShortcut) {
    // The ampersand would turn the next letter into a keyboard shortcut if the text were passed to
    // an action unescaped.
    const int cafe = AddCategory(QStringLiteral("Cafe & Take out"), 1, 0x00FFCC);
    // Refreshes the lists that offer categories so the new one appears in them.
    window->RefreshAllCombos(nullptr, 0);
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("4.20"), QStringLiteral("latte"));

    // The transactions grid's "Change Category To..." moves the row to the category as named.
    const QRect cell = grid()->visualRect(grid()->model()->index(0, grid()->ColumnOfField(QStringLiteral("notes"))));
    QMenu* popup = window->TransactionsTab()->pmTransCategory;
    // A right-click on the notes cell of the first row, sent as the context-menu event the mouse
    // produces.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, cell.center(),
                                 grid()->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid()->viewport(), &rightClick);
    ASSERT_TRUE(popup->isVisible());
    QAction* item = nullptr;
    for (QAction* a : window->TransactionsTab()->mnChangeCategory->actions()) {
        // iconText strips accelerator markers from the text, turning a doubled ampersand into one,
        // so a match means the name is shown as typed.
        if (a->iconText() == QStringLiteral("Cafe & Take out"))
            item = a;
    }
    ASSERT_NE(item, nullptr) << "no item shows \"Cafe & Take out\"";
    // An empty mnemonic means the item defines no Alt shortcut: the ampersand was escaped.
    EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty());
    item->trigger();
    popup->close();
    // Triggering the item moved the transaction to the new category.
    EXPECT_EQ(Column(QStringLiteral("name")), QStringList{QStringLiteral("Cafe & Take out")});

    // The categories tab's "Set Category" drop-down lists it as named too.
    ClickTab(TfmMain::tabCategories);
    // The categories grid is positioned on Food so the drop-down has a category to set.
    dm->LocateCategory(CategoryId(QStringLiteral("Food")));
    QStringList shown;
    QStringList shortcuts;
    // Registered before the click, because the click opens the drop-down's menu in its own event
    // loop and does not return until the menu closes.
    WhenPopup([&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            shown << a->iconText();
            if (!QKeySequence::mnemonic(a->text()).isEmpty())
                shortcuts << a->text();
        }
    });
    QTest::mouseClick(window->CategoriesTab()->findChild<QToolButton*>(QStringLiteral("btSetCategory")),
                      Qt::LeftButton);
    EXPECT_TRUE(shown.contains(QStringLiteral("Cafe & Take out"))) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shortcuts.isEmpty()) << shortcuts.join(QStringLiteral(" | ")).toStdString();
    // The category was created, so its absence from the lists above would not be for want of a
    // category.
    EXPECT_GT(cafe, 0);

    // A budget file's alias in the File menu.
    dm->AppendBudgetFile(
        std::make_unique<TBudgetFile>(QStringLiteral("/tmp/none.qfdb"), QStringLiteral("Home & Away")));
    // Builds the File menu's entries as opening it would; the test takes the actions whose data
    // exceeds 1000 as the budget-file entries.
    window->mnFileAboutToShow();
    QStringList files;
    for (QAction* a : window->FileMenu()->actions()) {
        if (a->data().toInt() > 1000)
            files << a->iconText();
    }
    EXPECT_TRUE(files.contains(QStringLiteral("Open Home & Away"))) << files.join(QStringLiteral(" | ")).toStdString();
}

// ---- 5: a click into an amount that holds nothing ---------------------------------------------------

TEST_F(FirstUseTest, AClickIntoAZeroAmountTakesItSoTypingReplacesIt) {
    // The quick-entry amount starts at zero, shown as "0.00".
    TAmountEdit* amount = quick()->edAmount;
    ASSERT_EQ(amount->text(), QStringLiteral("0.00"));
    // A click at the left of the field, where the caret would land before "0.00".
    QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(8, amount->height() / 2));
    QTest::keyClicks(amount, QStringLiteral("25"));
    EXPECT_EQ(amount->text(), QStringLiteral("25"));
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(Column(QStringLiteral("outflow")), QStringList{QStringLiteral("25.00")});
    // A zero amount would have raised a question; no message means the typed 25 was taken.
    EXPECT_TRUE(prompt.messages.isEmpty()) << "no question about a zero amount";

    // A click into an amount that holds a value places the caret as usual.
    amount->SetValue(12.5);
    QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(8, amount->height() / 2));
    EXPECT_FALSE(amount->hasSelectedText());

    // The same in the transaction dialog, whose zero reads "0".
    WhenModal(QStringLiteral("TfmTransaction"), [](QWidget* dialog) {
        auto* edit = Child<TAmountEdit>(dialog, QStringLiteral("edAmount"));
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
        QTest::keyClicks(edit, QStringLiteral("25"));
        EXPECT_EQ(edit->Value(), 25.0);
        QTest::mouseClick(Child<QPushButton>(dialog, QStringLiteral("btSave")), Qt::LeftButton);
    });
    TTransactionsTab* tab = window->TransactionsTab();
    // The toolbar's button for the New action, clicked as the user would, opens the dialog.
    QTest::mouseClick(tab->tbTransactions->widgetForAction(tab->btNew), Qt::LeftButton);
    EXPECT_EQ(grid()->model()->rowCount(), 2);
    QStringList outflows = Column(QStringLiteral("outflow"));
    // Both the quick-entry row and the dialog's row hold 25.00.
    EXPECT_EQ(outflows.count(QStringLiteral("25.00")), 2);
}

// ---- 6: Tab and the date fields ----------------------------------------------------------------------

TEST_F(FirstUseTest, TabLeavesADateFieldInOneStep) {
    QDateEdit* date = quick()->edDate;
    // Tab focus reason, as arriving by keyboard, so the field behaves as it does for a tabbing
    // user.
    date->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(date->hasFocus());
    // A single Tab must leave the whole field, not move through its day, month and year sections.
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), quick()->cbCategory);
    QTest::keyClick(quick()->cbCategory, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), date);
    // Backtab from the date leaves it too, to the widget before it.
    QTest::keyClick(date, Qt::Key_Backtab);
    EXPECT_NE(QApplication::focusWidget(), date);

    // The day, month and year stay reachable with the arrow keys.
    date->setFocus(Qt::TabFocusReason);
    const QDateTimeEdit::Section first = date->currentSection();
    // At most 12 presses: the caret may need several steps through one section's characters before
    // it reaches the next section.
    for (int i = 0; i < 12 && date->currentSection() == first; ++i)
        QTest::keyClick(date, Qt::Key_Right);
    EXPECT_NE(date->currentSection(), first);
    const QDate before = date->date();
    // Up changes the current section's value, so the date must differ.
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_NE(date->date(), before);

    // The transaction dialog's date field does the same.
    bool tabbed = false;
    WhenModal(QStringLiteral("TfmTransaction"), [&tabbed](QWidget* dialog) {
        // The focus moves only within the active window, and on a loaded machine the offscreen
        // platform does not always activate the new dialog: this test is about the Tab order in it.
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog) || QApplication::activeWindow() != dialog)
            QApplication::setActiveWindow(dialog);
        ASSERT_EQ(QApplication::activeWindow(), dialog);
        auto* edit = Child<QDateEdit>(dialog, QStringLiteral("edDate"));
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_Tab);
        // The dialog's own focus widget: which window the platform holds active meanwhile does not
        // matter here (the main window may still be, for a moment, after the dialog is shown).
        tabbed = dialog->focusWidget() == dialog->findChild<QWidget*>(QStringLiteral("cbCategory"));
        QTest::mouseClick(Child<QPushButton>(dialog, QStringLiteral("btCancel")), Qt::LeftButton);
    });
    // Opens the dialog; the handler above runs while it is shown and cancels it.
    window->NewTransaction();
    EXPECT_TRUE(tabbed);
}

// ---- 7, 8, 9: columns: fitting, sorting, scrolling ---------------------------------------------------

TEST_F(FirstUseTest, ADoubleClickOnAColumnBorderFitsWithoutSorting) {
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("1"), QStringLiteral("b: a note of some length"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("2"), QStringLiteral("c"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("3"), QStringLiteral("a"));
    const QStringList loaded = Column(QStringLiteral("notes"));
    QHeaderView* header = grid()->horizontalHeader();
    const int notes = grid()->ColumnOfField(QStringLiteral("notes"));
    // Without a fill column, the notes column keeps the width set below instead of stretching to
    // the viewport.
    grid()->SetFillColumn(QString()); // a width of its own, as a user's saved layout gives it
    // Double-clicks 6 and 2 pixels before and after the column's right border; each must fit the
    // column and leave the order as loaded.
    for (const int offset : {-6, -2, 2, 6}) {
        // Narrowed again on every pass, so each double-click must widen it to the widest note.
        grid()->setColumnWidth(notes, 40);
        // The border's x in the header's viewport is the section's position plus its size.
        const int border = header->sectionViewportPosition(notes) + header->sectionSize(notes);
        UserDoubleClick(header->viewport(), QPoint(border + offset, header->height() / 2));
        EXPECT_TRUE(grid()->SortFields().isEmpty()) << offset;
        EXPECT_FALSE(header->isSortIndicatorShown()) << offset;
        EXPECT_EQ(Column(QStringLiteral("notes")), loaded) << offset;
        EXPECT_GE(grid()->columnWidth(notes), TextWidth(grid()->font(), QStringLiteral("b: a note of some length")))
            << offset;
    }
    // A click on the title sorts.
    const QPoint title(header->sectionViewportPosition(notes) + header->sectionSize(notes) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    // Ascending by note: "a", then "b: ...", then "c", unlike the order in which they were added.
    EXPECT_EQ(Column(QStringLiteral("notes")), (QStringList{"a", "b: a note of some length", "c"}));
}

TEST_F(FirstUseTest, MovingUpAndDownNeverScrollsSideways) {
    // Thirty repeats make a note far wider than the viewport once its column is fitted.
    const QString longNote = QString(QStringLiteral("a long note ")).repeated(30);
    for (int i = 0; i < 12; ++i)
        QuickAdd(1, Today(), QStringLiteral("Food"), QString::number(i + 1), i == 5 ? longNote : QString::number(i));
    const int notes = grid()->ColumnOfField(QStringLiteral("notes"));
    const int date = grid()->ColumnOfField(QStringLiteral("tdate"));
    QHeaderView* header = grid()->horizontalHeader();
    const int border = header->sectionViewportPosition(notes) + header->sectionSize(notes);
    // Two pixels before the border, which fits the column to the long note.
    UserDoubleClick(header->viewport(), QPoint(border - 2, header->height() / 2));
    Settle();
    // Both preconditions: the notes column is now wider than the viewport, so the grid can scroll
    // sideways.
    ASSERT_GT(grid()->columnWidth(notes), grid()->viewport()->width());
    ASSERT_GT(grid()->horizontalScrollBar()->maximum(), 0);

    // The user clicks a row in the notes column and scrolls back to the left.
    const QRect cell = grid()->visualRect(grid()->model()->index(0, notes));
    // The cell may start left of the viewport after the fit; clamping to 0 keeps the click inside
    // it.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(std::max(cell.left(), 0) + 5, cell.center().y()));
    // Every move below starts with the grid scrolled fully left; a move that scrolls sideways
    // would change this value.
    grid()->horizontalScrollBar()->setValue(0);
    grid()->setFocus();

    // A wheel event at a fixed point of the viewport; -120 is one notch down, 120 one notch up.
    auto wheel = [this](int delta) {
        const QPoint at(10, 10);
        QWheelEvent e(at, grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid()->viewport(), &e);
    };
    // Three wheel notches and four keys, each of which must move the current row.
    const std::function<void()> moves[] = {
        [&] { wheel(-120); },
        [&] { wheel(-120); },
        [&] { wheel(120); },
        [&] { QTest::keyClick(grid(), Qt::Key_Down); },
        [&] { QTest::keyClick(grid(), Qt::Key_Down); },
        [&] { QTest::keyClick(grid(), Qt::Key_Up); },
        [&] { QTest::keyClick(grid(), Qt::Key_PageDown); },
    };
    // Each move is compared with the row after the move before it.
    int before = dm->tmTransactions()->CurrentRow();
    for (size_t i = 0; i < std::size(moves); ++i) {
        moves[i]();
        EXPECT_NE(dm->tmTransactions()->CurrentRow(), before) << "move " << i;
        before = dm->tmTransactions()->CurrentRow();
        EXPECT_EQ(grid()->horizontalScrollBar()->value(), 0) << "move " << i;
        // The date column, the first one, stays at the viewport's left edge after every move.
        EXPECT_EQ(grid()->columnViewportPosition(date), 0) << "move " << i;
    }
    // Moving to another column still brings it into view.
    QTest::keyClick(grid(), Qt::Key_End);
    EXPECT_GT(grid()->horizontalScrollBar()->value(), 0);
}

TEST_F(FirstUseTest, AFittedColumnShowsItsWidestTextWhole) {
    const int cafe = AddCategory(QStringLiteral("Cafe & Take out"), 1, 0x00FFCC);
    ASSERT_GT(cafe, 0);
    window->RefreshAllCombos(nullptr, 0);
    QuickAdd(1, Today(), QStringLiteral("Cafe & Take out"), QStringLiteral("3.80"), QStringLiteral("Weekly groceries"));
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("1.00"), QStringLiteral("x"));
    grid()->SetFillColumn(QString());
    QHeaderView* header = grid()->horizontalHeader();
    const int margin = TextMargin(grid());
    struct Case {
        QString field;
        QString widest;
        bool chip;
    };
    // The name column draws a colour chip beside its text; the notes column does not.
    for (const Case& c : {Case{QStringLiteral("name"), QStringLiteral("Cafe & Take out"), true},
                          Case{QStringLiteral("notes"), QStringLiteral("Weekly groceries"), false}}) {
        const int column = grid()->ColumnOfField(c.field);
        // Narrowed to 30 pixels, then fitted by a double-click 3 pixels after the border.
        grid()->setColumnWidth(column, 30);
        const int border = header->sectionViewportPosition(column) + header->sectionSize(column);
        UserDoubleClick(header->viewport(), QPoint(border + 3, header->height() / 2));
        const int width = grid()->columnWidth(column);
        const int text = TextWidth(grid()->font(), c.widest);
        // The delegate's text room: both margins and the grid line.
        EXPECT_GE(width - 1 - 2 * margin, text) << c.field.toStdString() << " width " << width;
        if (c.chip) {
            // The colour chip at the right end (side: the row's height less the grid line and 2) stays
            // clear of the text.
            const int side = grid()->rowHeight(0) - 1 - 2;
            EXPECT_GE(width - 1 - (side + 2) - margin - 1, text) << "chip side " << side << " width " << width;
        }
    }
}

// ---- 10: the period the grid holds ----------------------------------------------------------------

TEST_F(FirstUseTest, TheListSaysWhichPeriodItHolds) {
    // Two transactions on consecutive days of another month than today's.
    const QDate other = OtherMonthDay();
    QuickAdd(1, other, QStringLiteral("Food"), QStringLiteral("5"), QStringLiteral("then"));
    QuickAdd(1, other.addDays(1), QStringLiteral("Food"), QStringLiteral("6"), QStringLiteral("next day"));
    const QString month = QLocale().standaloneMonthName(other.month());
    QLabel* period = Label(QStringLiteral("laPeriod"));
    ASSERT_NE(period, nullptr);
    for (const bool compact : {false, true}) {
        // The same checks in the normal and in the compact layout.
        window->SetNetbookMode(compact);
        Settle();
        EXPECT_TRUE(period->isVisible()) << compact;
        EXPECT_TRUE(period->text().contains(month)) << period->text().toStdString();
        EXPECT_TRUE(period->text().contains(QString::number(other.year()))) << period->text().toStdString();

        const QPoint cell = calendar()->CellCentre(other);
        // A double-click on a day shows that day alone, so only its transaction remains in the
        // list.
        UserDoubleClick(calendar()->DaysView()->viewport(), cell);
        ASSERT_TRUE(window->DoubleClickDay);
        EXPECT_EQ(Column(QStringLiteral("notes")), QStringList{QStringLiteral("then")});
        EXPECT_TRUE(period->text().contains(display::ShortDate(other))) << period->text().toStdString();
        // The button back to the whole month exists and is shown only in the single-day view.
        auto* wholeMonth = window->findChild<QToolButton*>(QStringLiteral("btWholeMonth"));
        ASSERT_NE(wholeMonth, nullptr);
        ASSERT_TRUE(wholeMonth->isVisible());

        // Another day of the month in the single-day view: the line follows.
        QTest::mouseClick(calendar()->DaysView()->viewport(), Qt::LeftButton, {},
                          calendar()->CellCentre(other.addDays(1)));
        EXPECT_TRUE(period->text().contains(display::ShortDate(other.addDays(1)))) << period->text().toStdString();

        // Back to the whole month: both transactions, the button hidden, the line naming the month
        // again.
        QTest::mouseClick(wholeMonth, Qt::LeftButton);
        EXPECT_FALSE(window->DoubleClickDay);
        EXPECT_EQ(Column(QStringLiteral("notes")).size(), 2);
        EXPECT_FALSE(wholeMonth->isVisible());
        EXPECT_TRUE(period->text().contains(month)) << period->text().toStdString();
    }
}

// ---- 11: commands that lead to other windows -----------------------------------------------------------

// The transaction view and the printed reports are built: every command of the categories tab that
// leads to them is offered.
TEST_F(FirstUseTest, CategoryCommandsOpenTheirWindows) {
    // A transaction, so the category commands have a row to act on.
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("7"), QStringLiteral("x"));
    ClickTab(TfmMain::tabCategories);
    TCategoriesTab* tab = window->CategoriesTab();
    const QStringList view = {QStringLiteral("Month"), QStringLiteral("Year"), QStringLiteral("12 Months"),
                              QStringLiteral("Show all for this month"), QStringLiteral("Show all for this year")};
    const QStringList reports = {QStringLiteral("Summary by Group"), QStringLiteral("Summary by Color"),
                                 QStringLiteral("Summary")};
    QStringList disabled;
    QStringList seen;
    // Collects every action of the tab whose text is one of the eight commands, whether in a menu,
    // a toolbar or both.
    for (QAction* a : tab->findChildren<QAction*>()) {
        const QString text = a->iconText();
        if (!view.contains(text) && !reports.contains(text))
            continue;
        seen << text;
        if (!a->isEnabled())
            disabled << text;
    }
    // The same text may appear on more than one action; duplicates are dropped so the count is of
    // distinct commands.
    seen.removeDuplicates();
    disabled.removeDuplicates();
    // All eight commands are present and none is disabled.
    EXPECT_EQ(seen.size(), 8) << seen.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(disabled.isEmpty()) << disabled.join(QStringLiteral(" | ")).toStdString();
    auto* print = tab->findChild<QToolButton*>(QStringLiteral("btPrintCategories"));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    // The reports menu holds four actions in all.
    EXPECT_EQ(tab->pmCategoryReports->actions().size(), 4);
}

} // namespace

TEST_F(FirstUseTest, ADateColumnWidensWhenTheLanguageWritesLongerDates) {
    // The default locale before the test, put back at the end so later tests see it unchanged.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // 28.12.00
    QuickAdd(1, Today(), QStringLiteral("Food"), QStringLiteral("1.00"), QStringLiteral("x"));
    const int date = grid()->ColumnOfField(QStringLiteral("tdate"));
    ASSERT_GE(date, 0);
    // Set to 1 pixel, the grid must widen the date column again to at least the width of a date
    // written the locale's short way.
    grid()->setColumnWidth(date, 1); // as narrow as a saved layout or the user may leave it
    const int shortYear = grid()->columnWidth(date);
    // December 28, 2000 gives a date with two-digit day and month as a measure of the column's
    // room.
    EXPECT_GE(shortYear, TextWidth(grid()->font(), display::ShortDate(QDate(2000, 12, 28))));

    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); // 28.12.2000
    // Emitting layoutChanged makes the grid measure its date column again, as it does after a
    // change of language.
    emit grid()->model()->layoutChanged();                           // as the reload after a change of language
    const int fourDigitYear = grid()->columnWidth(date);
    EXPECT_GE(fourDigitYear, TextWidth(grid()->font(), display::ShortDate(QDate(2000, 12, 28))));
    // The four-digit year must make the column strictly wider than with the two-digit one.
    EXPECT_GT(fourDigitYear, shortYear);
    // Restores the default locale saved at the start.
    QLocale::setDefault(before);
}
