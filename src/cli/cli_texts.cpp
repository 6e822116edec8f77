/*
 * Holds the English text of every message the command line tool prints for people, keyed by the
 * clt numbers, and serves it two ways. cliText looks a number up in the map; CliTextSection
 * builds, once, a TTextSection named TCli and binds each map entry to it by number. Both go
 * through Texts, so they reach the same map object.
 */
#include "cli/cli_texts.h"

#include "app/text_section.h"

#include <map>

namespace {

// A function-local static: built on the first call from either function, with C++ guaranteeing a
// single initialization even across threads, and kept until the program ends. The reference
// returned is not const, so whoever holds it can change the strings in place.
std::map<int, QString>& Texts() {
    // Entries are keyed by the clt enumerators, which count up from the first number of each
    // group: BadDate is 36061, so CannotHoldListing, fourteen further on, is 36075. Callers fill
    // %1 and %2 with QString::arg, as in cliText(clt::CannotHoldListing).arg(error) in the listing
    // table. The map keeps its keys sorted, so walking it goes in ascending number order, not in
    // the order written here.
    static std::map<int, QString> texts{
        {clt::OptionNeedsValue, QStringLiteral("option %1 needs a value")},
        {clt::CommandNeedsOption, QStringLiteral("%1 needs --%2")},
        {clt::NoTranslation, QStringLiteral("no translation for the language %1")},
        {clt::UnknownCommand, QStringLiteral("unknown command \"%1\" (try help)")},
        {clt::UnexpectedArgument, QStringLiteral("unexpected argument \"%1\"")},
        {clt::ProcessDueNeedsYes, QStringLiteral("process-due stores the due transactions; add --yes to confirm")},

        {clt::CannotReadPasswordFile, QStringLiteral("cannot read the password file %1: %2")},
        {clt::NoBudgetFileForDryRun,
         QStringLiteral("no budget file to open (a dry run creates none); name one with --budget")},
        {clt::CannotCreateBudgetFile, QStringLiteral("cannot create the budget file %1")},
        {clt::NoBudgetFileToOpen, QStringLiteral("no budget file to open; name one with --budget")},
        {clt::NotProtected, QStringLiteral("%1 is not protected by a password; to protect it use set-password")},
        {clt::WrongPassword, QStringLiteral("wrong password for %1")},
        {clt::IsProtected, QStringLiteral("%1 is protected by a password; give it with --password-file")},
        {clt::CannotOpen, QStringLiteral("cannot open %1")},
        {clt::NoBudgetFile, QStringLiteral("no budget file %1")},
        {clt::PasswordNotChanged, QStringLiteral("the password of %1 was not changed")},
        {clt::NoBackupCopy, QStringLiteral("no backup copy of %1 was made")},
        {clt::NotCompacted, QStringLiteral("%1 was not compacted")},

        {clt::BadDate, QStringLiteral("bad date for --%1: \"%2\" (expected YYYY-MM-DD)")},
        {clt::BadAmount, QStringLiteral("bad amount: \"%1\" (expected a number like 12.50, not negative)")},
        {clt::BadType, QStringLiteral("bad type: \"%1\" (expected expense|income)")},
        {clt::BadTypeOrRefund, QStringLiteral("bad type: \"%1\" (expected expense|income|refund)")},
        {clt::UnknownCategory, QStringLiteral("unknown category \"%1\"")},
        {clt::IsIncomeCategory, QStringLiteral("category \"%1\" is an income category")},
        {clt::IsExpenseCategory, QStringLiteral("category \"%1\" is an expense category")},
        {clt::CategoryNeedsName, QStringLiteral("a category needs a name")},
        {clt::NamesTooLong, QStringLiteral("names and groups have at most 31 characters")},
        {clt::CategoryExists, QStringLiteral("a category named \"%1\" exists already")},
        {clt::NotesTooLong, QStringLiteral("notes have at most 200 characters")},
        {clt::BadKind, QStringLiteral("bad kind \"%1\" (one of: %2)")},
        {clt::BadMonth, QStringLiteral("bad month: \"%1\" (expected YYYY-MM)")},
        {clt::CannotWrite, QStringLiteral("cannot write %1")},
        {clt::CannotHoldListing, QStringLiteral("cannot hold the listing in a temporary file: %1")},

        {clt::ScheduleNeedsKey, QStringLiteral("%1 needs the key of one schedule (see list-schedules)")},
        {clt::EndOrNoEnd, QStringLiteral("give --end or --no-end, not both")},
        {clt::HoldOrNoHold, QStringLiteral("give --hold or --no-hold, not both")},
        {clt::ToBeforeFrom, QStringLiteral("--to lies before --from")},
        {clt::DeleteNeedsYes, QStringLiteral("delete removes every transaction of the range; add --yes to confirm")},
        {clt::BadScheduleKey, QStringLiteral("bad schedule key \"%1\"")},
        {clt::NoSchedule, QStringLiteral("no schedule %1")},
        {clt::CategoryDoesNotSuitType,
         QStringLiteral("the schedule's category does not suit the type %1; give --category")},
        {clt::NoTransactionsBetween, QStringLiteral("no transactions between %1 and %2")},
        {clt::BackupMade, QStringLiteral("backup %1")},
        {clt::Deleted, QStringLiteral("deleted %1")},
        {clt::NoBackupNothingDeleted, QStringLiteral("no backup copy of %1 was made; nothing was deleted")},
        {clt::CannotReopenAfterBackup, QStringLiteral("cannot open %1 again after the backup; nothing was deleted")},

        {clt::BadDateOrder, QStringLiteral("bad --date-order: \"%1\" (expected mdy or dmy)")},
        {clt::BadSeparator, QStringLiteral("bad --csv-separator: \"%1\" (expected one character or tab)")},
        {clt::BadCsvMap, QStringLiteral("bad --csv-map \"%1\": %2")},
        {clt::UnknownColumnName, QStringLiteral("unknown column name \"%1\"")},
        {clt::GivenTwice, QStringLiteral("%1 is given twice")},
        {clt::NeedsColumnNumber, QStringLiteral("%1 needs a column number from 0")},
        {clt::AmountOrDebitCredit, QStringLiteral("give either amount or debit/credit")},
        {clt::DateColumnNeeded, QStringLiteral("a date column is needed")},
        {clt::AmountColumnNeeded, QStringLiteral("an amount column (or debit/credit) is needed")},
        {clt::BadCsvHeader, QStringLiteral("bad --csv-header: \"%1\" (expected a record number from 0, or none)")},
        {clt::RefusedTransaction, QStringLiteral("transaction %1 (%2 %3): %4")},
        {clt::ImportNeedsOneFile, QStringLiteral("import needs one statement file")},
        {clt::UnknownStatementKind,
         QStringLiteral("unknown statement kind: %1 (expected .qif, .ofx, .qfx, .ofc, .qbo or .csv)")},
        {clt::CannotRead, QStringLiteral("cannot read %1")},
        {clt::NoBudgetFileNoDryRunMade, QStringLiteral("no budget file %1 (a dry run creates none)")},
        {clt::CsvMapColumnMissing, QStringLiteral("bad --csv-map: column %1 is not in the file (it has %2 columns)")},
        {clt::HeaderNamesNoColumns,
         QStringLiteral("the header of %1 names no date and amount columns; give --csv-map")},
        {clt::FurtherRefused, QStringLiteral("%1 further transaction(s) refused, not listed")},
        {clt::LeftOut, QStringLiteral("(left out)")},
        {clt::RowsUnreadable, QStringLiteral("%1 row(s) of %2 cannot be read; nothing was imported "
                                             "(--skip-unreadable imports the other rows)")},

        {clt::UndoTakesOneBatch, QStringLiteral("undo-import takes at most one batch number")},
        {clt::BadBatchNumber, QStringLiteral("bad batch number: \"%1\" (see undo-import --list)")},
        {clt::ListTakesNoBatch, QStringLiteral("undo-import --list takes no batch number")},
        {clt::UndoNeedsYes,
         QStringLiteral("undo-import deletes the transactions of an import; add --yes to confirm (or --list)")},
        {clt::NoImportToUndo, QStringLiteral("there is no import to undo")},
        {clt::NoImportBatch, QStringLiteral("no import batch %1 (see undo-import --list)")},
        {clt::ImportUndone, QStringLiteral("deleted %1 transactions of import batch %2")},

        {clt::BadPaper, QStringLiteral("bad paper: \"%1\" (expected letter or a4)")},
        {clt::BadSize, QStringLiteral("bad size: \"%1\" (expected WxH, 100 to 8000 pixels each)")},
        {clt::BadPeriod, QStringLiteral("bad period: \"%1\" (expected month, year or 12-months)")},
        {clt::BadBreakdown, QStringLiteral("bad breakdown: \"%1\" (expected categories or groups)")},
        {clt::ReportNeedsKind, QStringLiteral("report needs one kind: transactions, categories, "
                                              "categories-12-months, categories-by-color or summary")},
        {clt::ChartNeedsKind, QStringLiteral("chart needs one kind: totals, expenses or category")},
        {clt::UnknownDrawKind, QStringLiteral("unknown %1 kind \"%2\"")},
        {clt::ReportFormat, QStringLiteral("cannot tell the format of %1 (expected .pdf, .html or .odt)")},
        {clt::ChartFormat, QStringLiteral("cannot tell the format of %1 (expected .png or .svg)")},
        {clt::ChartNeedsCategory, QStringLiteral("chart category needs --category")},
    };
    // Every call returns the same map.
    return texts;
}

} // namespace

// A number with no entry gives an empty QString instead of an error, so a caller formatting it
// with arg gets no message text.
QString cliText(int id) {
    // Both Texts() calls return the one static map, so comparing the iterator with its end() is
    // valid.
    const auto it = Texts().find(id);
    return it == Texts().end() ? QString() : it->second;
}

// Built on the first call by an immediately invoked lambda and returned unchanged every time
// after; that first call also builds the map if cliText has not yet done so.
TTextSection& CliTextSection() {
    static TTextSection section = [] {
        TTextSection s(QStringLiteral("TCli"));
        // Each number is narrowed to quint16 for Bind; the numbers here run from 36001 to 36200,
        // below 65536, so none changes. text is a reference to the map's own QString, not a copy.
        for (auto& [id, text] : Texts())
            s.Bind(static_cast<quint16>(id), text);
        // s is returned by value and initializes the static section.
        return s;
    }();
    return section;
}
