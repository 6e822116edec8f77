// Export of the period view and of the category summary to CSV, row for row as the user sees them.

#include "app/utilities.h"
#include "domain/data_module.h"
#include "domain/display_format.h"

#include <QFile>
#include <stdexcept>

namespace {

// Formats a money field of D's current row with the display amount format, so each exported amount
// reads as it does on screen.
QString Amount(const TMemoryTable& D, const QString& field) {
    return display::FormatUnits(display::AmountFormat(), D.AsUnits(field));
}

} // namespace

// A list separator set for CSV takes precedence; while it is a null QChar the separator of the
// display settings is used.
QChar Tdm::GetListSeparator() const {
    return FCsvListSeparator.isNull() ? display::ListSeparator() : FCsvListSeparator;
}

// Doubles every quote character and wraps the value in quotes when it holds a line break, a quote,
// a comma or the current separator. For example a"b becomes "a""b", and with ';' as separator 1;2
// becomes "1;2". Commas are quoted even when they are not the separator.
QString Tdm::PrepareCSVValue(const QString& s) const {
    const QChar separator = GetListSeparator();
    QString result;
    result.reserve(s.size() + 2);
    bool quote = false;
    for (const QChar c : s) {
        result += c;
        if (c == u'"')
            result += c;
        if (c == u'\n' || c == u'\r' || c == u'"' || c == u',' || c == separator)
            quote = true;
    }
    return quote ? u'"' + result + u'"' : result;
}

// Walks D by moving its current row to each record in turn, so rowValues reads the values for that
// row. The current row and the suspended updates are put back on success and on failure alike.
void Tdm::WriteCsv(const QString& aFilename, TMemoryTable& D, const QStringList& header,
                   const std::function<QStringList(const TMemoryTable&)>& rowValues) {
    QFile file(aFilename);
    // Truncate replaces an existing file of that name instead of writing over part of it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TFileWriteError(QStringLiteral("Cannot create %1: %2").arg(aFilename, file.errorString()));
    const QString separator(GetListSeparator());
    const int remembered = D.CurrentRow();
    D.BeginUpdate();
    try {
        // Starts with the UTF-8 byte order mark; every line ends in CR LF.
        QByteArray out("\xEF\xBB\xBF");
        out += header.join(separator).toUtf8() + "\r\n";
        for (int row = 0; row < D.RecordCount(); ++row) {
            D.SetCurrentRow(row);
            QStringList values = rowValues(D);
            for (QString& v : values)
                v = PrepareCSVValue(v);
            out += values.join(separator).toUtf8() + "\r\n";
            // The buffer is written out once it passes 1 << 20 bytes (1 MiB), so a large table
            // never sits in memory as one array.
            if (out.size() > (1 << 20)) {
                if (file.write(out) != out.size())
                    throw TFileWriteError(file.errorString());
                out.clear();
            }
        }
        // Writes whatever is left, which may be only the header. A short write or a failed flush
        // both throw.
        if (file.write(out) != out.size() || !file.flush())
            throw TFileWriteError(file.errorString());
    } catch (...) {
        D.SetCurrentRow(remembered);
        D.EndUpdate();
        throw;
    }
    D.SetCurrentRow(remembered);
    D.EndUpdate();
}

void Tdm::ExportTransactionsToFile(const QString& aFilename) {
    // The value list must follow the header's order: date, category, notes, in, out.
    WriteCsv(aFilename, *FPeriod.tmTransactions, {FTexts.Date, FTexts.Category, FTexts.Notes, FTexts.In, FTexts.Out},
             [](const TMemoryTable& D) {
                 return QStringList{display::ShortDate(D.AsDate(QStringLiteral("tdate"))),
                                    D.AsText(QStringLiteral("name")), D.AsText(QStringLiteral("notes")),
                                    Amount(D, QStringLiteral("inflow")), Amount(D, QStringLiteral("outflow"))};
             });
}

void Tdm::ExportCategoriesSummaryToFile(const QDate& aDate, const QString& aFilename) {
    // The first column of every row: the year padded to four digits and the month to two, joined
    // by the display date separator. For example year 987, month 3 and separator '/' give 0987/03.
    const QString yearMonth = QStringLiteral("%1%2%3")
                                  .arg(aDate.year(), 4, 10, QLatin1Char('0'))
                                  .arg(display::DateSeparator())
                                  .arg(aDate.month(), 2, 10, QLatin1Char('0'));
    WriteCsv(aFilename, *FReports.quCategories,
             {FTexts.YearMonth, FTexts.Category, FTexts.Group, FTexts.Type, FTexts.Count, FTexts.In, FTexts.Out,
              FTexts.YTDInExport, FTexts.YTDOutExport, FTexts.YTDNetExport},
             [yearMonth](const TMemoryTable& D) {
                 return QStringList{yearMonth,
                                    D.AsText(QStringLiteral("name")),
                                    D.AsText(QStringLiteral("groupname")),
                                    D.IsNull(QStringLiteral("ctypeid")) ? QString()
                                                                        : QString::number(D.AsInteger(QStringLiteral("ctypeid"))),
                                    QString::number(D.AsInteger(QStringLiteral("tcount"))),
                                    Amount(D, QStringLiteral("inflow")),
                                    Amount(D, QStringLiteral("outflow")),
                                    Amount(D, QStringLiteral("inflowYTD")),
                                    Amount(D, QStringLiteral("outflowYTD")),
                                    Amount(D, QStringLiteral("YTDNet"))};
             });
}
