#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

// The text of a PDF as pdftotext (poppler-utils) lays it out, one string per page; none when
// pdftotext is not installed (the tests that need it then skip).
namespace pdftext {

inline bool Available() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

inline std::optional<QStringList> Pages(const QString& pdf) {
    if (!Available())
        return std::nullopt;
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringList();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The lines of a page with runs of blanks squeezed to one, so a test can look for "Food 2 30.00".
inline QStringList Lines(const QString& page) {
    QStringList lines;
    for (QString line : page.split(u'\n')) {
        line = line.simplified();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace pdftext

#define SKIP_WITHOUT_PDFTOTEXT()                                                                                       \
    if (!pdftext::Available())                                                                                         \
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/install-deps.sh installs it"
