#include "csv_reader.h"

#include "import/date_helper.h"
#include "import/import_messages.h"
#include "import/reader_sink.h"
#include "import/text_source.h"

#include <QLocale>

namespace {

constexpr int kHeaderSearchRecords = 20;
constexpr int kDecimalSampleRecords = 1000;

// Splits the text into records, joining lines while a quoted field is open.
class TCsvRecords {
public:
    TCsvRecords(TTextSource& source, QChar separator) : FSource(source), FSeparator(separator) {}

    // The next record that is not an empty line; false at the end.
    bool Next(QStringList& fields) {
        QString line;
        while (FSource.ReadLine(line)) {
            FLine = FSource.LineNumber();
            if (line.trimmed().isEmpty())
                continue;
            Split(line, fields);
            // A row of nothing but separators (",,,") is as empty as a blank line.
            if (std::all_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.trimmed().isEmpty(); }))
                continue;
            return true;
        }
        return false;
    }
    qint64 Line() const { return FLine; }
    bool UnclosedQuote() const { return FUnclosedQuote; }

private:
    void Split(QString line, QStringList& fields) {
        fields.clear();
        QString field;
        qsizetype i = 0;
        bool atFieldStart = true;
        while (true) {
            if (i >= line.size()) {
                fields.append(field);
                return;
            }
            const QChar c = line.at(i);
            if (atFieldStart && c == u'"') {
                atFieldStart = false;
                ++i;
                while (true) {
                    const qsizetype quote = line.indexOf(u'"', i);
                    if (quote < 0) {
                        field += QStringView(line).mid(i);
                        QString more;
                        if (!FSource.ReadLine(more)) {
                            FUnclosedQuote = true;
                            fields.append(field);
                            return;
                        }
                        field += u'\n';
                        line = more;
                        i = 0;
                        continue;
                    }
                    field += QStringView(line).mid(i, quote - i);
                    if (quote + 1 < line.size() && line.at(quote + 1) == u'"') {
                        field += u'"';
                        i = quote + 2;
                        continue;
                    }
                    i = quote + 1;
                    break;
                }
                continue;
            }
            atFieldStart = false;
            if (c == FSeparator) {
                fields.append(field);
                field.clear();
                atFieldStart = true;
                ++i;
                continue;
            }
            const qsizetype next = line.indexOf(FSeparator, i);
            const qsizetype end = next < 0 ? line.size() : next;
            field += QStringView(line).mid(i, end - i);
            i = end;
        }
    }

    TTextSource& FSource;
    QChar FSeparator;
    qint64 FLine = 0;
    bool FUnclosedQuote = false;
};

bool LooksLikeData(const QString& cell) {
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return false;
    QDate date;
    QString format;
    if (TDateHelper::ConvertDate(text, date, format))
        return true;
    double value = 0;
    bool digitsOnly = true;
    for (const QChar c : text)
        if (c.isLetter())
            digitsOnly = false;
    return digitsOnly && TCSVReader::ParseAmount(text, QLatin1Char('.'), value);
}

bool HasDate(const QStringList& record) {
    for (const QString& cell : record) {
        QDate date;
        QString format;
        if (TDateHelper::ConvertDate(cell.trimmed(), date, format))
            return true;
    }
    return false;
}

bool IsHeaderCandidate(const QStringList& record) {
    for (const QString& cell : record)
        if (LooksLikeData(cell))
            return false;
    return true;
}

// The record holding the column names among the first records; -1 when there is none. A header
// is a row without dates or numbers; when rows of that kind come first (an account summary), the
// one followed by a dated row wins.
int FindHeader(const QList<QStringList>& first) {
    for (int i = 0; i + 1 < first.size(); ++i)
        if (IsHeaderCandidate(first[i]) && HasDate(first[i + 1]))
            return i;
    if (!first.isEmpty() && IsHeaderCandidate(first[0]))
        return 0;
    return -1;
}

QString Field(const QStringList& record, int column) {
    return column >= 0 && column < record.size() ? record.at(column).trimmed() : QString();
}

} // namespace

QChar TCSVReader::RegionalListSeparator() {
    return QLocale().decimalPoint() == u"," ? QLatin1Char(';') : QLatin1Char(',');
}

bool TCSVReader::OpenCSV(const QString& fileName, QChar separator, TCSVTable& table, int headerRow, int previewRows) {
    TTextSource source;
    if (!source.OpenFile(fileName)) {
        table.Error = import_messages::CannotOpen(fileName, source.ErrorString());
        return false;
    }
    return Open(source, separator, table, headerRow, previewRows);
}

bool TCSVReader::OpenCSVBytes(const QByteArray& bytes, QChar separator, TCSVTable& table, int headerRow,
                              int previewRows) {
    TTextSource source;
    source.OpenBytes(bytes);
    return Open(source, separator, table, headerRow, previewRows);
}

bool TCSVReader::Open(TTextSource& source, QChar separator, TCSVTable& table, int headerRow, int previewRows) {
    table = TCSVTable();
    table.Separator = separator.isNull() ? RegionalListSeparator() : separator;
    table.Encoding = source.EncodingName();
    if (source.LooksBinary()) {
        table.Error = import_messages::BinaryFile();
        return false;
    }
    TCsvRecords records(source, table.Separator);
    QList<QStringList> first;
    QStringList record;
    while (first.size() < std::max(kHeaderSearchRecords, previewRows + kHeaderSearchRecords) && records.Next(record))
        first.append(record);
    if (first.isEmpty()) {
        table.Error = source.Size() == 0 ? import_messages::EmptyFile() : import_messages::CsvNoColumns();
        return false;
    }
    if (headerRow == -1)
        headerRow = FindHeader(first.mid(0, kHeaderSearchRecords));
    else if (headerRow < -1 || headerRow >= first.size())
        headerRow = -1;
    table.HeaderRow = headerRow;
    table.HasHeader = headerRow >= 0;
    if (table.HasHeader) {
        table.SkippedRecords = headerRow;
        for (const QString& name : first[headerRow])
            table.ColumnNames.append(name.trimmed());
    } else {
        const qsizetype count = first[0].size();
        for (qsizetype k = 1; k <= count; ++k)
            table.ColumnNames.append(QStringLiteral("Field%1").arg(k));
    }
    const int firstData = table.HasHeader ? headerRow + 1 : 0;
    for (int i = firstData; i < first.size() && table.Rows.size() < previewRows; ++i)
        table.Rows.append(first[i]);
    return true;
}

TCSVColumnMap TCSVReader::GuessColumns(const QStringList& columnNames) {
    const auto find = [&columnNames](std::initializer_list<const char*> keywords) {
        for (const char* keyword : keywords) {
            const QString key = QString::fromLatin1(keyword).toUpper();
            for (int i = 0; i < columnNames.size(); ++i)
                if (columnNames[i].toUpper().contains(key))
                    return i;
        }
        return -1;
    };
    TCSVColumnMap map;
    map.DateField = find({"date"});
    map.AccountField = find({"account"});
    map.CheckNumField = find({"check", "cheque"});
    map.AmountOutField = find({"Debit"});
    map.TwoAmountFields = map.AmountOutField >= 0;
    map.AmountInField = map.TwoAmountFields ? find({"Credit"}) : find({"EUR", "GBP", "CAD", "AUD", "USD", "amount"});
    if (!map.TwoAmountFields)
        map.AmountOutField = -1;
    map.Description1Field = find({"payee", "description", "memo", "notes"});
    map.Description2Field = find({"description 2"});
    map.ReferenceField = find({"refer"});
    map.CategoryField = find({"Category", "payee"});
    return map;
}

bool TCSVReader::ParseAmount(const QString& text, QChar decimal, double& value) {
    QStringView s = QStringView(text).trimmed();
    value = 0;
    if (s.isEmpty())
        return true;
    bool negative = false;
    if (s.startsWith(u'(') && s.endsWith(u')')) {
        negative = true;
        s = s.mid(1, s.size() - 2);
    }
    QByteArray number;
    number.reserve(s.size());
    bool point = false;
    bool digits = false;
    for (const QChar c : s) {
        if (c.isDigit()) {
            number.append(static_cast<char>('0' + c.digitValue()));
            digits = true;
        } else if (c == decimal) {
            if (point)
                return false;
            point = true;
            number.append('.');
        } else if (c == u'-' || c == u'\u2212') {
            negative = !negative;
        } else if (c == u'+' || c == u',' || c == u'.' || c == u'\'' || c == u'\u2019' || c.isSpace() ||
                   c.isLetter() || c.category() == QChar::Symbol_Currency) {
            // signs, group separators, currency signs and codes
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok)
        return false;
    value = negative ? -v : v;
    return true;
}

QChar TCSVReader::DetectDecimalSeparator(const QStringList& amounts) {
    int comma = 0;
    int point = 0;
    for (const QString& amount : amounts) {
        const qsizetype lastComma = amount.lastIndexOf(u',');
        const qsizetype lastPoint = amount.lastIndexOf(u'.');
        if (lastComma >= 0 && lastPoint >= 0) {
            (lastComma > lastPoint ? comma : point)++;
            continue;
        }
        const qsizetype last = std::max(lastComma, lastPoint);
        if (last < 0)
            continue;
        const QChar mark = amount.at(last);
        // One mark followed by other than three digits is a decimal mark; "1,000" tells nothing.
        qsizetype digitsAfter = 0;
        for (qsizetype k = last + 1; k < amount.size() && amount.at(k).isDigit(); ++k)
            ++digitsAfter;
        if (amount.count(mark) > 1)
            (mark == u',' ? point : comma)++;
        else if (digitsAfter != 3)
            (mark == u',' ? comma : point)++;
    }
    if (comma > point)
        return QLatin1Char(',');
    if (point > comma)
        return QLatin1Char('.');
    const QString regional = QLocale().decimalPoint();
    return regional == u"," ? QLatin1Char(',') : QLatin1Char('.');
}

TImportResult TCSVReader::ParseFile(const QString& fileName, TImportContext& context, const TImportOptions& options,
                                    const TReaderCallbacks& callbacks) {
    TTextSource source;
    if (!source.OpenFile(fileName))
        return CannotOpenResult(fileName, source);
    return Parse(source, fileName, context, options, callbacks);
}

TImportResult TCSVReader::ParseBytes(const QByteArray& bytes, const QString& fileName, TImportContext& context,
                                     const TImportOptions& options, const TReaderCallbacks& callbacks) {
    TTextSource source;
    source.OpenBytes(bytes);
    return Parse(source, fileName, context, options, callbacks);
}

TImportResult TCSVReader::Parse(TTextSource& source, const QString& fileName, TImportContext& context,
                                const TImportOptions& options, const TReaderCallbacks& callbacks) {
    TImportResult result;
    result.Encoding = source.EncodingName();
    TReaderSink sink(callbacks, result);
    const TCSVColumnMap& columns = options.Columns;
    const QChar separator = options.Separator.isNull() ? RegionalListSeparator() : options.Separator;

    TCSVTable table;
    if (!Open(source, separator, table, options.HeaderRow == -2 ? -1 : options.HeaderRow, 0)) {
        result.Ok = false;
        result.Error = table.Error;
        return result;
    }
    const int headerRow = options.HeaderRow == -2 ? -1 : table.HeaderRow;
    if (columns.AmountInField < 0 && !(columns.TwoAmountFields && columns.AmountOutField >= 0)) {
        result.Ok = false;
        result.Error = import_messages::CsvNoAmountColumn();
        return result;
    }

    sink.Load(0, 0);
    if (headerRow > 0)
        sink.Problem(0, import_messages::CsvSkippedLines(headerRow));
    const int skip = headerRow >= 0 ? headerRow + 1 : 0;
    int needed = 0;
    for (const int c : {columns.DateField, columns.AmountInField, columns.TwoAmountFields ? columns.AmountOutField : -1})
        needed = std::max(needed, c + 1);

    // The decimal mark is decided once from the first rows, so that "1.500,00" and "1,500.00"
    // both keep their value.
    QChar decimal = options.DecimalSeparator;
    if (decimal.isNull()) {
        QStringList samples;
        source.Rewind();
        TCsvRecords records(source, separator);
        QStringList record;
        for (int i = 0; i < skip + kDecimalSampleRecords && records.Next(record); ++i) {
            if (i < skip)
                continue;
            samples.append(Field(record, columns.AmountInField));
            if (columns.TwoAmountFields)
                samples.append(Field(record, columns.AmountOutField));
        }
        decimal = DetectDecimalSeparator(samples);
    }

    TParsedAccountPtr account = context.CreateAccount(fileName);
    QString format = options.DateFormat.isEmpty() ? TDateHelper::GetDefaultDateFormats().first() : options.DateFormat;
    int restarts = 0;
    bool restart = true;
    bool unclosedQuote = false;
    while (restart) {
        restart = false;
        source.Rewind();
        TCsvRecords records(source, separator);
        QStringList record;
        for (int i = 0; i < skip && records.Next(record); ++i) {
        }
        int row = 0;
        while (true) {
            if (!sink.Load(1, row))
                break;
            if (!records.Next(record))
                break;
            if (record.size() < needed)
                sink.Problem(records.Line(), import_messages::CsvShortRow(static_cast<int>(record.size()), needed));
            auto T = std::make_shared<TParsedTransaction>();
            if (columns.DateField >= 0 && columns.DateField < record.size()) {
                const QString text = record.at(columns.DateField).trimmed();
                QDate date;
                QString used = format;
                if (TDateHelper::ConvertDate(text, date, used)) {
                    if (used.compare(format, Qt::CaseInsensitive) != 0) {
                        const QString previous = format;
                        format = used;
                        if (restarts < 2) {
                            ++restarts;
                            sink.Reset();
                            sink.Problem(0, import_messages::DateOrderChanged(previous, used));
                            restart = true;
                            break;
                        }
                    }
                    T->SetDate(date);
                } else {
                    sink.Problem(records.Line(), import_messages::BadDate(text));
                    T->SetDate(QDate::currentDate());
                }
            }
            const auto amount = [&](int column) {
                const QString text = Field(record, column);
                double value = 0;
                if (!ParseAmount(text, decimal, value))
                    sink.Problem(records.Line(), import_messages::BadAmount(text));
                return value;
            };
            double difference = amount(columns.AmountInField);
            if (columns.TwoAmountFields)
                difference -= amount(columns.AmountOutField);
            if (columns.DebitCreditField >= 0) {
                const QString kind = Field(record, columns.DebitCreditField).toUpper();
                if (kind.contains(u"DEBIT") || kind == u"DR" || kind == u"D")
                    difference = -std::abs(difference);
                else if (kind.contains(u"CREDIT") || kind == u"CR" || kind == u"C")
                    difference = std::abs(difference);
            }
            if (difference > 0) {
                T->SetAmountIn(difference);
                T->SetTransactionType(2);
            } else {
                T->SetAmountOut(-difference);
                T->SetTransactionType(1);
            }
            T->SetPayee(Field(record, columns.Description1Field));
            T->SetMemo(Field(record, columns.Description2Field));
            T->SetCheckNum(Field(record, columns.CheckNumField));
            T->SetReference(Field(record, columns.ReferenceField));
            if (columns.CategoryField >= 0 && columns.CategoryField < record.size())
                T->SetRawCategory(Field(record, columns.CategoryField));
            TParsedAccount::AddTransaction(account, T.get());
            T->SetRow(++row);
            sink.View(T);
        }
        unclosedQuote = records.UnclosedQuote();
    }
    if (unclosedQuote)
        sink.Problem(0, import_messages::CsvUnclosedQuote());
    if (sink.NoneHanded() && !result.Cancelled)
        sink.Problem(0, import_messages::NoTransactions());
    sink.Squeeze();
    sink.Load(2, 0);
    return result;
}
