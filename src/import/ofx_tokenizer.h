#pragma once

// The text level of the OFX reader: the stream of (tag, value) pairs of a file and the entities of
// its text values. What the tags mean is the reader's (ofx_parser.cpp).

#include "import/text_source.h"

#include <QString>

namespace ofx {

// Entities of the text values (names, memos, identifiers), which a writer must escape. Files often
// hold a bare "&", which stays as it is.
QString DecodeEntities(const QString& s);

// The body of the file as one stream of trimmed lines joined without separator, pulled lazily so
// that a large file is never held whole. Text arrives in pieces of at most a line's length, so a
// file written as one line of any size reads in bounded memory; a tag or a value longer than a
// line may be (TTextSource::kMaxLineLength) ends the reading.
class TOfxTokenizer {
public:
    enum TStop {
        stEnd,
        stUnclosedTag,
        stUnclosedComment,
        stTooLong,
    };

    explicit TOfxTokenizer(TTextSource& source) : FSource(source) {}

    bool FindBody(bool& ofc);
    // Next (tag, value) pair; false at the end, Stop() says why.
    bool Next(QString& tag, QString& value);
    TStop Stop() const { return FStop; }
    // A CDATA section inside a value ran to the end of the text.
    bool UnclosedCdata() const { return FUnclosedCdata; }
    qint64 Line() const { return FSource.LineNumber(); }

private:
    static constexpr qsizetype kMost = TTextSource::kMaxLineLength;
    static constexpr qsizetype kSkip = -1;

    bool Pull();
    // Offset of needle at or after FPos + rel, pulling text as needed; -1 when the text ends
    // first. With `most` = kSkip the text searched is let go as the search goes on (the caller
    // needs only what follows the needle); otherwise -2 when more than `most` characters come
    // before the needle.
    qsizetype Find(QStringView needle, qsizetype rel, qsizetype most);
    bool StartsWith(QStringView prefix);

    TTextSource& FSource;
    QString FBuf;
    qsizetype FPos = 0;
    bool FLineStart = true;
    TStop FStop = stEnd;
    bool FUnclosedCdata = false;
};

} // namespace ofx
