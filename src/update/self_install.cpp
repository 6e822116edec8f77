/*
 * Finds the file that counts as the running program, decides whether it may be replaced, and
 * performs the replacement across two runs. The old run makes the download executable and starts
 * it with "setup" and its own path (StartSetup). The new run recognises that command with
 * IsSetupCommand, copies the source file over the old path with CopyMe, and starts the result with
 * StartMe. Both the deciding side and the copying side check ownership through IsUserOwnedInstall.
 */
#include "update/self_install.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <unistd.h>

namespace update {
namespace {
// Read, write and execute for the owner; read and execute for group and others.
constexpr auto kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                             QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
}

QString RunningProgramPath() {
    // An AppImage runs from a mount of its own; the file to replace is the image itself.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    // An APPIMAGE variable that names no file is ignored, and the running executable is used
    // instead.
    if (!appImage.isEmpty() && QFileInfo(appImage).isFile())
        return QFileInfo(appImage).absoluteFilePath();
    return QCoreApplication::applicationFilePath();
}

bool IsUserOwnedInstall(const QString& programPath, uint uid) {
    const QFileInfo program(programPath);
    // A missing file or a symbolic link never counts as a user-owned install.
    if (!program.isFile() || program.isSymLink())
        return false;
    const QString path = program.canonicalFilePath();
    // The canonical path is tested, so /usr/local/bin/x is refused, as is a path that reaches /usr
    // through a linked folder.
    for (const char* system : {"/usr/", "/bin/", "/sbin/", "/snap/"})
        if (path.startsWith(QLatin1String(system)))
            return false;
    const QFileInfo folder(program.absolutePath());
    // The folder must also be owned and writable, because the new file is created in it and
    // renamed over the old one.
    return program.ownerId() == uid && folder.ownerId() == uid && folder.isWritable();
}

bool CanReplaceInPlace(const QString& programPath) {
    // A process whose effective user is root is refused even where root owns the file.
    return ::geteuid() != 0 && IsUserOwnedInstall(programPath, ::geteuid());
}

bool IsSetupCommand(const QStringList& arguments, QString* dest) {
    // The program name counts as the first argument, so a setup run looks like: prog setup
    // /old/path.
    if (arguments.size() != 3 || arguments.at(1) != u"setup")
        return false;
    if (dest)
        *dest = arguments.at(2);
    return true;
}

bool StartSetup(const QString& downloaded, const QString& oldProgram) {
    // If the mode cannot be set, the download is not started at all.
    if (!QFile::setPermissions(downloaded, kExecutable))
        return false;
    return QProcess::startDetached(downloaded, {QStringLiteral("setup"), oldProgram});
}

bool CopyMe(const QString& source, const QString& dest) {
    if (!IsUserOwnedInstall(dest, ::geteuid()))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes a temporary file in dest's folder and renames it over dest on commit: the old
    // program stays whole until the new one is complete.
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        // Copies in 1 MiB blocks. Any early return leaves the QSaveFile uncommitted, so dest stays
        // untouched.
        const QByteArray block = in.read(1 << 20);
        // An empty block without an error is simply the end of the data.
        if (block.isEmpty() && in.error() != QFile::NoError)
            return false;
        if (out.write(block) != block.size())
            return false;
    }
    if (!out.commit())
        return false;
    // The mode is set on the renamed file so that it is executable at the next start.
    return QFile::setPermissions(dest, kExecutable);
}

bool StartMe(const QString& location) {
    // A missing or non-executable file is reported as false, and no process is started.
    if (!QFileInfo(location).isExecutable())
        return false;
    return QProcess::startDetached(location, {});
}

} // namespace update
