/*
 * Turns a file or byte buffer into lines of text for the readers. Opening decides the encoding
 * once: a byte-order mark, else UTF-16 judged by where its zero bytes fall, else one pass over the
 * whole device checking UTF-8 with Windows-1252 as the fallback; it also flags binary content,
 * then rewinds to the first byte after any mark. Reading decodes chunks into FText, carrying the
 * bytes of an incomplete character into the next chunk, and ReadLine or ReadPiece cut lines at CR,
 * LF or CRLF from FPos. Rewind resets all reading state, so the same source can be read again.
 */
#include "text_source.h"

#include <QBuffer>
#include <QFile>

namespace {

// Bytes per device read, both in the UTF-8 check and while decoding.
constexpr qint64 kChunk = 256 * 1024;

// Windows-1252 characters of 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Length of the valid UTF-8 prefix check: returns false at the first invalid sequence. An
// incomplete sequence at the very end is reported through `tail` instead.
bool ValidUtf8(const unsigned char* p, qsizetype n, qsizetype& tail) {
    // The lead byte gives the sequence length and the smallest code point that length may encode,
    // so overlong forms, surrogates and values past the Unicode range are refused; a stray
    // continuation byte as lead fails at once.
    qsizetype i = 0;
    tail = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned int min;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            min = 0x10000;
        } else {
            return false;
        }
        // A sequence cut by the end of the buffer passes if its bytes so far are continuation
        // bytes; tail tells the caller how many bytes to carry into the next chunk.
        if (i + len > n) {
            for (qsizetype k = i + 1; k < n; ++k)
                if ((p[k] & 0xC0) != 0x80)
                    return false;
            tail = n - i;
            return true;
        }
        // 0x7F >> len keeps the payload bits of the lead byte: five for two-byte, four for
        // three-byte, three for four-byte sequences.
        unsigned int cp = c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// UTF-16 written without a byte-order mark: statement text is mostly digits and Latin letters,
// so in UTF-16 nearly every other byte is zero, on the odd side for little-endian and on the even
// side for big-endian. Text in a byte encoding has no zero bytes at all (binary data has them
// anywhere). teUtf8 stands for "not UTF-16".
TTextSource::TEncoding Utf16ByItsZeros(const QByteArray& head) {
    const qsizetype pairs = head.size() / 2;
    if (pairs == 0)
        return TTextSource::teUtf8;
    qsizetype lowZero = 0;  // "A\0": little-endian
    qsizetype highZero = 0; // "\0A": big-endian
    qsizetype bothZero = 0;
    for (qsizetype k = 0; k < pairs; ++k) {
        // Pairs are counted from the first byte, so UTF-16 without a mark is expected to start on
        // a character boundary.
        const bool first = head[2 * k] == '\0';
        const bool second = head[2 * k + 1] == '\0';
        if (first && second)
            ++bothZero;
        else if (second)
            ++lowZero;
        else if (first)
            ++highZero;
    }
    // A trailing NUL or two (some banks end their files with one) are no reason to doubt.
    const auto clearly = [pairs, bothZero](qsizetype zeros, qsizetype others) {
        // At least 40% of pairs carry the expected zero, and opposite-side plus all-zero pairs are
        // at most one in fifty plus one pair. Example: 4096 bytes make 2048 pairs; little-endian
        // needs at least 820 low zeros and at most 41 other zero pairs.
        return zeros * 10 >= pairs * 4 && (others + bothZero) * 50 <= pairs + 50;
    };
    if (clearly(lowZero, highZero))
        return TTextSource::teUtf16LE;
    if (clearly(highZero, lowZero))
        return TTextSource::teUtf16BE;
    return TTextSource::teUtf8;
}

} // namespace

TTextSource::~TTextSource() = default;

// On failure keeps the device's error text in FError and leaves FDevice as it was; on success
// sniffing reads the device and rewinds it.
bool TTextSource::OpenFile(const QString& fileName) {
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly)) {
        FError = file->errorString();
        return false;
    }
    FDevice = std::move(file);
    Sniff();
    return true;
}

// An in-memory buffer goes through the same device path as a file, so sniffing and decoding are
// the same.
void TTextSource::OpenBytes(const QByteArray& bytes) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    FDevice = std::move(buffer);
    Sniff();
}

qint64 TTextSource::Size() const {
    return FDevice ? FDevice->size() : 0;
}

// Only an encoding chosen as the 8-bit fallback may be replaced: a byte-order mark or a detected
// UTF-8 or UTF-16 wins. The source is rewound, so reading starts over at the first line.
void TTextSource::SetFallbackEncoding(TEncoding encoding) {
    if (FHasBom || FEncoding == teUtf8 || FEncoding == teUtf16LE || FEncoding == teUtf16BE)
        return;
    FEncoding = encoding;
    Rewind();
}

QString TTextSource::EncodingName() const {
    switch (FEncoding) {
    case teUtf8:
        return QStringLiteral("UTF-8");
    case teUtf16LE:
        return QStringLiteral("UTF-16LE");
    case teUtf16BE:
        return QStringLiteral("UTF-16BE");
    case teWindows1252:
        return QStringLiteral("Windows-1252");
    case teLatin1:
        return QStringLiteral("ISO-8859-1");
    }
    return {};
}

// Order matters: marks first, then the zero-byte test on the first 4096 bytes, then the UTF-8
// pass, which reads the whole device and is why the device is seeked back before the binary check.
void TTextSource::Sniff() {
    FDevice->seek(0);
    const QByteArray head = FDevice->peek(4);
    // Set for the three mark branches and cleared in the two without one.
    FHasBom = true;
    if (head.startsWith("\xEF\xBB\xBF")) {
        FEncoding = teUtf8;
        FStart = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        FEncoding = teUtf16LE;
        FStart = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        FEncoding = teUtf16BE;
        FStart = 2;
    } else if (const TEncoding wide = Utf16ByItsZeros(FDevice->peek(4096)); wide != teUtf8) {
        FHasBom = false;
        FEncoding = wide;
        FStart = 0;
    } else {
        FHasBom = false;
        FStart = 0;
        // One streaming pass decides between UTF-8 and the 8-bit fallback before any text is
        // handed out, so a stray byte late in the file cannot leave earlier lines mis-decoded.
        FEncoding = teUtf8;
        // carry holds the bytes of a sequence cut at a chunk boundary; they go before the next
        // chunk so the check sees the sequence whole.
        QByteArray carry;
        while (true) {
            QByteArray chunk = FDevice->read(kChunk);
            if (chunk.isEmpty())
                break;
            if (!carry.isEmpty())
                chunk.prepend(carry);
            qsizetype tail = 0;
            if (!ValidUtf8(reinterpret_cast<const unsigned char*>(chunk.constData()), chunk.size(), tail)) {
                FEncoding = teWindows1252;
                break;
            }
            carry = chunk.right(tail);
        }
        if (FEncoding == teUtf8 && !carry.isEmpty())
            FEncoding = teWindows1252; // a truncated sequence at the very end
    }
    // Binary data: many control characters in the first block (UTF-16 text has its own zeros).
    FDevice->seek(FStart);
    // Samples 64 KiB from just after any mark: more than one control character and over 1% of the
    // sample mean binary, so a 10,000-byte sample needs 101. Tab, line ends, form feed and 0x1A
    // are not counted.
    const QByteArray sample = FDevice->peek(64 * 1024);
    // UTF-16 is left out because its own zero bytes would count as controls.
    if (FEncoding != teUtf16LE && FEncoding != teUtf16BE && !sample.isEmpty()) {
        qsizetype controls = 0;
        for (const char ch : sample) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A)
                ++controls;
        }
        FBinary = controls * 100 > sample.size() && controls > 1;
    }
    Rewind();
}

// Returns to the first byte after any mark and drops decoded text, pending bytes and line state,
// so line numbers start again from zero.
void TTextSource::Rewind() {
    if (FDevice)
        FDevice->seek(FStart);
    FPendingBytes.clear();
    FText.clear();
    FPos = 0;
    FAtEnd = false;
    FSkipLf = false;
    FInLine = false;
    FLineTooLong = false;
    FLineNumber = 0;
}

void TTextSource::DecodeChunk(const char* data, qsizetype size, bool last) {
    // Bytes left over from the previous chunk go first, so a character split across chunks is
    // decoded whole.
    QByteArray bytes = FPendingBytes;
    bytes.append(data, size);
    FPendingBytes.clear();
    switch (FEncoding) {
    case teUtf8: {
        // Keep an incomplete sequence at the end for the next chunk.
        qsizetype cut = bytes.size();
        // Walks back over at most four continuation bytes to a lead byte; if one is found, the
        // bytes from it on wait for the next chunk. Example: a chunk ending in the first two bytes
        // of a three-byte sequence holds those two back. The last chunk is decoded whole.
        if (!last) {
            qsizetype k = bytes.size() - 1;
            int back = 0;
            while (k >= 0 && back < 4 && (static_cast<unsigned char>(bytes[k]) & 0xC0) == 0x80) {
                --k;
                ++back;
            }
            if (k >= 0 && static_cast<unsigned char>(bytes[k]) >= 0xC0)
                cut = k;
        }
        FText.append(QString::fromUtf8(bytes.constData(), cut));
        FPendingBytes = bytes.mid(cut);
        break;
    }
    case teUtf16LE:
    case teUtf16BE: {
        // Only whole 16-bit units are decoded and an odd last byte waits; a high surrogate as the
        // last unit also waits, so a pair is never split.
        qsizetype even = bytes.size() & ~qsizetype(1);
        if (!last && even >= 2) {
            // Do not split a surrogate pair.
            const auto hi = [&](qsizetype at) {
                const unsigned char a = static_cast<unsigned char>(bytes[at]);
                const unsigned char b = static_cast<unsigned char>(bytes[at + 1]);
                return FEncoding == teUtf16LE ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
            };
            if (QChar::isHighSurrogate(hi(even - 2)))
                even -= 2;
        }
        const qsizetype start = FText.size();
        // FText grows by one QChar per unit and is written in place.
        FText.resize(start + even / 2);
        QChar* out = FText.data() + start;
        for (qsizetype k = 0; k + 1 < even; k += 2) {
            const unsigned char a = static_cast<unsigned char>(bytes[k]);
            const unsigned char b = static_cast<unsigned char>(bytes[k + 1]);
            *out++ = QChar(FEncoding == teUtf16LE ? char16_t(a | (b << 8)) : char16_t((a << 8) | b));
        }
        FPendingBytes = bytes.mid(even);
        break;
    }
    case teWindows1252:
    case teLatin1: {
        const qsizetype start = FText.size();
        FText.resize(start + bytes.size());
        QChar* out = FText.data() + start;
        for (const char ch : std::as_const(bytes)) {
            const auto c = static_cast<unsigned char>(ch);
            *out++ = (FEncoding == teWindows1252 && c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80])
                                                                           : QChar(char16_t(c));
        }
        break;
    }
    }
}

// Drops the text already consumed before appending, so FText holds only unread text plus the new
// chunk; returning false after the end stops FindLineEnd's search.
bool TTextSource::FillBuffer() {
    if (FAtEnd || !FDevice)
        return false;
    if (FPos > 0) {
        FText.remove(0, FPos);
        FPos = 0;
    }
    const QByteArray chunk = FDevice->read(kChunk);
    // The chunk is last when nothing came back or the device is at its end; bytes still pending
    // then are an incomplete character and become one replacement character.
    const bool last = chunk.isEmpty() || FDevice->atEnd();
    DecodeChunk(chunk.constData(), chunk.size(), last);
    if (last) {
        if (!FPendingBytes.isEmpty())
            FText.append(QChar(QChar::ReplacementCharacter));
        FPendingBytes.clear();
        FAtEnd = true;
    }
    return true;
}

// Returns the offset from FPos of the first CR or LF, -1 when the text ended without one, -2 when
// more than `most` characters come before any line end. scanned keeps searched characters from
// being searched again after a refill, which stays valid because FillBuffer resets FPos to 0.
qsizetype TTextSource::FindLineEnd(qsizetype most) {
    qsizetype scanned = 0;
    while (true) {
        // A CR ended the previous line, so an LF right after it belongs to that line and is
        // skipped; it is done here because that LF may arrive only with the next chunk.
        if (FSkipLf && FPos < FText.size()) {
            if (FText.at(FPos) == u'\n')
                ++FPos;
            FSkipLf = false;
        }
        const qsizetype available = FText.size() - FPos;
        // Scans at most most+1 characters, so a line of exactly `most` characters still finds its
        // end.
        const qsizetype stop = std::min(available, most + 1);
        const QChar* data = FText.constData() + FPos;
        for (qsizetype k = scanned; k < stop; ++k)
            if (data[k] == u'\n' || data[k] == u'\r')
                return k;
        scanned = stop;
        if (available > most)
            return -2;
        if (!FillBuffer())
            return -1;
    }
}

bool TTextSource::ReadLine(QString& line) {
    if (!FDevice || FLineTooLong)
        return false;
    // A line longer than kMaxLineLength ends all reading: FLineTooLong makes this and every later
    // call return false, and FLineNumber still counts that line.
    const qsizetype end = FindLineEnd(kMaxLineLength);
    if (end == -2) {
        FLineTooLong = true;
        ++FLineNumber;
        return false;
    }
    if (end == -1) {
        // Text without a final line end still gives a last line; only an empty rest means the end.
        if (FPos >= FText.size())
            return false;
        line = FText.mid(FPos);
        FPos = FText.size();
    } else {
        line = FText.mid(FPos, end);
        FSkipLf = FText.at(FPos + end) == u'\r';
        FPos += end + 1;
    }
    ++FLineNumber;
    return true;
}

// Gives a line in pieces of at most `most` characters, lineEnd false while it goes on, and never
// stops at a long line. FInLine makes FLineNumber count a line once across its pieces. Example: a
// 10-character line with most 4 gives pieces of 4, 4 and 2.
bool TTextSource::ReadPiece(QString& piece, qsizetype most, bool& lineEnd) {
    if (!FDevice)
        return false;
    const qsizetype end = FindLineEnd(most);
    // Nothing is left, so the end of the text also ends any line in progress.
    if (end == -1 && FPos >= FText.size()) {
        FInLine = false;
        return false;
    }
    if (!FInLine)
        ++FLineNumber;
    if (end == -2) {
        piece = FText.mid(FPos, most);
        FPos += most;
        lineEnd = false;
    } else if (end == -1) {
        piece = FText.mid(FPos);
        FPos = FText.size();
        lineEnd = true;
    } else {
        piece = FText.mid(FPos, end);
        FSkipLf = FText.at(FPos + end) == u'\r';
        FPos += end + 1;
        lineEnd = true;
    }
    FInLine = !lineEnd;
    return true;
}
