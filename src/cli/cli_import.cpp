/*
 * Turns the import command's options into reader settings, then streams a statement file through
 * TStatementImportStream row by row. CheckImportArguments calls the same cli_import parsers that
 * Import calls again later, so a bad option fails in both places with the same message. Import
 * settles the date order, separator and header row. For CSV it fixes the columns from --csv-map or
 * from a guess over the first records, then hands each parsed transaction to the stream through
 * ViewCallback, and ResetCallback wipes what was collected when the reader starts over. Unreadable
 * rows are written to stderr afterwards and end the run unless --skip-unreadable is given. A dry
 * run prints a listing of rows; a real run prints a line of counts.
 */
#include "cli/cli_import.h"

#include "app/money.h"
#include "cli/cli_app.h"
#include "cli/cli_table.h"
#include "cli/cli_texts.h"
#include "domain/data_module.h"
#include "domain/display_format.h"
#include "domain/statement_import.h"
#include "import/csv_reader.h"
#include "import/date_helper.h"
#include "import/statement_reader.h"

#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace cli_import {

// The match is exact and case-sensitive, so "MDY" or "ymd" throws.
QString DateFormatForOrder(const QString& order) {
    if (order == u"mdy")
        return QStringLiteral("m/d/y");
    if (order == u"dmy")
        return QStringLiteral("d/m/y");
    throw TCliError(cliText(clt::BadDateOrder).arg(order));
}

// "tab" in any case, or a literal tab character, gives a tab. Anything else must be exactly one
// character and may not be the double quote or a line break, because CSV uses those for quoting
// and for ending records.
QChar ParseSeparator(const QString& text) {
    if (text.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0 || text == u"\t")
        return u'\t';
    if (text.size() != 1 || text.at(0) == u'"' || text.at(0) == u'\n' || text.at(0) == u'\r')
        throw TCliError(cliText(clt::BadSeparator).arg(text));
    return text.at(0);
}

// Items are split on commas and empty items are skipped, so "date=0,,amount=3" is accepted. An
// item without '=' gets an empty value, which fails the number check. All the cross-checks come
// after the loop, so the order of the items does not matter.
TCSVColumnMap ParseCsvMap(const QString& text) {
    const auto bad = [&text](const QString& why) { return TCliError(cliText(clt::BadCsvMap).arg(text, why)); };
    TCSVColumnMap map;
    // TCSVColumnMap has no field of its own for "credit". Its column is held in the local credit
    // and moved into AmountInField once all items are read.
    const QList<std::pair<QString, int*>> fields = {
        {QStringLiteral("date"), &map.DateField},           {QStringLiteral("payee"), &map.Description1Field},
        {QStringLiteral("memo"), &map.Description2Field},   {QStringLiteral("amount"), &map.AmountInField},
        {QStringLiteral("debit"), &map.AmountOutField},     {QStringLiteral("credit"), nullptr},
        {QStringLiteral("reference"), &map.ReferenceField}, {QStringLiteral("category"), &map.CategoryField},
        {QStringLiteral("checknum"), &map.CheckNumField},   {QStringLiteral("debitcredit"), &map.DebitCreditField},
    };
    // -1 stands for "no credit column given" and ends up in AmountInField when only debit is
    // named.
    int credit = -1;
    QSet<QString> seen;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        const QString name = item.left(eq).trimmed().toLower();
        const QString value = eq < 0 ? QString() : item.mid(eq + 1).trimmed();
        const auto field =
            std::find_if(fields.begin(), fields.end(), [&name](const auto& f) { return f.first == name; });
        if (field == fields.end())
            throw bad(cliText(clt::UnknownColumnName).arg(name));
        if (seen.contains(name))
            throw bad(cliText(clt::GivenTwice).arg(name));
        seen.insert(name);
        bool ok = false;
        // toInt accepts a leading '+', which is why the prefix is rejected separately.
        // "amount=+3", "amount=-1" and "amount=x" all throw.
        const int column = value.toInt(&ok);
        if (!ok || column < 0 || value.startsWith(u'+'))
            throw bad(cliText(clt::NeedsColumnNumber).arg(name));
        *(field->second ? field->second : &credit) = column;
    }
    // A single signed amount column and the split debit/credit form cannot be mixed.
    if (seen.contains(QStringLiteral("amount")) &&
        (seen.contains(QStringLiteral("debit")) || seen.contains(QStringLiteral("credit"))))
        throw bad(cliText(clt::AmountOrDebitCredit));
    // Example: "date=0,debit=2,credit=3" gives TwoAmountFields true, AmountOutField 2 and
    // AmountInField 3. With only "debit=2", AmountInField becomes -1, and the map still passes the
    // amount check.
    if (seen.contains(QStringLiteral("debit")) || seen.contains(QStringLiteral("credit"))) {
        map.TwoAmountFields = true;
        map.AmountInField = credit;
    }
    if (map.DateField < 0)
        throw bad(cliText(clt::DateColumnNeeded));
    if (map.AmountInField < 0 && map.AmountOutField < 0)
        throw bad(cliText(clt::AmountColumnNeeded));
    return map;
}

// -2 is the "no header row" value that Import recognises: it becomes -1 for the reader and forces
// hasHeader to false. "none" is matched in any case. A number must be 0 or more and written
// without '+'.
int ParseHeaderRow(const QString& text) {
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return -2;
    bool ok = false;
    const int row = text.toInt(&ok);
    if (!ok || row < 0 || text.startsWith(u'+'))
        throw TCliError(cliText(clt::BadCsvHeader).arg(text));
    return row;
}

// The notes come from the parsed transaction with the category text removed when there is one,
// otherwise from the plain Notes. Newlines are replaced so the whole message stays on one stderr
// line.
QString RefusedRowText(const QString& file, qint64 number, const TImportRow& row) {
    const TTransaction& t = *row.Transaction;
    const QString what = t.ParsedTransaction ? t.ParsedTransaction->NotesWithoutCategory() : t.Notes;
    return file + QStringLiteral(": ") +
           cliText(clt::RefusedTransaction)
               .arg(number)
               .arg(t.Date.toString(Qt::ISODate), what, row.Message)
               .replace(u'\n', u' ');
}

// A problem that left its row out counts as unreadable, and any other problem is a warning. The
// ":LINE" part is added only when Line is above 0. Refused rows are numbered by position from 1,
// so rows[2] becomes transaction 3. Import passes an empty rows vector because it collects
// refusals itself.
TRowReport ReportRows(const QString& file, const QList<TImportProblem>& problems, const std::vector<TImportRow>& rows) {
    TRowReport report;
    for (const TImportProblem& p : problems)
        (p.RowLeftOut ? report.Unreadable : report.Warnings)
            << file + (p.Line > 0 ? QStringLiteral(":%1").arg(p.Line) : QString()) + QStringLiteral(": ") +
                   QString(p.Message).replace(u'\n', u' ');
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Status == TImportStatus::Refused)
            report.Unreadable << RefusedRowText(file, static_cast<qint64>(i) + 1, rows[i]);
    return report;
}

// Since every unset field is -1, a map that names nothing yields -1. Import compares the result
// with the column count, so a map naming column 5 against a file of 5 columns (0 to 4) is refused.
int HighestColumn(const TCSVColumnMap& map) {
    return std::max({map.DateField, map.CheckNumField, map.AmountInField, map.AmountOutField, map.Description1Field,
                     map.Description2Field, map.ReferenceField, map.CategoryField, map.DebitCreditField});
}

} // namespace cli_import

namespace {

// Skipped, and any value outside the listed cases, falls through to "skipped".
QString StatusText(TImportStatus status) {
    switch (status) {
    case TImportStatus::New:
        return QStringLiteral("new");
    case TImportStatus::Duplicate:
        return QStringLiteral("duplicate");
    case TImportStatus::Refused:
        return QStringLiteral("refused");
    case TImportStatus::Skipped:
        break;
    }
    return QStringLiteral("skipped");
}

} // namespace

// Everything that can be told wrong without the budget file is checked before it is opened, so a
// bad command line never creates or touches one.
void TCliApp::CheckImportArguments() {
    // The single word is the statement file, and Import reads it with FArguments.first() on the
    // strength of this check.
    if (FArguments.size() != 1)
        throw TCliError(cliText(clt::ImportNeedsOneFile));
    const QString file = FArguments.first();
    // A file whose statement kind cannot be told from it is refused before any reading starts.
    if (StatementKindForFile(file) == skUnknown)
        throw TCliError(cliText(clt::UnknownStatementKind).arg(file));
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        throw TCliError(cliText(clt::CannotRead).arg(file));
    // Each parser runs here only for its throw, and the result is dropped; Import parses the same
    // text again.
    if (FOptions.contains(QStringLiteral("date-order")))
        cli_import::DateFormatForOrder(Option(QStringLiteral("date-order")));
    if (FOptions.contains(QStringLiteral("csv-separator")))
        cli_import::ParseSeparator(Option(QStringLiteral("csv-separator")));
    if (FOptions.contains(QStringLiteral("csv-map")))
        cli_import::ParseCsvMap(Option(QStringLiteral("csv-map")));
    if (FOptions.contains(QStringLiteral("csv-header")))
        cli_import::ParseHeaderRow(Option(QStringLiteral("csv-header")));
    const QString budget = Option(QStringLiteral("budget"));
    // A dry run must not create a budget file, so a --budget path that does not exist is refused.
    // When --budget is not given, this check does not apply.
    if (Flag(QStringLiteral("dry-run")) && !budget.isEmpty() && !QFileInfo::exists(budget))
        throw TCliError(cliText(clt::NoBudgetFileNoDryRunMade).arg(budget));
}

void TCliApp::Import() {
    const QString file = FArguments.first();
    // Without --date-order, a stored Import/QIFDateFormat other than 0 selects date format index
    // 1. Zero, or a missing key read with the default 0, selects index 0.
    TImportOptions options;
    // The import window's date order, unless the command line names one.
    options.DateFormat = FOptions.contains(QStringLiteral("date-order"))
                             ? cli_import::DateFormatForOrder(Option(QStringLiteral("date-order")))
                             : TDateHelper::GetDateFormatByIndex(
                                   FDm->Storage()->ReadInteger(QStringLiteral("Import/QIFDateFormat"), 0) != 0 ? 1 : 0);
    if (FOptions.contains(QStringLiteral("csv-separator")))
        options.Separator = cli_import::ParseSeparator(Option(QStringLiteral("csv-separator")));
    if (FOptions.contains(QStringLiteral("csv-header")))
        options.HeaderRow = cli_import::ParseHeaderRow(Option(QStringLiteral("csv-header")));

    // Only CSV files need a column map. Other statement kinds keep the default options.Columns.
    if (StatementKindForFile(file) == skCSV) {
        TCSVTable table;
        // "none" (-2) is passed to the reader as -1. When the open fails, the reader's own error
        // text becomes the message.
        if (!TCSVReader::OpenCSV(file, options.Separator, table, options.HeaderRow == -2 ? -1 : options.HeaderRow, 20))
            throw TCliError(table.Error);
        // Even when the reader finds a header, "--csv-header none" keeps its names away from the
        // column guess.
        const bool hasHeader = table.HasHeader && options.HeaderRow != -2;
        if (FOptions.contains(QStringLiteral("csv-map"))) {
            options.Columns = cli_import::ParseCsvMap(Option(QStringLiteral("csv-map")));
            const int highest = cli_import::HighestColumn(options.Columns);
            // Example: a map whose highest column is 5, used on a file with 5 columns, stops here
            // and the message names 5 and 5.
            if (highest >= table.ColumnNames.size())
                throw TCliError(cliText(clt::CsvMapColumnMissing).arg(highest).arg(table.ColumnNames.size()));
        } else {
            // The first rows let the guess pass over a column of dates whose name reads like an amount.
            options.Columns = TCSVReader::GuessColumns(hasHeader ? table.ColumnNames : QStringList(), table.Rows);
            // The guess must find a date column and at least one amount side. Otherwise the user
            // has to give --csv-map.
            if (options.Columns.DateField < 0 ||
                (options.Columns.AmountInField < 0 && options.Columns.AmountOutField < 0))
                throw TCliError(cliText(clt::HeaderNamesNoColumns).arg(file));
        }
    }

    // Each row is checked, and stored or listed, as the reader hands it over, and then dropped: the
    // memory of an import does not grow with the file. Everything happens inside one SQL
    // transaction, so an import that stops (unreadable rows, an error) stores nothing, and the
    // listing of a dry run is printed only once the whole file has been read.
    const bool dryRun = Flag(QStringLiteral("dry-run"));
    const bool skip = Flag(QStringLiteral("skip-unreadable"));
    // Look mode is used for --dry-run and Store mode for a real import.
    TStatementImportStream import(*FDm,
                                  dryRun ? TStatementImportStream::TMode::Look : TStatementImportStream::TMode::Store);
    std::unique_ptr<TCliTable> listing;
    // The listing exists only in a dry run, and --csv makes it print as CSV.
    if (dryRun)
        listing = std::make_unique<TCliTable>(
            QStringList{QStringLiteral("account"), QStringLiteral("date"), QStringLiteral("inflow"),
                        QStringLiteral("outflow"), QStringLiteral("reference"), QStringLiteral("category"),
                        QStringLiteral("notes"), QStringLiteral("status"), QStringLiteral("typeid")},
            Flag(QStringLiteral("csv")));
    // Refused rows are named as the reader names the rows it left out: the first ones, then a count.
    constexpr int kListedRefused = 200;
    // refused holds at most kListedRefused lines, while refusedCount counts every refusal.
    // Example: 250 refusals give 200 named lines and one line for the further 50.
    QStringList refused;
    qint64 refusedCount = 0;
    TReaderCallbacks callbacks;
    callbacks.KeepTransactions = false;
    // Each parsed transaction is passed to the stream as soon as the reader produces it. The row
    // number given to RefusedRowText is import.Rows() at that moment.
    callbacks.ViewCallback = [&](const TParsedTransactionPtr& PT) {
        const TImportRow& row = import.Add(PT);
        const TTransaction& t = *row.Transaction;
        // Refused rows still appear in a dry-run listing, with status "refused" and blank inflow
        // and outflow.
        const bool shown = row.Status != TImportStatus::Refused;
        if (!shown && ++refusedCount <= kListedRefused)
            refused << cli_import::RefusedRowText(file, import.Rows(), row);
        if (!listing)
            return;
        const QString date = display::IsoDate(t.Date);
        const QString in = shown ? display::PlainAmount(money::ToUnits(t.AmountIn)) : QString();
        const QString out = shown ? display::PlainAmount(money::ToUnits(t.AmountOut)) : QString();
        const QString reference = t.ParsedTransaction ? t.ParsedTransaction->Reference().trimmed() : t.Reference;
        // The category lookup may find nothing, and then the category cell is left empty.
        const auto category = FDm->GetCategoryById(0, t.Category);
        const QString type = QString::number(t.TransactionType);
        listing->AddRow({t.AccountName, date, in, out, reference,
                         category ? QStringView(category->Name) : QStringView(), t.Notes, StatusText(row.Status),
                         type});
    };
    // When the reader starts over, the rows, listing and refusals gathered so far are all dropped,
    // so nothing from an earlier pass is counted twice.
    callbacks.ResetCallback = [&] {
        import.Restart();
        if (listing)
            listing->Clear();
        refused.clear();
        refusedCount = 0;
    };
    import.Begin();
    TImportContext context;
    const TImportResult result = ReadStatementFile(file, context, options, callbacks);
    // A failed read is reported as one line, with its newlines replaced.
    if (!result.Ok)
        throw TCliError(QString(result.Error).replace(u'\n', u' '));

    // Only the reader's problems go through ReportRows. Refused rows were already turned into
    // lines by the callback.
    cli_import::TRowReport report = cli_import::ReportRows(file, result.Problems, {});
    // Every row that cannot be read counts, also those past the capped list of problems.
    const qint64 unreadable = static_cast<qint64>(result.LeftOut) + refusedCount;
    report.Unreadable << refused;
    if (refusedCount > kListedRefused)
        report.Unreadable << file + QStringLiteral(": ") +
                                 cliText(clt::FurtherRefused).arg(refusedCount - kListedRefused);
    QTextStream err(stderr);
    for (const QString& w : report.Warnings)
        err << "quillfen-cli: " << w << Qt::endl;
    for (const QString& u : report.Unreadable)
        err << "quillfen-cli: " << u << (skip ? u' ' + cliText(clt::LeftOut) : QString()) << Qt::endl;
    // The throw comes before Finish, whether the run is a dry run or not.
    if (unreadable > 0 && !skip)
        throw TCliError(cliText(clt::RowsUnreadable).arg(unreadable).arg(file));

    // A dry run still calls Finish on the stream before the listing is printed, and no count line
    // is printed.
    if (listing) {
        import.Finish();
        listing->Finish();
        return;
    }
    // The skipped column adds together skipped rows, refused rows and the rows the reader left
    // out. Example: 3 skipped, 2 refused and 1 left out give 6.
    const int stored = import.Finish();
    PrintRows({QStringLiteral("new"), QStringLiteral("duplicate"), QStringLiteral("uncategorised"),
               QStringLiteral("skipped")},
              {{QString::number(stored), QString::number(import.Count(TImportStatus::Duplicate)),
                QString::number(import.Uncategorised()),
                QString::number(import.Count(TImportStatus::Skipped) + import.Count(TImportStatus::Refused) +
                                result.LeftOut)}});
}
