// The real statement files of the shared corpus against the independent oracle in expected.tsv.

#include "import_test_util.h"
#include "test_environment.h"

#include "import/csv_reader.h"
#include "import/import_context.h"
#include "import/ofx_parser.h"
#include "import/qif_parser.h"
#include "import/statement_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>

#include <gtest/gtest.h>

#include <optional>

using namespace import_test;

namespace {

QString CorpusDir() {
    QString shared = testenv::SharedDir();
    if (shared.isEmpty())
        shared = QStringLiteral(QF_SHARED_DIR);
    return shared + QStringLiteral("/corpus/statements");
}

// The corpus lives beside the repository only where the shared folder is laid out (CI and the
// developers' machines); a user's clone has none, and the tests that read it skip there.
bool CorpusPresent() {
    return QFileInfo::exists(CorpusDir() + QStringLiteral("/expected.tsv"));
}

#define SKIP_WITHOUT_CORPUS()                                                                                          \
    if (!CorpusPresent())                                                                                              \
    GTEST_SKIP() << "statement corpus not found: expected at " << CorpusDir().toStdString()

struct TExpectedRow {
    QString AccountId;
    int Count = 0;
    double Sum = 0;
    QString FirstDate;
    QString LastDate;
    QString FirstFitId;
};

QMap<QString, QList<TExpectedRow>> LoadOracle() {
    QMap<QString, QList<TExpectedRow>> oracle;
    QFile file(CorpusDir() + QStringLiteral("/expected.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return oracle;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u'\t');
        if (f.size() < 7)
            continue;
        oracle[f[0]].append({f[1], f[2].toInt(), f[3].toDouble(), f[4], f[5], f[6]});
    }
    return oracle;
}

// How the reader's result is meant to differ from the oracle, and why.
struct TOverride {
    // Investment transactions: the oracle counts STMTTRN aggregates only, while the reader also
    // reads INVBUY, INVSELL, INCOME, TRANSFER and INVEXPENSE (REINVEST has no place in the model).
    std::optional<int> Count;
    std::optional<double> Sum;
    std::optional<QString> FirstDate, LastDate, FirstFitId;
    // QIF splits arrive as the whole record plus one row per part.
    int SplitParts = 0;
};

const QMap<QString, TOverride>& Overrides() {
    static const QMap<QString, TOverride> table = {
        // 12 INVBUY (TOTAL written positive, so money in) and 4 TRANSFER without TOTAL, in file order;
        // dates from DTSETTLE (30 August to 27 September 2013). Its 2 REINVEST are reported, not read.
        {QStringLiteral("ofx/beangulp__example.qfx"),
         {16, 3543.80, QStringLiteral("2013-08-30"), QStringLiteral("2013-09-27"),
          QStringLiteral("9330189228209212249188631VCB"), 0}},
        // One INVSELL of 4212.30 settled on 15 July 2011.
        {QStringLiteral("ofx/ofxparse__vanguard.ofx"),
         {1, 4212.30, QStringLiteral("2011-07-15"), QStringLiteral("2011-07-15"),
          QStringLiteral("01234567890.0123.07152011.0"), 0}},
        // The INVBUY (-5025.00, settled 28 August) comes before the deposit of 1000.00.
        {QStringLiteral("ofx/libofx__ofx-2.1.1-sect-13.12.ofx"),
         {2, -4025.00, QStringLiteral("2005-08-25"), QStringLiteral("2005-08-28"), QStringLiteral("23321"), 0}},
        // Not one transaction has a readable date (none, empty, 31 February): all three are left
        // out and reported instead of being dated today.
        {QStringLiteral("ofx/ofxparse__date_missing.ofx"), {0, 0.0, {}, {}, {}, 0}},
        // DTPOSTED "201120000000" (month 20) is no date: the transaction is left out and reported.
        {QStringLiteral("ofx/ofxparse__decimal_error.ofx"), {0, 0.0, {}, {}, {}, 0}},
        {QStringLiteral("qif/qif2json__normalTransactions.qif"), {{}, {}, {}, {}, {}, 2}},
        {QStringLiteral("qif/csv2ofx__xero.qif"), {{}, {}, {}, {}, {}, 6}},
        {QStringLiteral("qif/qifparse__file.qif"), {{}, {}, {}, {}, {}, 2}},
        {QStringLiteral("qif/quiffen__test.qif"), {{}, {}, {}, {}, {}, 8}},
        {QStringLiteral("qif/quiffen__test_split.qif"), {{}, {}, {}, {}, {}, 2}},
    };
    return table;
}

// The column choices a user makes for each CSV file (see csv_layout.tsv); `preset` takes them from
// the header names the way the configuration window presets them.
struct TCsvSetup {
    QChar Separator;
    bool Preset = false;
    TCSVColumnMap Columns;
    int DebitCredit = -1;
};

TCSVColumnMap Single(int date, int amount, int payee, int reference = -1) {
    TCSVColumnMap m;
    m.DateField = date;
    m.AmountInField = amount;
    m.Description1Field = payee;
    m.ReferenceField = reference;
    return m;
}

TCSVColumnMap Double(int date, int in, int out, int payee, int reference = -1, int check = -1) {
    TCSVColumnMap m = Single(date, in, payee, reference);
    m.TwoAmountFields = true;
    m.AmountOutField = out;
    m.CheckNumField = check;
    return m;
}

const QMap<QString, TCsvSetup>& CsvSetups() {
    static const QMap<QString, TCsvSetup> table = {
        {QStringLiteral("csv/beangulp__statement.csv"), {u',', true, {}, -1}},
        {QStringLiteral("csv/csv2ofx__capitalone.csv"), {u',', true, {}, -1}},
        {QStringLiteral("csv/csv2ofx__gls.csv"), {u';', false, Single(1, 19, 3), -1}},
        {QStringLiteral("csv/csv2ofx__ingesp.csv"), {u',', true, {}, -1}},
        {QStringLiteral("csv/csv2ofx__mint.csv"), {u',', true, {}, 4}},
        {QStringLiteral("csv/csv2ofx__mint_headerless.csv"), {u',', false, Single(0, 3, 1), 4}},
        {QStringLiteral("csv/csv2ofx__outbank.csv"), {u';', true, {}, -1}},
        {QStringLiteral("csv/csv2ofx__schwab-checking.csv"), {u',', false, Double(0, 6, 5, 4, -1, 3), -1}},
        {QStringLiteral("csv/csv2ofx__ubs-ch-fr_trimmed.csv"), {u';', false, Double(3, 9, 8, 5, 7), -1}},
        {QStringLiteral("csv/hledger__sample.fr.cp1252.csv"), {u',', false, Single(0, 2, 1), -1}},
        {QStringLiteral("csv/kmymoney__SampleBankAccount.csv"), {u',', true, {}, -1}},
        {QStringLiteral("csv/ofxstatement-austrian__easybank-giro.csv"), {u';', false, Single(2, 4, 1), -1}},
        {QStringLiteral("csv/ofxstatement-austrian__ing-diba.csv"), {u';', false, Double(2, 5, 4, 1), -1}},
        {QStringLiteral("csv/ofxstatement-austrian__livebank.csv"), {u';', false, Single(2, 7, 9), -1}},
    };
    return table;
}

// Files with an extension the program does not offer, read with the reader their content needs.
TImportResult ReadCorpusFile(const QString& relative, TImportContext& context) {
    const QString path = CorpusDir() + u'/' + relative;
    if (relative.startsWith(u"csv/")) {
        const TCsvSetup setup = CsvSetups().value(relative);
        TImportOptions options;
        options.Separator = setup.Separator;
        options.Columns = setup.Columns;
        if (setup.Preset) {
            TCSVTable table;
            EXPECT_TRUE(TCSVReader::OpenCSV(path, setup.Separator, table)) << table.Error.toStdString();
            options.Columns = TCSVReader::GuessColumns(table.ColumnNames);
        }
        options.Columns.DebitCreditField = setup.DebitCredit;
        return TCSVReader::ParseFile(path, context, options);
    }
    if (relative.startsWith(u"qif/"))
        return TQIFParser::ParseFile(path, context, QStringLiteral("m/d/y"));
    return TOFXParser::ParseFile(path, context);
}

class CorpusTest : public ::testing::TestWithParam<QString> {};

TEST(CorpusOracle, EveryFileOfTheCorpusIsListedAndPresent) {
    SKIP_WITHOUT_CORPUS();
    const auto oracle = LoadOracle();
    ASSERT_GE(oracle.size(), 50) << "corpus not found under " << CorpusDir().toStdString();
    for (const QString& file : oracle.keys())
        EXPECT_TRUE(QFileInfo::exists(CorpusDir() + u'/' + file)) << file.toStdString();
    for (const QString& file : CsvSetups().keys())
        EXPECT_TRUE(oracle.contains(file)) << file.toStdString();
}

TEST_P(CorpusTest, ReadsToTheOracleValues) {
    const QString file = GetParam();
    const auto oracle = LoadOracle();
    ASSERT_TRUE(oracle.contains(file));
    const QList<TExpectedRow> rows = oracle.value(file);
    const TOverride over = Overrides().value(file);

    TImportContext context;
    const TImportResult result = ReadCorpusFile(file, context);
    SCOPED_TRACE(ProblemsText(result).toStdString());
    ASSERT_TRUE(result.Ok);

    int count = 0;
    double sum = 0;
    QString first, last, fitid;
    for (const TExpectedRow& row : rows) {
        count += row.Count;
        sum += row.Sum;
        if (!row.FirstDate.isEmpty() && (first.isEmpty() || row.FirstDate < first))
            first = row.FirstDate;
        if (!row.LastDate.isEmpty() && (last.isEmpty() || row.LastDate > last))
            last = row.LastDate;
        if (fitid.isEmpty() && row.Count > 0)
            fitid = row.FirstFitId;
    }
    count = over.Count.value_or(count);
    sum = over.Sum.value_or(sum);
    first = over.FirstDate.value_or(first);
    last = over.LastDate.value_or(last);
    fitid = over.FirstFitId.value_or(fitid);

    EXPECT_EQ(CountWhole(result), count);
    EXPECT_TRUE(SameMoney(SumOfAmounts(result), sum)) << SumOfAmounts(result) << " != " << sum;
    int parts = 0;
    QDate minDate, maxDate;
    for (const auto& T : result.Transactions) {
        if (T->SplitPart()) {
            ++parts;
            EXPECT_EQ(T->AmountIn(), 0);
            EXPECT_EQ(T->AmountOut(), 0);
            continue;
        }
        if (!minDate.isValid() || T->Date() < minDate)
            minDate = T->Date();
        if (!maxDate.isValid() || T->Date() > maxDate)
            maxDate = T->Date();
    }
    EXPECT_EQ(parts, over.SplitParts);
    if (!first.isEmpty()) {
        EXPECT_EQ(minDate.toString(Qt::ISODate), first);
        EXPECT_EQ(maxDate.toString(Qt::ISODate), last);
    }
    if (count > 0 && !result.Transactions.empty() && (file.startsWith(u"ofx/") || !fitid.isEmpty())) {
        EXPECT_EQ(result.Transactions.front()->Reference(), fitid);
    }
    if (count == 0) {
        EXPECT_FALSE(result.Problems.isEmpty()) << "an unusable file must say why";
    }
    // Transactions the oracle lists without a date are left out and reported with their line.
    if (rows.size() == 1 && rows[0].Count > 0 && rows[0].FirstDate.isEmpty()) {
        EXPECT_EQ(std::count_if(result.Problems.cbegin(), result.Problems.cend(),
                                [](const TImportProblem& p) { return p.RowLeftOut && p.Line > 0; }),
                  rows[0].Count);
    }

    // Statement by statement where the file names its accounts (OFX account numbers, QIF account
    // blocks): the accounts that received transactions, in file order.
    const bool perAccount =
        file.startsWith(u"ofx/")
            ? !over.Count.has_value()
            : std::any_of(rows.begin(), rows.end(), [](const TExpectedRow& r) { return !r.AccountId.isEmpty(); }) &&
                  file.startsWith(u"qif/");
    if (perAccount) {
        QList<TExpectedRow> withTransactions;
        for (const TExpectedRow& row : rows)
            if (row.Count > 0)
                withTransactions.append(row);
        const QList<TParsedAccountPtr> accounts = result.Accounts();
        ASSERT_EQ(accounts.size(), withTransactions.size());
        for (qsizetype i = 0; i < accounts.size(); ++i) {
            const TParsedAccount& account = *accounts[i];
            const QString id = file.startsWith(u"qif/") ? account.AccountName : account.AccountID;
            EXPECT_EQ(id, withTransactions[i].AccountId);
            int n = 0;
            double s = 0;
            for (TParsedTransaction* T : account.Transactions()) {
                if (T->SplitPart())
                    continue;
                ++n;
                s += T->Amount();
            }
            EXPECT_EQ(n, withTransactions[i].Count) << id.toStdString();
            EXPECT_TRUE(SameMoney(s, withTransactions[i].Sum)) << id.toStdString() << ": " << s;
        }
    }
}

std::vector<QString> CorpusFiles() {
    std::vector<QString> files;
    for (const QString& file : LoadOracle().keys())
        files.push_back(file);
    return files;
}

std::string FileTestName(const ::testing::TestParamInfo<QString>& info) {
    std::string name;
    for (const QChar c : info.param)
        name += c.isLetterOrNumber() ? static_cast<char>(c.toLatin1()) : '_';
    return name;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusTest);
INSTANTIATE_TEST_SUITE_P(Statements, CorpusTest, ::testing::ValuesIn(CorpusFiles()), FileTestName);

// The extensions the import offers lead to the reader of the file's kind.
TEST(CorpusDispatch, ExtensionPicksTheReader) {
    const struct {
        const char* file;
        TStatementKind kind;
    } cases[] = {
        {"a.qif", skQIF}, {"A.QIF", skQIF}, {"a.ofx", skOFX},     {"a.qfx", skOFX},     {"a.ofc", skOFX},
        {"a.QBO", skOFX}, {"a.csv", skCSV}, {"a.txt", skUnknown}, {"noext", skUnknown}, {"a.xml", skUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatementKindForFile(QString::fromLatin1(c.file)), c.kind) << c.file;
}

TEST(CorpusDispatch, ReadsByContentNotByExtension) {
    SKIP_WITHOUT_CORPUS();
    TImportContext context;
    const TImportResult qfx =
        ReadStatementFile(CorpusDir() + QStringLiteral("/ofx/ofxparse__chase_cc.qfx"), context, {});
    EXPECT_TRUE(qfx.Ok);
    EXPECT_EQ(qfx.Transactions.size(), 1u);
    const TImportResult other =
        ReadStatementFile(CorpusDir() + QStringLiteral("/ofx/libofx__example-listing1.xml"), context, {});
    EXPECT_FALSE(other.Ok);
    EXPECT_FALSE(other.Error.isEmpty());
}

} // namespace
