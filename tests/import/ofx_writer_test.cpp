/*
 * Round-trip tests for TOFXParser's writing side. Statements assembled by the Add methods from
 * TParsedTransaction objects are parsed back and compared field by field. This is done for each
 * account type, both as UTF-8 lines and as Windows-1252 bytes. Further tests pin down single
 * transaction lines, value escaping, the header block, and the static defaults used when an
 * account lacks data. The defaults and the payee/description switch are process-wide state, so
 * each test that changes them sets them back.
 */
#include "import_test_util.h"

#include "import/ofx_parser.h"

#include <gtest/gtest.h>

using namespace import_test;

namespace {

// in and out are separate non-negative amounts; a row sets at most one of them, or neither.
struct TCase {
    const char* name;
    QDate date;
    double in, out;
    QString payee, memo, reference, checkNum;
};

const QList<TCase>& Cases() {
    // The list is built once and reused by index, so entry i is row i + 1 when read back. Rows
    // probe escaping (ampersand, markup, quotes), non-ASCII text, a check number, an empty payee
    // and memo, a missing reference and a zero amount.
    static const QList<TCase> cases = {
        {"plain debit", QDate(2011, 3, 4), 0, 12.5, QStringLiteral("Shop"), QStringLiteral("Groceries"),
         QStringLiteral("9001"), QString()},
        {"credit", QDate(2011, 3, 5), 1500, 0, QStringLiteral("Payroll ACME Corp"), QStringLiteral("Salary"),
         QStringLiteral("9002"), QString()},
        {"ampersand", QDate(2011, 3, 6), 0, 49.99, QStringLiteral("AT&T"), QStringLiteral("Phone & internet"),
         QStringLiteral("A&B-1"), QString()},
        {"markup characters", QDate(2011, 3, 7), 0, 3, QStringLiteral("<b>Bold</b> > less"),
         QStringLiteral("a < b & c > d"), QStringLiteral("<9003>"), QString()},
        {"quotes", QDate(2011, 3, 8), 0, 7.25, QStringLiteral("O'Brien's \"Pub\""), QStringLiteral("'single'"),
         QStringLiteral("9004"), QString()},
        {"umlauts and euro", QDate(2011, 3, 9), 0, 12.5, QStringLiteral("Müller Drogerie"),
         QStringLiteral("Größe 12,50 € bezahlt"), QStringLiteral("9005"), QString()},
        {"check", QDate(2011, 3, 10), 0, 800, QStringLiteral("Landlord"), QStringLiteral("Rent"),
         QStringLiteral("9006"), QStringLiteral("1042")},
        {"no payee, no memo", QDate(2011, 3, 11), 0, 2, QString(), QString(), QStringLiteral("9007"), QString()},
        {"no reference", QDate(2011, 12, 31), 0.01, 0, QStringLiteral("Interest"), QString(), QString(), QString()},
        {"zero amount", QDate(2012, 1, 1), 0, 0, QStringLiteral("Fee waived"), QString(), QStringLiteral("9009"),
         QString()},
    };
    return cases;
}

// The header declares Windows-1252; this is what a caller honouring it would save.
QByteArray ToWindows1252(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        if (c == QChar(0x20AC))
            out += '\x80';
        else if (c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() < 0x100))
            out += static_cast<char>(c.unicode());
        else
            out += '?';
    }
    return out;
}

// Writes each block in nesting order: headers from the outside in, one transaction block per
// transaction, then footers from the inside out.
QStringList WriteStatement(const TParsedAccount& account, const std::vector<TParsedTransactionPtr>& transactions) {
    QStringList lines;
    TOFXParser::AddOFXHeader(lines, QStringLiteral("3000"));
    TOFXParser::AddAccountTypeHeader(lines, account);
    TOFXParser::AddAccountHeader(lines, account);
    for (const auto& T : transactions)
        TOFXParser::AddTransaction(lines, *T);
    TOFXParser::AddAccountFooter(lines, account);
    TOFXParser::AddAccountTypeFooter(lines, account);
    TOFXParser::AddOFXFooter(lines);
    return lines;
}

// Savings, credit line and no type all read back as a bank account, with the written ACCTTYPE as
// the account name. An investment account keeps its type but is named CHECKING. A credit card
// statement reads back with no account name and no bank ID.
TEST(OFXWriter, WrittenStatementsReadBackToTheSameTransactions) {
    const struct {
        quint8 type;
        quint8 readType;
        const char* rawType;
        const char* acctType; // the account name read back
    } kinds[] = {{atBank, atBank, "Bank", "CHECKING"},
                 {atSavings, atBank, "Bank", "SAVINGS"},
                 {atCreditLine, atBank, "Bank", "CREDITLINE"},
                 {atNone, atBank, "Bank", "CHECKING"},
                 {atCreditCard, atCreditCard, "Credit Card", ""},
                 {atInvestment, atInvestment, "Investment", "CHECKING"}};
    for (const auto& kind : kinds) {
        for (const bool cp1252 : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "account type " << int(kind.type) << (cp1252 ? ", Windows-1252" : ", UTF-8"));
            TImportContext source;
            auto account = source.CreateAccount(QStringLiteral("out.ofx"));
            account->AccountType = kind.type;
            account->AccountName = QStringLiteral("Joint & Co");
            account->AccountID = QStringLiteral("12345");
            account->Currency = QStringLiteral("EUR");
            account->Balance = 1234.56;
            std::vector<TParsedTransactionPtr> written;
            int row = 0;
            for (const TCase& c : Cases()) {
                // Each transaction is tied to the account whose header and footer are written
                // around it.
                auto T = TParsedTransaction::Create(account);
                T->SetRow(++row);
                T->SetDate(c.date);
                T->SetAmountIn(c.in);
                T->SetAmountOut(c.out);
                T->SetPayee(c.payee);
                T->SetMemo(c.memo);
                T->SetReference(c.reference);
                T->SetCheckNum(c.checkNum);
                written.push_back(T);
            }
            // The UTF-8 path hands the lines to ParseStrings. The Windows-1252 path encodes the
            // whole text and goes through ParseBytes, which has to decode it according to the
            // charset the header declares for the fields to match.
            const QString text = WriteStatement(*account, written).join(u'\n');
            TImportContext target;
            const QString fileName = QStringLiteral("/tmp/back.ofx");
            const TImportResult read = cp1252 ? TOFXParser::ParseBytes(ToWindows1252(text), fileName, target)
                                              : TOFXParser::ParseStrings(text.split(u'\n'), fileName, target);
            ASSERT_TRUE(read.Ok) << read.Error.toStdString();
            // Written output must read back without a single reported problem.
            EXPECT_TRUE(read.Problems.isEmpty()) << ProblemsText(read).toStdString();
            ASSERT_EQ(read.Transactions.size(), written.size());
            for (std::size_t i = 0; i < written.size(); ++i) {
                const TCase& c = Cases()[static_cast<qsizetype>(i)];
                const TParsedTransaction& T = *read.Transactions[i];
                SCOPED_TRACE(c.name);
                EXPECT_EQ(T.Row(), static_cast<int>(i) + 1);
                EXPECT_EQ(T.Date(), c.date);
                EXPECT_EQ(T.AmountIn(), c.in);
                EXPECT_EQ(T.AmountOut(), c.out);
                EXPECT_EQ(T.Payee(), c.payee);
                EXPECT_EQ(T.Memo(), c.memo);
                EXPECT_EQ(T.CheckNum(), c.checkNum);
                // A transaction with no reference is expected to get its date, six zeros and its
                // row number. The "no reference" row is index 8, dated 2011-12-31, so its FITID is
                // 20111231000000 followed by 9.
                EXPECT_EQ(T.Reference(), c.reference.isEmpty() ? c.date.toString(QStringLiteral("yyyyMMdd")) +
                                                                     QStringLiteral("000000") + QString::number(i + 1)
                                                               : c.reference);
                // Any incoming amount makes CREDIT. Otherwise a check number makes CHECK and
                // everything else DEBIT, including the zero-amount row.
                EXPECT_EQ(T.TransType(),
                          c.in > 0 ? QStringLiteral("CREDIT")
                                   : (c.checkNum.isEmpty() ? QStringLiteral("DEBIT") : QStringLiteral("CHECK")));
            }
            const TParsedAccount& back = *read.Transactions.front()->Account();
            EXPECT_EQ(back.AccountType, kind.readType);
            EXPECT_EQ(back.AccountRawType, QString::fromUtf8(kind.rawType));
            EXPECT_EQ(back.AccountName, QString::fromUtf8(kind.acctType));
            // The name and number are written together as one label and read back that way.
            EXPECT_EQ(back.AccountID, QStringLiteral("Joint & Co (12345)")); // the label is what is written
            EXPECT_EQ(back.BankID, kind.type == atCreditCard ? QString() : QStringLiteral("1"));
            EXPECT_EQ(back.Currency, QStringLiteral("EUR"));
            // The balance passes through two-decimal text, so it is compared within a tolerance.
            EXPECT_TRUE(SameMoney(back.Balance, 1234.56));
            // The account's date range spans the earliest and latest written transactions.
            EXPECT_EQ(back.MinDate(), QDate(2011, 3, 4));
            EXPECT_EQ(back.MaxDate(), QDate(2012, 1, 1));
        }
    }
}

// Exact lines for one outgoing transaction, then the same transaction with payee and memo swapped.
TEST(OFXWriter, TransactionLines) {
    TParsedTransaction T;
    T.SetDate(QDate(2011, 3, 4));
    T.SetAmountOut(12.5);
    T.SetPayee(QStringLiteral("AT&T"));
    T.SetMemo(QStringLiteral("line one\r\nline two\nthree"));
    T.SetReference(QStringLiteral("9001"));
    QStringList lines;
    TOFXParser::AddTransaction(lines, T);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("<STMTTRN>"));
    EXPECT_EQ(lines[1], QStringLiteral("<TRNTYPE>DEBIT"));
    // Only the date, the time and the opening bracket are fixed here; what follows is not checked.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("<DTPOSTED>20110304000000.000["))) << lines[2].toStdString();
    // Outgoing amounts are written negative with two decimals.
    EXPECT_EQ(lines[3], QStringLiteral("<TRNAMT>-12.50"));
    EXPECT_EQ(lines[4], QStringLiteral("<FITID>9001"));
    EXPECT_EQ(lines[5], QStringLiteral("<NAME>AT&amp;T"));
    EXPECT_EQ(lines[6], QStringLiteral("<MEMO>line one line two three")); // a value may not span lines
    EXPECT_EQ(lines[7], QStringLiteral("</STMTTRN>"));
    lines.clear();

    // The switch is global. The test first requires it to be off by default and turns it off again
    // right after writing, so NAME takes the memo and MEMO takes the payee only for this one call.
    ASSERT_FALSE(TOFXParser::GetSwitchPayeeDescription());
    TOFXParser::SetSwitchPayeeDescription(true);
    TOFXParser::AddTransaction(lines, T);
    TOFXParser::SetSwitchPayeeDescription(false);
    EXPECT_TRUE(lines.contains(QStringLiteral("<NAME>line one line two three")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<MEMO>AT&amp;T")));
}

// An empty value writes no line at all. The five markup characters become entities, and non-ASCII
// text is left as it is.
TEST(OFXWriter, ItemsEscapeAndSkipEmptyValues) {
    const struct {
        QString value;
        QStringList lines;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("plain"), {QStringLiteral("<NAME>plain")}},
        {QStringLiteral("a&b<c>d\"e'f"), {QStringLiteral("<NAME>a&amp;b&lt;c&gt;d&quot;e&#39;f")}},
        {QStringLiteral("Müller €"), {QStringLiteral("<NAME>Müller €")}},
    };
    for (const auto& c : cases) {
        QStringList lines;
        TOFXParser::TransactionItemToOFX(lines, QStringLiteral("<NAME>"), c.value);
        EXPECT_EQ(lines, c.lines) << c.value.toStdString();
    }
}

// With no argument the header is 22 lines: nine KEY:VALUE lines and a blank line, then the sign-on
// block opened by <OFX>, stamped with today's date and closed by </SIGNONMSGSRSV1>.
TEST(OFXWriter, HeaderDefaultsAndAnAccountWithoutAnything) {
    QStringList header;
    TOFXParser::AddOFXHeader(header);
    ASSERT_EQ(header.size(), 22);
    EXPECT_EQ(header.mid(0, 10), (QStringList{QStringLiteral("OFXHEADER:100"), QStringLiteral("DATA:OFXSGML"),
                                              QStringLiteral("VERSION:102"), QStringLiteral("SECURITY:TYPE1"),
                                              QStringLiteral("ENCODING:USASCII"), QStringLiteral("CHARSET:1252"),
                                              QStringLiteral("COMPRESSION:NONE"), QStringLiteral("OLDFILEUID:NONE"),
                                              QStringLiteral("NEWFILEUID:NONE"), QString()}));
    EXPECT_EQ(header[10], QStringLiteral("<OFX>"));
    EXPECT_TRUE(header[18].startsWith(QStringLiteral("<DTSERVER>") + QDate::currentDate().toString(u"yyyyMMdd")));
    EXPECT_EQ(header.last(), QStringLiteral("</SIGNONMSGSRSV1>"));

    EXPECT_EQ(TOFXParser::GetDefaultAccountID(), QStringLiteral("1"));
    EXPECT_EQ(TOFXParser::GetDefaultBankID(), QStringLiteral("1"));
    EXPECT_EQ(TOFXParser::GetDefaultCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(TOFXParser::GetDefaultAccountType(), QStringLiteral("CHECKING"));
    // Each default is changed, used for one account and restored before any expectation is
    // checked, so a failing check cannot leave the changed values to later tests.
    TOFXParser::SetDefaultAccountID(QStringLiteral("77"));
    TOFXParser::SetDefaultBankID(QStringLiteral("B&Q"));
    TOFXParser::SetDefaultCurrency(QStringLiteral("CHF"));
    TOFXParser::SetDefaultAccountType(QStringLiteral("MONEYMRKT"));

    // An account with no name, number, currency or transactions takes every default.
    TParsedAccount empty(QStringLiteral("e.ofx"));
    QStringList lines;
    TOFXParser::AddAccountHeader(lines, empty);
    TOFXParser::AddAccountFooter(lines, empty);
    TOFXParser::SetDefaultAccountID(QStringLiteral("1"));
    TOFXParser::SetDefaultBankID(QStringLiteral("1"));
    TOFXParser::SetDefaultCurrency(QStringLiteral("USD"));
    TOFXParser::SetDefaultAccountType(QStringLiteral("CHECKING"));
    // Every default shows up, with the bank ID escaped like any other value and a zero balance
    // written as 0.00.
    for (const QString& expected :
         {QStringLiteral("<STMTTRNRS>"), QStringLiteral("<CURDEF>CHF"), QStringLiteral("<BANKID>B&amp;Q"),
          QStringLiteral("<ACCTID>77"), QStringLiteral("<ACCTTYPE>MONEYMRKT"), QStringLiteral("<BALAMT>0.00"),
          QStringLiteral("</STMTRS>"), QStringLiteral("</STMTTRNRS>")})
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString();
    const QString today = QDate::currentDate().toString(u"yyyyMMdd");
    // With no transactions, the TRNUID line and the DTSTART line each begin with today's date, and
    // each appears exactly once.
    EXPECT_EQ(lines.filter(QStringLiteral("<TRNUID>") + today).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("<DTSTART>") + today).size(), 1);
}

} // namespace
