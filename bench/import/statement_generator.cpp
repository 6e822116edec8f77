#include "statement_generator.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QRandomGenerator>

namespace {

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

TRecord Make(QRandomGenerator& random, int i) {
    TRecord r;
    r.date = QDate(2015, 1, 1).addDays(i / 40);
    r.cents = static_cast<qint64>(random.bounded(1, 250000)) * (random.bounded(5) == 0 ? 1 : -1);
    r.payee = QByteArray(kPayees[random.bounded(8)]) + ' ' + QByteArray::number(i % 977);
    r.memo = kMemos[random.bounded(6)];
    r.fitid = "2015" + QByteArray::number(1000000000LL + i);
    if (random.bounded(20) == 0)
        r.check = QByteArray::number(1000 + i % 9000);
    return r;
}

QByteArray Money(qint64 cents) {
    QByteArray s = cents < 0 ? "-" : "";
    const qint64 a = cents < 0 ? -cents : cents;
    return s + QByteArray::number(a / 100) + '.' + QByteArray::number(a % 100).rightJustified(2, '0');
}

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
    QRandomGenerator random(20240601);
    QByteArray out;
    const bool xml = format == gfOFXXml;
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
            out += r.date.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + ",\"" + r.payee + "\"," + r.memo + "," +
                   Money(r.cents) + "," + r.fitid + "," + r.check + "\n";
            break;
        default:
            out += "    <STMTTRN>\n";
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
    file.write(out);
    return file.error() == QFileDevice::NoError;
}
