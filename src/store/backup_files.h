#pragma once

// Names and moves of whole budget files: backup copies, the temporary names of compact and
// restore, and copies and moves that never leave a file half-written. Every copy is written under
// a temporary name in the target's folder and renamed last, so a failure or a killed process leaves
// the target either as it was or complete.

#include <QDateTime>
#include <QString>

#include <functional>

class QFile;

namespace store {

// Where and how backup copies of a budget file are kept.
struct TBackupSettings {
    QString Location; // folder of the copies, with a trailing separator
    QString Suffix = QStringLiteral("_backup");
    qint32 Histories = 3; // older copies kept besides the newest
};

// Location + the budget file's name without folder and extension + Suffix + "_yyyyMMdd_HHmmss"
// + ".qfdb"; "_1", "_2", ... before ".qfdb" when that name is taken.
QString BackupFileName(const QString& location, const QString& suffix, const QString& budgetFile,
                       const QDateTime& time);

// True when path names a copy BackupFileName makes of budgetFile in location: in that folder, named
// by the budget file's name, suffix, a time and an optional number. Rotation deletes nothing else.
bool IsBackupCopyName(const QString& path, const QString& location, const QString& suffix, const QString& budgetFile);

// p with its extension e replaced by ".~e" ("budget.qfdb" -> "budget.~qfdb"); ".~" appended when
// p has no extension.
QString TempFileName(const QString& p);
// The new file a password is added to or removed from: TempFileName(p) + "_key".
QString KeyTempFileName(const QString& p);

// Removes what an interrupted operation on the budget file p left beside it: the copies of a
// password change and of a restore, their journals and half-written copies. A former budget file
// kept under TempFileName(p) by a restore goes to the trash (deleted when it is only a second name
// of p). Call it only while holding p's write lock: every operation that makes these files holds
// it from before it makes them until after they are gone.
void RemoveStaleTemporaries(const QString& p);
// Removes half-written backup copies of budgetFile that an interrupted backup left in location.
void RemoveStaleBackupTemporaries(const QString& location, const QString& suffix, const QString& budgetFile);

// Writes a new file through write(), which fills the given file, readable by its owner only, under
// a temporary name beside to; then gives it the name to, failing when to exists (replace false) or
// replacing it in one rename. The temporary file is gone in every case.
bool WriteFileAtomically(const QString& to, bool replace, const std::function<bool(QFile&, QString*)>& write,
                         QString* error = nullptr);

// Each returns false with a reason in error (when given) and leaves the target as it was.
// Copies from to to; fails when to exists.
bool CopyFileNoReplace(const QString& from, const QString& to, QString* error = nullptr);
// Copies from to to, replacing to in one atomic rename.
bool CopyFileReplacing(const QString& from, const QString& to, QString* error = nullptr);
// Renames from to to, replacing to atomically; across file systems it copies and then deletes from.
bool MoveFileReplacing(const QString& from, const QString& to, QString* error = nullptr);
// Gives the file a second name (a hard link), or a copy where links are not possible; fails when
// to exists.
bool LinkOrCopyFile(const QString& from, const QString& to, QString* error = nullptr);

// Gives the file a second name (a hard link), or, where links are not possible, renames it (from
// is then gone until it is put back); never opens the file, so no lock this process holds on it is
// dropped. Fails when to exists.
bool LinkOrRenameFile(const QString& from, const QString& to, QString* error = nullptr);

// Moves a file to the user's trash (the freedesktop trash). False when it could not be moved; the
// file is then where it was.
bool MoveToTrash(const QString& fileName, QString* error = nullptr);

} // namespace store
