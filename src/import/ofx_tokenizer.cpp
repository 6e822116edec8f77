/*
 * Turns OFX text into (tag, value) pairs and decodes the entities of text values. TOfxTokenizer
 * keeps a sliding buffer FBuf with a read position FPos: Pull appends the next trimmed piece from
 * the source and drops text already consumed, while Find and StartsWith pull on demand. FindBody
 * and Next move FPos forward over tags, comments and CDATA: FindBody passes everything before
 * <OFX> or <OFC>, and Next then yields one pair per call. Offsets that Find returns are absolute
 * in FBuf and hold only until the next Pull, so callers move FPos to them before anything pulls
 * again.
 */
#include "import/ofx_tokenizer.h"

#include <algorithm>

namespace ofx {

// Unknown names, and numbers that fail to parse, keep the '&' as plain text, and copying goes on
// from the next character.
QString DecodeEntities(const QString& s) {
    if (!s.contains(u'&'))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            const qsizetype semi = s.indexOf(u';', i + 1);
            // A name counts only when its ';' lies within 8 characters of the '&', so at most 7
            // name characters. "AT&T; x" keeps "&T;" as is, while "&#X41;" lowercases to "#x41"
            // and becomes 'A'.
            if (semi > i && semi - i <= 8) {
                const QString name = s.mid(i + 1, semi - i - 1).toLower();
                QChar c;
                if (name == u"amp")
                    c = u'&';
                else if (name == u"lt")
                    c = u'<';
                else if (name == u"gt")
                    c = u'>';
                else if (name == u"quot")
                    c = u'"';
                else if (name == u"apos")
                    c = u'\'';
                else if (name.startsWith(u'#')) {
                    bool ok = false;
                    const uint code = name.startsWith(u"#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
                    // Only codes from 1 to 0xD7FF become a character. Zero and every higher code
                    // stay as the literal entity text.
                    if (ok && code > 0 && code < 0xD800)
                        c = QChar(char16_t(code));
                }
                if (!c.isNull()) {
                    out.append(c);
                    i = semi;
                    continue;
                }
            }
        }
        out.append(s[i]);
    }
    return out;
}

// Reads at most kMost characters. A piece that starts a line loses its leading whitespace and one
// that ends a line loses its trailing whitespace, so "<A>1" and "<B>2" on two lines join as
// "<A>1<B>2", while blanks at a mid-line split are kept.
bool TOfxTokenizer::Pull() {
    QString piece;
    bool lineEnd = false;
    if (!FSource.ReadPiece(piece, kMost, lineEnd))
        return false;
    // Drops the consumed prefix once it passes 64 Ki characters or half the buffer, so memory
    // stays bounded without shifting on every pull. This shift is what makes earlier absolute
    // offsets stale.
    if (FPos > 0 && (FPos > 65536 || FPos * 2 > FBuf.size())) {
        FBuf.remove(0, FPos);
        FPos = 0;
    }
    QStringView text(piece);
    if (FLineStart)
        while (!text.isEmpty() && text.front().isSpace())
            text = text.mid(1);
    if (lineEnd)
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    FBuf.append(text);
    FLineStart = lineEnd;
    return true;
}

qsizetype TOfxTokenizer::Find(QStringView needle, qsizetype rel, qsizetype most) {
    while (true) {
        const qsizetype at = QStringView(FBuf).indexOf(needle, FPos + rel);
        if (at >= 0)
            return most != kSkip && at - FPos > most ? -2 : at;
        // The next search restarts needle.size() - 1 characters before the buffer's end, so a
        // needle split across two pieces is still found. With 10 characters past FPos and "-->",
        // rel becomes 8.
        rel = std::max<qsizetype>({rel, FBuf.size() - FPos - needle.size() + 1, 0});
        // With kSkip, the scanned text is passed by moving FPos so that Pull can discard it. FPos
        // moves even when the search then fails.
        if (most == kSkip) {
            FPos += rel;
            rel = 0;
        } else if (FBuf.size() - FPos > most) {
            return -2;
        }
        if (!Pull())
            return -1;
    }
}

// False when the text ends before prefix.size() characters remain. Case is ignored.
bool TOfxTokenizer::StartsWith(QStringView prefix) {
    while (FBuf.size() - FPos < prefix.size())
        if (!Pull())
            break;
    return QStringView(FBuf).mid(FPos).startsWith(prefix, Qt::CaseInsensitive);
}

bool TOfxTokenizer::FindBody(bool& ofc) {
    while (true) {
        const qsizetype lt = Find(u"<", 0, kSkip);
        if (lt < 0)
            return false;
        FPos = lt;
        if (StartsWith(u"<!--")) {
            const qsizetype end = Find(u"-->", 4, kSkip);
            if (end < 0)
                return false;
            FPos = end + 3;
            continue;
        }
        // A '<' with no '>' within kMost characters is stepped over one character at a time
        // instead of ending the search.
        const qsizetype gt = Find(u">", 1, kMost);
        if (gt == -1)
            return false;
        if (gt == -2) {
            ++FPos; // no tag: go on after the "<"
            continue;
        }
        const QStringView tag = QStringView(FBuf).mid(FPos, gt - FPos + 1);
        FPos = gt + 1;
        // The tag keeps its angle brackets, so only the exact forms "<OFX>" and "<OFC>" match, in
        // any case.
        if (tag.compare(u"<OFX>", Qt::CaseInsensitive) == 0 || tag.compare(u"<OFC>", Qt::CaseInsensitive) == 0) {
            ofc = tag.compare(u"<OFC>", Qt::CaseInsensitive) == 0;
            return true;
        }
    }
}

// "<name>Joe<![CDATA[ & Co]]> Ltd<MEMO>" gives tag "<NAME>" and value "Joe & Co Ltd". An aggregate
// such as "<STMTTRN><TRNTYPE>" gives an empty value, and closing tags come back as tags like
// "</STMTTRN>". Values are not entity-decoded here.
bool TOfxTokenizer::Next(QString& tag, QString& value) {
    while (true) {
        const qsizetype lt = Find(u"<", 0, kSkip);
        if (lt < 0) {
            FBuf.clear();
            FPos = 0;
            FStop = stEnd;
            return false;
        }
        FPos = lt;
        if (StartsWith(u"<!--") || StartsWith(u"<![CDATA[")) {
            const bool comment = StartsWith(u"<!--");
            // The search offsets 4 and 9 are the lengths of "<!--" and "<![CDATA[", so the closer
            // is looked for after the opener.
            const qsizetype end = comment ? Find(u"-->", 4, kSkip) : Find(u"]]>", 9, kSkip);
            if (end < 0) {
                FStop = stUnclosedComment;
                return false;
            }
            FPos = end + 3;
            continue;
        }
        const qsizetype gt = Find(u">", 1, kMost);
        if (gt == -1) {
            FStop = stUnclosedTag;
            return false;
        }
        if (gt == -2) {
            // A tag longer than any tag, or a "<" never closed: the rest of the text tells which.
            FStop = Find(u">", 1, kSkip) < 0 ? stUnclosedTag : stTooLong;
            return false;
        }
        tag = QStringView(FBuf).mid(FPos, gt - FPos + 1).toString().toUpper();
        FPos = gt + 1;
        // The value runs to the next tag; CDATA sections inside it give their text.
        value.clear();
        while (true) {
            // The limit shrinks by what value already holds, so plain text and CDATA contents
            // together stay within kMost.
            const qsizetype next = Find(u"<", 0, kMost - value.size());
            if (next == -2) {
                FStop = stTooLong;
                return false;
            }
            if (next < 0) {
                value += QStringView(FBuf).mid(FPos);
                FBuf.clear();
                FPos = 0;
                break;
            }
            value += QStringView(FBuf).mid(FPos, next - FPos);
            FPos = next;
            if (!StartsWith(u"<![CDATA["))
                break;
            // The +9 is needed because the distance is measured from the '<' of the 9-character
            // opener, which is not part of the value.
            const qsizetype end = Find(u"]]>", 9, kMost - value.size() + 9);
            if (end == -2) {
                FStop = stTooLong;
                return false;
            }
            if (end < 0) {
                value += QStringView(FBuf).mid(FPos + 9);
                FBuf.clear();
                FPos = 0;
                FUnclosedCdata = true;
                break;
            }
            value += QStringView(FBuf).mid(FPos + 9, end - FPos - 9);
            FPos = end + 3;
        }
        if (value.size() > kMost) {
            FStop = stTooLong;
            return false;
        }
        // Trimming comes after the length check, so surrounding blanks count toward the limit.
        value = value.trimmed();
        return true;
    }
}

} // namespace ofx
