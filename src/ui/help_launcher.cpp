/*
 * Starts the separate help viewer process at a topic and, while that process runs, sends later
 * topics to it on its standard input instead of starting it again. The destructor stops a viewer
 * that is still running.
 */
#include "ui/help_launcher.h"

#include "app/install_layout.h"
#include "help/help_topics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

THelpLauncher::THelpLauncher(QString viewer, QObject* parent) : QObject(parent), FViewerPath(std::move(viewer)) {}

THelpLauncher::~THelpLauncher() {
    // The wait is capped at two seconds, so a viewer that does not end on terminate holds up
    // shutdown only that long.
    if (FViewer && FViewer->state() != QProcess::NotRunning) {
        FViewer->closeWriteChannel(); // the help window ends with the program
        FViewer->terminate();
        FViewer->waitForFinished(2000);
    }
}

QString THelpLauncher::ViewerPath() {
    const QDir here(QCoreApplication::applicationDirPath());
    // The first executable candidate wins: first the program's own folder, then the path given by
    // QUILLFEN_HELP_VIEWER_FROM_BIN, taken relative to that folder; when neither exists the result
    // is empty.
    for (const QString& candidate :
         {here.filePath(QStringLiteral("quillfen-help")), here.filePath(QStringLiteral(QUILLFEN_HELP_VIEWER_FROM_BIN))})
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    return QString();
}

bool THelpLauncher::DisplayTopic(const QString& topic) {
    // Only a running viewer is sent the command; a stopped one is started again below.
    if (FViewer && FViewer->state() == QProcess::Running) {
        FViewer->write(help::ShowCommand(topic));
        return true;
    }
    const QString viewer = FViewerPath.isEmpty() ? ViewerPath() : FViewerPath;
    if (viewer.isEmpty())
        return false;
    // The QProcess is made once and reused for each restart; as a child of this object it is
    // deleted with it.
    if (!FViewer) {
        FViewer = new QProcess(this);
        FViewer->setProcessChannelMode(QProcess::ForwardedChannels);
    }
    const QString path = help::NormalizeTopic(topic);
    FViewer->start(viewer, path.isEmpty() ? QStringList() : QStringList{path});
    // Blocks for up to five seconds and gives false when the program could not be launched.
    return FViewer->waitForStarted(5000);
}
