#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

// Reads a statement file as lines of text without holding the whole decoded file in memory.
// Encoding: a byte-order mark (UTF-8, UTF-16 LE/BE) decides; without one, text whose every other
// byte is zero is UTF-16 (LE or BE by where the zeros stand); otherwise UTF-8 when every byte
// sequence is valid UTF-8, else the fallback 8-bit code page (Windows-1252 unless the caller names
// another one the file declared). Lines end at LF, CR LF or a lone CR.
//
// Memory stays bounded whatever the input: a line is handed out whole only up to
// kMaxLineLength characters (ReadLine), and text whose lines may be of any length is read in
// pieces (ReadPiece).
class TTextSource {
public:
    enum TEncoding { teUtf8, teUtf16LE, teUtf16BE, teWindows1252, teLatin1 };

    TTextSource() = default;
    ~TTextSource();
    TTextSource(const TTextSource&) = delete;
    TTextSource& operator=(const TTextSource&) = delete;

    // False with ErrorString() set when the file cannot be opened.
    bool OpenFile(const QString& fileName);
    void OpenBytes(const QByteArray& bytes);

    // The 8-bit code page used when the bytes are not valid UTF-8 (an OFX header may name one).
    void SetFallbackEncoding(TEncoding encoding);
    TEncoding Encoding() const { return FEncoding; }
    QString EncodingName() const;
    // The bytes look like binary data rather than text (many control characters near the start).
    bool LooksBinary() const { return FBinary; }
    qint64 Size() const;
    QString ErrorString() const { return FError; }

    // No line of a bank statement comes near this; a longer one is no statement text.
    static constexpr qsizetype kMaxLineLength = 64 * 1024;

    // Next line without its line end; false at the end of the text, and also at a line longer
    // than kMaxLineLength (LineTooLong() then; LineNumber() is that line's number).
    bool ReadLine(QString& line);
    bool LineTooLong() const { return FLineTooLong; }
    // Up to `most` characters of the text from where the last read ended; `lineEnd` says that
    // they reach the end of their line (the line end itself is not handed out). False at the end
    // of the text. LineNumber() counts a line when its first piece is read.
    bool ReadPiece(QString& piece, qsizetype most, bool& lineEnd);
    // 1-based number of the line ReadLine returned last.
    qint64 LineNumber() const { return FLineNumber; }
    // Back to the first line.
    void Rewind();

private:
    void Sniff();
    // Offset of the next line end at or after `from` and before `limit`, filling the buffer as
    // needed; -1 when the text ends first, -2 when `limit` is reached first.
    qsizetype FindLineEnd(qsizetype limit);
    bool FillBuffer();
    void DecodeChunk(const char* data, qsizetype size, bool last);

    std::unique_ptr<QIODevice> FDevice;
    QString FError;
    TEncoding FEncoding = teUtf8;
    bool FHasBom = false;
    bool FBinary = false;
    qint64 FStart = 0;        // first byte after the byte-order mark
    QByteArray FPendingBytes; // an incomplete multi-byte sequence at the end of a chunk
    QString FText;            // decoded, not yet returned text
    qsizetype FPos = 0;
    bool FAtEnd = false;
    bool FSkipLf = false; // the previous line ended with CR; a following LF belongs to it
    bool FInLine = false; // ReadPiece handed out part of a line and not yet its end
    bool FLineTooLong = false;
    qint64 FLineNumber = 0;
};
