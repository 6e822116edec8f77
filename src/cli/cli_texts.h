#pragma once

#include <QString>

class TTextSection;

// The messages quillfen-cli prints for people (errors, confirmations, the import's row report), by
// number in the language text's section TCli. What scripts read stays as it is and is no text:
// listings and their column names, CSV, command and option names. The usage text stays English: its
// columns of options are laid out by hand.
//
// Numbers are kept once given: a new message takes a new number at the end of its group.
namespace clt {
enum : int {
    // The command line as a whole
    OptionNeedsValue = 36001,
    CommandNeedsOption,
    NoTranslation,
    UnknownCommand,
    UnexpectedArgument,
    ProcessDueNeedsYes,
    // The budget file
    CannotReadPasswordFile = 36031,
    NoBudgetFileForDryRun,
    CannotCreateBudgetFile,
    NoBudgetFileToOpen,
    NotProtected,
    WrongPassword,
    IsProtected,
    CannotOpen,
    NoBudgetFile,
    PasswordNotChanged,
    NoBackupCopy,
    NotCompacted,
    // Values of the commands that add and list
    BadDate = 36061,
    BadAmount,
    BadType,
    BadTypeOrRefund,
    UnknownCategory,
    IsIncomeCategory,
    IsExpenseCategory,
    CategoryNeedsName,
    NamesTooLong,
    CategoryExists,
    NotesTooLong,
    BadKind,
    BadMonth,
    CannotWrite,
    CannotHoldListing,
    // Schedules and the deletion of a date range
    ScheduleNeedsKey = 36101,
    EndOrNoEnd,
    HoldOrNoHold,
    ToBeforeFrom,
    DeleteNeedsYes,
    BadScheduleKey,
    NoSchedule,
    CategoryDoesNotSuitType,
    NoTransactionsBetween,
    BackupMade,
    Deleted,
    NoBackupNothingDeleted,
    CannotReopenAfterBackup,
    // import
    BadDateOrder = 36131,
    BadSeparator,
    BadCsvMap,
    UnknownColumnName,
    GivenTwice,
    NeedsColumnNumber,
    AmountOrDebitCredit,
    DateColumnNeeded,
    AmountColumnNeeded,
    BadCsvHeader,
    RefusedTransaction,
    ImportNeedsOneFile,
    UnknownStatementKind,
    CannotRead,
    NoBudgetFileNoDryRunMade,
    CsvMapColumnMissing,
    HeaderNamesNoColumns,
    FurtherRefused,
    LeftOut,
    RowsUnreadable,
    // undo-import
    UndoTakesOneBatch = 36171,
    BadBatchNumber,
    ListTakesNoBatch,
    UndoNeedsYes,
    NoImportToUndo,
    NoImportBatch,
    ImportUndone,
    // report and chart
    BadPaper = 36191,
    BadSize,
    BadPeriod,
    BadBreakdown,
    ReportNeedsKind,
    ChartNeedsKind,
    UnknownDrawKind,
    ReportFormat,
    ChartFormat,
    ChartNeedsCategory,
};
} // namespace clt

// The text of a message in the current language (English until a language is chosen).
QString cliText(int id);

// The section TCli of the language text, bound to the texts above.
TTextSection& CliTextSection();
