#include "csv_reader.h"

#include "import/date_helper.h"
#include "import/import_messages.h"
#include "import/reader_sink.h"
#include "import/statement_amount.h"
#include "import/text_source.h"

#include <QLocale>

#include <array>
#include <map>

namespace {

constexpr int kHeaderSearchRecords = 20;
constexpr int kDecimalSampleRecords = 1000;
constexpr int kSeparatorSampleLines = 50;
// A statement has a few dozen columns; a record of more is no statement, and the cap keeps the
// rows the column window shows to a bounded size.
constexpr int kMaxFields = 1024;

// Splits the text into records, joining lines while a quoted field is open. A record longer than
// a line may be (TTextSource::kMaxLineLength) or with more than kMaxFields fields ends the reading
// with Error() set.
class TCsvRecords {
public:
    TCsvRecords(TTextSource& source, QChar separator) : FSource(source), FSeparator(separator) {}

    // The next record that is not an empty line; false at the end or at an error.
    bool Next(QStringList& fields) {
        QString line;
        while (FError.isEmpty() && FSource.ReadLine(line)) {
            FLine = FSource.LineNumber();
            if (line.trimmed().isEmpty())
                continue;
            if (!Split(line, fields))
                return false;
            // A row of nothing but separators (",,,") is as empty as a blank line.
            if (std::all_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.trimmed().isEmpty(); }))
                continue;
            return true;
        }
        if (FSource.LineTooLong() && FError.isEmpty())
            FError = import_messages::LineTooLong(FSource.LineNumber(), TTextSource::kMaxLineLength);
        return false;
    }
    qint64 Line() const { return FLine; }
    bool UnclosedQuote() const { return FUnclosedQuote; }
    // Why the reading stopped before the end of the text; empty when it did not.
    QString Error() const { return FError; }

private:
    bool Append(QStringList& fields, QString& field) {
        if (fields.size() >= kMaxFields) {
            FError = import_messages::CsvTooManyFields(FLine, kMaxFields);
            return false;
        }
        fields.append(field);
        field.clear();
        return true;
    }

    bool Split(QString line, QStringList& fields) {
        fields.clear();
        QString field;
        qsizetype i = 0;
        qsizetype recordLength = line.size();
        bool atFieldStart = true;
        while (true) {
            if (i >= line.size())
                return Append(fields, field);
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
                            if (FSource.LineTooLong()) {
                                FError =
                                    import_messages::LineTooLong(FSource.LineNumber(), TTextSource::kMaxLineLength);
                                return false;
                            }
                            FUnclosedQuote = true;
                            return Append(fields, field);
                        }
                        recordLength += more.size() + 1;
                        if (recordLength > TTextSource::kMaxLineLength) {
                            FError = import_messages::LineTooLong(FLine, TTextSource::kMaxLineLength);
                            return false;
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
                if (!Append(fields, field))
                    return false;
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
    QString FError;
};

bool IsDate(const QString& cell) {
    QDate date;
    QString format;
    return TDateHelper::ConvertDate(cell.trimmed(), date, format);
}

// An amount with either decimal mark: the header is looked for before the mark is known.
bool IsAmount(const QString& text) {
    return !text.trimmed().isEmpty() &&
           (statement_amount::Read(text, QLatin1Char('.')).Status == statement_amount::asOk ||
            statement_amount::Read(text, QLatin1Char(',')).Status == statement_amount::asOk);
}

bool LooksLikeData(const QString& cell) {
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return false;
    if (IsDate(text))
        return true;
    const bool noLetters = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
    return noLetters && IsAmount(text);
}

bool HasDate(const QStringList& record) {
    return std::any_of(record.cbegin(), record.cend(), IsDate);
}

// Column names: no cell reads as a date or an amount.
bool IsHeaderCandidate(const QStringList& record) {
    return std::none_of(record.cbegin(), record.cend(), LooksLikeData);
}

// Column names above a dated row may include plain whole numbers ("2024", "1"): the names of
// years or numbered columns. A data row has dates, and amounts with signs and decimals; a whole
// number above a number of the next row is an amount of a row whose date could not be read.
bool IsHeaderAboveData(const QStringList& record, const QStringList& next) {
    bool anyText = false;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QString text = record[i].trimmed();
        if (text.isEmpty())
            continue;
        if (IsDate(text))
            return false;
        if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })) {
            if (i < next.size() && IsAmount(next[i]))
                return false;
            continue;
        }
        if (LooksLikeData(text))
            return false;
        anyText = true;
    }
    return anyText;
}

// The record holding the column names among the first records; -1 when there is none. A header
// is a row of names followed by a dated row; when rows of names come first (an account summary),
// the one followed by a dated row wins. Without a dated row below, only a row with no number in
// it at all is taken for names.
int FindHeader(const QList<QStringList>& first) {
    for (int i = 0; i + 1 < first.size(); ++i)
        if (HasDate(first[i + 1]) && IsHeaderAboveData(first[i], first[i + 1]))
            return i;
    if (!first.isEmpty() && IsHeaderCandidate(first[0]))
        return 0;
    return -1;
}

QString Field(const QStringList& record, int column) {
    return column >= 0 && column < record.size() ? record.at(column).trimmed() : QString();
}

// The separator that splits the first lines of the text alike into more than one field, text in
// double quotes not counted; null when no candidate does. Where several do, the one on which
// more lines agree wins, then the one giving more fields, then the first in the list: "," comes
// last because it is also a decimal mark ("01.02.2011;1,50" splits in two at either).
QChar FindSeparator(TTextSource& source) {
    static constexpr char16_t kCandidates[] = {u';', u'\t', u'|', u','};
    constexpr int kCount = std::size(kCandidates);
    std::array<std::vector<int>, kCount> fieldsPerRecord;
    std::array<int, kCount> counts{};
    bool inQuote = false;
    int records = 0;
    QString line;
    for (int lines = 0; lines < kSeparatorSampleLines && source.ReadLine(line); ++lines) {
        if (!inQuote && line.trimmed().isEmpty())
            continue;
        for (const QChar c : std::as_const(line)) {
            if (c == u'"')
                inQuote = !inQuote;
            else if (!inQuote)
                for (int k = 0; k < kCount; ++k)
                    counts[k] += c == kCandidates[k] ? 1 : 0;
        }
        if (inQuote)
            continue; // the record goes on in the next line
        for (int k = 0; k < kCount; ++k) {
            fieldsPerRecord[k].push_back(counts[k] + 1);
            counts[k] = 0;
        }
        ++records;
    }
    source.Rewind();
    if (records == 0)
        return {};
    QChar best;
    int bestAgreeing = 0;
    int bestFields = 0;
    for (int k = 0; k < kCount; ++k) {
        std::map<int, int> frequency;
        for (const int n : fieldsPerRecord[k])
            if (n > 1)
                ++frequency[n];
        int fields = 0;
        int agreeing = 0;
        for (const auto& [n, count] : frequency)
            if (count > agreeing || (count == agreeing && n > fields)) {
                fields = n;
                agreeing = count;
            }
        // Most lines agree: a summary above the column names may have another count.
        if (agreeing == 0 || agreeing * 2 < records)
            continue;
        if (agreeing > bestAgreeing || (agreeing == bestAgreeing && fields > bestFields)) {
            best = QChar(kCandidates[k]);
            bestAgreeing = agreeing;
            bestFields = fields;
        }
    }
    return best;
}

// The words of a column name, in lower case: runs of letters or of digits, a new word also where
// a lower-case letter meets a capital ("PostedDate").
QStringList Words(const QString& name) {
    QStringList words;
    QString word;
    QChar previous;
    for (const QChar c : name) {
        const bool letter = c.isLetter();
        const bool digit = c.isDigit();
        const bool sameRun =
            !word.isEmpty() &&
            ((letter && previous.isLetter() && !(previous.isLower() && c.isUpper())) || (digit && previous.isDigit()));
        if (!sameRun && !word.isEmpty()) {
            words.append(word.toLower());
            word.clear();
        }
        if (letter || digit)
            word += c;
        previous = c;
    }
    if (!word.isEmpty())
        words.append(word.toLower());
    return words;
}

// A keyword matches whole words of a name: "EUR" matches "Amount EUR" but not "Date de valeur".
// A keyword word also matches its plural ("Debits"); a keyword ending in "*" matches words that
// begin with it ("refer*": "Reference", "Referenz").
bool MatchesWords(const QStringList& name, const QStringList& keyword, bool stem) {
    const qsizetype m = keyword.size();
    for (qsizetype i = 0; i + m <= name.size(); ++i) {
        bool all = true;
        for (qsizetype k = 0; k < m && all; ++k) {
            const QString& word = name[i + k];
            const QString& key = keyword[k];
            all = word == key || (word.size() == key.size() + 1 && word.startsWith(key) && word.endsWith(u's')) ||
                  (stem && k == m - 1 && word.startsWith(key));
        }
        if (all)
            return true;
    }
    return false;
}

// More than half of the column's values in the rows read as dates.
bool HoldsDates(const QList<QStringList>& rows, int column) {
    int values = 0;
    int dates = 0;
    for (const QStringList& row : rows) {
        const QString text = Field(row, column);
        if (text.isEmpty())
            continue;
        ++values;
        dates += IsDate(text) ? 1 : 0;
    }
    return values > 0 && dates * 2 > values;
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
    table.Encoding = source.EncodingName();
    if (source.LooksBinary()) {
        table.Error = import_messages::BinaryFile();
        return false;
    }
    if (separator.isNull())
        separator = FindSeparator(source);
    table.Separator = separator.isNull() ? RegionalListSeparator() : separator;
    TCsvRecords records(source, table.Separator);
    QList<QStringList> first;
    QStringList record;
    while (first.size() < std::max(kHeaderSearchRecords, previewRows + kHeaderSearchRecords) && records.Next(record))
        first.append(record);
    if (!records.Error().isEmpty()) {
        table.Error = records.Error();
        return false;
    }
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

TCSVColumnMap TCSVReader::GuessColumns(const QStringList& columnNames, const QList<QStringList>& rows) {
    std::vector<QStringList> names;
    names.reserve(columnNames.size());
    for (const QString& name : columnNames)
        names.push_back(Words(name));
    // The first column whose name holds the first keyword that any name holds. A column whose
    // values are dates is no amount, whatever its name says.
    const auto find = [&](std::initializer_list<const char*> keywords, bool amount = false) {
        for (const char* keyword : keywords) {
            QString text = QString::fromLatin1(keyword);
            const bool stem = text.endsWith(u'*');
            if (stem)
                text.chop(1);
            const QStringList key = Words(text);
            for (int i = 0; i < static_cast<int>(names.size()); ++i)
                if (MatchesWords(names[i], key, stem) && !(amount && HoldsDates(rows, i)))
                    return i;
        }
        return -1;
    };
    TCSVColumnMap map;
    map.DateField = find({"date"});
    map.AccountField = find({"account"});
    map.CheckNumField = find({"check", "cheque"});
    map.AmountOutField = find({"Debit"}, true);
    map.TwoAmountFields = map.AmountOutField >= 0;
    map.AmountInField =
        map.TwoAmountFields ? find({"Credit"}, true) : find({"EUR", "GBP", "CAD", "AUD", "USD", "amount"}, true);
    if (!map.TwoAmountFields)
        map.AmountOutField = -1;
    map.Description1Field = find({"payee", "description", "memo", "notes"});
    map.Description2Field = find({"description 2"});
    map.ReferenceField = find({"refer*"});
    map.CategoryField = find({"Category", "payee"});
    return map;
}

bool TCSVReader::ParseAmount(const QString& text, QChar decimal, double& value) {
    const statement_amount::TAmount amount = statement_amount::Read(text, decimal);
    value = amount.Value;
    return amount.Status == statement_amount::asOk;
}

QChar TCSVReader::DetectDecimalSeparator(const QStringList& amounts) {
    TDecimalMarkVote vote;
    for (const QString& amount : amounts)
        vote.Add(amount);
    return vote.Decide(QLocale().decimalPoint() == u"," ? QLatin1Char(',') : QLatin1Char('.'));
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

    TCSVTable table;
    if (!Open(source, options.Separator, table, options.HeaderRow == -2 ? -1 : options.HeaderRow, 0)) {
        result.Ok = false;
        result.Error = table.Error;
        return result;
    }
    const QChar separator = table.Separator;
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
    for (const int c :
         {columns.DateField, columns.AmountInField, columns.TwoAmountFields ? columns.AmountOutField : -1})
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
    QString error;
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
            // What could not be read; such a row is left out, never handed on with a made-up
            // date or amount.
            QString unreadable;
            QDate date;
            if (columns.DateField >= 0) {
                const QString text = Field(record, columns.DateField);
                QString used = format;
                if (text.isEmpty()) {
                    unreadable = import_messages::NoDate();
                } else if (!TDateHelper::ConvertDate(text, date, used)) {
                    unreadable = import_messages::BadDate(statement_amount::Shown(text));
                } else if (used.compare(format, Qt::CaseInsensitive) != 0) {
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
            }
            // Money in counts up and money out down, unless "CR"/"DR" says which way it went.
            double difference = 0;
            bool directed = false;
            const auto add = [&](int column, double sign) {
                const QString text = Field(record, column);
                const statement_amount::TAmount amount = statement_amount::Read(text, decimal);
                if (amount.Status != statement_amount::asOk) {
                    if (unreadable.isEmpty())
                        unreadable = statement_amount::Problem(amount, text);
                    return;
                }
                directed = directed || amount.Directed;
                difference += amount.Directed ? amount.Value : sign * amount.Value;
            };
            const bool inPresent = columns.AmountInField >= 0 && columns.AmountInField < record.size();
            const bool outPresent =
                columns.TwoAmountFields && columns.AmountOutField >= 0 && columns.AmountOutField < record.size();
            if (!inPresent && !outPresent) {
                if (unreadable.isEmpty())
                    unreadable = import_messages::NoAmount();
            } else {
                add(columns.AmountInField, 1);
                if (columns.TwoAmountFields)
                    add(columns.AmountOutField, -1);
            }
            if (!unreadable.isEmpty()) {
                sink.LeftOut(records.Line(), unreadable);
                continue;
            }
            if (record.size() < needed)
                sink.Problem(records.Line(), import_messages::CsvShortRow(static_cast<int>(record.size()), needed));
            if (columns.DebitCreditField >= 0 && !directed) {
                const QString kind = Field(record, columns.DebitCreditField).toUpper();
                if (kind.contains(u"DEBIT") || kind == u"DR" || kind == u"D")
                    difference = -std::abs(difference);
                else if (kind.contains(u"CREDIT") || kind == u"CR" || kind == u"C")
                    difference = std::abs(difference);
            }
            auto T = std::make_shared<TParsedTransaction>();
            if (date.isValid())
                T->SetDate(date);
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
        error = records.Error();
    }
    if (!error.isEmpty()) {
        sink.Fail(error);
        sink.Load(2, 0);
        return result;
    }
    if (unclosedQuote)
        sink.Problem(0, import_messages::CsvUnclosedQuote());
    if (sink.NoneHanded() && !result.Cancelled && sink.LeftOutCount() == 0)
        sink.Problem(0, import_messages::NoTransactions());
    sink.Squeeze();
    sink.Finish();
    return result;
}
