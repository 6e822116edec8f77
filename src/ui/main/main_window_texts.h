#pragma once

#include "ui/window_texts.h"

// The texts of the main window, its sidebar and its tabs, by number. Every text the window shows is
// taken from here, so that the translator can replace them without touching the widgets.
namespace mwt {
enum : int {
    // tabs and quick-entry pages
    TabTransactions = 1,
    TabRecurring,
    TabCategories,
    TabOverview,
    // File menu
    MenuFile = 10,
    OpenManager,
    OpenCurrent,
    Backup,
    Compact,
    SetPassword,
    RestoreFromBackup,
    SaveCopyTo,
    Exit,
    OpenFile,
    OpenAlias,
    // View menu
    MenuView = 30,
    ViewTransactions,
    ViewRecurring,
    ViewCategories,
    ViewOverview,
    Netbook,
    // Settings menu
    MenuSettings = 40,
    GridBackgroundColor,
    BackupSettings,
    Language,
    AddEditTranslation,
    // Tools menu
    MenuTools = 50,
    CategoriesSetup,
    ExportToCsv,
    ImportStatement,
    DeleteTransactions,
    // Help menu
    MenuHelp = 60,
    OnlineHelp,
    Documentation,
    SubmitBug,
    CheckForUpdates,
    AboutProgram,
    // sidebar
    OpenOnlineHelp = 80,
    HideHelpButton,
    HideHelpHint,
    Actual,
    IncomeColon,
    ExpensesColon,
    NetIncomeColon,
    Expected,
    RunningTotalColon,
    ExpectedTotalHint,
    // quick entry
    Expense = 100,
    Income,
    Refund,
    DateColon,
    CategoryColon,
    NotesColon,
    AmountColon,
    AddTransaction,
    EditCategory,
    DeleteCategory,
    AddNewCategory,
    // transactions tab
    New = 120,
    Edit,
    Delete,
    Recur,
    Print,
    Import,
    ChangeCategoryTo,
    ChangeBackground,
    AddANewCategory,
    DailyTotalLabelDefault,
    NotAvailableYet, // no longer shown: its number stays taken
    PeriodMonth,
    PeriodDay,
    ShowWholeMonth,
    // texts put together at run time
    Today = 140,
    Yesterday,
    DailyTotalLabel,
    DailyTotal,
    Incomes,
    Expenses,
    Refunds,
    ExpectedHint,
    Caption,
    ProductName,
    SearchHint,
    ExportCategories,
    ExportTransactions,
    ExportName,
    CsvFilter,
    BudgetFileFilter,
    TransactionsReportTitle,
    // messages
    MsgZeroAmount = 170,
    MsgNewTransaction,
    MsgDeleteSelected,
    MsgBackupComplete,
    MsgCompacted,
    MsgPasswordSet,
    MsgRestored,
    MsgNotRestored,
    MsgCopySaved,
    MsgCopyFailed,
    MsgNoTransactionsBetween,
    MsgDeleteTransactionsBetween,
    MsgBackupBeforeDelete,
    MsgUpToDate,
    MsgUpdatesNotAvailable,
};
} // namespace mwt

// The main window's text table (one per process; the translator changes it in place).
TWindowTexts& MainWindowTexts();
// Shorthand used by the main window's widgets.
inline QString mwText(int id) {
    return MainWindowTexts()[id];
}
