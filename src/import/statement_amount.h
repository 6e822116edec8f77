#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Amounts as bank statements write them, read by one grammar in all three readers:
//
//   [sign] [currency] [sign] digits [decimal mark digits] [sign] [currency] [sign]
//
// - sign: "-" or "+" before or after the number, parentheses around it, or a "CR"/"DR" suffix
//   (any case; "DR" is money out). At most one sign in all.
// - currency: a currency sign ("$", "€", "US$", "R$"), a three-letter code in capitals ("EUR"),
//   or one of a few written abbreviations ("kr", "Fr.", "zł"); at most one, before or after.
// - digits: groups of three after the first, all divided by the same separator: the other one of
//   "," and ".", "'" or "’", a blank, a no-break or a thin space. "1,000" is a thousand when the
//   decimal mark is "."; "1,00" is no amount then.
// - one decimal mark, the one given: "," or ".".
//
// Anything else is no amount: "12abc34", "555-1234", "1e3", "nan", "inf". An amount outside the
// range of the amount field (money::InRange) is reported apart, never cut or wrapped.
namespace statement_amount {

enum TStatus {
    asOk,
    asUnreadable,
    asOutOfRange,
};

struct TAmount {
    TStatus Status = asOk;
    double Value = 0; // 0 unless Status is asOk; an empty text is 0 and asOk
    // A "CR" or "DR" suffix said which way the money went: Value's sign holds whatever column
    // the amount stands in.
    bool Directed = false;
};

TAmount Read(QStringView text, QChar decimal);

// The message for an amount that is not asOk, naming the text as the file wrote it.
QString Problem(const TAmount& amount, QStringView text);

// A text as a message shows it: at most a few dozen characters, so that a line of junk never
// becomes a page of report.
QString Shown(QStringView text);

} // namespace statement_amount

// The decimal mark of a file, decided by what its amount texts show: "1.500,00" and "12,5" say
// ",", "1,000.00" and "-12.50" say "."; "1,000" alone says nothing.
class TDecimalMarkVote {
public:
    void Add(QStringView amount);
    // "," or "." when the amounts tell, the fallback when they do not.
    QChar Decide(QChar fallback) const;
    bool Decided() const { return FComma != FPoint; }
    // A mark was seen at all, and only ",": files that write no thousands separators (OFX).
    bool OnlyCommas() const { return FCommaSeen && !FPointSeen; }

private:
    int FComma = 0;
    int FPoint = 0;
    bool FCommaSeen = false;
    bool FPointSeen = false;
};
