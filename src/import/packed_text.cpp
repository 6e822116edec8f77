/*
 * Stores a fixed count of texts, at most 16, as UTF-8 in one heap block, and a null block stands
 * for all texts empty. Get and IsEmpty walk the headers only as far as the wanted index, through
 * DecodeOne. Set decodes every text into spans with Decode, swaps in the new UTF-8 and works out
 * again which texts are tails of the one before. It then writes a fresh block of exactly the
 * needed size. Spans point into the old block, so that block lives until the new one is filled.
 */
#include "packed_text.h"

#include <QVarLengthArray>

#include <cstring>

namespace {

constexpr int kMaxTexts = 16;

struct TSpan {
    const char* Data = nullptr;
    std::size_t Size = 0;
};

// Base-128 with the low seven bits first and the high bit set on all but the last byte. 300 is
// stored as 0xAC 0x02, since 300 & 0x7f = 44 (0xAC with the high bit) and 300 >> 7 = 2.
std::size_t ReadVarint(const char*& p) {
    std::size_t value = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*p++);
        value |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0)
            return value;
        shift += 7;
    }
}

// The byte count WriteVarint uses: 1 byte up to 127, 2 bytes up to 16383.
int VarintSize(std::size_t value) {
    int size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

char* WriteVarint(char* p, std::size_t value) {
    while (value >= 0x80) {
        *p++ = static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    *p++ = static_cast<char>(value);
    return p;
}

// The texts of a block with tails resolved; the spans point into the block. Returns the end of
// the block.
const char* Decode(const char* block, int count, TSpan* spans) {
    const char* p = block;
    for (int i = 0; i < count; ++i) {
        // A null block means every text is empty.
        if (!block) {
            spans[i] = {};
            continue;
        }
        const std::size_t header = ReadVarint(p);
        const std::size_t size = header >> 1;
        if (header & 1) {
            // A tail is the last size bytes of the previous span once that span is resolved. Memo
            // "Check 1042" (10 bytes) followed by reference "1042" gets header (4 << 1) | 1 = 9
            // and points 6 bytes into the memo. Set never marks index 0 as a tail, so spans[i - 1]
            // exists.
            spans[i] = {spans[i - 1].Data + spans[i - 1].Size - size, size};
        } else {
            spans[i] = {p, size};
            p += size;
        }
    }
    return p;
}

// Same walk as Decode, but it stops at index so that reading an early text skips the rest. The
// block must not be null.
TSpan DecodeOne(const char* block, int index) {
    TSpan previous;
    const char* p = block;
    for (int i = 0;; ++i) {
        const std::size_t header = ReadVarint(p);
        const std::size_t size = header >> 1;
        TSpan span;
        if (header & 1) {
            span = {previous.Data + previous.Size - size, size};
        } else {
            span = {p, size};
            p += size;
        }
        if (i == index)
            return span;
        previous = span;
    }
}

// UTF-8 of a UTF-16 text; an unpaired surrogate becomes U+FFFD as in QString::toUtf8.
void EncodeUtf8(QStringView text, QVarLengthArray<char, 256>& out) {
    out.clear();
    // Three bytes per UTF-16 unit is enough, since a surrogate pair uses two units and gives four
    // bytes.
    out.reserve(text.size() * 3);
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            out.append(static_cast<char>(c));
            continue;
        }
        if (c < 0x800) {
            out.append(static_cast<char>(0xc0 | (c >> 6)));
            out.append(static_cast<char>(0x80 | (c & 0x3f)));
            continue;
        }
        if (c >= 0xd800 && c < 0xe000) {
            // Only a high surrogate followed by a low one combines into a four-byte sequence. Any
            // other surrogate becomes U+FFFD, written as the three bytes below.
            if (c < 0xdc00 && p < end && *p >= 0xdc00 && *p < 0xe000) {
                c = 0x10000 + ((c - 0xd800) << 10) + (*p++ - 0xdc00);
                out.append(static_cast<char>(0xf0 | (c >> 18)));
                out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
                out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
                out.append(static_cast<char>(0x80 | (c & 0x3f)));
                continue;
            }
            c = 0xfffd;
        }
        out.append(static_cast<char>(0xe0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out.append(static_cast<char>(0x80 | (c & 0x3f)));
    }
}

// An empty text is never a tail, so it is always stored as a lone 0 header.
bool IsTail(const TSpan& previous, const TSpan& text) {
    return text.Size > 0 && previous.Size >= text.Size &&
           std::memcmp(previous.Data + previous.Size - text.Size, text.Data, text.Size) == 0;
}

} // namespace

namespace packed_text {

QString Get(const char* block, int count, int index) {
    Q_ASSERT(index >= 0 && index < count);
    if (!block)
        return {};
    const TSpan span = DecodeOne(block, index);
    // An empty text gives a null QString.
    if (span.Size == 0)
        return {};
    return QString::fromUtf8(span.Data, static_cast<qsizetype>(span.Size));
}

bool IsEmpty(const char* block, int count, int index) {
    Q_ASSERT(index >= 0 && index < count);
    return !block || DecodeOne(block, index).Size == 0;
}

bool Set(std::unique_ptr<char[]>& block, int count, int index, QStringView value) {
    Q_ASSERT(index >= 0 && index < count && count <= kMaxTexts);
    TSpan spans[kMaxTexts];
    Decode(block.get(), count, spans);
    QVarLengthArray<char, 256> utf8;
    EncodeUtf8(value, utf8);
    const TSpan wanted{utf8.constData(), static_cast<std::size_t>(utf8.size())};
    // When the stored bytes already equal the new UTF-8, the block and its allocation stay
    // untouched.
    if (spans[index].Size == wanted.Size &&
        (wanted.Size == 0 || std::memcmp(spans[index].Data, wanted.Data, wanted.Size) == 0))
        return false;
    spans[index] = wanted;

    std::size_t size = 0;
    bool any = false;
    bool tail[kMaxTexts] = {};
    for (int i = 0; i < count; ++i) {
        any = any || spans[i].Size > 0;
        // Tails are worked out again for every text, because changing one text can make or break a
        // tail link with its neighbours. If an edited memo no longer ends with the reference, the
        // reference is stored in place.
        tail[i] = i > 0 && IsTail(spans[i - 1], spans[i]);
        // The tail bit never changes a header's varint length, so size is exact and every byte of
        // the uninitialised buffer gets written.
        size += VarintSize(spans[i].Size << 1) + (tail[i] ? 0 : spans[i].Size);
    }
    // When all texts are empty, the block is freed instead of holding only zero headers.
    if (!any) {
        block.reset();
        return true;
    }
    auto fresh = std::make_unique_for_overwrite<char[]>(size);
    char* p = fresh.get();
    for (int i = 0; i < count; ++i) {
        p = WriteVarint(p, (spans[i].Size << 1) | (tail[i] ? 1 : 0));
        if (!tail[i] && spans[i].Size > 0) {
            std::memcpy(p, spans[i].Data, spans[i].Size);
            p += spans[i].Size;
        }
    }
    block = std::move(fresh); // the old block, which the spans pointed into, goes only now
    return true;
}

// Walks every header to the block's end.
std::size_t BlockSize(const char* block, int count) {
    if (!block)
        return 0;
    TSpan spans[kMaxTexts];
    return static_cast<std::size_t>(Decode(block, count, spans) - block);
}

} // namespace packed_text
