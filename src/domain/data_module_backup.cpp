#include "domain/data_module.h"

#include "app/user_prompt.h"
#include "app/utilities.h"
#include "store/backup_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

const QString kLocation = QStringLiteral("Backup\\Location");
const QString kSuffix = QStringLiteral("Backup\\Suffix");
const QString kHistories = QStringLiteral("Backup\\Histories");
const QString kHistorySection = QStringLiteral("Backup\\HistoryList\\");
// More copies than anyone keeps; a hand-edited "Count" beyond it is not walked item by item.
constexpr int kMaxHistoryItems = 10000;

QString DefaultBackupFolder() {
    return GetDocumentsFolder() + QStringLiteral("Quillfen/Backup/");
}

QStringList ReadHistory(const TSettingsStore& storage, const QString& section) {
    QStringList items;
    const int count = std::clamp(storage.ReadInteger(section + QStringLiteral("\\Count"), 0), 0, kMaxHistoryItems);
    for (int i = 0; i < count; ++i) {
        const QString path = section + QStringLiteral("\\Item") + QString::number(i);
        if (storage.ValueExists(path))
            items << storage.ReadString(path);
    }
    return items;
}

// An encrypted budget file has no readable header; anything else must look like SQLite.
bool LooksLikeBudgetFile(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() == 0)
        return false;
    return store::Database::LooksLikePlainDatabase(fileName) || info.size() % 1024 == 0;
}

bool SameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

void Tdm::ReadBackupSettings(bool forceRead) {
    if (!forceRead && FBackupSettingsRead)
        return;
    if (FStorage->ValueExists(kLocation)) {
        FBackupSettings.Location = FStorage->ReadUtf8Limited(kLocation);
        FBackupSettingsSet = !FBackupSettings.Location.isEmpty();
    } else {
        FBackupSettings.Location = DefaultBackupFolder();
        QDir().mkpath(FBackupSettings.Location);
    }
    FBackupSettings.Suffix = FStorage->ReadUtf8Limited(kSuffix, QStringLiteral("_backup"));
    FBackupSettings.Histories = std::max(0, FStorage->ReadInteger(kHistories, 3));
    FBackupSettingsRead = true;
}

void Tdm::WriteBackupSettings() {
    FStorage->SetAutoFlush(false);
    FStorage->WriteUtf8Limited(kLocation, FBackupSettings.Location);
    FStorage->WriteUtf8Limited(kSuffix, FBackupSettings.Suffix);
    FStorage->WriteInteger(kHistories, FBackupSettings.Histories);
    FStorage->SetAutoFlush(true);
    FBackupSettingsSet = true;
    FStorage->Flush();
}

// Rotation deletes only copies it made itself: inside the backup location, named by the backup
// pattern of this budget file, and never a file that an entry of the budget-file list (or the open
// file) names, for a user may have pointed an entry at one of these copies.
bool Tdm::IsRemovableBackup(const QString& copy, const QString& location) const {
    if (!FBudgetFiles.Current() ||
        !store::IsBackupCopyName(copy, location, FBackupSettings.Suffix, FBudgetFiles.Current()->FileName))
        return false;
    if (SameFile(copy, FBudgetFiles.Current()->FileName))
        return false;
    for (const auto& entry : FBudgetFiles.Files())
        if (SameFile(copy, entry->FileName))
            return false;
    return true;
}

bool Tdm::CopyBudgetFile(const QString& from, const QString& to, bool replace, QString* error) {
    store::Database source;
    try {
        source.Open(from, PasswordFor(from));
        source.BeginWrite();
    } catch (const store::DbError& e) {
        if (e.kind() == store::DbError::Kind::Busy || e.kind() == store::DbError::Kind::FileReplaced) {
            if (error)
                *error = e.message();
            return false;
        }
        // A file this program cannot open (another password, damage) is copied as it lies on disk.
        source.Close();
        return replace ? store::CopyFileReplacing(from, to, error) : store::CopyFileNoReplace(from, to, error);
    }
    // With the write lock held no other program changes the file, so the copy is one committed state.
    try {
        return store::WriteFileAtomically(
            to, replace,
            [&](QFile& out, QString* err) {
                bool ok = true;
                source.ReadFileBytes([&](const char* data, qint64 n) {
                    if (ok && out.write(data, n) != n) {
                        ok = false;
                        if (err)
                            *err = QStringLiteral("%1: %2").arg(to, out.errorString());
                    }
                });
                return ok;
            },
            error);
    } catch (const store::DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

bool Tdm::DoBackup(bool mandatory, QString* copyName) {
    if (!FBudgetFiles.Current())
        return false;
    SaveCurrentTransactionId();
    if (!mandatory && !FDirty)
        return false;
    FDirty = false;

    const QString section = kHistorySection + FBudgetFiles.Current()->Alias;
    QStringList history = ReadHistory(*FStorage, section);
    ReadBackupSettings(false);

    // An empty location means the default folder, made when it is missing.
    const QString location = FBackupSettings.Location.isEmpty() ? DefaultBackupFolder() : FBackupSettings.Location;
    if (location == DefaultBackupFolder())
        QDir().mkpath(location);
    const QString name = store::BackupFileName(location, FBackupSettings.Suffix, FBudgetFiles.Current()->FileName,
                                               QDateTime::currentDateTime());
    DBConnectionClose();

    QString error;
    if (!CopyBudgetFile(FBudgetFiles.Current()->FileName, name, false, &error)) {
        Ask(WithDetail(FTexts.BackupFailed.arg(name), error), mb::ICONERROR);
        return false;
    }
    // Old copies go only once the new one exists, so a failed backup never costs an old one.
    history << name;
    while (history.size() > FBackupSettings.Histories + 1) {
        const QString oldest = history.takeFirst();
        if (oldest != name && IsRemovableBackup(oldest, location))
            QFile::remove(oldest);
    }
    FStorage->WriteList(section, history);
    if (copyName)
        *copyName = name;
    return true;
}

void Tdm::RemoveStaleBackupCopies() {
    if (!FBudgetFiles.Current())
        return;
    // The stored location as it is: looking must not make the default folder.
    const QString stored = FStorage->ValueExists(kLocation) ? FStorage->ReadUtf8Limited(kLocation) : QString();
    const QString suffix = FStorage->ReadUtf8Limited(kSuffix, QStringLiteral("_backup"));
    store::RemoveStaleBackupTemporaries(stored.isEmpty() ? DefaultBackupFolder() : stored, suffix,
                                        FBudgetFiles.Current()->FileName);
}

bool Tdm::CompactDatabase() {
    if (!CheckConnection() || !FBudgetFiles.Current() || FReadOnly)
        return false;
    DBConnectionClose();
    const QString p = FBudgetFiles.Current()->FileName;
    // In place, under the engine's own exclusive lock: the file never changes its identity, so a
    // program that has it open (and its writes) goes on with the compacted file.
    try {
        store::Database db;
        db.Open(p, PasswordFor(p));
        db.Vacuum();
    } catch (const store::DbError& e) {
        Ask(WithDetail(FTexts.CompactFailed, e.message()), mb::ICONINFORMATION);
        return false;
    }
    return true;
}

bool Tdm::BackupCompactDatabase(const QString& DBFrom, const QString& DBTo) {
    try {
        // A plain file stays plain even when a password is remembered from an earlier file.
        const QString key = store::Database::LooksLikePlainDatabase(DBFrom) ? QString() : password;
        store::Database source;
        source.Open(DBFrom, key);
        source.ExportTo(DBTo, key);
        source.Close();
        store::Database check;
        check.Open(DBTo, key);
        return true;
    } catch (const store::DbError& e) {
        QFile::remove(DBTo);
        Ask(e.message(), mb::ICONINFORMATION);
        return false;
    }
}

bool Tdm::RestoreDatabase(const QString& aBackup, const QString& aDBFileName) {
    DBConnectionClose();
    if (!QFileInfo::exists(aBackup)) {
        Ask(FTexts.RestoreSourceMissing.arg(aBackup), mb::ICONERROR);
        return false;
    }
    if (!LooksLikeBudgetFile(aBackup)) {
        Ask(FTexts.RestoreSourceNotBudget.arg(aBackup), mb::ICONERROR);
        return false;
    }
    const QString p = aDBFileName;
    const QString old = store::TempFileName(p);
    const QString incoming = old + QLatin1Char('_');

    // The write lock of the file being replaced is held from before the copy until the restored file
    // has its name: a write of another program lands in the former file before, or waits and then
    // finds the file replaced. A file this program cannot open (another password, damage) has no
    // lock it could take and is replaced as it is.
    store::Database holder;
    std::optional<store::TransactionGuard> lock;
    if (QFileInfo::exists(p)) {
        try {
            holder.Open(p, PasswordFor(p));
            lock.emplace(holder);
        } catch (const store::DbError& e) {
            if (e.kind() == store::DbError::Kind::Busy || e.kind() == store::DbError::Kind::FileReplaced) {
                Ask(WithDetail(FTexts.RestoreFailed, e.message()), mb::ICONERROR);
                return false;
            }
            holder.Close();
        }
    }
    QFile::remove(incoming);
    if (QFileInfo::exists(old) && !store::MoveToTrash(old))
        QFile::remove(old);

    QString error;
    if (!store::CopyFileNoReplace(aBackup, incoming, &error)) {
        Ask(WithDetail(FTexts.RestoreFailed, error), mb::ICONERROR);
        return false;
    }
    // The former file keeps a second name while the restored one takes its place in one rename,
    // so the path always holds a whole budget file.
    const bool hadFile = QFileInfo::exists(p);
    if (hadFile && !store::LinkOrRenameFile(p, old, &error)) {
        QFile::remove(incoming);
        Ask(WithDetail(FTexts.RestoreFailed, error), mb::ICONERROR);
        return false;
    }
    if (!store::MoveFileReplacing(incoming, p, &error)) {
        QFile::remove(incoming);
        if (hadFile && !QFileInfo::exists(p))
            store::MoveFileReplacing(old, p);
        else
            QFile::remove(old);
        Ask(WithDetail(FTexts.RestoreFailed, error), mb::ICONERROR);
        return false;
    }
    lock.reset();
    holder.Close();
    if (hadFile && !store::MoveToTrash(old))
        QFile::remove(old);
    return true;
}

bool Tdm::SaveDatabaseCopyTo(const QString& aFileName) {
    if (!FBudgetFiles.Current())
        return false;
    DBConnectionClose();
    const QString source = FBudgetFiles.Current()->FileName;
    if (SameFile(source, aFileName)) {
        Ask(FTexts.CopyToSelf, mb::ICONERROR);
        return false;
    }
    if (QFileInfo::exists(aFileName) && !store::MoveToTrash(aFileName))
        return false;
    if (QFileInfo::exists(aFileName))
        return false;
    QString error;
    if (!CopyBudgetFile(source, aFileName, true, &error)) {
        Ask(WithDetail(FTexts.CopyFailed, error), mb::ICONERROR);
        return false;
    }
    return true;
}
