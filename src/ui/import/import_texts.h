#pragma once

#include "ui/window_texts.h"

// The texts of the statement-import windows, by number: the import window (21000), the progress
// window (20000) and the CSV column configuration (16000). Every text these windows show is taken
// from here.
namespace iwt {
enum : int {
    // TfmImportTransactions
    Caption = 21001,
    QIFDateFormat,
    Proceed,
    Cancel,
    SelectAll,
    Learn,
    MonthFirst,
    DayFirst,
    Tip,
    Load,
    ColAccount,
    ColDate,
    ColCategory,
    ColIn,
    ColOut,
    ColNotes,
    FileDialogTitle,
    AlreadyImported,
    TabTransactions = 21050,
    TabSource,
    FileFilter,
    SameDescription,
    AddNewCategory,
    Summary,
    SourceCut,
    NoDate,
    CardPayment,
    ReadFailed,
    Browse,
    LeftOutRows,
    ColLink,
    Matches,
    MatchTip,
    // the main window's import commands
    UndoImport = 21080,
    NoImportToUndo,
    ConfirmUndoImport,
    ImportUndone,
    CategoryRules,
    RulesCaption,
    RulesPattern,
    RulesUp,
    RulesDown,
    RulesDelete,
    RulesOk,
    RulesHint,
    UndoImportDetail,
    // TfmImportLoading
    LoadingCaption = 20001,
    LoadedSoFar,
    LoadingCancel,
    CheckedSoFar = 20050,
    StoringCaption,
    StoredSoFar,
    // TfmCSVConfig
    CsvCaption = 16001,
    CsvProceed,
    CsvCancel,
    CsvSeparator = 16050,
    CsvHeaderRow,
    CsvDateOrder,
    CsvColumns,
    CsvPreview,
    CsvNeedDate,
    CsvNeedAmount,
    CsvRoleIgnore = 16070,
    CsvRoleDate,
    CsvRolePayee,
    CsvRoleMemo,
    CsvRoleAmount,
    CsvRoleDebit,
    CsvRoleCredit,
    CsvRoleDebitCredit,
    CsvRoleReference,
    CsvRoleCategory,
    CsvRoleCheckNumber,
    CsvRoleAccount,
};
} // namespace iwt

QString iwText(int id);

class TTextSection;
// The sections of these texts: the import window's (with the main window's import commands and the
// category rules window), the progress window's and the CSV configuration's.
TTextSection& ImportTextSection();
TTextSection& ImportLoadingTextSection();
TTextSection& CsvConfigTextSection();
