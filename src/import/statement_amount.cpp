#include "statement_amount.h"

#include "app/money.h"

#include <QByteArray>

namespace statement_amount {

namespace {

// Takes the typographic minus sign U+2212 as well as the ASCII hyphen.
bool IsMinus(QChar c) {
    return c == u'-' || c == u'\u2212';
}

bool IsAsciiUpper(QChar c) {
    return c >= u'A' && c <= u'Z';
}

// True at the end of the text or before a non-letter, so a code or abbreviation never matches the
// start of a longer word.
bool EndsWord(QStringView s, qsizetype at) {
    return at >= s.size() || !s[at].isLetter();
}

// Currencies written with letters; longer spellings first so that "kr." wins over "kr".
constexpr const char16_t* kWrittenCurrencies[] = {u"SFr.", u"kr.", u"Kr.", u"Fr.", u"Rs.", u"lei", u"kr", u"Kr",
                                                  u"zł",   u"Kč",  u"Ft",  u"Fr",  u"Rs",  u"Rp",  u"RM", u"R"};

// Length of a currency sign or code at `at`, 0 when there is none.
qsizetype CurrencyAt(QStringView s, qsizetype at) {
    // A single character in the Unicode currency-symbol category, such as "$" or "€", is a whole
    // currency.
    const QChar c = s[at];
    if (c.category() == QChar::Symbol_Currency)
        return 1;
    qsizetype upper = 0;
    // Counting stops at four, so a run of capitals longer than three, such as "EURO", is not taken
    // for a code.
    while (at + upper < s.size() && upper < 4 && IsAsciiUpper(s[at + upper]))
        ++upper;
    // "US$", "R$", "NZ$"
    if (upper >= 1 && upper <= 2 && at + upper < s.size() && s[at + upper].category() == QChar::Symbol_Currency)
        return upper + 1;
    if (upper == 3 && EndsWord(s, at + 3))
        return 3;
    // Tried in array order, so the first match wins. An abbreviation ending in a dot needs no word
    // end after it; the others must not run into a letter: "kr" matches "kr 5" but not "krone".
    for (const char16_t* written : kWrittenCurrencies) {
        const QStringView w(written);
        if (s.mid(at).startsWith(w) && (w.endsWith(u'.') || EndsWord(s, at + w.size())))
            return w.size();
    }
    return 0;
}

// "CR" or "DR" in any case, as a word of its own: 'C', 'D' or 0.
char DirectionAt(QStringView s, qsizetype at) {
    // Needs two characters with R second and no letter after, so "CR" and "dr" count but "CREDIT"
    // does not; any first letter other than C or D gives 0.
    if (at + 2 > s.size() || s[at + 1].toUpper() != u'R' || !EndsWord(s, at + 2))
        return 0;
    const QChar first = s[at].toUpper();
    return first == u'C' ? 'C' : first == u'D' ? 'D' : 0;
}

// The separators a thousands group may stand behind when `decimal` is the decimal mark. Every
// kind of blank counts as one and the same separator.
QChar GroupKind(QChar c, QChar decimal) {
    // Normalises a separator so that groups can be compared: a plain blank, a no-break space and a
    // thin space compare equal, as do the two apostrophes. The decimal mark itself is never a
    // group separator.
    if (c.isSpace())
        return QChar(u' ');
    if ((c == u',' || c == u'.') && c != decimal)
        return c;
    if (c == u'\'' || c == u'\u2019')
        return QChar(u'\'');
    return QChar();
}

constexpr int kMostIntegerDigits = 14; // kMaxAmount has 14 digits

} // namespace

// Blank text gives 0 and asOk; from here Status is asUnreadable until every check passes, so each
// early return reports the text as unreadable unless it set asOutOfRange itself.
TAmount Read(QStringView text, QChar decimal) {
    TAmount result;
    const QStringView s = text.trimmed();
    if (s.isEmpty())
        return result;
    result.Status = asUnreadable;
    const qsizetype n = s.size();
    qsizetype pos = 0;
    int signs = 0;
    bool negative = false;
    bool currency = false;
    bool open = false;
    bool closed = false;

    // Before the number: blanks, signs, an opening parenthesis, a currency.
    while (pos < n) {
        const QChar c = s[pos];
        if (c.isSpace()) {
            ++pos;
        } else if (IsMinus(c) || c == u'+') {
            // Only the last sign decides negative, but signs counts them all and more than one is
            // refused at the end, so "--5" and "-5-" are no amount.
            ++signs;
            negative = IsMinus(c);
            ++pos;
        } else if (c == u'(') {
            if (open)
                return result;
            open = true;
            ++signs;
            negative = true;
            ++pos;
        } else if (const qsizetype len = c.isDigit() ? 0 : CurrencyAt(s, pos); len > 0) {
            if (currency)
                return result;
            currency = true;
            pos += len;
        } else {
            break;
        }
    }

    // The number: digit groups, then at most one decimal mark with its digits.
    QByteArray number;
    number.reserve(32);
    int integerDigits = 0; // without leading zeros
    bool anyDigit = false;
    QChar group;
    qsizetype run = 0;
    bool fraction = false;
    while (pos < n) {
        const QChar c = s[pos];
        if (c.isDigit()) {
            const int digit = c.digitValue();
            if (digit < 0 || digit > 9)
                return result;
            if (!fraction) {
                ++run;
                // Leading zeros do not count toward the limit, so "0000000000000001" is read,
                // while a fifteenth significant integer digit stops as out of range before any
                // double is built.
                if (integerDigits > 0 || digit != 0)
                    ++integerDigits;
                if (integerDigits > kMostIntegerDigits) {
                    result.Status = asOutOfRange;
                    return result;
                }
            }
            number.append(static_cast<char>('0' + digit));
            anyDigit = true;
            ++pos;
            continue;
        }
        // After the decimal mark only digits may follow; the first other character ends the number
        // and goes to the suffix loop.
        if (fraction)
            break;
        const bool digitFollows = pos + 1 < n && s[pos + 1].isDigit();
        // A mark is decimal only with a digit on one side: "5." and ".5" are read, a lone "." is
        // not. With groups, the last one before the mark must have three digits: for decimal ".",
        // "1,234.5" passes and "1,23.5" fails.
        if (c == decimal && (anyDigit || digitFollows)) {
            if (!group.isNull() && run != 3)
                return result;
            fraction = true;
            number.append('.');
            ++pos;
            continue;
        }
        const QChar kind = GroupKind(c, decimal);
        // A separator counts only between digits. The first group may have one to three digits,
        // every later one exactly three and the same separator kind. With decimal ".":
        // "12,345,678" gives runs 2, 3, 3; "1234,567" and "1,234 567" fail here.
        if (!kind.isNull() && run > 0 && digitFollows) {
            if (group.isNull()) {
                if (run > 3)
                    return result;
                group = kind;
            } else if (kind != group || run != 3) {
                return result;
            }
            run = 0;
            ++pos;
            continue;
        }
        // A separator with no digit after it, such as the blank before "EUR", ends the number
        // here.
        break;
    }
    if (!anyDigit)
        return result;
    // Without a decimal part the last group still needs three digits, so "1,00" or "1,2345" is no
    // amount when the decimal mark is ".".
    if (!fraction && !group.isNull() && run != 3)
        return result;

    // After the number: blanks, signs, the closing parenthesis, "CR"/"DR", a currency.
    while (pos < n) {
        const QChar c = s[pos];
        if (c.isSpace()) {
            ++pos;
        } else if (IsMinus(c) || c == u'+') {
            ++signs;
            negative = IsMinus(c);
            ++pos;
        } else if (c == u')') {
            if (!open || closed)
                return result;
            closed = true;
            ++pos;
        } else if (const char direction = DirectionAt(s, pos); direction != 0) {
            // A CR/DR suffix is a sign too, so "-5 CR" has two signs and is refused; Directed
            // records that the direction came from the suffix.
            ++signs;
            negative = direction == 'D';
            result.Directed = true;
            pos += 2;
        } else if (const qsizetype len = CurrencyAt(s, pos); len > 0) {
            // At most one currency in prefix and suffix together: "$5 USD" is refused.
            if (currency)
                return result;
            currency = true;
            pos += len;
        } else {
            // Any other character after the number makes the whole text no amount: "1e3" stops at
            // "e", "555-1234" at the "1" after its sign.
            return result;
        }
    }
    if (open != closed || signs > 1)
        return result;

    bool ok = false;
    // number holds only ASCII digits and at most one ".", so the conversion does not depend on the
    // locale; the sign is applied afterwards.
    double value = number.toDouble(&ok);
    if (!ok)
        return result;
    if (negative)
        value = -value;
    // The digit cap bounds only the integer part; InRange checks the value itself.
    if (!money::InRange(value)) {
        result.Status = asOutOfRange;
        return result;
    }
    result.Status = asOk;
    result.Value = value;
    return result;
}

QString Shown(QStringView text) {
    // Trimmed text of up to 40 characters is shown whole; longer text keeps its first 40 and gets
    // an ellipsis.
    constexpr qsizetype kMost = 40;
    const QStringView t = text.trimmed();
    if (t.size() <= kMost)
        return t.toString();
    return t.left(kMost).toString() + QStringLiteral("…");
}

QString Problem(const TAmount& amount, QStringView text) {
    // Only asOutOfRange has its own wording; any other status is reported as no amount.
    if (amount.Status == asOutOfRange)
        return money::OutOfRangeMessage(QStringLiteral("\"%1\"").arg(Shown(text)));
    return QStringLiteral("\"%1\" is no amount.").arg(Shown(text));
}

} // namespace statement_amount

// Votes once per text: with both marks the later one is decimal ("1.500,00" votes ","); a repeated
// mark divides groups and votes for the other; a single mark followed by other than three digits
// votes for itself. FCommaSeen and FPointSeen record a mark even when no vote is cast.
void TDecimalMarkVote::Add(QStringView amount) {
    // Only the number counts: "Fr. 12,50" and "12,50 Fr." both say ",".
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype k = 0; k < amount.size(); ++k) {
        if (amount[k].isDigit()) {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    if (first < 0)
        return;
    // A mark just before the first digit is kept, so ",50" votes "," with two digits after it; a
    // mark after the last digit lies outside the span, so "12." says nothing.
    if (first > 0 && (amount[first - 1] == u',' || amount[first - 1] == u'.'))
        --first;
    const QStringView number = amount.mid(first, last - first + 1);
    const qsizetype lastComma = number.lastIndexOf(u',');
    const qsizetype lastPoint = number.lastIndexOf(u'.');
    FCommaSeen = FCommaSeen || lastComma >= 0;
    FPointSeen = FPointSeen || lastPoint >= 0;
    if (lastComma >= 0 && lastPoint >= 0) {
        (lastComma > lastPoint ? FComma : FPoint)++;
        return;
    }
    const qsizetype mark = std::max(lastComma, lastPoint);
    if (mark < 0)
        return;
    const QChar c = number[mark];
    if (number.count(c) > 1) {
        // "1.000.000": the mark divides groups, so the other one is the decimal mark.
        (c == u',' ? FPoint : FComma)++;
    } else if (number.size() - mark - 1 != 3) {
        // One mark followed by other than three digits is a decimal mark; "1,000" tells nothing.
        (c == u',' ? FComma : FPoint)++;
    }
}

// A tie, including no votes at all, gives the fallback.
QChar TDecimalMarkVote::Decide(QChar fallback) const {
    if (FComma > FPoint)
        return QLatin1Char(',');
    if (FPoint > FComma)
        return QLatin1Char('.');
    return fallback;
}
