/*
 * Implements whole-file writes, copies and moves that go through a hidden temporary file beside
 * the target. WriteTemporary fills and fsyncs the temporary file. PlaceTemporary then gives it the
 * target name, by rename when replacing or by hard link when not, and deletes the temporary name.
 * SyncFolder fsyncs the folder after each successful rename or link. The public copy, move and
 * link functions combine these steps and fall back from a link to a copy or a rename when linking
 * fails for any reason other than an existing target. The name functions build backup and
 * temporary names, and the two cleanup functions delete leftovers by matching those same names
 * with regular expressions.
 */
#include "store/backup_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace store {

namespace {

// Turns an errno value into text for the rename and link failures, which report through errno
// rather than through a QFile.
QString SystemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Every public function accepts a null error pointer, so all messages go through this check.
void SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Makes the folder entry of a rename durable, so that after a power loss the new name is there.
void SyncFolder(const QString& file) {
    // If the folder cannot be opened, the sync is skipped without any error.
    QFile folder(QFileInfo(file).absolutePath());
    if (folder.open(QIODevice::ReadOnly))
        ::fsync(folder.handle());
}

// The temporary name a new file is written under: hidden, beside its target, and recognisable
// afterwards (RemoveStaleTemporaries) by its target's name and six random characters.
QString TemporaryTemplate(const QString& to) {
    // Example: "/data/budget.qfdb" gives "/data/.budget.qfdb.XXXXXX", where QTemporaryFile
    // replaces the X characters.
    const QFileInfo target(to);
    return target.absolutePath() + QLatin1Char('/') + QStringLiteral(".") + target.fileName() +
           QStringLiteral(".XXXXXX");
}

QRegularExpression TemporaryPattern(const QString& targetNamePattern) {
    // targetNamePattern is inserted unescaped, so callers pass names already escaped or an
    // alternation of them. The six-character class pairs with TemporaryTemplate's XXXXXX.
    return QRegularExpression(QStringLiteral("^\\.") + targetNamePattern + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
}

// Writes through write() into a new temporary file next to to (QTemporaryFile makes it 0600);
// returns its name, or empty.
QString WriteTemporary(const QString& to, const std::function<bool(QFile&, QString*)>& write, QString* error) {
    QTemporaryFile temp(TemporaryTemplate(to));
    if (!temp.open()) {
        SetError(error, QStringLiteral("%1: %2").arg(to, temp.errorString()));
        return QString();
    }
    // write sets its own error text. On every early return, QTemporaryFile's destructor deletes
    // the partial file.
    if (!write(temp, error))
        return QString();
    // flush passes Qt's buffer to the system, and fsync makes the data durable before a rename or
    // link can show it under the target name.
    if (!temp.flush() || ::fsync(temp.handle()) != 0) {
        SetError(error, QStringLiteral("%1: %2").arg(to, temp.errorString()));
        return QString();
    }
    // Only now is automatic removal turned off, so the file survives the QTemporaryFile for
    // PlaceTemporary to name.
    temp.setAutoRemove(false);
    return temp.fileName();
}

// Writes a full copy of from into a new temporary file next to to; returns its name, or empty.
QString CopyToTemporary(const QString& from, const QString& to, QString* error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("%1: %2").arg(from, source.errorString()));
        return QString();
    }
    return WriteTemporary(
        to,
        [&](QFile& temp, QString* err) {
            // A 1 MiB buffer reused for every read. A read of 0 bytes is end of file, and a short
            // write counts as failure.
            QByteArray buffer(1 << 20, Qt::Uninitialized);
            for (;;) {
                const qint64 n = source.read(buffer.data(), buffer.size());
                if (n < 0) {
                    SetError(err, QStringLiteral("%1: %2").arg(from, source.errorString()));
                    return false;
                }
                if (n == 0)
                    return true;
                if (temp.write(buffer.constData(), n) != n) {
                    SetError(err, QStringLiteral("%1: %2").arg(to, temp.errorString()));
                    return false;
                }
            }
        },
        error);
}

bool SameInode(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    // True only when both paths exist and name one file, meaning the same device and inode. Any
    // stat failure gives false.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool RenameReplacing(const QString& from, const QString& to, QString* error) {
    // std::rename replaces an existing target in a single step.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        SetError(error, QStringLiteral("%1: %2").arg(to, SystemError(errno)));
        return false;
    }
    SyncFolder(to);
    return true;
}

// link() fails when the target exists, so no check-then-write race can replace a file.
bool LinkNoReplace(const QString& from, const QString& to, int& code) {
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        SyncFolder(to);
        return true;
    }
    // errno is kept so that callers can tell an existing target (EEXIST) from other link failures.
    code = errno;
    return false;
}

// Puts a finished temporary file at to: over a file already there, or only where none is. The
// temporary is gone afterwards whatever happened.
bool PlaceTemporary(const QString& temp, const QString& to, bool replace, QString* error) {
    bool done = false;
    if (replace) {
        done = RenameReplacing(temp, to, error);
    } else {
        int code = 0;
        done = LinkNoReplace(temp, to, code);
        // A link failure other than EEXIST, with nothing at to, falls back to a rename.
        if (!done && code != EEXIST && !QFileInfo::exists(to)) // a file system without hard links
            done = RenameReplacing(temp, to, error);
        else if (!done)
            SetError(error, QStringLiteral("%1: %2").arg(to, SystemError(code)));
    }
    // After a link, the temporary is a second name and removing it leaves to intact. After a
    // rename it is already gone. After a failure this deletes the written data.
    QFile::remove(temp);
    return done;
}

} // namespace

QString BackupFileName(const QString& location, const QString& suffix, const QString& budgetFile,
                       const QDateTime& time) {
    QString folder = location;
    // An empty location is left empty, so the name is relative to the current folder.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString stem = folder + QFileInfo(budgetFile).completeBaseName() + suffix + QLatin1Char('_') +
                         time.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name = stem + QStringLiteral(".qfdb");
    // The stem gets "_1", "_2" and so on until a free name is found. Example: location "/b",
    // budget "x/home.qfdb" and suffix "_backup" give "/b/home_backup_" plus the time and ".qfdb".
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".qfdb");
    return name;
}

bool IsBackupCopyName(const QString& path, const QString& location, const QString& suffix, const QString& budgetFile) {
    const QFileInfo copy(path);
    const QString folder = QFileInfo(location).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, so then nothing matches.
    // Comparing canonical paths makes relative or symlinked spellings of the same folder equal.
    if (folder.isEmpty() || QFileInfo(copy.absolutePath()).canonicalFilePath() != folder)
        return false;
    static const QString timePart = QStringLiteral("_\\d{8}_\\d{6}(_\\d+)?\\.qfdb$");
    const QRegularExpression pattern(
        QLatin1Char('^') + QRegularExpression::escape(QFileInfo(budgetFile).completeBaseName() + suffix) + timePart);
    return pattern.match(copy.fileName()).hasMatch();
}

QString KeyTempFileName(const QString& p) {
    return TempFileName(p) + QStringLiteral("_key");
}

void RemoveStaleTemporaries(const QString& p) {
    const QString old = TempFileName(p);
    // For "budget.qfdb", old is "budget.~qfdb", incoming is "budget.~qfdb_" and key is
    // "budget.~qfdb_key".
    const QString incoming = old + QLatin1Char('_');
    const QString key = KeyTempFileName(p);
    for (const QString& name : {incoming, key}) {
        // Each name goes together with its "-journal" file. Removing a file that is not there just
        // fails.
        QFile::remove(name);
        QFile::remove(name + QStringLiteral("-journal"));
    }
    if (QFileInfo::exists(old)) {
        // A second name of p (a restore stopped before its swap) holds nothing p does not; a file of
        // its own is the budget file a restore replaced, kept for the user in the trash.
        if (SameInode(old, p) || !MoveToTrash(old))
            QFile::remove(old);
    }
    QFile::remove(old + QStringLiteral("-journal"));
    const QFileInfo info(p);
    QStringList targets;
    for (const QString& name : {p, old, incoming, key})
        targets << QRegularExpression::escape(QFileInfo(name).fileName());
    const QRegularExpression pattern =
        TemporaryPattern(QLatin1Char('(') + targets.join(QLatin1Char('|')) + QLatin1Char(')'));
    const QDir folder = info.absoluteDir();
    // Hidden is needed because the temporary names start with a dot.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (pattern.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

void RemoveStaleBackupTemporaries(const QString& location, const QString& suffix, const QString& budgetFile) {
    const QDir folder(location);
    // Returning on an empty location matters, because QDir("") would be the current folder.
    if (location.isEmpty() || !folder.exists())
        return;
    // The backup-name pattern sits inside TemporaryPattern, so only hidden half-written copies
    // match and finished backup copies are never removed.
    const QRegularExpression pattern =
        TemporaryPattern(QRegularExpression::escape(QFileInfo(budgetFile).completeBaseName() + suffix) +
                         QStringLiteral("_\\d{8}_\\d{6}(_\\d+)?\\.qfdb"));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (pattern.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

bool WriteFileAtomically(const QString& to, bool replace, const std::function<bool(QFile&, QString*)>& write,
                         QString* error) {
    // This check gives a clear message before anything is written. PlaceTemporary's link still
    // refuses a target that appears in the meantime.
    if (!replace && QFileInfo::exists(to)) {
        SetError(error, QStringLiteral("The file %1 exists already.").arg(to));
        return false;
    }
    const QString temp = WriteTemporary(to, write, error);
    return !temp.isEmpty() && PlaceTemporary(temp, to, replace, error);
}

QString TempFileName(const QString& p) {
    const QFileInfo info(p);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix)
        return p + QStringLiteral(".~");
    return p.left(p.size() - suffix.size()) + QLatin1Char('~') + suffix;
}

bool CopyFileNoReplace(const QString& from, const QString& to, QString* error) {
    if (QFileInfo::exists(to)) {
        SetError(error, QStringLiteral("The file %1 exists already.").arg(to));
        return false;
    }
    const QString temp = CopyToTemporary(from, to, error);
    return !temp.isEmpty() && PlaceTemporary(temp, to, false, error);
}

bool CopyFileReplacing(const QString& from, const QString& to, QString* error) {
    const QString temp = CopyToTemporary(from, to, error);
    return !temp.isEmpty() && PlaceTemporary(temp, to, true, error);
}

bool MoveFileReplacing(const QString& from, const QString& to, QString* error) {
    if (!QFileInfo::exists(from)) {
        SetError(error, QStringLiteral("The file %1 does not exist.").arg(from));
        return false;
    }
    // The rename fails between file systems. Then the file is copied and the source removed; a
    // failed removal still returns true.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        SyncFolder(to);
        return true;
    }
    if (!CopyFileReplacing(from, to, error))
        return false;
    QFile::remove(from);
    return true;
}

bool LinkOrCopyFile(const QString& from, const QString& to, QString* error) {
    int code = 0;
    if (LinkNoReplace(from, to, code))
        return true;
    // Only EEXIST stops here. Any other link failure falls back to a copy, which checks for to
    // again.
    if (code == EEXIST) {
        SetError(error, QStringLiteral("The file %1 exists already.").arg(to));
        return false;
    }
    return CopyFileNoReplace(from, to, error);
}

bool LinkOrRenameFile(const QString& from, const QString& to, QString* error) {
    int code = 0;
    if (LinkNoReplace(from, to, code))
        return true;
    // Refuses also when the link failed for another reason while to exists, because
    // RenameReplacing would overwrite it.
    if (code == EEXIST || QFileInfo::exists(to)) {
        SetError(error, QStringLiteral("The file %1 exists already.").arg(to));
        return false;
    }
    return RenameReplacing(from, to, error);
}

bool MoveToTrash(const QString& fileName, QString* error) {
    // Qt 6.4 reports success but moves the file into the current folder when the home trash does
    // not exist yet; making the trash first avoids that, and a relative result is undone.
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    QDir().mkpath(trash + QStringLiteral("/files"));
    QDir().mkpath(trash + QStringLiteral("/info"));
    QString inTrash;
    if (!QFile::moveToTrash(fileName, &inTrash)) {
        SetError(error, QStringLiteral("The file %1 could not be moved to the trash.").arg(fileName));
        return false;
    }
    if (QFileInfo(inTrash).isRelative()) {
        std::rename(QFile::encodeName(inTrash).constData(), QFile::encodeName(fileName).constData());
        // The .trashinfo file is looked for in the info folder beside the files folder that the
        // relative path points into.
        QFile::remove(QFileInfo(inTrash).path() + QStringLiteral("/../info/") + QFileInfo(inTrash).fileName() +
                      QStringLiteral(".trashinfo"));
        SetError(error, QStringLiteral("The file %1 could not be moved to the trash.").arg(fileName));
        return false;
    }
    return true;
}

} // namespace store
