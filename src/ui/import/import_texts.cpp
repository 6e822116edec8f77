/*
 * Keeps the English texts of the statement-import windows in one table keyed by the iwt numbers,
 * built once on first use. iwText looks up a single text by its number. The three section
 * functions each build a TTextSection from that same table, once, on their first call, each over
 * its own number range. Because every text is listed once under its iwt constant, the section a
 * text belongs to is chosen only by where its number falls.
 */
#include "ui/import/import_texts.h"

#include "ui/text_sections.h"

namespace {

// Function-local static, so the table is built on the first call from any of the functions below,
// and C++ guarantees that build runs only once even if calls race. Every later call returns the
// same object.
TWindowTexts& Texts() {
    // The entries need not follow the enum's order, since each is keyed by its constant. A new
    // text needs a constant in import_texts.h and an entry here, and its number must sit inside
    // one of the ranges used below or no section will take it. For example, CsvRoleAccount is
    // 16081, which falls in 16001–16999.
    static TWindowTexts texts{
        {iwt::Caption, QStringLiteral("Import Transactions")},
        {iwt::QIFDateFormat, QStringLiteral("QIF/CSV Dates:")},
        {iwt::Proceed, QStringLiteral("Proceed")},
        {iwt::Cancel, QStringLiteral("Cancel")},
        {iwt::SelectAll, QStringLiteral("Select All")},
        {iwt::Learn, QStringLiteral("Learn")},
        {iwt::MonthFirst, QStringLiteral("MM/DD/YYYY")},
        {iwt::DayFirst, QStringLiteral("DD/MM/YYYY")},
        {iwt::Tip, QStringLiteral("Tip: Select Category for unknown transaction by right click or double click. "
                                  "Uncheck unwanted transactions.")},
        {iwt::Load, QStringLiteral("Load")},
        {iwt::ColAccount, QStringLiteral("Account")},
        {iwt::ColDate, QStringLiteral("Date")},
        {iwt::ColCategory, QStringLiteral("Category")},
        {iwt::ColIn, QStringLiteral("In")},
        {iwt::ColOut, QStringLiteral("Out")},
        {iwt::ColNotes, QStringLiteral("Notes")},
        {iwt::FileDialogTitle, QStringLiteral("Select a file to import")},
        {iwt::AlreadyImported, QStringLiteral("This transaction is already imported")},
        {iwt::TabTransactions, QStringLiteral("Transactions")},
        {iwt::TabSource, QStringLiteral("Source")},
        {iwt::FileFilter, QStringLiteral("Quicken, MSMoney, CSV (QFX,OFX,QIF,QBO,OFC,CSV) (*.qfx *.QFX *.qbo *.QBO "
                                         "*.ofx *.OFX *.qif *.QIF *.ofc *.OFC *.csv *.CSV);;All files (*)")},
        {iwt::SameDescription, QStringLiteral("For every row with the same description")},
        {iwt::AddNewCategory, QStringLiteral("Add new...")},
        {iwt::Summary, QStringLiteral("%1 rows, %2 ticked, %3 imported before")},
        {iwt::SourceCut, QStringLiteral("(Only the beginning of the file is shown.)")},
        {iwt::NoDate, QStringLiteral("This transaction has no date and cannot be imported")},
        {iwt::CardPayment, QStringLiteral("A payment of the card: usually booked from the bank account already")},
        {iwt::ReadFailed, QStringLiteral("The file could not be read:")},
        {iwt::Browse, QStringLiteral("...")},
        {iwt::LeftOutRows, QStringLiteral("%1 transactions of the file were left out because their date or amount "
                                          "could not be read.")},
        {iwt::UndoImport, QStringLiteral("Undo last import...")},
        {iwt::NoImportToUndo, QStringLiteral("There is no import to undo.")},
        {iwt::ConfirmUndoImport, QStringLiteral("Undo the import of \"%1\" made on %2?")},
        {iwt::UndoImportDetail, QStringLiteral("Its %1 transactions will be deleted. Transactions entered by hand or "
                                               "from recurring transactions are not touched.")},
        {iwt::ImportUndone, QStringLiteral("%1 transactions were deleted.")},
        {iwt::CategoryRules, QStringLiteral("Category rules...")},
        {iwt::ColLink, QStringLiteral("Link")},
        {iwt::Matches, QStringLiteral("matches %1, %2")},
        {iwt::MatchTip, QStringLiteral("A transaction entered by hand matches this row. Tick \"Link\" to give it "
                                       "the bank's reference and date instead of storing this row a second time.")},
        {iwt::RulesCaption, QStringLiteral("Category Rules")},
        {iwt::RulesPattern, QStringLiteral("Notes contain")},
        {iwt::RulesUp, QStringLiteral("Up")},
        {iwt::RulesDown, QStringLiteral("Down")},
        {iwt::RulesDelete, QStringLiteral("Delete")},
        {iwt::RulesOk, QStringLiteral("OK")},
        {iwt::RulesHint, QStringLiteral("An imported transaction whose notes contain a text below gets its category. "
                                        "The rules are tried from the top; the first that matches wins.")},
        {iwt::LoadingCaption, QStringLiteral("Loading the file...")},
        {iwt::LoadedSoFar, QStringLiteral("Loaded so far:")},
        {iwt::LoadingCancel, QStringLiteral("Cancel")},
        {iwt::CheckedSoFar, QStringLiteral("Checked against the budget file:")},
        {iwt::StoringCaption, QStringLiteral("Storing the transactions...")},
        {iwt::StoredSoFar, QStringLiteral("Stored so far:")},
        {iwt::CsvCaption, QStringLiteral("Define CSV Structure")},
        {iwt::CsvProceed, QStringLiteral("Proceed")},
        {iwt::CsvCancel, QStringLiteral("Cancel")},
        {iwt::CsvSeparator, QStringLiteral("Field Separator:")},
        {iwt::CsvHeaderRow, QStringLiteral("The first row holds the column names")},
        {iwt::CsvDateOrder, QStringLiteral("Date order:")},
        {iwt::CsvColumns, QStringLiteral("The file (choose what each column holds)")},
        {iwt::CsvPreview, QStringLiteral("The transactions as they will be read")},
        {iwt::CsvNeedDate, QStringLiteral("Choose the column that holds the date.")},
        {iwt::CsvNeedAmount, QStringLiteral("Choose the column of the amount, or the columns of money in and out.")},
        {iwt::CsvRoleIgnore, QStringLiteral("Do not use")},
        {iwt::CsvRoleDate, QStringLiteral("Date")},
        {iwt::CsvRolePayee, QStringLiteral("Description (payee)")},
        {iwt::CsvRoleMemo, QStringLiteral("Memo")},
        {iwt::CsvRoleAmount, QStringLiteral("Amount")},
        {iwt::CsvRoleDebit, QStringLiteral("Debit (Out)")},
        {iwt::CsvRoleCredit, QStringLiteral("Credit (In)")},
        {iwt::CsvRoleDebitCredit, QStringLiteral("Debit/credit indicator")},
        {iwt::CsvRoleReference, QStringLiteral("Reference")},
        {iwt::CsvRoleCategory, QStringLiteral("Category")},
        {iwt::CsvRoleCheckNumber, QStringLiteral("Check #")},
        {iwt::CsvRoleAccount, QStringLiteral("Account Number")},
    };
    // A reference is returned, so iwText and the three sections all read this one table rather
    // than copies of it.
    return texts;
}

} // namespace

// Looks the text up by number with the table's operator[]. Callers pass an iwt constant, such as
// iwText(iwt::Caption) for 21001.
QString iwText(int id) {
    return Texts()[id];
}

// The range 21001–21999 takes the import window's own texts, which run from 21001 upward and again
// from 21050. It also takes the main window's import commands and the category-rules texts, which
// run from UndoImport = 21080 to UndoImportDetail = 21092. All of these join this one section.
TTextSection& ImportTextSection() {
    static TTextSection section = MakeTextSection(QStringLiteral("TfmImportTransactions"), Texts(), 0, 21001, 21999);
    return section;
}

// The range 20001–20999 takes the progress window's texts: LoadingCaption to LoadingCancel
// (20001–20003) and CheckedSoFar to StoredSoFar (20050–20052).
TTextSection& ImportLoadingTextSection() {
    static TTextSection section = MakeTextSection(QStringLiteral("TfmImportLoading"), Texts(), 0, 20001, 20999);
    return section;
}

// The range 16001–16999 takes the CSV configuration's texts. These are the buttons at 16001–16003,
// the labels and messages at 16050–16056, and the column roles at 16070–16081.
TTextSection& CsvConfigTextSection() {
    static TTextSection section = MakeTextSection(QStringLiteral("TfmCSVConfig"), Texts(), 0, 16001, 16999);
    return section;
}
