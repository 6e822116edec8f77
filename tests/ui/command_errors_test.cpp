// Errors the store reports during a window command: shown once as their own message, never as a
// crash, and nothing of the command is stored.

#include "main_window_fixture.h"

#include "app/money.h"
#include "app/utilities.h"
#include "store/database.h"
#include "ui/command_runner.h"
#include "ui/crash_reporter.h"
#include "ui/dialogs/category_dialog.h"
#include "ui/dialogs/transaction_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace {

int CrashReportCount() {
    return QDir(testenv::Home() + QStringLiteral("/Documents/Quillfen"))
        .entryList({QStringLiteral("crash_*.txt")})
        .size();
}

int StoredTransactions(Tdm& dm) {
    return dm.GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt();
}

// The window's commands reach the runner through Qt's dispatch, which the program guards with the
// crash reporter; the same guard is put around the user's action here.
void AsDispatched(const std::function<void()>& action) {
    crash::RunGuarded([&] {
        action();
        return true;
    });
}

TEST_F(MainWindowTest, ABusyBudgetFileEndsAWindowCommandWithOneMessageNoCrashReportAndNothingStored) {
    const int reportsBefore = CrashReportCount();
    const int storedBefore = StoredTransactions(*dm);
    {
        // Another program holds the write lock for longer than the store waits.
        store::Database other;
        other.Open(dm->CurrentBudgetFile()->FileName, QString());
        other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
        prompt.messages.clear();
        AsDispatched([&] { QuickAdd(ttExpense, Today(), QStringLiteral("Food"), QStringLiteral("12.34")); });
        ASSERT_EQ(prompt.messages.size(), 1) << prompt.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(prompt.messages.first().contains(QStringLiteral("unexpected error")))
            << prompt.messages.first().toStdString();
        EXPECT_EQ(prompt.flagsShown.first() & mb::ICONMASK, mb::ICONERROR);
        other.Execute(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(CrashReportCount(), reportsBefore);
    EXPECT_EQ(StoredTransactions(*dm), storedBefore);

    // The window goes on: once the file is free the same entry is stored, once.
    prompt.messages.clear();
    AsDispatched([&] { QuickAdd(ttExpense, Today(), QStringLiteral("Food"), QStringLiteral("12.34")); });
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(StoredTransactions(*dm), storedBefore + 1);
}

// A modal dialog's button that writes is on the same error path, although it runs inside the
// dialog's own event loop: "Add new..." in the transaction dialog stores a category when the category
// dialog's Save is clicked. With the budget file busy: one message, no crash report, no category
// stored, and the transaction dialog stays open on a real category.
TEST_F(MainWindowTest, ABusyBudgetFileEndsADialogsSaveWithOneMessageNoCrashReportAndNothingStored) {
    const int reportsBefore = CrashReportCount();
    const int storedBefore = StoredTransactions(*dm);
    const QString countCategories = QStringLiteral("SELECT count(*) FROM categories");
    const int categoriesBefore = dm->GetOne(countCategories).toInt();
    store::Database other;
    other.Open(dm->CurrentBudgetFile()->FileName, QString());
    other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    prompt.messages.clear();
    bool stillOpen = false;
    QString selectedAfter;
    WhenModal(QStringLiteral("TfmTransaction"), [&](QWidget* w) {
        auto* dlg = static_cast<TfmTransaction*>(w);
        TCategoryCombo* cb = dlg->cbCategory;
        const int addNew = cb->count() - 1;
        ASSERT_TRUE(cb->IsAddNewRow(addNew));
        WhenModal(QStringLiteral("TfmCategory"), [](QWidget* c) {
            auto* cat = static_cast<TfmCategory*>(c);
            cat->edName->setText(QStringLiteral("Books"));
            cat->btOk->click();
        });
        cb->showPopup(); // remembers the selection to come back to
        cb->hidePopup();
        cb->setCurrentIndex(addNew);
        emit cb->activated(addNew);
        stillOpen = dlg->isVisible();
        selectedAfter = cb->currentText();
        dlg->btCancel->click();
    });
    AsDispatched([&] { window->NewTransaction(); });
    other.Execute(QStringLiteral("ROLLBACK"));

    ASSERT_EQ(prompt.messages.size(), 1) << prompt.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(prompt.messages.first().contains(QStringLiteral("unexpected error")))
        << prompt.messages.first().toStdString();
    EXPECT_EQ(prompt.flagsShown.first() & mb::ICONMASK, mb::ICONERROR);
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(selectedAfter, QStringLiteral("Add new..."));
    EXPECT_EQ(CrashReportCount(), reportsBefore);
    EXPECT_EQ(dm->GetOne(countCategories).toInt(), categoriesBefore);
    EXPECT_EQ(dm->FindCategoryByName(QStringLiteral("Books")), nullptr);
    EXPECT_EQ(StoredTransactions(*dm), storedBefore);
}

// Which errors are a user's to meet (shown as their message) and which are faults (left to the crash
// reporter).
struct ErrorCase {
    const char* name;
    std::exception_ptr error;
    bool expected;
};

TEST(CommandRunner, ShowsTheStoresAndAmountErrorsAndPassesOnEverythingElse) {
    const ErrorCase cases[] = {
        {"busy", std::make_exception_ptr(store::DbError(store::DbError::Kind::Busy, 5, QStringLiteral("locked"))),
         true},
        {"engine", std::make_exception_ptr(store::DbError(store::DbError::Kind::Engine, 13, QStringLiteral("full"))),
         true},
        {"amount", std::make_exception_ptr(money::AmountError(QStringLiteral("too large"))), true},
        {"file", std::make_exception_ptr(TFileWriteError(QStringLiteral("No space left on device"))), true},
        {"logic", std::make_exception_ptr(std::logic_error("index out of range")), false},
        {"other", std::make_exception_ptr(42), false},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        bool ran = false;
        const auto command = [&] {
            ran = true;
            std::rethrow_exception(c.error);
        };
        if (c.expected) {
            EXPECT_FALSE(ui::RunCommand(&prompt, command));
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages.first(), *ui::ExpectedErrorMessage(c.error));
        } else {
            EXPECT_ANY_THROW(ui::RunCommand(&prompt, command));
            EXPECT_TRUE(prompt.messages.isEmpty());
            EXPECT_FALSE(ui::ExpectedErrorMessage(c.error).has_value());
        }
        EXPECT_TRUE(ran);
    }
    ScriptedPrompt prompt;
    EXPECT_TRUE(ui::RunCommand(&prompt, [] {}));
    EXPECT_TRUE(prompt.messages.isEmpty());
}

} // namespace
