#include "domain/data_module.h"

#include "app/user_prompt.h"
#include "store/backup_files.h"
#include "store/sqlite_schema.h"

#include <QFile>
#include <QFileInfo>

bool Tdm::CreateDataBaseFile(const QString& filename, const QString& key) {
    try {
        store::Database::CreateEmpty(filename, key);
        return true;
    } catch (const store::DbError& e) {
        if (Ask(WithDetail(FTexts.CreateFileFailed, e.message()) + QLatin1Char('\n') + FTexts.ReportIt,
                mb::YESNO | mb::ICONWARNING) == idbutton::YES)
            throw;
        return false;
    }
}

void Tdm::LoadDatabase() {
    if (!FBudgetFiles.Current())
        return;
    DBConnectionClose();
    const QString fileName = FBudgetFiles.Current()->FileName;
    if (!QFileInfo::exists(fileName))
        return;

    for (;;) {
        try {
            dbConnection->Open(fileName, password, FReadOnly);
            FLastOpenPasswordFailed = false;
            break;
        } catch (const store::DbError& e) {
            FLastOpenPasswordFailed = e.IsPasswordFailed();
            if (!FLastOpenPasswordFailed) {
                Ask(e.message(), mb::ICONINFORMATION);
                break;
            }
            QString typed;
            if (!FHost || !FHost->GetPassword(typed))
                break;
            password = typed;
        }
    }
    if (!CheckConnection())
        return;

    // A failed upgrade is rolled back whole; the file stays as it was and is not worked on half-way.
    try {
        // A database of another program is never given the budget tables.
        const store::TBudgetFileKind kind = store::ClassifyBudgetFile(*dbConnection);
        if (kind == store::TBudgetFileKind::Foreign) {
            DBConnectionClose();
            Ask(FTexts.NotABudgetFile.arg(fileName), mb::ICONERROR);
            return;
        }
        if (FReadOnly) {
            if (kind == store::TBudgetFileKind::EmptyDatabase ||
                !store::TSqliteDBSchema(*dbConnection).IsUpToDate(*Schema)) {
                DBConnectionClose();
                Ask(FTexts.NotUpToDate.arg(fileName), mb::ICONERROR);
            }
            return;
        }
        RemoveStaleCopies();
        CheckDatabase();
    } catch (const store::DbError& e) {
        DBConnectionClose();
        Ask(WithDetail(FTexts.UpgradeFailed.arg(fileName), e.message()), mb::ICONERROR);
    }
}

void Tdm::CheckDatabase() {
    if (!CheckConnection())
        return;
    store::TSqliteDBSchema(*dbConnection).PerformCheck(*Schema);
    if (!FReadOnly)
        store::StampBudgetFile(*dbConnection);
}

// Copies an interrupted password change, restore or backup left behind go when the file is next
// opened, but only while no other program is working on it: every such operation holds the file's
// write lock for as long as its copies exist, so with the lock in hand whatever is left is stale.
void Tdm::RemoveStaleCopies() {
    dbConnection->SetBusyTimeout(0);
    try {
        dbConnection->BeginWrite();
    } catch (const store::DbError&) {
        dbConnection->SetBusyTimeout(store::Database::kBusyTimeout);
        return; // in use: the next open cleans up
    }
    store::RemoveStaleTemporaries(FBudgetFiles.Current()->FileName);
    RemoveStaleBackupCopies();
    // A journal that was hot has been played back by now (taking the lock reads the file). One left
    // is one the engine does not count as hot: a run killed while it was just starting to write.
    // With the write lock held no transaction is under way, so it holds nothing.
    QFile::remove(FBudgetFiles.Current()->FileName + QStringLiteral("-journal"));
    dbConnection->Execute(QStringLiteral("ROLLBACK"));
    dbConnection->SetBusyTimeout(store::Database::kBusyTimeout);
}

void Tdm::DBConnectionClose() {
    DropMonthSums();
    dbConnection->Close();
}

bool Tdm::ChangeDatabaseTo(TBudgetFile* B) {
    SaveCurrentTransactionId();
    FBudgetFiles.SetCurrent(B);
    SaveBudgetFiles();
    DBConnectionClose();
    password.clear();
    return CheckConnection();
}

QString Tdm::PasswordFor(const QString& fileName) const {
    // A plain file opens without a key; a remembered password belongs to the current file only.
    if (store::Database::LooksLikePlainDatabase(fileName))
        return QString();
    return FBudgetFiles.Current() && FBudgetFiles.Current()->FileName == fileName ? password : QString();
}

bool Tdm::SetDBPassword(const QString& newpass) {
    if (!CheckConnection() || !FBudgetFiles.Current() || FReadOnly)
        return false;
    FDirty = true;
    const QString fileName = FBudgetFiles.Current()->FileName;
    const bool encrypted = !store::Database::LooksLikePlainDatabase(fileName);
    // The exported copy is written next to the file so the final rename stays on one file system.
    const QString temp = store::KeyTempFileName(fileName);
    try {
        if (encrypted && !newpass.isEmpty()) {
            // Rekey rewrites every page inside one engine transaction, so a failure rolls back; the
            // engine refuses to write a file whose path has been given to another.
            dbConnection->CheckNotReplaced();
            dbConnection->Rekey(newpass);
        } else if (encrypted || !newpass.isEmpty()) {
            // Adding or removing the key means a new file. The write lock is held from before the
            // copy until the new file has the name: a write of another program either lands before
            // and is copied, or waits and then finds the file replaced (Database::BeginWrite).
            // The copy is read through a second connection (ATTACH is not possible inside the
            // locking transaction), opened before the lock is taken.
            store::Database source;
            source.Open(fileName, encrypted ? password : QString());
            store::TransactionGuard lock(*dbConnection);
            source.CheckNotReplaced();
            QFile::remove(temp); // stale: no other change of this file runs while the lock is held
            QFile::remove(temp + QStringLiteral("-journal"));
            source.ExportTo(temp, newpass);
            source.Close();
            {
                store::Database check;
                check.Open(temp, newpass);
            }
            QString error;
            if (!store::MoveFileReplacing(temp, fileName, &error))
                throw store::DbError(store::DbError::Kind::Engine, 0, error);
        }
        DBConnectionClose(); // a plain file given no password stays plain
    } catch (const store::DbError& e) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        DBConnectionClose();
        Ask(WithDetail(FTexts.PasswordFailed, e.message()), mb::ICONINFORMATION);
        return false;
    }
    password = newpass;
    return true;
}

QString Tdm::GetDBFileName() const {
    return FBudgetFiles.Current() ? FBudgetFiles.Current()->FileName : QString();
}

std::function<std::unique_ptr<store::Database>()> Tdm::ReadConnectionOpener() const {
    if (!CheckConnection())
        return {};
    // The path the open connection has, not the list entry's: they are the same file.
    return [fileName = dbConnection->FileName(), key = password] {
        auto db = std::make_unique<store::Database>();
        db->Open(fileName, key, true);
        return db;
    };
}
