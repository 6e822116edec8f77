#include "domain/data_module.h"

#include "app/user_prompt.h"
#include "app/utilities.h"
#include "domain/data_module_store_texts.h"
#include "store/backup_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (!forceRead && BackupSettingsRead)
        return;
    if (Storage->ValueExists(kLocation)) {
        BackupSettings.Location = Storage->ReadUtf8Limited(kLocation);
        BackupSettingsSet = !BackupSettings.Location.isEmpty();
    } else {
        BackupSettings.Location = DefaultBackupFolder();
        QDir().mkpath(BackupSettings.Location);
    }
    BackupSettings.Suffix = Storage->ReadUtf8Limited(kSuffix, QStringLiteral("_backup"));
    BackupSettings.Histories = std::max(0, Storage->ReadInteger(kHistories, 3));
    BackupSettingsRead = true;
}

void Tdm::WriteBackupSettings() {
    Storage->SetAutoFlush(false);
    Storage->WriteUtf8Limited(kLocation, BackupSettings.Location);
    Storage->WriteUtf8Limited(kSuffix, BackupSettings.Suffix);
    Storage->WriteInteger(kHistories, BackupSettings.Histories);
    Storage->SetAutoFlush(true);
    BackupSettingsSet = true;
    Storage->Flush();
}

bool Tdm::DoBackup(bool mandatory) {
    if (!CurrentBudgetFile)
        return false;
    SaveCurrentTransactionId();
    if (!mandatory && !Dirty)
        return false;
    Dirty = false;

    const QString section = kHistorySection + CurrentBudgetFile->Alias;
    QStringList history = ReadHistory(*Storage, section);
    ReadBackupSettings(false);

    // An empty location would mean the root folder; the default folder is the sound place.
    const QString location = BackupSettings.Location.isEmpty() ? DefaultBackupFolder() : BackupSettings.Location;
    const QString name = store::BackupFileName(location, BackupSettings.Suffix, CurrentBudgetFile->FileName,
                                               QDateTime::currentDateTime());
    DBConnectionClose();

    QString error;
    if (!store::CopyFileNoReplace(CurrentBudgetFile->FileName, name, &error)) {
        ShowMessageBox(dmtext::BackupFailed.arg(name, error), mb::ICONERROR);
        return false;
    }
    // Old copies go only once the new one exists, so a failed backup never costs an old one.
    history << name;
    while (history.size() > BackupSettings.Histories + 1) {
        QFile::remove(history.first());
        history.removeFirst();
    }
    Storage->WriteList(section, history);
    return true;
}

bool Tdm::CompactDatabase() {
    if (!CheckConnection() || !CurrentBudgetFile)
        return false;
    DBConnectionClose();
    const QString p = CurrentBudgetFile->FileName;
    const QString temp = store::TempFileName(p);
    QFile::remove(temp + QLatin1Char('_'));
    QFile::remove(temp);
    if (!BackupCompactDatabase(p, temp))
        return false;
    if (QFileInfo(temp).size() == 0) {
        QFile::remove(temp);
        return false;
    }
    // One rename puts the compacted file in place; until then the original is untouched.
    QString error;
    if (!store::MoveFileReplacing(temp, p, &error)) {
        QFile::remove(temp);
        ShowMessageBox(dmtext::CompactFailed.arg(error), mb::ICONINFORMATION);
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
        ShowMessageBox(e.message(), mb::ICONINFORMATION);
        return false;
    }
}

bool Tdm::RestoreDatabase(const QString& aBackup, const QString& aDBFileName) {
    DBConnectionClose();
    if (!QFileInfo::exists(aBackup)) {
        ShowMessageBox(dmtext::RestoreSourceMissing.arg(aBackup), mb::ICONERROR);
        return false;
    }
    if (!LooksLikeBudgetFile(aBackup)) {
        ShowMessageBox(dmtext::RestoreSourceNotBudget.arg(aBackup), mb::ICONERROR);
        return false;
    }
    const QString p = aDBFileName;
    const QString old = store::TempFileName(p);
    const QString incoming = old + QLatin1Char('_');
    QFile::remove(incoming);
    QFile::remove(old);

    QString error;
    if (!store::CopyFileNoReplace(aBackup, incoming, &error)) {
        ShowMessageBox(dmtext::RestoreFailed.arg(error), mb::ICONERROR);
        return false;
    }
    // The former file keeps a second name while the restored one takes its place in one rename,
    // so the path always holds a whole budget file.
    const bool hadFile = QFileInfo::exists(p);
    if (hadFile && !store::LinkOrCopyFile(p, old, &error)) {
        QFile::remove(incoming);
        ShowMessageBox(dmtext::RestoreFailed.arg(error), mb::ICONERROR);
        return false;
    }
    if (!store::MoveFileReplacing(incoming, p, &error)) {
        QFile::remove(incoming);
        QFile::remove(old);
        ShowMessageBox(dmtext::RestoreFailed.arg(error), mb::ICONERROR);
        return false;
    }
    if (hadFile && !store::MoveToTrash(old))
        QFile::remove(old);
    return true;
}

bool Tdm::SaveDatabaseCopyTo(const QString& aFileName) {
    if (!CurrentBudgetFile)
        return false;
    DBConnectionClose();
    const QString source = CurrentBudgetFile->FileName;
    if (SameFile(source, aFileName)) {
        ShowMessageBox(dmtext::CopyToSelf, mb::ICONERROR);
        return false;
    }
    if (QFileInfo::exists(aFileName) && !store::MoveToTrash(aFileName))
        return false;
    if (QFileInfo::exists(aFileName))
        return false;
    QString error;
    if (!store::CopyFileReplacing(source, aFileName, &error)) {
        ShowMessageBox(dmtext::CopyFailed.arg(error), mb::ICONERROR);
        return false;
    }
    return true;
}
