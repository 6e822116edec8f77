// quillfen-statement-gen FORMAT COUNT FILE [FIRST]: writes a statement of COUNT transactions,
// numbered from FIRST (default 0): the statement that follows one of FIRST transactions.
// FORMAT is qif, ofx-sgml, ofx-xml or csv.
// quillfen-statement-gen hostile SHAPE MB FILE: writes a hostile file of about MB megabytes (see
// THostileShape): csv-huge-line, csv-no-line-break, csv-huge-quoted-field, qif-huge-line,
// qif-no-line-break, ofx-huge-tag, ofx-unclosed-tag, ofx-huge-value, ofx-one-line.

#include "statement_generator.h"

#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc == 5 && QString::fromLocal8Bit(argv[1]) == u"hostile") {
        const QStringList shapes = {QStringLiteral("csv-huge-line"),         QStringLiteral("csv-no-line-break"),
                                    QStringLiteral("csv-huge-quoted-field"), QStringLiteral("qif-huge-line"),
                                    QStringLiteral("qif-no-line-break"),     QStringLiteral("ofx-huge-tag"),
                                    QStringLiteral("ofx-unclosed-tag"),      QStringLiteral("ofx-huge-value"),
                                    QStringLiteral("ofx-one-line")};
        const qsizetype shape = shapes.indexOf(QString::fromLocal8Bit(argv[2]));
        bool ok = false;
        const qint64 megabytes = QString::fromLocal8Bit(argv[3]).toLongLong(&ok);
        if (shape < 0 || !ok || megabytes <= 0) {
            std::fprintf(stderr, "usage: %s hostile %s MB FILE\n", argv[0], qPrintable(shapes.join(u'|')));
            return 2;
        }
        if (!WriteHostile(static_cast<THostileShape>(shape), megabytes * 1000 * 1000,
                          QString::fromLocal8Bit(argv[4]))) {
            std::fprintf(stderr, "cannot write %s\n", argv[4]);
            return 1;
        }
        return 0;
    }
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
