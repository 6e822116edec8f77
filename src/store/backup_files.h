#pragma once

// Names and moves of whole budget files: backup copies, the temporary names of compact and
// restore, and moves that never leave a file half-written.

#include <QDateTime>
#include <QString>

namespace store {

// Where and how backup copies of a budget file are kept.
struct TBackupSettings {
    QString Location; // folder of the copies, with a trailing separator
    QString Suffix = QStringLiteral("_backup");
    qint32 Histories = 3; // older copies kept besides the newest
};

} // namespace store
