#include "domain/data_module.h"

#include "app/user_prompt.h"
#include "domain/data_module_store_texts.h"
#include "store/backup_files.h"
#include "store/sqlite_schema.h"

#include <QFile>
#include <QFileInfo>

bool Tdm::CreateDataBaseFile(const QString& filename) {
    try {
        store::Database::CreateEmpty(filename);
        return true;
    } catch (const store::DbError& e) {
        if (ShowMessageBox(dmtext::CreateFileFailed.arg(e.message()), mb::YESNO | mb::ICONWARNING) == idbutton::YES)
            throw;
        return false;
    }
}

void Tdm::LoadDatabase() {
    if (!CurrentBudgetFile)
        return;
    DBConnectionClose();
    const QString fileName = CurrentBudgetFile->FileName;
    if (!QFileInfo::exists(fileName))
        return;

    for (;;) {
        try {
            dbConnection->Open(fileName, password);
            FLastOpenPasswordFailed = false;
            break;
        } catch (const store::DbError& e) {
            FLastOpenPasswordFailed = e.IsPasswordFailed();
            if (!FLastOpenPasswordFailed) {
                ShowMessageBox(e.message(), mb::ICONINFORMATION);
                break;
            }
            QString typed;
            if (!FHost || !FHost->GetPassword(typed))
                break;
            password = typed;
        }
    }

    // A failed upgrade is rolled back whole; the file stays as it was and is not worked on half-way.
    try {
        CheckDatabase();
    } catch (const store::DbError& e) {
        DBConnectionClose();
        ShowMessageBox(dmtext::UpgradeFailed.arg(fileName, e.message()), mb::ICONERROR);
    }
}

void Tdm::CheckDatabase() {
    if (!CheckConnection())
        return;
    store::TSqliteDBSchema(*dbConnection).PerformCheck(*Schema);
}

void Tdm::DBConnectionClose() {
    DropMonthSums();
    dbConnection->Close();
}

bool Tdm::ChangeDatabaseTo(TBudgetFile* B) {
    SaveCurrentTransactionId();
    CurrentBudgetFile = B;
    SaveBudgetFiles();
    DBConnectionClose();
    password.clear();
    return CheckConnection();
}

bool Tdm::SetDBPassword(const QString& newpass) {
    if (!CheckConnection() || !CurrentBudgetFile)
        return false;
    Dirty = true;
    const QString fileName = CurrentBudgetFile->FileName;
    const bool encrypted = !store::Database::LooksLikePlainDatabase(fileName);
    // The exported copy is written next to the file so the final rename stays on one file system.
    const QString temp = store::TempFileName(fileName) + QStringLiteral("_key");
    try {
        if (encrypted && !newpass.isEmpty()) {
            // Rekey rewrites every page inside one engine transaction, so a failure rolls back.
            dbConnection->Rekey(newpass);
            DBConnectionClose();
        } else if (encrypted || !newpass.isEmpty()) {
            // Adding or removing the key means a new file: export into it, check that it opens with
            // the new key, and only then put it in place of the old one in one rename.
            QFile::remove(temp);
            dbConnection->ExportTo(temp, newpass);
            DBConnectionClose();
            {
                store::Database check;
                check.Open(temp, newpass);
            }
            QString error;
            if (!store::MoveFileReplacing(temp, fileName, &error))
                throw store::DbError(store::DbError::Kind::Engine, 0, error);
        } else {
            DBConnectionClose(); // a plain file stays plain
        }
    } catch (const store::DbError& e) {
        QFile::remove(temp);
        DBConnectionClose();
        ShowMessageBox(e.message(), mb::ICONINFORMATION);
        return false;
    }
    password = newpass;
    return true;
}

QString Tdm::GetDBFileName() const { return CurrentBudgetFile ? CurrentBudgetFile->FileName : QString(); }
