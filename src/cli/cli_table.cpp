/*
 * Collects the rows of a listing and prints them together at Finish, aligned in columns or as CSV.
 * Add encodes each row into FHeld: CSV rows as their final text, aligned rows as a length-prefixed
 * record of every cell's width in UTF-16 units, byte count and UTF-8 bytes, while FWidths keeps
 * the widest cell per column. Once FHeld holds 4 MiB or more, Spill appends it to a temporary file
 * and empties it. Finish prints the header, then reads the file back block by block through
 * EmitHeld, which turns whole records into padded lines and carries a split record into the next
 * block, then the rows still in FHeld.
 */
#include "cli/cli_table.h"

#include "cli/cli_texts.h"

#include <QDir>
#include <QTemporaryFile>

#include <stdexcept>

namespace {

// Rows held in memory before they go to the temporary file.
constexpr qsizetype kHeldLimit = 4 << 20;
// What is handed to the output stream at a time.
constexpr qsizetype kOutputChunk = 1 << 16;

void AppendUtf8(QByteArray& out, QStringView text) {
    // Nearly every cell is plain ASCII: copied as it is, without a converted copy of its own.
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // At the first non-ASCII unit the partial copy is dropped and the whole text is converted
        // instead: for "café" the bytes c, a, f are written, then é (0xE9) truncates back to start
        // and five UTF-8 bytes are appended.
        if (c >= 0x80) {
            out.truncate(start);
            out += text.toUtf8();
            return;
        }
        p[i] = static_cast<char>(c);
    }
}

void AppendCount(QByteArray& out, quint64 n) {
    // Base-128, lowest seven bits first, top bit set on every byte but the last: 300 becomes 0xAC
    // 0x02, and any value below 128 takes one byte.
    while (n >= 0x80) {
        out += static_cast<char>(0x80 | (n & 0x7F));
        n >>= 7;
    }
    out += static_cast<char>(n);
}

// Reads a count written by AppendCount; false when the bytes end first.
bool ReadCount(const char* data, qsizetype size, qsizetype& at, quint64& n) {
    n = 0;
    // Reads at most ten bytes and moves at past each one: 0xAC 0x02 gives 0x2C | 2 << 7 = 300.
    // Without a closing byte below 0x80 it returns false.
    for (int shift = 0; at < size && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(data[at++]);
        n |= static_cast<quint64>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

bool CsvNeedsQuotes(QStringView text) {
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'"' || c == u',')
            return true;
    return false;
}

// Doubling quotes in the UTF-8 bytes matches doubling them in the text, since the byte of '"'
// never occurs inside a multi-byte sequence: a"b is written as "a""b".
void AppendCsvCell(QByteArray& out, QStringView text) {
    if (!CsvNeedsQuotes(text)) {
        AppendUtf8(out, text);
        return;
    }
    out += '"';
    QByteArray bytes = text.toUtf8();
    out += bytes.replace("\"", "\"\"");
    out += '"';
}

} // namespace

// Each column starts as wide as its header, so the header padding in Finish is never negative.
TCliTable::TCliTable(const QStringList& header, bool csv, std::FILE* out) : FHeader(header), FCsv(csv), FOut(out) {
    for (const QString& h : FHeader)
        FWidths.push_back(h.size());
}

TCliTable::~TCliTable() = default;

QString TCliTable::CsvCell(const QString& text) {
    QByteArray bytes;
    AppendCsvCell(bytes, text);
    return QString::fromUtf8(bytes);
}

void TCliTable::AddRow(std::initializer_list<QStringView> cells) {
    Add(cells);
}

void TCliTable::AddRow(const QStringList& cells) {
    Add(cells);
}

template <typename Cells> void TCliTable::Add(const Cells& cells) {
    if (FCsv) {
        bool first = true;
        for (const auto& cell : cells) {
            if (!first)
                FHeld += ',';
            first = false;
            AppendCsvCell(FHeld, cell);
        }
        FHeld += '\n';
    } else {
        // A row is its length, then per cell its width and its UTF-8 bytes, line breaks as blanks.
        FLine.resize(0);
        size_t column = 0;
        for (const auto& cell : cells) {
            const QStringView view(cell);
            FCell.resize(0);
            AppendUtf8(FCell, view);
            FCell.replace('\n', ' ');
            // Width counts UTF-16 units and bytes count UTF-8: "café" is stored as 4, 5, then its
            // five bytes.
            AppendCount(FLine, static_cast<quint64>(view.size()));
            AppendCount(FLine, static_cast<quint64>(FCell.size()));
            FLine += FCell;
            if (column < FWidths.size())
                FWidths[column] = std::max(FWidths[column], view.size());
            ++column;
        }
        // The length prefix lets EmitHeld tell whether a block read back from the file holds the
        // whole row.
        AppendCount(FHeld, static_cast<quint64>(FLine.size()));
        FHeld += FLine;
    }
    // Checked after each row, so FHeld can pass the limit by one row before it is written out.
    if (FHeld.size() >= kHeldLimit)
        Spill();
}

void TCliTable::Spill() {
    if (!FSpill) {
        // The file is made on the first spill only and stays open for later ones; QTemporaryFile
        // replaces the XXXXXX with a unique part.
        FSpill = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quillfen-cli-XXXXXX"));
        if (!FSpill->open())
            throw std::runtime_error(cliText(clt::CannotHoldListing).arg(FSpill->errorString()).toStdString());
    }
    if (FSpill->write(FHeld) != FHeld.size())
        throw std::runtime_error(cliText(clt::CannotHoldListing).arg(FSpill->errorString()).toStdString());
    FHeld.resize(0); // keeps its room for the next rows
}

void TCliTable::Clear() {
    FHeld.clear();
    FSpill.reset();
    FWidths.clear();
    for (const QString& h : FHeader)
        FWidths.push_back(h.size());
}

void TCliTable::Emit(const char* data, qsizetype size) {
    if (size > 0 && std::fwrite(data, 1, static_cast<size_t>(size), FOut) != static_cast<size_t>(size))
        throw std::runtime_error("cannot write the listing");
}

void TCliTable::EmitLine(QByteArray& line) {
    // Only the padding at the end goes; an empty first cell keeps the columns aligned.
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1) == ' ')
        --end;
    line.truncate(end);
    line += '\n';
}

// Prints the complete rows at the start of held[used...]; used moves past them.
void TCliTable::EmitHeld(const QByteArray& held, qsizetype& used) {
    if (FCsv) {
        // CSV rows carry no framing and are already final text, so everything left is printed,
        // even a row split between two blocks, whose halves reach the output in order.
        Emit(held.constData() + used, held.size() - used);
        used = held.size();
        return;
    }
    QByteArray out;
    const char* data = held.constData();
    const qsizetype size = held.size();
    while (used < size) {
        qsizetype at = used;
        quint64 length = 0;
        // used stays at the start of the unfinished row, so Finish carries those bytes into the
        // next block.
        if (!ReadCount(data, size, at, length) || size - at < static_cast<qsizetype>(length))
            break; // the rest of this row comes with the next block
        const qsizetype end = at + static_cast<qsizetype>(length);
        FLine.resize(0);
        for (size_t column = 0; at < end; ++column) {
            quint64 width = 0;
            quint64 bytes = 0;
            ReadCount(data, end, at, width);
            ReadCount(data, end, at, bytes);
            if (column > 0)
                FLine += "  ";
            FLine.append(data + at, static_cast<qsizetype>(bytes));
            at += static_cast<qsizetype>(bytes);
            // Padding compares UTF-16 widths, not bytes: with FWidths[0] = 6, "café" (width 4,
            // five bytes) gets two blanks.
            const qsizetype wanted = column < FWidths.size() ? FWidths[column] : 0;
            if (static_cast<qsizetype>(width) < wanted)
                FLine.append(wanted - static_cast<qsizetype>(width), ' ');
        }
        EmitLine(FLine);
        out += FLine;
        used = end;
        if (out.size() >= kOutputChunk) {
            Emit(out.constData(), out.size());
            out.clear();
        }
    }
    Emit(out.constData(), out.size());
}

void TCliTable::Finish() {
    QByteArray head;
    if (FCsv) {
        head = FHeader.join(u',').toUtf8() + '\n';
    } else {
        for (qsizetype i = 0; i < FHeader.size(); ++i) {
            if (i > 0)
                head += "  ";
            head += FHeader.at(i).toUtf8();
            head.append(FWidths[static_cast<size_t>(i)] - FHeader.at(i).size(), ' ');
        }
        EmitLine(head);
    }
    Emit(head.constData(), head.size());
    if (FSpill) {
        if (!FSpill->flush() || !FSpill->seek(0))
            throw std::runtime_error("cannot read the listing back from its temporary file");
        QByteArray block;
        qsizetype used = 0;
        while (true) {
            const QByteArray more = FSpill->read(kHeldLimit);
            if (more.isEmpty())
                break;
            // The bytes left unprinted from the previous block, the start of a cut row, go before
            // the new bytes so the row is whole again.
            block = block.mid(used) + more;
            used = 0;
            EmitHeld(block, used);
        }
        // Whatever the blocks left unprinted goes before the rows added after the last spill,
        // keeping the order in which rows were added.
        block = block.mid(used) + FHeld;
        FHeld = block;
        FSpill.reset();
    }
    qsizetype used = 0;
    EmitHeld(FHeld, used);
    FHeld.clear();
    // Throws when the stream's buffer cannot be written out.
    if (std::fflush(FOut) != 0)
        throw std::runtime_error("cannot write the listing");
}
