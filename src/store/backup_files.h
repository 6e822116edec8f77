#pragma once

// Names and moves of whole budget files: backup copies, the temporary names of compact and
// restore, and copies and moves that never leave a file half-written. Every copy is written under
// a temporary name in the target's folder and renamed last, so a failure or a killed process leaves
// the target either as it was or complete.

#include <QDateTime>
#include <QString>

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

// p with its extension e replaced by ".~e" ("budget.qfdb" -> "budget.~qfdb"); ".~" appended when
// p has no extension.
QString TempFileName(const QString& p);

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

// Moves a file to the user's trash (the freedesktop trash). False when it could not be moved; the
// file is then where it was.
bool MoveToTrash(const QString& fileName, QString* error = nullptr);

} // namespace store
