/*
 * Converts colours between their stored integer form and text through one table of named values.
 * It also implements the two small list classes of the business model: per-day totals found by a
 * linear search, and learned import patterns inserted at a clamped position. Both lists hand out
 * references into a std::vector, which a later Add, Insert or Clear invalidates.
 */
#include "domain/business_model.h"

#include <algorithm>
#include <utility>

namespace {

struct ColorName {
    const char* name;
    quint32 value;
};

// The named colours a budget file or a settings file may hold as text; the first name listed for a
// value is the one written back.
constexpr ColorName kColorNames[] = {
    {"clBlack", 0x00000000}, {"clMaroon", 0x00000080}, {"clGreen", 0x00008000}, {"clOlive", 0x00008080},
    {"clNavy", 0x00800000}, {"clPurple", 0x00800080}, {"clTeal", 0x00808000}, {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0}, {"clRed", 0x000000FF}, {"clLime", 0x0000FF00}, {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000}, {"clFuchsia", 0x00FF00FF}, {"clAqua", 0x00FFFF00}, {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0}, {"clSkyBlue", 0x00F0CAA6}, {"clCream", 0x00F0FBFF}, {"clMedGray", 0x00A4A0A0},
    {"clActiveBorder", 0xFF00000A}, {"clActiveCaption", 0xFF000002}, {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001}, {"clBtnFace", 0xFF00000F}, {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010}, {"clBtnText", 0xFF000012}, {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000}, {"clGradientActiveCaption", 0xFF00001B}, {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011}, {"clHighlight", 0xFF00000D}, {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A}, {"clInactiveBorder", 0xFF00000B}, {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013}, {"clInfoBk", 0xFF000018}, {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004}, {"clMenuBar", 0xFF00001E}, {"clMenuHighlight", 0xFF00001D}, {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF}, {"clScrollBar", 0xFF000000}, {"cl3DDkShadow", 0xFF000015}, {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005}, {"clWindowFrame", 0xFF000006}, {"clWindowText", 0xFF000008},
};

} // namespace

QString ColorToString(TColor c) {
    const auto v = static_cast<quint32>(c);
    for (const ColorName& n : kColorNames)
        if (n.value == v)
            return QString::fromLatin1(n.name);
    // A value with no name becomes "$" and eight zero-padded hex digits, upper-cased afterwards:
    // 0x00ABCDEF gives "$00ABCDEF".
    return QStringLiteral("$%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

bool StringToColor(const QString& text, TColor& c) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Names are tried before any number and match without regard to case, so "CLRED" reads as
    // clRed.
    for (const ColorName& n : kColorNames)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            c = static_cast<TColor>(n.value);
            return true;
        }
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(u'$'))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    // The range admits both signed and unsigned forms: "-1" and "$FFFFFFFF" both end as the same
    // 32-bit value, while "$100000000" is refused and c stays as it was.
    if (!ok || value < INT32_MIN || value > UINT32_MAX)
        return false;
    c = static_cast<TColor>(static_cast<quint32>(value));
    return true;
}

TDailyTotal& TDailyTotals::Add(int aDay) {
    // Appends without checking the day, so a second Add for the same day creates an item that
    // GetTotal never finds, because GetTotal returns the first match.
    FItems.push_back(TDailyTotal{aDay, 0, 0, 0});
    return FItems.back();
}

const TDailyTotal* TDailyTotals::GetTotal(int aDay) const {
    auto it = std::find_if(FItems.begin(), FItems.end(), [aDay](const TDailyTotal& t) { return t.Day == aDay; });
    return it == FItems.end() ? nullptr : &*it;
}

TDailyTotal* TDailyTotals::GetTotal(int aDay) {
    // Shares the search with the const overload; the const_cast only removes the const that
    // std::as_const added.
    return const_cast<TDailyTotal*>(std::as_const(*this).GetTotal(aDay));
}

double TDailyTotals::GetTotalIncome(int aDay) const {
    const TDailyTotal* t = GetTotal(aDay);
    // A day without an item counts as 0, as in the expense and refund getters below.
    return t ? t->Income : 0;
}

double TDailyTotals::GetTotalExpense(int aDay) const {
    const TDailyTotal* t = GetTotal(aDay);
    return t ? t->Expense : 0;
}

double TDailyTotals::GetTotalRefund(int aDay) const {
    const TDailyTotal* t = GetTotal(aDay);
    return t ? t->Refund : 0;
}

TCategoryImportPattern& TCategoryImportPatterns::Add() {
    FItems.emplace_back();
    return FItems.back();
}

TCategoryImportPattern& TCategoryImportPatterns::Insert(int index) {
    // Out-of-range positions are clamped: with 4 patterns, Insert(-3) puts the new pattern first
    // and Insert(10) appends it at position 4.
    index = std::clamp(index, 0, Count());
    return *FItems.emplace(FItems.begin() + index);
}
