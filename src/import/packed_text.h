#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <memory>

// A fixed number of short texts kept as UTF-8 in one heap block. A statement holds hundreds of
// thousands of records whose few texts are a couple of dozen characters each; as separate QStrings
// (UTF-16, one allocation and header each) they cost several times the bytes of the file they came
// from. One block per record costs one allocation and a length byte per text.
//
// Block layout: per text, in order, a varint header and then its bytes. The header is
// (length << 1) for a text stored in place, or (length << 1) | 1 for a text that is the tail of
// the text before it (a QIF reference is the tail of its memo), which stores no bytes of its own.
// When every text is empty there is no block at all.
namespace packed_text {
QString Get(const char* block, int count, int index);
bool IsEmpty(const char* block, int count, int index);
// False when the text already holds value (block unchanged); otherwise block is replaced.
bool Set(std::unique_ptr<char[]>& block, int count, int index, QStringView value);
std::size_t BlockSize(const char* block, int count);
} // namespace packed_text

template <int Count> class TPackedText {
public:
    TPackedText() = default;
    TPackedText(const TPackedText&) = delete;
    TPackedText& operator=(const TPackedText&) = delete;

    QString Get(int index) const { return packed_text::Get(FBlock.get(), Count, index); }
    bool IsEmpty(int index) const { return packed_text::IsEmpty(FBlock.get(), Count, index); }
    void Set(int index, QStringView value) { packed_text::Set(FBlock, Count, index, value); }
    // Heap bytes of the block, without the allocator's own overhead.
    std::size_t BlockSize() const { return packed_text::BlockSize(FBlock.get(), Count); }

private:
    std::unique_ptr<char[]> FBlock;
};
