/*
 * Checks the CSV reader from raw bytes to transactions: GuessColumns presets a column map from
 * header names and, when given, sample rows; OpenCSVBytes splits text into a table with column
 * names, skipped lead lines and the separator it used; ParseAmount and DetectDecimalSeparator read
 * single amounts; and ParseBytes turns a file into transactions and problems. Most cases go
 * through ReadCsv, which fixes a comma separator, the file name and an m/d/y date format and
 * counts the reader's restarts. ReadCsv holds one static import context for all its calls, so any
 * state it keeps carries from test to test.
 */
#include "import_test_util.h"

#include "import/csv_reader.h"

#include <gtest/gtest.h>

using namespace import_test;

namespace {

// Each expected map starts from a default TCSVColumnMap, so any field a case does not set must
// stay at its default after guessing.
TEST(CSVReader, PresetsFromHeaderNames) {
    const struct {
        QStringList names;
        TCSVColumnMap expected;
    } cases[] = {
        {{"Date", "Description", "Amount"},
         [] {
             TCSVColumnMap m;
             m.DateField = 0;
             m.Description1Field = 1;
             m.AmountInField = 2;
             return m;
         }()},
        {{"Posted Date", "Payee", "Debit", "Credit", "Reference"},
         [] {
             TCSVColumnMap m;
             m.DateField = 0;
             m.Description1Field = 1;
             // The one Payee column serves both as description and as category.
             m.CategoryField = 1;
             // Debit and Credit headers split the amount: Debit is money out (column 2), Credit
             // money in (column 3).
             m.TwoAmountFields = true;
             m.AmountOutField = 2;
             m.AmountInField = 3;
             m.ReferenceField = 4;
             return m;
         }()},
        {{"Account", "Cheque No", "Value EUR", "Notes", "Description 2"},
         [] {
             TCSVColumnMap m;
             m.AccountField = 0;
             m.CheckNumField = 1;
             m.AmountInField = 2;
             m.Description1Field = 4; // "description" is tried before "notes"
             // Both description fields land on column 4, and the Notes column 3 is not used.
             m.Description2Field = 4;
             return m;
         }()},
    };
    // Fields are compared one by one so a failure names the field, with the header list in the
    // trace.
    for (const auto& c : cases) {
        const TCSVColumnMap m = TCSVReader::GuessColumns(c.names);
        SCOPED_TRACE(c.names.join(u',').toStdString());
        EXPECT_EQ(m.DateField, c.expected.DateField);
        EXPECT_EQ(m.AccountField, c.expected.AccountField);
        EXPECT_EQ(m.CheckNumField, c.expected.CheckNumField);
        EXPECT_EQ(m.TwoAmountFields, c.expected.TwoAmountFields);
        EXPECT_EQ(m.AmountInField, c.expected.AmountInField);
        EXPECT_EQ(m.AmountOutField, c.expected.AmountOutField);
        EXPECT_EQ(m.Description1Field, c.expected.Description1Field);
        EXPECT_EQ(m.Description2Field, c.expected.Description2Field);
        EXPECT_EQ(m.ReferenceField, c.expected.ReferenceField);
        EXPECT_EQ(m.CategoryField, c.expected.CategoryField);
    }
}

TEST(CSVReader, OpeningFindsHeaderOrGeneratesNames) {
    const struct {
        const char* name;
        QByteArray bytes;
        QChar separator;
        // With no header line the names are made up as Field1, Field2 and so on; read with the
        // wrong separator, the header stays one single name.
        QStringList columns;
        // Counts the summary lines above the header: in the summary case two, Account and Balance,
        // while the blank lines are neither skipped records nor rows.
        int skipped;
        int rows;
    } cases[] = {
        {"header", "Date,Description,Amount\n03/04/2011,Shop,-1\n", u',', {"Date", "Description", "Amount"}, 0, 1},
        {"no header", "03/04/2011,Shop,-1\n04/04/2011,Shop,-2\n", u',', {"Field1", "Field2", "Field3"}, 0, 2},
        {"summary before header",
         "Account:,1234\nBalance:,63.86\n\nDate,Text,Amount\n\n04 Nov 2009,\"A, B\",-5\n",
         u',',
         {"Date", "Text", "Amount"},
         2,
         1},
        {"semicolon", "Date;Payee;Amount\n03/04/2011;\"Shop; Inc\";-1,50\n", u';', {"Date", "Payee", "Amount"}, 0, 1},
        {"semicolon read with comma", "Date;Payee;Amount\n03/04/2011;Shop;-1,50\n", u',', {"Date;Payee;Amount"}, 0, 1},
    };
    for (const auto& c : cases) {
        TCSVTable table;
        ASSERT_TRUE(TCSVReader::OpenCSVBytes(c.bytes, c.separator, table)) << c.name;
        EXPECT_EQ(table.ColumnNames, c.columns) << c.name;
        EXPECT_EQ(table.SkippedRecords, c.skipped) << c.name;
        EXPECT_EQ(table.Rows.size(), c.rows) << c.name;
    }
    TCSVTable quoted;
    // A quoted field may hold a line break and doubled quotes; the record stays one row and each
    // doubled quote becomes one.
    ASSERT_TRUE(TCSVReader::OpenCSVBytes("Date,Text\n1/2/2011,\"line one\nline \"\"two\"\"\"\n", u',', quoted));
    ASSERT_EQ(quoted.Rows.size(), 1);
    EXPECT_EQ(quoted.Rows[0][1], QStringLiteral("line one\nline \"two\""));
    TCSVTable empty;
    // Empty input fails and leaves a message in Error.
    EXPECT_FALSE(TCSVReader::OpenCSVBytes(QByteArray(), u',', empty));
    EXPECT_FALSE(empty.Error.isEmpty());
}

TEST(CSVReader, AmountsKeepTheirValue) {
    const struct {
        const char* text;
        QChar decimal;
        bool ok;
        // Negative forms accepted are a leading minus, parentheses and a trailing minus; currency
        // marks, thousands marks and apostrophes are dropped; an empty text reads as 0, while
        // letters, two decimal points or a slash fail.
        double value;
    } cases[] = {
        {"$20.00", u'.', true, 20},
        {"1,000.00", u'.', true, 1000},
        {"$1,036.47", u'.', true, 1036.47},
        {"-1.001,00", u',', true, -1001},
        {"+1,23", u',', true, 1.23},
        {"(12.50)", u'.', true, -12.5},
        {"12.50-", u'.', true, -12.5},
        {"11'373.94", u'.', true, 11373.94},
        {"EUR 5,00", u',', true, 5},
        {"", u'.', true, 0},
        {"abc", u'.', false, 0},
        {"1.2.3", u'.', false, 0},
        {"12/04", u'.', false, 0},
    };
    for (const auto& c : cases) {
        // Starts at 99 so a parse that left the value untouched would not match; the value is only
        // compared when parsing succeeds.
        double value = 99;
        EXPECT_EQ(TCSVReader::ParseAmount(QString::fromUtf8(c.text), c.decimal, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    // 1.500,00 and 0,00 point to a comma, 1,000.00 and -12.50 to a point, while 1,000 and 7 fit
    // either.
    EXPECT_EQ(TCSVReader::DetectDecimalSeparator({"1.500,00", "0,00"}), QChar(u','));
    EXPECT_EQ(TCSVReader::DetectDecimalSeparator({"1,000.00", "-12.50"}), QChar(u'.'));
    EXPECT_EQ(TCSVReader::DetectDecimalSeparator({"1,000", "7"}), QChar(u'.')); // undecided: the user's mark
}

// Reads bytes as a comma-separated file named /home/u/bank.csv; when resets is given, each
// ResetCallback the reader fires adds one to it.
TImportResult ReadCsv(const QByteArray& bytes, const TCSVColumnMap& columns,
                      const QString& format = QStringLiteral("m/d/y"), int* resets = nullptr) {
    TImportOptions options;
    options.Separator = u',';
    options.Columns = columns;
    options.DateFormat = format;
    TReaderCallbacks callbacks;
    callbacks.ResetCallback = [resets] {
        if (resets)
            ++*resets;
    };
    // One context for every call in this file; it is passed to ParseBytes each time rather than
    // made fresh.
    static TImportContext context;
    return TCSVReader::ParseBytes(bytes, QStringLiteral("/home/u/bank.csv"), context, options, callbacks);
}

TEST(CSVReader, TwoAmountColumns) {
    TCSVColumnMap m;
    m.DateField = 0;
    m.TwoAmountFields = true;
    m.AmountOutField = 1;
    m.AmountInField = 2;
    m.Description1Field = 3;
    m.Description2Field = 4;
    m.ReferenceField = 5;
    m.CheckNumField = 6;
    m.CategoryField = 7;
    // Fields are trimmed: "Shop " and " Bread" become Shop and Bread; the last row has only four
    // fields and no amount in either column.
    const auto result = ReadCsv("Date,Debit,Credit,Payee,Memo,Ref,Check,Cat\n"
                                "03/04/2011,12.50,,Shop , Bread,R1,7,Food\n"
                                "03/05/2011,,100,Boss,,R2,,\n"
                                "03/06/2011,,,Nobody\n",
                                m);
    ASSERT_EQ(result.Transactions.size(), 3u);
    const struct {
        double in, out;
        int type;
    } expected[] = {{0, 12.5, 1}, {100, 0, 2}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(result.Transactions[i]->AmountIn(), expected[i].in) << i;
        EXPECT_EQ(result.Transactions[i]->AmountOut(), expected[i].out) << i;
        EXPECT_EQ(result.Transactions[i]->TransactionType(), expected[i].type) << i;
    }
    const auto& first = *result.Transactions[0];
    EXPECT_EQ(first.Payee(), QStringLiteral("Shop"));
    EXPECT_EQ(first.Memo(), QStringLiteral("Bread"));
    EXPECT_EQ(first.Reference(), QStringLiteral("R1"));
    EXPECT_EQ(first.CheckNum(), QStringLiteral("7"));
    EXPECT_EQ(first.RawCategory(), QStringLiteral("Food"));
    EXPECT_EQ(first.FileName(), QStringLiteral("/home/u/bank.csv"));
    EXPECT_EQ(result.Transactions[2]->RawCategory(), QString()); // the row has no such column
}

TEST(CSVReader, DateOrderAndRestarts) {
    TCSVColumnMap m;
    m.DateField = 0;
    m.AmountInField = 1;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* format;
        int resets;
        QDate first;
    } cases[] = {
        {"day first chosen", "Date,Amount\n25/04/2011,1\n01/02/2011,2\n", "d/m/y", 0, QDate(2011, 4, 25)},
        {"day first found", "Date,Amount\n01/02/2011,1\n25/04/2011,2\n", "m/d/y", 1, QDate(2011, 2, 1)},
        {"year first found", "Date,Amount\n2011/4/25,1\n", "m/d/y", 1, QDate(2011, 4, 25)},
    };
    // A date the chosen format cannot read makes the reader restart, counted through
    // ResetCallback: under m/d/y, 25/04/2011 has no month 25, so the file is read again day first
    // and its first row becomes 1 February 2011; 2011/4/25 likewise restarts once and reads year
    // first. Under d/m/y nothing restarts.
    for (const auto& c : cases) {
        int resets = 0;
        const auto result = ReadCsv(c.bytes, m, QString::fromLatin1(c.format), &resets);
        EXPECT_EQ(resets, c.resets) << c.name;
        ASSERT_FALSE(result.Transactions.empty()) << c.name;
        EXPECT_EQ(result.Transactions[0]->Date(), c.first) << c.name;
    }
    // Without a date column the date stays empty; a row whose date is no date is left out and
    // reported with its line (never dated today).
    TCSVColumnMap noDate;
    noDate.AmountInField = 1;
    // The date column is not mapped, so the x in it is never read and the row is kept without a
    // date.
    EXPECT_FALSE(ReadCsv("Date,Amount\nx,1\n", noDate).Transactions[0]->Date().isValid());
    const auto bad = ReadCsv("Date,Amount\nsoon,1\n03/04/2011,2\n", m);
    ASSERT_EQ(bad.Transactions.size(), 1u);
    EXPECT_EQ(bad.Transactions[0]->Date(), QDate(2011, 3, 4));
    ASSERT_FALSE(bad.Problems.isEmpty());
    EXPECT_TRUE(bad.Problems[0].RowLeftOut);
    EXPECT_EQ(bad.Problems[0].Line, 2);
}

TEST(CSVReader, SignFromADebitCreditColumn) {
    TCSVColumnMap m;
    m.DateField = 0;
    m.AmountInField = 1;
    m.DebitCreditField = 2;
    // The Type column gives the sign: debit turns 1,000.00 into money out, credit keeps 50 as
    // money in; the quotes keep the thousands comma inside one field.
    const auto result = ReadCsv("Date,Amount,Type\n6/12/15,\"1,000.00\",debit\n6/13/15,50,credit\n", m);
    ASSERT_EQ(result.Transactions.size(), 2u);
    EXPECT_EQ(result.Transactions[0]->AmountOut(), 1000);
    EXPECT_EQ(result.Transactions[1]->AmountIn(), 50);
}

} // namespace

namespace {

// A map with only the date and amount-in columns set.
TCSVColumnMap DateAmount(int date, int amount) {
    TCSVColumnMap m;
    m.DateField = date;
    m.AmountInField = amount;
    return m;
}

// Amount texts that only look like numbers are rows left out, never amounts made of their digits;
// "DR" is money out and "CR" money in, in one amount column or in two.
TEST(CSVReader, AmountsAreReadByTheirGrammarNotByTheirDigits) {
    const auto result = ReadCsv("Date,Amount\n"
                                "03/04/2011,12.50 DR\n"
                                "03/05/2011,12.50 CR\n"
                                "03/06/2011,555-1234\n"
                                "03/07/2011,12abc34\n"
                                "03/08/2011,1e3\n"
                                "03/09/2011,\"(1,234.56)\"\n",
                                DateAmount(0, 1));
    ASSERT_EQ(result.Transactions.size(), 3u);
    EXPECT_EQ(result.Transactions[0]->AmountOut(), 12.5);
    EXPECT_EQ(result.Transactions[0]->TransactionType(), 1);
    EXPECT_EQ(result.Transactions[1]->AmountIn(), 12.5);
    EXPECT_EQ(result.Transactions[2]->AmountOut(), 1234.56);
    QList<qint64> lines;
    for (const TImportProblem& p : result.Problems)
        if (p.RowLeftOut)
            lines.append(p.Line);
    EXPECT_EQ(lines, (QList<qint64>{4, 5, 6}));

    TCSVColumnMap two;
    two.DateField = 0;
    two.TwoAmountFields = true;
    two.AmountOutField = 1;
    two.AmountInField = 2;
    const auto columns =
        ReadCsv("Date,Debit,Credit\n03/04/2011,12.50 DR,\n03/05/2011,,7.00 CR\n03/06/2011,3.00,\n", two);
    ASSERT_EQ(columns.Transactions.size(), 3u);
    EXPECT_EQ(columns.Transactions[0]->AmountOut(), 12.5);
    EXPECT_EQ(columns.Transactions[1]->AmountIn(), 7);
    EXPECT_EQ(columns.Transactions[2]->AmountOut(), 3);
}

// Keywords match whole words of the column names, and a column of dates is never an amount.
TEST(CSVReader, PresetsMatchWholeWordsAndSkipDateColumns) {
    const struct {
        const char* name;
        QStringList names;
        QList<QStringList> rows;
        // A -1 means no column is expected for that role; rows, when given, are passed to
        // GuessColumns as sample data.
        int date, amountIn, amountOut, reference, category;
    } cases[] = {
        // "EUR" inside "valeur" made the date the amount
        {"french value date", {"Date de valeur", "Libellé", "Montant EUR"}, {}, 0, 2, -1, -1, -1},
        {"euro column", {"Buchungstag", "Betrag (EUR)"}, {}, -1, 1, -1, -1, -1},
        {"plural debits and credits", {"Date", "Transactions", "Debits", "Credits", "Balance"}, {}, 0, 3, 2, -1, -1},
        {"joined words", {"PostedDate", "TransactionAmount", "Ref_No"}, {}, 0, 1, -1, -1, -1},
        {"reference stem", {"Date", "Amount", "SEPA Reference"}, {}, 0, 1, -1, 2, -1},
        {"no category inside subcategory", {"date", "subcategory", "amount"}, {}, 0, 2, -1, -1, -1},
        {"dates are no amount", {"Amount date", "Text", "Amount"}, {{"31.03.2019", "Shop", "-1,00"}}, 0, 2, -1, -1, -1},
        {"only dates", {"Date", "EUR"}, {{"31.03.2019", "31.03.2019"}, {"01.04.2019", ""}}, 0, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TCSVColumnMap m = TCSVReader::GuessColumns(c.names, c.rows);
        EXPECT_EQ(m.DateField, c.date);
        EXPECT_EQ(m.AmountInField, c.amountIn);
        EXPECT_EQ(m.AmountOutField, c.amountOut);
        // Two amount columns are expected exactly when an out column is.
        EXPECT_EQ(m.TwoAmountFields, c.amountOut >= 0);
        EXPECT_EQ(m.ReferenceField, c.reference);
        EXPECT_EQ(m.CategoryField, c.category);
    }

    // The whole road: a value-date column is read as the date, the amount as the amount.
    const QByteArray file = "Date de valeur;Description;Montant EUR\n31.03.2019;Shop;-12,50\n";
    TCSVTable table;
    // The whole path: open, guess from names and rows, then parse with only the separator and the
    // guessed columns set.
    ASSERT_TRUE(TCSVReader::OpenCSVBytes(file, u';', table));
    TImportOptions options;
    options.Separator = u';';
    options.Columns = TCSVReader::GuessColumns(table.ColumnNames, table.Rows);
    TImportContext context;
    const auto result = TCSVReader::ParseBytes(file, QStringLiteral("a.csv"), context, options);
    ASSERT_EQ(result.Transactions.size(), 1u);
    EXPECT_EQ(result.Transactions[0]->Date(), QDate(2019, 3, 31));
    // -12,50 with a decimal comma is 12.5 money out, and 31.03.2019 is read as 31 March.
    EXPECT_EQ(result.Transactions[0]->AmountOut(), 12.5);
}

// A header with a name that is a number is still the header, not a row dated today.
TEST(CSVReader, HeaderWithANumberForAName) {
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList columns;
        int rows;
    } cases[] = {
        {"year as a name",
         "Date,Description,Amount,2024\n03/04/2024,Shop,-1.00,x\n",
         {"Date", "Description", "Amount", "2024"},
         1},
        {"numbered column", "Date,Text,Amount,1\n03/04/2024,Shop,-1.00,\n", {"Date", "Text", "Amount", "1"}, 1},
        // a data row whose date cannot be read is not taken for names
        {"unreadable first date", "soon,Shop,12\n03/04/2011,Shop,13\n", {"Field1", "Field2", "Field3"}, 2},
        {"first row is data", "03/04/2011,Shop,12\n03/05/2011,Shop,13\n", {"Field1", "Field2", "Field3"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCSVTable table;
        // A number among the names does not stop the first line from being the header; when a
        // first row is taken for data, names are made up and both lines count as rows.
        ASSERT_TRUE(TCSVReader::OpenCSVBytes(c.bytes, u',', table));
        EXPECT_EQ(table.ColumnNames, c.columns);
        EXPECT_EQ(table.Rows.size(), c.rows);
    }
    // Through ParseBytes the 2024 column does not disturb the date, and -1.00 becomes money out.
    const auto result = ReadCsv("Date,Description,Amount,2024\n03/04/2024,Shop,-1.00,x\n", DateAmount(0, 2));
    ASSERT_EQ(result.Transactions.size(), 1u);
    EXPECT_EQ(result.Transactions[0]->Date(), QDate(2024, 3, 4));
    EXPECT_EQ(result.Transactions[0]->AmountOut(), 1);
}

// Without a chosen separator, the file's first lines tell it.
TEST(CSVReader, SeparatorFoundFromTheFile) {
    const struct {
        const char* name;
        QByteArray bytes;
        QChar separator;
    } cases[] = {
        {"semicolon with decimal commas", "Date;Payee;Amount\n01.02.2011;Shop, Inc;-1,50\n02.02.2011;Bar;2,00\n", u';'},
        {"comma", "Date,Payee,Amount\n01/02/2011,Shop,-1.50\n", u','},
        {"tab", "Date\tPayee\tAmount\n01/02/2011\tShop; Inc\t-1,50\n", u'\t'},
        {"pipe", "Date|Payee|Amount\n01/02/2011|Shop|-1.50\n", u'|'},
        {"commas inside quotes", "\"Date\";\"Payee\";\"Amount\"\n\"01.02.2011\";\"A, B, C\";\"-1,50\"\n", u';'},
        {"quoted line break", "Date;Memo;Amount\n01.02.2011;\"one,\ntwo,three\";-1,50\n02.02.2011;x;1,00\n", u';'},
        {"summary above the header",
         "Account:;1234\nBalance:;63,86\n\nDate;Text;Amount\n01.02.2011;A;1,00\n"
         "02.02.2011;B;2,00\n03.02.2011;C;3,00\n",
         u';'},
        {"no header, decimal commas", "01.02.2011;1,50\n02.02.2011;2,75\n", u';'},
        {"one column: the regional separator", "Amount\n1.50\n", u','},
    };
    for (const auto& c : cases) {
        TCSVTable table;
        // A null QChar asks OpenCSVBytes to find the separator; table.Separator reports the one
        // used, even when commas, semicolons or line breaks sit inside fields or quotes, and a
        // file with a single column gets a comma.
        ASSERT_TRUE(TCSVReader::OpenCSVBytes(c.bytes, QChar(), table)) << c.name;
        EXPECT_EQ(table.Separator, c.separator) << c.name;
    }

    // A ";" file read without a separator given reads right.
    TImportOptions options;
    options.Columns = DateAmount(0, 2);
    options.Columns.Description1Field = 1;
    TImportContext context;
    const auto result =
        TCSVReader::ParseBytes("Date;Payee;Amount\n01.02.2011;Shop, Inc;-1.234,50\n02.02.2011;Bar;2,00\n",
                               QStringLiteral("a.csv"), context, options);
    ASSERT_EQ(result.Transactions.size(), 2u);
    EXPECT_EQ(result.Transactions[0]->Payee(), QStringLiteral("Shop, Inc"));
    EXPECT_EQ(result.Transactions[0]->AmountOut(), 1234.5);
    EXPECT_EQ(result.Transactions[1]->AmountIn(), 2);
}

} // namespace
