/*
 * Tests TQIFParser on lists of QIF lines, together with its functions that write QIF. Read passes
 * the lines to ParseStrings with a fixed path and a TRecorder. The recorder's callbacks log each
 * load mode reported, count viewed transactions and resets, and can cancel the parse at a chosen
 * line. Results are checked through the transactions, problems, restart count and cancelled flag
 * of the TImportResult.
 */
#include "import_test_util.h"

#include "import/qif_parser.h"

#include <gtest/gtest.h>

using namespace import_test;

namespace {

// lines counts the callbacks made with mode 1. stopAtLine cancels when that count reaches it, and
// with -1 the count never matches.
struct TRecorder {
    QList<int> loadModes;
    int resets = 0;
    int viewed = 0;
    int stopAtLine = -1;
    int lines = 0;
    // The lambdas capture this, so the recorder must outlive the parse. The first callback
    // returning false is what cancels the parse.
    TReaderCallbacks Callbacks() {
        return {[this](int mode, int) {
                    loadModes.append(mode);
                    if (mode == 1 && ++lines == stopAtLine)
                        return false;
                    return true;
                },
                [this](const TParsedTransactionPtr&) { ++viewed; }, [this] { ++resets; }};
    }
};

// When no recorder is passed, a local one takes its place. The path is a full path, but
// transactions report only its file name.
TImportResult Read(const QStringList& lines, const QString& format, TImportContext& context, TRecorder* recorder = nullptr) {
    TRecorder local;
    TRecorder& r = recorder ? *recorder : local;
    return TQIFParser::ParseStrings(lines, QStringLiteral("/home/u/statement.qif"), context, format, r.Callbacks());
}

// "T-12.50" becomes 12.5 out and nothing in. The reference "8812" is taken from the memo. Rows
// count from 1, and the running balance after one record is -12.5.
TEST(QIFParser, BankRecord) {
    TImportContext context;
    const auto result = Read({"!Type:Bank", "D03/04/2011", "T-12.50", "PShop", "MREF: 8812", "^"}, "m/d/y", context);
    ASSERT_EQ(result.Transactions.size(), 1u);
    const auto& T = *result.Transactions[0];
    EXPECT_EQ(T.Date(), QDate(2011, 3, 4));
    EXPECT_EQ(T.AmountOut(), 12.5);
    EXPECT_EQ(T.AmountIn(), 0);
    EXPECT_EQ(T.Payee(), QStringLiteral("Shop"));
    EXPECT_EQ(T.Memo(), QStringLiteral("REF: 8812"));
    EXPECT_EQ(T.Reference(), QStringLiteral("8812"));
    EXPECT_EQ(T.Row(), 1);
    EXPECT_EQ(T.AccountRawType(), QStringLiteral("Bank"));
    EXPECT_EQ(T.AccountType(), atBank);
    EXPECT_EQ(T.FileName(), QStringLiteral("statement.qif"));
    EXPECT_EQ(T.Balance(), -12.5);
}

// 25 cannot be a month in m/d/y, so the reader resets once and reads the file again in another
// order. The record is reported as viewed only in the second pass, and modes 0 and 2 are each
// reported once, first and last.
TEST(QIFParser, AnotherDateOrderRestartsOnce) {
    TImportContext context;
    TRecorder recorder;
    const auto result = Read({"!Type:Bank", "D25/04/2011", "T-12.50", "^"}, "m/d/y", context, &recorder);
    EXPECT_EQ(recorder.resets, 1);
    EXPECT_EQ(recorder.viewed, 1); // only in the second pass
    ASSERT_EQ(result.Transactions.size(), 1u);
    EXPECT_EQ(result.Transactions[0]->Date(), QDate(2011, 4, 25));
    EXPECT_EQ(result.Restarts, 1);
    EXPECT_EQ(recorder.loadModes.first(), 0);
    EXPECT_EQ(recorder.loadModes.last(), 2);
    EXPECT_EQ(recorder.loadModes.count(0), 1);
    EXPECT_EQ(recorder.loadModes.count(2), 1);
}

TEST(QIFParser, AtMostTwoRestarts) {
    // Each date forces another order; after two restarts the reader keeps going.
    TImportContext context;
    TRecorder recorder;
    // 25/04 rules out m/d/y, 2011/04/26 then rules out the order chosen next, and 04/27 would
    // force yet another order. The cap of two restarts keeps all three records.
    const auto result = Read({"!Type:Bank", "D25/04/2011", "T1", "^", "D2011/04/26", "T2", "^", "D04/27/2011", "T3", "^"},
                             "m/d/y", context, &recorder);
    EXPECT_EQ(recorder.resets, 2);
    EXPECT_EQ(result.Transactions.size(), 3u);
}

// A record that yields no transaction must come with a reported problem. The cases show that
// lower-case tags are skipped, that records need a "!Type" header, that memorized lists are
// skipped, that an empty record is dropped, that a record still ends at the end of the file, that
// AutoSwitch ends the section, and that surrounding quotes are taken off a line.
TEST(QIFParser, HeadersTagsAndSections) {
    const struct {
        const char* name;
        QStringList lines;
        int count;
    } cases[] = {
        {"lower-case tags are ignored", {"!type:bank", "d03/04/2011", "PShop", "^"}, 1},
        {"lower-case tags only", {"!type:bank", "d03/04/2011", "^"}, 0},
        {"memorized list skipped", {"!Type:Memorized", "PShop", "T1", "^", "!Type:Bank", "PMine", "T2", "^"}, 1},
        {"no header", {"D03/04/2011", "T1", "^"}, 0},
        {"empty record dropped", {"!Type:Bank", "^", "PShop", "^"}, 1},
        {"record ends at end of file", {"!Type:CCard", "PShop", "T-3"}, 1},
        {"autoswitch leaves the section", {"!Type:Bank", "PShop", "^", "!Option:AutoSwitch", "PNot", "^"}, 1},
        {"quoted line", {"!Type:Bank", "\"D03/04/2011\"", "^"}, 1},
    };
    for (const auto& c : cases) {
        TImportContext context;
        const auto result = Read(c.lines, "m/d/y", context);
        EXPECT_EQ(static_cast<int>(result.Transactions.size()), c.count) << c.name;
        if (c.count == 0) {
            EXPECT_FALSE(result.Problems.isEmpty()) << c.name;
        }
    }
    TImportContext context;
    // The quoted date line still yields its date.
    const auto quoted = Read({"!Type:Bank", "\"D03/04/2011\"", "^"}, "m/d/y", context);
    EXPECT_EQ(quoted.Transactions[0]->Date(), QDate(2011, 3, 4));
}

// S, E and $ lines add split parts after the whole record. Each part takes the payee and date of
// the whole, keeps its own category, memo and split amount, and has no in or out amount.
TEST(QIFParser, SplitGivesTheWholeAndItsParts) {
    TImportContext context;
    const auto result = Read({"!Type:Bank", "D03/04/2011", "PShop", "T-100.00", "LGroceries", "SFood", "EBread", "$-60.00",
                              "SHome", "$-40.00", "^"},
                             "m/d/y", context);
    ASSERT_EQ(result.Transactions.size(), 3u);
    const auto& whole = *result.Transactions[0];
    EXPECT_TRUE(whole.SplitParent());
    EXPECT_EQ(whole.AmountOut(), 100);
    EXPECT_EQ(whole.RawCategory(), QStringLiteral("Groceries"));
    const struct {
        const char* category;
        double amount;
        const char* memo;
    } parts[] = {{"Food", -60, "Bread"}, {"Home", -40, ""}};
    for (int i = 0; i < 2; ++i) {
        const auto& part = *result.Transactions[i + 1];
        EXPECT_TRUE(part.SplitPart());
        EXPECT_EQ(part.RawCategory(), QString::fromLatin1(parts[i].category));
        EXPECT_EQ(part.SplitAmount(), parts[i].amount);
        EXPECT_EQ(part.Memo(), QString::fromLatin1(parts[i].memo));
        EXPECT_EQ(part.AmountIn(), 0);
        EXPECT_EQ(part.AmountOut(), 0);
        EXPECT_EQ(part.Payee(), QStringLiteral("Shop"));
        EXPECT_EQ(part.Date(), QDate(2011, 3, 4));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(result.Transactions[i]->Row(), i + 1);
    EXPECT_EQ(whole.Account()->Balance, -100); // the whole counts once toward the balance
}

// In the account block, N gives the name and T the type. The type text also becomes AccountID
// here, which gives the label "Checking (Bank)".
TEST(QIFParser, AccountBlockNamesTheAccount) {
    TImportContext context;
    const auto result = Read({"!Account", "NChecking", "TBank", "^", "!Type:Bank", "PShop", "T1", "^"}, "m/d/y", context);
    ASSERT_EQ(result.Transactions.size(), 1u);
    const TParsedAccount& account = *result.Transactions[0]->Account();
    EXPECT_EQ(account.AccountName, QStringLiteral("Checking"));
    EXPECT_EQ(account.AccountID, QStringLiteral("Bank"));
    EXPECT_EQ(account.AccountLabel(), QStringLiteral("Checking (Bank)"));
    EXPECT_EQ(account.AccountRawType, QStringLiteral("Bank"));
    EXPECT_EQ(account.AccountType, atBank);
}

TEST(QIFParser, InvestmentRecord) {
    TImportContext context;
    const auto result = Read({"!Type:Invst", "D8/25/93", "NBuyX", "Yibm4", "I11.030", "Q9.066", "O1.5", "T1,000.00",
                              "L[CHECKING]", "$100.00", "A1 Main St", "AFlat 2", "CX", "^"},
                             "m/d/y", context);
    ASSERT_EQ(result.Transactions.size(), 1u);
    const auto& T = *result.Transactions[0];
    EXPECT_EQ(T.Date(), QDate(1993, 8, 25));
    EXPECT_EQ(T.InvestmentAction(), QStringLiteral("BuyX"));
    EXPECT_EQ(T.CheckNum(), QString());
    EXPECT_EQ(T.SecurityName(), QStringLiteral("ibm4"));
    EXPECT_DOUBLE_EQ(T.Price(), 11.03);
    EXPECT_DOUBLE_EQ(T.Quantity(), 9.066);
    EXPECT_DOUBLE_EQ(T.Commission(), 1.5);
    EXPECT_EQ(T.AmountIn(), 1000);
    EXPECT_EQ(T.AmountTransferred(), 100);
    EXPECT_EQ(T.Address(), QStringLiteral("1 Main StFlat 2"));
    EXPECT_EQ(T.Cleared(), QStringLiteral("X"));
    EXPECT_EQ(T.AccountType(), atInvestment);
}

// The parse is cancelled at the sixth callback with mode 1. Only A and B come back as finished
// records, and the last mode reported is still 2.
TEST(QIFParser, CancelKeepsWhatWasCompleted) {
    TImportContext context;
    TRecorder recorder;
    recorder.stopAtLine = 6;
    const auto result = Read({"!Type:Bank", "PA", "^", "PB", "^", "PC", "^"}, "m/d/y", context, &recorder);
    EXPECT_TRUE(result.Cancelled);
    ASSERT_EQ(result.Transactions.size(), 2u);
    EXPECT_EQ(result.Transactions[1]->Payee(), QStringLiteral("B"));
    EXPECT_EQ(recorder.loadModes.last(), 2);
}

// TransactionToQIF writes its fields in a fixed order, D, M, P, N, T, L and then "^", with the
// date in the given format. QIFAccountInfo writes the account block with the given type and name,
// and with true it adds the "!TYPE:" line.
TEST(QIFParser, WriterRoundTrip) {
    TImportContext context;
    const auto read = Read({"!Type:Bank", "D03/04/2011", "T-12.50", "PShop", "MGroceries", "N101", "LFood", "^"}, "m/d/y",
                           context);
    ASSERT_EQ(read.Transactions.size(), 1u);
    const QStringList lines = TQIFParser::TransactionToQIF(*read.Transactions[0], QStringLiteral("MM/dd/yyyy"));
    EXPECT_EQ(lines, (QStringList{"D03/04/2011", "MGroceries", "PShop", "N101", "T-12.50", "LFood", "^"}));
    const QStringList header = TQIFParser::QIFAccountInfo(*read.Transactions[0]->Account(), QStringLiteral("BANK"),
                                                          QStringLiteral("Imported"), true);
    EXPECT_EQ(header, (QStringList{"!ACCOUNT", "NImported", "TBANK", "^", "!TYPE:BANK"}));
}

} // namespace
