/*
 * Writes synthetic bank statements in QIF, CSV and two OFX forms, and oversized malformed files,
 * for the import benchmarks and the command-line generator. WriteStatement draws each transaction
 * from Make with a fixed-seed generator and renders it for the format into a buffer. The buffer is
 * written to disk whenever it passes 1 MiB, and the list is wrapped in a header and footer for
 * that format. WriteHostile writes a head, repeats one unit until the requested size, then writes
 * a tail. The suffix functions give the extension each format's reader is chosen by.
 */
#include "statement_generator.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QRandomGenerator>

namespace {

// Make picks from these with bounded(8) and bounded(6), so the lists must keep eight payees and
// six memos.
const char* const kPayees[] = {"ALDI STORE 1142",     "Shell Service Station", "AMAZON MKTPLACE PMTS",
                               "City Water & Power",  "Payroll ACME Corp",     "Joe's Pizza",
                               "TRANSFER TO SAVINGS", "Müller Drogerie"};
const char* const kMemos[] = {"POS purchase", "Direct debit",      "ATM withdrawal",
                              "Salary",       "Card payment 4421", "Standing order"};

struct TRecord {
    QDate date;
    qint64 cents;
    QByteArray payee, memo, fitid, check;
};

// Date, payee number, fitid and check number follow the transaction number i. Amount, sign, payee
// name, memo and whether a check is present follow the generator's draws.
TRecord Make(QRandomGenerator& random, int i) {
    TRecord r;
    // Forty transactions share each day: i = 85 gives 2015-01-03.
    r.date = QDate(2015, 1, 1).addDays(i / 40);
    // Amounts run from 0.01 to 2499.99 and are never zero; one draw in five is a credit, the rest
    // are debits.
    r.cents = static_cast<qint64>(random.bounded(1, 250000)) * (random.bounded(5) == 0 ? 1 : -1);
    r.payee = QByteArray(kPayees[random.bounded(8)]) + ' ' + QByteArray::number(i % 977);
    r.memo = kMemos[random.bounded(6)];
    // Unique per i: i = 7 gives 20151000000007.
    r.fitid = "2015" + QByteArray::number(1000000000LL + i);
    // About one transaction in twenty carries a check number, in the range 1000 to 9999.
    if (random.bounded(20) == 0)
        r.check = QByteArray::number(1000 + i % 9000);
    return r;
}

// Formats cents with two decimals: -5 gives -0.05, 123456 gives 1234.56.
QByteArray Money(qint64 cents) {
    QByteArray s = cents < 0 ? "-" : "";
    const qint64 a = cents < 0 ? -cents : cents;
    return s + QByteArray::number(a / 100) + '.' + QByteArray::number(a % 100).rightJustified(2, '0');
}

// Replaces only '&', the one markup character among the payees, so City Water & Power becomes City
// Water &amp; Power.
QByteArray Escape(const QByteArray& text) {
    return QByteArray(text).replace("&", "&amp;");
}

} // namespace

QString GeneratedSuffix(TGeneratedFormat format) {
    switch (format) {
    case gfQIF:
        return QStringLiteral("qif");
    case gfCSV:
        return QStringLiteral("csv");
    default:
        return QStringLiteral("ofx");
    }
}

bool WriteStatement(TGeneratedFormat format, int transactions, const QString& fileName, int first) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // With a fixed seed, the same format, count and first produce the same bytes on every run.
    QRandomGenerator random(20240601);
    QByteArray out;
    const bool xml = format == gfOFXXml;
    // Called after each transaction, this writes the buffer out once it passes 1 MiB, so the whole
    // statement never has to be held in memory.
    const auto flush = [&] {
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    };
    switch (format) {
    case gfQIF:
        out += "!Account\nNChecking\nTBank\n^\n!Type:Bank\n";
        break;
    case gfCSV:
        out += "Date,Description,Memo,Amount,Reference,Check Number\n";
        break;
    case gfOFXSgml:
        out += "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
               "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n";
        break;
    case gfOFXXml:
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" "
               "OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n";
        break;
    }
    // Writes one indented element. SGML leaves it unclosed and XML closes it; apart from the
    // header, this is the only difference between the two OFX outputs.
    const auto leaf = [&](const char* tag, const QByteArray& value) {
        out += "      <";
        out += tag;
        out += '>';
        out += value;
        if (xml) {
            out += "</";
            out += tag;
            out += '>';
        }
        out += '\n';
    };
    if (format == gfOFXSgml || format == gfOFXXml) {
        out += "<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
               "<DTSERVER>20240601120000</DTSERVER><LANGUAGE>ENG</LANGUAGE></SONRS></SIGNONMSGSRSV1>\n"
               "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n"
               "<STMTRS><CURDEF>USD</CURDEF><BANKACCTFROM><BANKID>121099999</BANKID><ACCTID>00012345</ACCTID>"
               "<ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20150101</DTSTART>"
               "<DTEND>20240601</DTEND>\n";
    }
    for (int i = first; i < first + transactions; ++i) {
        const TRecord r = Make(random, i);
        switch (format) {
        case gfQIF:
            out += "D" + r.date.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + "\nT" + Money(r.cents) + "\nP" +
                   r.payee + "\nM" + r.memo + ": " + r.fitid + "\n";
            if (!r.check.isEmpty())
                out += "N" + r.check + "\n";
            out += "^\n";
            break;
        case gfCSV:
            // The payee is quoted. An absent check leaves an empty last column, so every row still
            // has the header's six fields.
            out += r.date.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + ",\"" + r.payee + "\"," + r.memo + "," +
                   Money(r.cents) + "," + r.fitid + "," + r.check + "\n";
            break;
        default:
            out += "    <STMTTRN>\n";
            // cents is never zero, so positive means CREDIT, and a check number turns a debit into
            // CHECK.
            leaf("TRNTYPE", r.cents > 0 ? "CREDIT" : (r.check.isEmpty() ? "DEBIT" : "CHECK"));
            leaf("DTPOSTED", r.date.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "120000.000[-5:EST]");
            leaf("TRNAMT", Money(r.cents));
            leaf("FITID", r.fitid);
            if (!r.check.isEmpty())
                leaf("CHECKNUM", r.check);
            leaf("NAME", Escape(r.payee));
            leaf("MEMO", r.memo);
            out += "    </STMTTRN>\n";
            break;
        }
        flush();
    }
    if (format == gfOFXSgml || format == gfOFXXml)
        out += "</BANKTRANLIST>\n<LEDGERBAL><BALAMT>1234.56</BALAMT><DTASOF>20240601</DTASOF></LEDGERBAL>\n"
               "</STMTRS></STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n";
    // Writes what flush left plus the footer; success is judged from the device's error state only
    // after this last write.
    file.write(out);
    return file.error() == QFileDevice::NoError;
}

QString HostileSuffix(THostileShape shape) {
    switch (shape) {
    case hsCsvHugeLine:
    case hsCsvNoLineBreak:
    case hsCsvHugeQuotedField:
        return QStringLiteral("csv");
    case hsQifHugeLine:
    case hsQifNoLineBreak:
        return QStringLiteral("qif");
    default:
        return QStringLiteral("ofx");
    }
}

// Head and tail are always written whole. The loops stop once another unit plus the tail would
// pass bytes, so, if head and tail fit, the file ends less than one unit short of bytes.
bool WriteHostile(THostileShape shape, qint64 bytes, const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray head;
    QByteArray unit; // repeated until the file has its size
    QByteArray tail;
    switch (shape) {
    case hsCsvHugeLine:
        head = "Date,Description,Amount\n03/04/2011,Shop,-1.00\n03/05/2011,";
        unit = QByteArray(4096, 'x');
        tail = ",-2.00\n";
        break;
    case hsCsvNoLineBreak:
        unit = "abc,";
        break;
    case hsCsvHugeQuotedField:
        head = "Date,Description,Amount\n03/04/2011,\"";
        // Each unit ends in a line break, so the single quoted field spans many lines.
        unit = QByteArray(79, 'x') + '\n';
        tail = "\",-1.00\n";
        break;
    case hsQifHugeLine:
        head = "!Type:Bank\nD03/04/2011\nT-1.00\n^\nD03/05/2011\nM";
        unit = QByteArray(4096, 'x');
        tail = "\nT-2.00\n^\n";
        break;
    case hsQifNoLineBreak:
        head = "!Type:Bank";
        unit = "D03/04/2011T-1.00^";
        break;
    case hsOfxHugeTag:
        head = "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><";
        unit = QByteArray(4096, 'A');
        tail = ">";
        break;
    // With no tail, the file ends inside a tag name that is never closed.
    case hsOfxUnclosedTag:
        head = "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><";
        unit = QByteArray(4096, 'A');
        break;
    case hsOfxHugeValue:
        head = "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><STMTTRN><DTPOSTED>20110304<TRNAMT>-1.00<NAME>";
        unit = QByteArray(4096, 'a');
        tail = "</STMTTRN></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
        break;
    case hsOfxOneLine:
        head = "<?xml version=\"1.0\"?><OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD</CURDEF><BANKACCTFROM>"
               "<BANKID>1</BANKID><ACCTID>42</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM><BANKTRANLIST>";
        unit = "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20110304120000.000[-5:EST]</DTPOSTED><TRNAMT>-12.50"
               "</TRNAMT><FITID>0000000001</FITID><NAME>ALDI STORE 1142</NAME><MEMO>POS purchase</MEMO></STMTTRN>";
        tail = "</BANKTRANLIST><LEDGERBAL><BALAMT>1234.56</BALAMT><DTASOF>20240601</DTASOF></LEDGERBAL></STMTRS>"
               "</STMTTRNRS></BANKMSGSRSV1></OFX>";
        break;
    }
    file.write(head);
    // A block of at least 1 MiB of whole units lets most of the file go out in large writes;
    // 4096-byte units fill it exactly.
    QByteArray block;
    while (block.size() < (1 << 20))
        block += unit;
    qint64 written = head.size();
    while (written + block.size() + tail.size() <= bytes) {
        file.write(block);
        written += block.size();
    }
    // Tops up with single units once a whole block no longer fits before the tail.
    while (written + unit.size() + tail.size() <= bytes) {
        file.write(unit);
        written += unit.size();
    }
    file.write(tail);
    return file.error() == QFileDevice::NoError;
}
