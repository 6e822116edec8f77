#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

// Reads a statement file as lines of text without holding the whole decoded file in memory.
// Encoding: a byte-order mark (UTF-8, UTF-16 LE/BE) decides; otherwise UTF-8 when every byte
// sequence is valid UTF-8, else the fallback 8-bit code page (Windows-1252 unless the caller names
// another one the file declared). Lines end at LF, CR LF or a lone CR.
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

    // Next line without its line end; false at the end of the text.
    bool ReadLine(QString& line);
    // 1-based number of the line ReadLine returned last.
    qint64 LineNumber() const { return FLineNumber; }
    // Back to the first line.
    void Rewind();

private:
    void Sniff();
    bool FillBuffer();
    void DecodeChunk(const char* data, qsizetype size, bool last);

    std::unique_ptr<QIODevice> FDevice;
    QString FError;
    TEncoding FEncoding = teUtf8;
    bool FHasBom = false;
    bool FBinary = false;
    qint64 FStart = 0; // first byte after the byte-order mark
    QByteArray FPendingBytes; // an incomplete multi-byte sequence at the end of a chunk
    QString FText;            // decoded, not yet returned text
    qsizetype FPos = 0;
    bool FAtEnd = false;
    bool FSkipLf = false; // the previous line ended with CR; a following LF belongs to it
    qint64 FLineNumber = 0;
};
