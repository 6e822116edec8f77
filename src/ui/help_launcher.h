#pragma once

#include <QObject>
#include <QString>

class QProcess;

// Opens the user manual in the program's help window. The help window is a process of its own
// (quillfen-help): the Qt Help engine keeps its contents and its full-text index in SQLite through
// Qt SQL, and a process that has the encrypted budget store loaded must not load a second SQLite
// engine. The window is started at the requested topic; while it runs, later requests are sent to it
// on its standard input and it comes to the front. It closes with the program.
class THelpLauncher : public QObject {
    Q_OBJECT
public:
    // viewer: the help window's program; empty = ViewerPath().
    explicit THelpLauncher(QString viewer = QString(), QObject* parent = nullptr);
    ~THelpLauncher() override;

    // Shows topic (a topic path; empty = the default topic). False when the help window cannot start.
    bool DisplayTopic(const QString& topic);

    // The help window's program: beside this program (the build folder) or in its installed place.
    static QString ViewerPath();

private:
    QString FViewerPath;
    QProcess* FViewer = nullptr;
};
