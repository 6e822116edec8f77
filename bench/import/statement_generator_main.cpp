// quillfen-statement-gen FORMAT COUNT FILE [FIRST]: writes a statement of COUNT transactions,
// numbered from FIRST (default 0): the statement that follows one of FIRST transactions.
// FORMAT is qif, ofx-sgml, ofx-xml or csv.

#include "statement_generator.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s qif|ofx-sgml|ofx-xml|csv COUNT FILE [FIRST]\n", argv[0]);
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    TGeneratedFormat format;
    if (kind == u"qif")
        format = gfQIF;
    else if (kind == u"ofx-sgml")
        format = gfOFXSgml;
    else if (kind == u"ofx-xml")
        format = gfOFXXml;
    else if (kind == u"csv")
        format = gfCSV;
    else {
        std::fprintf(stderr, "unknown format %s\n", argv[1]);
        return 2;
    }
    bool ok = false;
    const int count = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    if (!ok || count < 0) {
        std::fprintf(stderr, "COUNT must be a number\n");
        return 2;
    }
    int first = 0;
    if (argc == 5) {
        first = QString::fromLocal8Bit(argv[4]).toInt(&ok);
        if (!ok || first < 0) {
            std::fprintf(stderr, "FIRST must be a number\n");
            return 2;
        }
    }
    if (!WriteStatement(format, count, QString::fromLocal8Bit(argv[3]), first)) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
