#pragma once

#include <QString>
#include <QUrl>

// Topic paths of the user manual. A topic path names a page of the manual ("/import.html",
// "/import.html#csv"); a path with and without its leading slash name the same page, and an empty
// path names the default topic.
namespace help {

inline const QString kNamespace = QStringLiteral("org.quillfen.help");
inline const QString kVirtualFolder = QStringLiteral("doc");
inline const QString kDefaultTopic = QStringLiteral("/index.html");

// The topic path with exactly one leading slash; empty stays empty.
inline QString NormalizeTopic(const QString& topic) {
    QString t = topic.trimmed();
    while (t.startsWith(u'/'))
        t.remove(0, 1);
    return t.isEmpty() ? QString() : u'/' + t;
}

// The address of a topic inside the help collection; the default topic for an empty path.
inline QUrl TopicUrl(const QString& topic) {
    QString path = NormalizeTopic(topic);
    if (path.isEmpty())
        path = kDefaultTopic;
    return QUrl(QStringLiteral("qthelp://") + kNamespace + u'/' + kVirtualFolder + path);
}

// The line the program sends to a running help window to show a topic.
inline QByteArray ShowCommand(const QString& topic) {
    return "show " + NormalizeTopic(topic).toUtf8() + '\n';
}

} // namespace help
