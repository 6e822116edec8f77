#include "ui/main/main_window_texts.h"
#include "ui/text_sections.h"

// Builds the table only on the first call. The reference returned is to that one static object, so
// every caller, including the section made in MainWindowTextSection, reads and shares the same
// entries.
TWindowTexts& MainWindowTexts() {
    using namespace mwt;
    // Each entry pairs an mwt identifier with its English text. A "&" marks the letter Qt
    // underlines as the menu's keyboard shortcut. A "%N" is a slot filled by QString::arg in
    // order. For example, MsgDeleteTransactionsBetween is filled as arg(count).arg(from, to),
    // giving "Delete 12 transactions between" followed by the two short dates. ExpectedHint with
    // 100, 50, 30 and 120 reads "100 + 50 - 30 = 120". DailyTotal takes three label and value
    // pairs. Words that repeat, such as Edit and EditCategory, are separate keys.
    static TWindowTexts texts{
        {TabTransactions, QStringLiteral("Transactions")},
        {TabRecurring, QStringLiteral("Recurring")},
        {TabCategories, QStringLiteral("Categories")},
        {TabOverview, QStringLiteral("Overview")},

        {MenuFile, QStringLiteral("&File")},
        {OpenManager, QStringLiteral("Open Manager...")},
        {OpenCurrent, QStringLiteral("Open current")},
        {Backup, QStringLiteral("Backup")},
        {Compact, QStringLiteral("Compact")},
        {SetPassword, QStringLiteral("Set Password...")},
        {RestoreFromBackup, QStringLiteral("Restore from backup...")},
        {SaveCopyTo, QStringLiteral("Save Copy To...")},
        {Exit, QStringLiteral("E&xit")},
        {OpenFile, QStringLiteral("Open File")},
        {OpenAlias, QStringLiteral("Open")},

        {MenuView, QStringLiteral("&View")},
        {ViewTransactions, QStringLiteral("T&ransactions")}, // "&Tools" has T
        {ViewRecurring, QStringLiteral("Rec&urring")},
        {ViewCategories, QStringLiteral("Cate&gories")},
        {ViewOverview, QStringLiteral("&Overview")},
        {Netbook, QStringLiteral("Netbook")},

        {MenuSettings, QStringLiteral("&Settings")},
        {GridBackgroundColor, QStringLiteral("Grid Background Color")},
        {BackupSettings, QStringLiteral("Backup Settings...")},
        {Language, QStringLiteral("Language")},
        {AddEditTranslation, QStringLiteral("Add/Edit Translation...")},

        {MenuTools, QStringLiteral("&Tools")},
        {CategoriesSetup, QStringLiteral("Categories Setup")},
        {ExportToCsv, QStringLiteral("Export to CSV...")},
        {ImportStatement, QStringLiteral("Import from a Bank Statement...")},
        {DeleteTransactions, QStringLiteral("Delete Transactions")},

        {MenuHelp, QStringLiteral("&Help")},
        {OnlineHelp, QStringLiteral("Online Help...")},
        {Documentation, QStringLiteral("Documentation")},
        {SubmitBug, QStringLiteral("Submit Bug/Suggestion...")},
        {CheckForUpdates, QStringLiteral("Check for updates...")},
        {AboutProgram, QStringLiteral("About Quillfen")},

        {OpenOnlineHelp, QStringLiteral("Open Online Help...")},
        {HideHelpButton, QStringLiteral("x")},
        {HideHelpHint, QStringLiteral("Hide help panel")},
        {Actual, QStringLiteral("Actual")},
        {IncomeColon, QStringLiteral("income:")},
        {ExpensesColon, QStringLiteral("expenses:")},
        {NetIncomeColon, QStringLiteral("net income:")},
        {Expected, QStringLiteral("Expected")},
        {RunningTotalColon, QStringLiteral("Running Total:")},
        {ExpectedTotalHint, QStringLiteral("Net income plus the expected income minus the expected expenses")},

        {Expense, QStringLiteral("Expense")},
        {Income, QStringLiteral("Income")},
        {Refund, QStringLiteral("Refund")},
        {DateColon, QStringLiteral("Date:")},
        {CategoryColon, QStringLiteral("Category:")},
        {NotesColon, QStringLiteral("Notes:")},
        {AmountColon, QStringLiteral("Amount:")},
        {AddTransaction, QStringLiteral("Add Transaction")},
        {EditCategory, QStringLiteral("Edit")},
        {DeleteCategory, QStringLiteral("Delete")},
        {AddNewCategory, QStringLiteral("Add New...")},

        {New, QStringLiteral("New")},
        {Edit, QStringLiteral("Edit")},
        {Delete, QStringLiteral("Delete")},
        {Recur, QStringLiteral("Recur")},
        {Print, QStringLiteral("Print")},
        {Import, QStringLiteral("Import")},
        {ChangeCategoryTo, QStringLiteral("Change Category To...")},
        {ChangeBackground, QStringLiteral("Change Background")},
        {AddANewCategory, QStringLiteral("Add a new category")},
        {DailyTotalLabelDefault, QStringLiteral("Today:")},
        {PeriodMonth, QStringLiteral("%1")},
        {PeriodDay, QStringLiteral("Only %1 is shown")},
        {ShowWholeMonth, QStringLiteral("Show the whole month")},

        {Today, QStringLiteral("Today")},
        {Yesterday, QStringLiteral("Yesterday")},
        {DailyTotalLabel, QStringLiteral("%1:")},
        {DailyTotal, QStringLiteral("%1: %2, %3: %4, %5: %6")},
        {Incomes, QStringLiteral("Income")},
        {Expenses, QStringLiteral("Expenses")},
        {Refunds, QStringLiteral("Refunds")},
        {ExpectedHint, QStringLiteral("%1 + %2 - %3 = %4")},
        {Caption, QStringLiteral("%1 - %2")},
        {ProductName, QStringLiteral("Quillfen")},
        {SearchHint, QStringLiteral("Search...")},
        {ExportCategories, QStringLiteral("categories")},
        {ExportTransactions, QStringLiteral("transactions")},
        {ExportName, QStringLiteral("%1 %2 %3")},
        {CsvFilter, QStringLiteral("CSV Files (*.csv *.CSV)")},
        {BudgetFileFilter, QStringLiteral("Quillfen Files (*.qfdb *.mdb)")},
        {TransactionsReportTitle, QStringLiteral("Transactions")},

        {MsgZeroAmount, QStringLiteral("The transaction amount was not set. Continue?")},
        {MsgNewTransaction, QStringLiteral("New Transaction")},
        {MsgDeleteSelected, QStringLiteral("Delete selected transaction(s)?")},
        {MsgBackupComplete, QStringLiteral("The backup for your database is complete.")},
        {MsgCompacted, QStringLiteral("The database is compacted.")},
        {MsgPasswordSet, QStringLiteral("New password has been set for current database.")},
        {MsgRestored, QStringLiteral("The database was restored from selected source. Previous database is moved to "
                                     "the Recycle Bin.")},
        {MsgNotRestored, QStringLiteral("The database was not restored.")},
        {MsgCopySaved, QStringLiteral("The database copy was saved.")},
        {MsgCopyFailed, QStringLiteral("The database copy was not completed.")},
        {MsgNoTransactionsBetween, QStringLiteral("No transactions found between %1 and %2.")},
        {MsgDeleteTransactionsBetween, QStringLiteral("Delete %1 transactions between %2 and %3?")},
        {MsgBackupBeforeDelete, QStringLiteral("Do the backup before deleting transactions?")},
        {MsgUpToDate, QStringLiteral("The application is up to date")},
        {MsgUpdatesNotAvailable, QStringLiteral("Updates are not available at this moment")},
    };
    // Hands back the static itself, not a copy, so the table lives until the program ends.
    return texts;
}

// Made once, on its first call, from MainWindowTexts(), so calling it also creates the table if
// nothing has yet. ReportMenuTextSection also uses the section name "TfmMain", for the report
// menu's own texts.
TTextSection& MainWindowTextSection() {
    // 29002 is the first text of the main window; the window has no caption entry.
    static TTextSection section = MakeTextSection(QStringLiteral("TfmMain"), MainWindowTexts(), 29001);
    // Every caller gets the same section object.
    return section;
}
