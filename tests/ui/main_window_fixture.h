/*
 * Sets up each test on a new budget database and settings file under the test home directory,
 * loaded through a Tdm with a scripted host, with three categories added and the main window
 * shown. The helpers drive the quick entry panel as a user would, read grid columns and labels,
 * and store transactions straight into the database. Every helper goes through dm and window, so
 * SetUp must have run first.
 */
#pragma once

// The main window opened on a fresh budget file with a few categories, driven as a user drives it.

#include "app/settings_store.h"
#include "domain/data_module.h"
#include "modal_driver.h"
#include "scripted_tdm_host.h"
#include "test_environment.h"
#include "ui/main/main_window.h"
#include "ui/main/quick_entry_panel.h"
#include "ui/widgets/amount_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The run of the program up to the main window, on a fresh budget file with a few categories.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter gives each test in the process its own file names, e.g. mainwin-1.qfdb for
        // the first test and mainwin-2.qfdb for the second.
        static int counter = 0;
        const QDir home(testenv::Home());
        const QString path = home.filePath(QStringLiteral("mainwin-%1.qfdb").arg(++counter));
        const QString ini = home.filePath(QStringLiteral("mainwin-%1.ini").arg(counter));
        // Files left over from an earlier run are removed, so that CreateDataBaseFile starts from
        // nothing.
        QFile::remove(path);
        QFile::remove(ini);
        dm = std::make_unique<Tdm>(&host, ini);
        ASSERT_TRUE(dm->CreateDataBaseFile(path));
        // The file is registered and made current before LoadDatabase, which then opens it.
        dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(path, QStringLiteral("Test"))));
        dm->LoadDatabase();
        ASSERT_TRUE(dm->CheckConnection());
        dm->LoadCategories();
        AddCategory(QStringLiteral("Food"), 1, 0x0000FF);
        AddCategory(QStringLiteral("Car"), 1, clWindow);
        AddCategory(QStringLiteral("Salary"), 2, 0x00FF00);
        OpenWindow();
    }

    void TearDown() override {
        // The window is closed and destroyed before dm, because it was built on *dm.
        CloseWindow();
        dm.reset();
    }

    int AddCategory(const QString& name, int type, TColor back) {
        TCategory c;
        c.Name = name;
        c.CategoryType = type;
        c.BackColor = back;
        return dm->AddCategory(c, true);
    }

    // Stores a transaction as an import would (the window is brought up to date by the caller).
    int StoreTransaction(const QDate& date, int type, int catid, double amount, const QString& notes = QString()) {
        TTransaction t;
        t.Date = date;
        t.TransactionType = type;
        t.Category = catid;
        (type == ttExpense ? t.AmountOut : t.AmountIn) = amount;
        t.Notes = notes;
        return dm->AddTransactionToDB(t);
    }

    void OpenWindow() {
        window = std::make_unique<TfmMain>(*dm);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    }

    void CloseWindow() {
        if (window) {
            window->close();
            window.reset();
        }
    }

    TQuickEntryPanel* quick() { return window->QuickEntry(); }
    TDataGrid* grid() { return window->grTransactions(); }
    QString label(const char* name) {
        auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label gives the text "<missing>", so a comparison fails with a readable value
        // instead of dereferencing null.
        return l ? l->text() : QStringLiteral("<missing>");
    }
    int CategoryIndex(const QString& name) { return quick()->cbCategory->findText(name); }

    // Types a transaction into the quick entry and presses Enter in the amount.
    void QuickAdd(int type, const QDate& date, const QString& category, const QString& amount,
                  const QString& notes = QString()) {
        // Type 2 picks inflow, type 3 refund, and any other value outflow.
        QRadioButton* rb = type == 2 ? quick()->rbInFlow : type == 3 ? quick()->rbRefund : quick()->rbOutFlow;
        QTest::mouseClick(rb, Qt::LeftButton);
        quick()->edDate->setDate(date);
        quick()->cbCategory->setCurrentIndex(CategoryIndex(category));
        quick()->edNotes->setPlainText(notes);
        // Focusing the field and selecting all its text makes the typed keys replace the previous
        // amount instead of adding to it.
        quick()->edAmount->setFocus();
        quick()->edAmount->selectAll();
        QTest::keyClicks(quick()->edAmount, amount);
        QTest::keyClick(quick()->edAmount, Qt::Key_Return);
    }

    QStringList Column(const QString& field) {
        QStringList values;
        // The column is found by its field name, so the result does not depend on the order of the
        // grid's columns.
        const int column = grid()->ColumnOfField(field);
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            values << grid()->model()->index(row, column).data().toString();
        return values;
    }

    QDate Today() const { return QDate::currentDate(); }
    // This is the 10th of the month two months back, a day every month has. addMonths handles the
    // change of year, so in month 1 it gives month 11 of the year before.
    QDate OtherMonthDay() const { return QDate(Today().addMonths(-2).year(), Today().addMonths(-2).month(), 10); }

    ScriptedTdmHost host;
    // Tests queue answers and read shown messages through this reference to the host's prompt.
    ScriptedPrompt& prompt = host.prompt;
    std::unique_ptr<Tdm> dm;
    std::unique_ptr<TfmMain> window;
};
