// Reading a statement without keeping its transactions (TReaderCallbacks::KeepTransactions false):
// every reader hands on the same transactions as when it keeps them, keeps none itself, and says
// the same about the file.

#include "import_test_util.h"

#include "import/csv_reader.h"
#include "import/ofx_parser.h"
#include "import/qif_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace import_test;

namespace {

// One statement to read: a label for SCOPED_TRACE, a file name whose extension alone picks the
// reader in ReadBytes, the raw bytes, and how many transactions either way of reading must hand
// on.
struct Source {
    const char* name;
    const char* file;
    QByteArray bytes;
    int expected; // transactions handed on
};

// Chooses the reader by the extension of s.file. A .qif goes to the QIF parser with month-first
// dates, .ofx to the OFX parser, and anything else to the CSV reader. The CSV columns set here
// (date 0, amount 1, description 2, reference 3) match the header of every CSV source. Both tests
// read through this one function, so the kept and streamed results differ only in the callbacks
// passed.
TImportResult ReadBytes(const Source& s, TImportContext& context, const TReaderCallbacks& callbacks) {
    const QString file = QString::fromLatin1(s.file);
    if (file.endsWith(QLatin1String(".qif")))
        return TQIFParser::ParseBytes(s.bytes, file, context, QStringLiteral("m/d/y"), callbacks);
    if (file.endsWith(QLatin1String(".ofx")))
        return TOFXParser::ParseBytes(s.bytes, file, context, callbacks);
    TImportOptions options;
    options.Separator = u',';
    options.Columns.DateField = 0;
    options.Columns.AmountInField = 1;
    options.Columns.Description1Field = 2;
    options.Columns.ReferenceField = 3;
    return TCSVReader::ParseBytes(s.bytes, file, context, options, callbacks);
}

// What the import takes from a transaction, as text.
QString Describe(const TParsedTransaction& T) {
    // Three-argument arg fills %4 to %6 with notes, reference and account name. A difference in
    // any listed field between the kept and streamed reads therefore shows up as unequal strings.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(T.Row())
        .arg(T.Date().toString(Qt::ISODate))
        .arg(T.Amount())
        .arg(T.Notes(), T.Reference(), T.AccountName())
        .arg(T.AccountType())
        .arg(T.FileName());
}

// Turns the problems into "line: message" strings, so the problems of two reads compare with one
// EXPECT_EQ.
QStringList Problems(const TImportResult& result) {
    QStringList list;
    for (const TImportProblem& p : result.Problems)
        list << QStringLiteral("%1: %2").arg(p.Line).arg(p.Message);
    return list;
}

// Two STMTTRNRS blocks: account 11 with two STMTTRN and account 22 with one, which gives 3
// transactions. The second test relies on the many elements that follow the first STMTTRN.
const QByteArray kOfx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                        "<CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>11<ACCTTYPE>CHECKING</BANKACCTFROM>"
                        "<BANKTRANLIST>"
                        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-12.50<FITID>A1<NAME>Shop</STMTTRN>"
                        "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240302<TRNAMT>100<FITID>A2<NAME>Boss</STMTTRN>"
                        "</BANKTRANLIST><LEDGERBAL><BALAMT>50<DTASOF>20240303</LEDGERBAL></STMTRS></STMTTRNRS>"
                        "<STMTTRNRS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>22<ACCTTYPE>SAVINGS"
                        "</BANKACCTFROM><BANKTRANLIST>"
                        "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240305<TRNAMT>5<FITID>B1<NAME>Interest</STMTTRN>"
                        "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// 4 for the split is its two S parts beside the two records. A 25 in the day place can only be
// read day first, which forces a restart; the first test matches that against kept.Restarts. The
// last CSV checks a read that hands on nothing.
const Source kSources[] = {
    {"QIF with a split", "s.qif",
     "!Type:Bank\nD03/01/2024\nT-12.50\nPShop\nMCard:R1\n^\nD03/02/2024\nT-30\nPMarket\nSFood\n$-20\nSHome\n$-10\n^\n",
     4},
    {"QIF whose dates turn out day first", "s.qif", "!Type:Bank\nD03/01/2024\nT-1\nPA\n^\nD25/01/2024\nT-2\nPB\n^\n",
     2},
    {"OFX of two accounts", "s.ofx", kOfx, 3},
    {"CSV", "s.csv", "Date,Amount,Payee,Ref\n03/01/2024,-12.50,Shop,R1\n03/02/2024,100,Boss,R2\n", 2},
    {"CSV whose dates turn out day first", "s.csv", "Date,Amount,Payee,Ref\n03/01/2024,-1,A,\n25/01/2024,-2,B,\n", 2},
    {"CSV without a transaction", "s.csv", "Date,Amount,Payee,Ref\n", 0},
};

} // namespace

TEST(StreamingRead, EveryReaderHandsOnTheSameTransactionsAndKeepsNone) {
    for (const Source& s : kSources) {
        SCOPED_TRACE(s.name);
        TImportContext keptContext;
        // Empty callbacks keep the transactions; their descriptions are what the streamed read
        // must reproduce, in the same order.
        const TImportResult kept = ReadBytes(s, keptContext, {});
        QStringList keptRows;
        for (const TParsedTransactionPtr& T : kept.Transactions)
            keptRows << Describe(*T);
        // An ASSERT in this loop returns from the whole test, so the sources after a failing one
        // are not read.
        ASSERT_EQ(keptRows.size(), s.expected);

        // Described as they come; what arrived before a restart of the reading is void.
        QStringList streamed;
        // Weak pointers, so the test itself never keeps a transaction alive; once the read
        // returns, an expired pointer shows the reader let it go.
        std::vector<std::weak_ptr<TParsedTransaction>> handed;
        int resets = 0;
        TReaderCallbacks callbacks;
        callbacks.KeepTransactions = false;
        callbacks.ViewCallback = [&](const TParsedTransactionPtr& T) {
            streamed << Describe(*T);
            handed.push_back(T);
        };
        // Everything described before a restart is dropped, so streamed ends up with only the
        // final pass.
        callbacks.ResetCallback = [&] {
            streamed.clear();
            ++resets;
        };
        TImportContext context;
        const TImportResult result = ReadBytes(s, context, callbacks);
        EXPECT_TRUE(result.Ok);
        // With KeepTransactions false the result must hold no transactions, while Ok and the
        // problems stay the same as in the kept read.
        EXPECT_TRUE(result.Transactions.empty());
        EXPECT_EQ(streamed, keptRows);
        EXPECT_EQ(resets, kept.Restarts);
        EXPECT_EQ(Problems(result), Problems(kept));
        // The reader keeps none of them alive (the parts of a split stay with their parent).
        for (const auto& T : handed)
            EXPECT_TRUE(T.expired() || T.lock()->SplitPart());
    }
}

TEST(StreamingRead, OfxTransactionsComeAsTheyAreCompletedNotAtTheEnd) {
    // The progress callback runs before every element of the file: a transaction that arrives
    // while more of the file is still to come was handed on before the reader reached the end.
    for (const bool keep : {true, false}) {
        // Stays -1 until the first transaction arrives, is set to 0 then, and from there counts
        // progress calls.
        int progressAfterFirst = -1;
        bool seen = false;
        TReaderCallbacks callbacks;
        callbacks.KeepTransactions = keep;
        // Only mode 1 calls are counted, and only once a transaction has been seen; every call
        // returns true.
        callbacks.LoadCallback = [&](int mode, int) {
            if (mode == 1 && seen)
                ++progressAfterFirst;
            return true;
        };
        callbacks.ViewCallback = [&](const TParsedTransactionPtr&) {
            if (!seen)
                progressAfterFirst = 0;
            seen = true;
        };
        TImportContext context;
        TOFXParser::ParseBytes(kOfx, QStringLiteral("s.ofx"), context, callbacks);
        // A kept read hands everything on after the last element, so no progress follows. A
        // streaming read hands on the first STMTTRN while more than ten elements of kOfx remain.
        if (keep)
            EXPECT_EQ(progressAfterFirst, 0) << "kept transactions come once the file is read";
        else
            EXPECT_GT(progressAfterFirst, 10);
    }
}
