/*
 * Exercises TOFXParser's reading side on OFX text built inside each test. The Read helper encodes
 * the text as UTF-8 and parses it under a fixed path, so FileName can be checked against the last
 * part of that path. The tests cover SGML, XML and line-ending variants of one statement, date
 * parsing across time zones, balances and several statements in one file, an investment buy
 * resolved against the security list, CDATA, comments, entities and the OFC form, and cancellation
 * through the progress callback.
 */
#include "import_test_util.h"

#include "import/ofx_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace import_test;

namespace {

TImportResult Read(const QString& text, TImportContext& context, const TReaderCallbacks& callbacks = {}) {
    return TOFXParser::ParseBytes(text.toUtf8(), QStringLiteral("/tmp/x/statement.ofx"), context, callbacks);
}

// SGML form: a header block, then leaf tags left unclosed. kXml carries the same single DEBIT of
// -12.50 with every element closed.
const char* kSgml = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1><STMTTRNRS><STMTRS>\n"
                    "<BANKACCTFROM><BANKID>1<ACCTID>42<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                    "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20110304\n<TRNAMT>-12.50\n<FITID>9001\n<NAME>AT&amp;T\n"
                    "</STMTTRN>\n</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
const char* kXml =
    "<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n<OFX>\n<BANKMSGSRSV1><STMTTRNRS>"
    "<STMTRS><BANKACCTFROM><BANKID>1</BANKID><ACCTID>42</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE>"
    "</BANKACCTFROM>\n<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20110304</DTPOSTED>"
    "<TRNAMT>-12.50</TRNAMT><FITID>9001</FITID><NAME>AT&amp;T</NAME></STMTTRN>\n</STMTRS>"
    "</STMTTRNRS></BANKMSGSRSV1></OFX>\n";

TEST(OFXParser, SgmlXmlAndOneLineFormsReadAlike) {
    QString oneLine = QString::fromLatin1(kXml);
    // Dropping every line break gives a statement written on one line; the SGML form is also tried
    // with CRLF and with bare CR line ends.
    oneLine.replace(u'\n', QString());
    const QString forms[] = {QString::fromLatin1(kSgml), QString::fromLatin1(kXml), oneLine,
                             QString::fromLatin1(kSgml).replace(u'\n', QStringLiteral("\r\n")),
                             QString::fromLatin1(kSgml).replace(u'\n', u'\r')};
    for (const QString& text : forms) {
        TImportContext context;
        const auto result = Read(text, context);
        SCOPED_TRACE(text.left(40).toStdString());
        ASSERT_EQ(result.Transactions.size(), 1u);
        const auto& T = *result.Transactions[0];
        EXPECT_EQ(T.Date(), QDate(2011, 3, 4));
        // A negative TRNAMT is read as a positive outgoing amount.
        EXPECT_EQ(T.AmountOut(), 12.5);
        EXPECT_EQ(T.Payee(), QStringLiteral("AT&T"));
        EXPECT_EQ(T.Reference(), QStringLiteral("9001"));
        EXPECT_EQ(T.TransType(), QStringLiteral("DEBIT"));
        EXPECT_EQ(T.Row(), 1);
        // BANKACCTFROM makes a bank account; its ACCTID becomes the account ID and its ACCTTYPE
        // the account name.
        EXPECT_EQ(T.AccountType(), atBank);
        EXPECT_EQ(T.AccountRawType(), QStringLiteral("Bank"));
        EXPECT_EQ(T.AccountID(), QStringLiteral("42"));
        EXPECT_EQ(T.AccountName(), QStringLiteral("CHECKING"));
        EXPECT_EQ(T.FileName(), QStringLiteral("statement.ofx"));
    }
}

TEST(OFXParser, DateConversion) {
    // Conversions go through local time, so TZ is set and tzset() is called to get a known zone.
    // The end of the test sets UTC again so that later tests do not inherit another zone.
    qputenv("TZ", "UTC");
    tzset();
    // Noon at offset -5 is 17:00 UTC.
    EXPECT_EQ(TOFXParser::OFXStrToDate(QStringLiteral("20110304120000.000[-5:EST]")).toUTC(),
              QDateTime(QDate(2011, 3, 4), QTime(17, 0), Qt::UTC));
    EXPECT_EQ(TOFXParser::OFXStrToDate(QStringLiteral("20110304")), QDateTime(QDate(2011, 3, 4), QTime(0, 0)));
    // Text too short for a full date gives the current date.
    EXPECT_EQ(TOFXParser::OFXStrToDate(QStringLiteral("2011")).date(), QDate::currentDate());
    EXPECT_EQ(TOFXParser::OFXDateToStrShort(QDateTime(QDate(2011, 3, 4), QTime(0, 0))), QStringLiteral("20110304[0]"));

    // Transactions keep the calendar day the bank wrote, whatever the user's zone.
    const struct {
        const char* text;
        QDate date;
    } cases[] = {{"20180913000000[-3:GMT]", QDate(2018, 9, 13)},
                 {"20200101120000[0:GMT]", QDate(2020, 1, 1)},
                 {"20110331120000.000", QDate(2011, 3, 31)},
                 {"200510291120", QDate(2005, 10, 29)},
                 {"20120231", QDate()},
                 {"201120000000", QDate()},
                 {"", QDate()},
                 {"20110304250000", QDate()}};
    // Every zone, whether behind or ahead of UTC, must give the same written day. For example,
    // "20180913000000[-3:GMT]" stays 13 September although that moment is still the 12th in Los
    // Angeles. Feb 31, month 20, an empty string and hour 25 must fail.
    for (const char* zone : {"UTC", "America/Los_Angeles", "Pacific/Auckland"}) {
        qputenv("TZ", zone);
        tzset();
        for (const auto& c : cases) {
            QDate date;
            // The return value alone marks success; the date is compared only for valid rows.
            EXPECT_EQ(TOFXParser::OFXStrToWrittenDate(QString::fromLatin1(c.text), date), c.date.isValid()) << c.text;
            if (c.date.isValid()) {
                EXPECT_EQ(date, c.date) << c.text << " in " << zone;
            }
        }
    }
    qputenv("TZ", "UTC");
    tzset();
}

// One file holds a bank statement and a credit card statement, so balances, accounts and row
// numbering are checked across both.
TEST(OFXParser, BalancesStatementsAndTransferAccounts) {
    const QString text = QStringLiteral(
        "<OFX><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM>"
        "<STMTTRN><TRNAMT>30<DTPOSTED>20110301<FITID>a</STMTTRN>"
        "<STMTTRN><TRNAMT>-10<DTPOSTED>20110302<FITID>b<BANKID>77<ACCTID>9</STMTTRN>"
        "<LEDGERBAL><BALAMT>100.00<DTASOF>20110302</LEDGERBAL><AVAILBAL><BALAMT>5</AVAILBAL></STMTRS>"
        "<CCSTMTRS><CCACCTFROM><ACCTID>2</CCACCTFROM><STMTTRN><TRNAMT>-5<DTPOSTED>20110303</STMTTRN></CCSTMTRS></OFX>");
    TImportContext context;
    const auto result = Read(text, context);
    ASSERT_EQ(result.Transactions.size(), 3u);
    // Transaction balances run back from the ledger balance of 100. The last bank transaction
    // (-10) ends at 100, and the one before it ends at 100 - (-10) = 110.
    EXPECT_EQ(result.Transactions[0]->Balance(), 110);
    EXPECT_EQ(result.Transactions[1]->Balance(), 100);
    const auto accounts = result.Accounts();
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0]->Balance, 100);                   // the ledger balance, not the available one
    // The BANKID and ACCTID inside the second transaction replace the statement account's own
    // values.
    EXPECT_EQ(accounts[0]->AccountID, QStringLiteral("9")); // a transfer's account overwrites
    EXPECT_EQ(accounts[0]->BankID, QStringLiteral("77"));
    EXPECT_EQ(accounts[1]->AccountType, atCreditCard);
    EXPECT_EQ(accounts[1]->AccountRawType, QStringLiteral("Credit Card"));
    // Row numbers keep counting across the statements of one file.
    EXPECT_EQ(result.Transactions[2]->Row(), 3);
}

// The security list comes after the transactions, yet the buy still gets the security's name.
TEST(OFXParser, InvestmentBuyWithSecurityList) {
    const QString text = QStringLiteral(
        "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVACCTFROM><ACCTID>5</INVACCTFROM><INVTRANLIST>"
        "<BUYSTOCK><INVBUY><INVTRAN><FITID>23321<DTTRADE>20050825<DTSETTLE>20050828</INVTRAN>"
        "<SECID><UNIQUEID>123456789<UNIQUEIDTYPE>CUSIP</SECID><UNITS>10<UNITPRICE>100<COMMISSION>25"
        "<TOTAL>-1000.00</INVBUY><BUYTYPE>BUY</BUYSTOCK>"
        "<REINVEST><INVTRAN><FITID>r1</INVTRAN><TOTAL>5</REINVEST>"
        "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>"
        "<SECLISTMSGSRSV1><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>123456789<UNIQUEIDTYPE>CUSIP</SECID>"
        "<SECNAME>Acme Development, Inc.</SECINFO></STOCKINFO></SECLIST></SECLISTMSGSRSV1></OFX>");
    TImportContext context;
    const auto result = Read(text, context);
    ASSERT_EQ(result.Transactions.size(), 1u);
    const auto& T = *result.Transactions[0];
    EXPECT_EQ(T.AmountOut(), 1000);
    EXPECT_EQ(T.InvestmentAction(), QStringLiteral("BUY"));
    EXPECT_EQ(T.Quantity(), 10);
    EXPECT_EQ(T.Price(), 100);
    EXPECT_EQ(T.Commission(), 25);
    // The settlement date, not the trade date, becomes the transaction date.
    EXPECT_EQ(T.Date(), QDate(2005, 8, 28));
    EXPECT_EQ(T.SecurityID(), QStringLiteral("123456789"));
    EXPECT_EQ(T.SecurityName(), QStringLiteral("Acme Development, Inc."));
    EXPECT_EQ(T.AccountType(), atInvestment);
    EXPECT_EQ(context.Securities().value(QStringLiteral("123456789")), QStringLiteral("Acme Development, Inc."));
    ASSERT_EQ(result.Problems.size(), 1); // the REINVEST is reported, not silently dropped
    EXPECT_TRUE(result.Problems[0].Message.contains(QStringLiteral("REINVEST")));
}

// CDATA keeps markup as text, and its trailing spaces are trimmed. Memo pieces inside and outside
// CDATA are joined. Comments vanish even when they hold tags. Entity names match in any case while
// a bare & stays. An OFX header inside a comment is ignored.
TEST(OFXParser, CdataCommentsEntitiesAndOfc) {
    const struct {
        const char* name;
        const char* text;
        const char* payee;
        const char* memo;
    } cases[] = {
        {"cdata",
         "<OFX><STMTRS><STMTTRN><DTPOSTED>20110304<NAME><![CDATA[A <b> & C  ]]></NAME><MEMO>x<![CDATA[y]]>z</MEMO>"
         "</STMTTRN>",
         "A <b> & C", "xyz"},
        {"comments", "<OFX><STMTRS><STMTTRN><DTPOSTED>20110304<NAME>Shop<!-- a <comment> --><MEMO>m</STMTTRN>", "Shop",
         "m"},
        {"entities", "<OFX><STMTRS><STMTTRN><DTPOSTED>20110304<NAME>A &lt;&GT; &Amp; &#39;B&#39; & C</STMTTRN>",
         "A <> & 'B' & C", ""},
        {"ofc",
         "<OFC><ACCTSTMT><ACCTFROM><ACCTID>7</ACCTFROM><STMTRS><LEDGER>10<STMTTRN><TRNTYPE>1<CHKNUM>55"
         "<DTPOSTED>20110304<NAME>Shop</STMTTRN></STMTRS></ACCTSTMT></OFC>",
         "Shop", ""},
        {"header in a comment",
         "<!--\nOFXHEADER:100\n-->\n<OFX><STMTRS><STMTTRN><DTPOSTED>20110304<NAME>Shop</STMTTRN>", "Shop", ""},
    };
    for (const auto& c : cases) {
        TImportContext context;
        const auto result = Read(QString::fromUtf8(c.text), context);
        ASSERT_EQ(result.Transactions.size(), 1u) << c.name;
        EXPECT_EQ(result.Transactions[0]->Payee(), QString::fromUtf8(c.payee)) << c.name;
        EXPECT_EQ(result.Transactions[0]->Memo(), QString::fromUtf8(c.memo)) << c.name;
    }
    // The OFC case is read again for fields the table lacks: ACCTID, CHKNUM and the LEDGER amount
    // as the account balance.
    TImportContext context;
    const auto ofc = Read(QString::fromUtf8(cases[3].text), context);
    EXPECT_EQ(ofc.Transactions[0]->AccountID(), QStringLiteral("7"));
    EXPECT_EQ(ofc.Transactions[0]->CheckNum(), QStringLiteral("55"));
    EXPECT_EQ(ofc.Transactions[0]->AccountBalance(), 10);
}

// The callback gets a mode and a second value. Only mode 1 calls are counted, and the twelfth of
// them returns false, which cancels the read; calls in other modes always return true. The result
// must still hold the transactions finished before that point, some but not all ten. The calls
// must open with mode 0 and close with mode 2.
TEST(OFXParser, CancelStillHandsOverCompletedTransactions) {
    QString text = QStringLiteral("<OFX><STMTRS>\n");
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("<STMTTRN><DTPOSTED>20110304<TRNAMT>1<FITID>%1</STMTTRN>\n").arg(i);
    int steps = 0;
    QList<int> modes;
    TReaderCallbacks callbacks;
    callbacks.LoadCallback = [&](int mode, int) {
        modes.append(mode);
        return mode != 1 || ++steps < 12;
    };
    TImportContext context;
    const auto result = Read(text, context, callbacks);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_GT(result.Transactions.size(), 0u);
    EXPECT_LT(result.Transactions.size(), 10u);
    EXPECT_EQ(modes.first(), 0);
    EXPECT_EQ(modes.last(), 2);
}

} // namespace
