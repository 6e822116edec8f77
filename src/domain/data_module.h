#pragma once

// The data module: owns the budget file's connection, the settings store, the in-memory views and
// every business operation. Windows read and write data only through it. Its implementation is split
// by concern into data_module_*.cpp files.

#include "app/settings_store.h"
#include "domain/business_model.h"
#include "domain/data_module_host.h"
#include "domain/transaction_cursor.h"
#include "store/backup_files.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/updatable_row.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// Named parameters of a query: {":name", value}.
using TParams = QList<QPair<QByteArray, QVariant>>;

class Tdm {
public:
    // settingsFile: the settings file to use; empty = "quillfen.ini" in the per-user config folder.
    explicit Tdm(ITdmHost* host, const QString& settingsFile = QString());
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    ITdmHost* Host() const { return FHost; }

    // ---- query routines -----------------------------------------------------------------------
    // Each returns its "no file" result when no budget file is open; engine errors reach the caller.
    bool CheckConnection() const { return dbConnection && dbConnection->IsOpen(); }
    store::Database& Connection() { return *dbConnection; }
    QVariant GetOne(const QString& sql, const QString& aFieldName = QString(), const TParams& params = {});
    QDate GetOneDate(const QString& sql, const QString& aFieldName = QString(), const TParams& params = {});
    std::unique_ptr<store::TUpdatableRow> GetOneForUpdate(const QString& aTable, const QString& IdName, qint64 Id);
    // A prepared statement with params bound, or nullptr when no file is open.
    std::unique_ptr<store::Statement> GetDataSet(const QString& sql, const TParams& params = {});
    int ExecuteSql(const QString& sql, const TParams& params = {});
    QDate GetEarliestDate();
    static QString GetDateField(const TBaseTransaction& t) { return t.DateField(); }
    static QString GetIdField(const TBaseTransaction& t) { return t.IdField(); }

    // ---- start-up, settings, connection, budget-file list, backup ------------------------------
    // (data_module.cpp, data_module_connection.cpp, data_module_budget_files.cpp, data_module_backup.cpp)

    // Start-up. The constructor chooses the budget file (GetBudgetFileToLoad) and loads it (InitData);
    // CurrentBudgetFile stays nullptr when there is none, and the front end then ends the run.
    void InitData();
    TBudgetFile* GetBudgetFileToLoad();
    void SaveCurrentTransactionId();
    void RestoreLastTransactionId(const std::function<void(QDate)>& callback);
    // The period table's cursor, set by whoever owns tmTransactions (not owned here).
    void SetTransactionCursor(ITransactionCursor* cursor) { FTransactionCursor = cursor; }

    // Connection and password.
    bool CreateDataBaseFile(const QString& filename);
    void LoadDatabase();
    void CheckDatabase();
    void DBConnectionClose();
    bool IsPasswordFailed() const { return FLastOpenPasswordFailed; }
    bool ChangeDatabaseTo(TBudgetFile* B);
    bool SetDBPassword(const QString& newpass);
    QString GetDBFileName() const;

    // Budget-file list ([DBFiles], [BudgetFile\i]) and the default file ("DB").
    bool LoadBudgetFiles();
    bool SaveBudgetFiles();
    TBudgetFile* GetBudgetFileByAlias(const QString& aAlias, const TBudgetFile* skipB = nullptr) const;
    TBudgetFile* GetBudgetFileByFileName(const QString& aFileName, const TBudgetFile* skipB = nullptr) const;
    bool IsBudgetFileAliasExists(const QString& aAlias, const TBudgetFile* B) const;
    bool IsBudgetFileFileNameExists(const QString& aFileName, const TBudgetFile* B) const;
    QString GetDefaultBudgetFileName() const;
    void SetDefaultBudgetFileName(const TBudgetFile* B);
    bool IsBudgetFileDefault(const TBudgetFile* B) const;
    QString GetNewBudgetAlias() const;
    QString GetNewBudgetFileName(bool GrabExistingOne) const;
    // DialogType: 2 add, 3 edit. Runs the host's file dialog on aBudgetFile and carries out the action.
    bool AskForDatabase(TBudgetFile& aBudgetFile, int DialogType);
    // List edits of the budget-file manager. Appending takes ownership and returns the entry;
    // removing the current entry closes the file and leaves no current budget file.
    TBudgetFile* AppendBudgetFile(std::unique_ptr<TBudgetFile> B);
    void RemoveBudgetFile(TBudgetFile* B);

    // Backup, compact, restore, copy.
    void ReadBackupSettings(bool forceRead);
    void WriteBackupSettings();
    bool DoBackup(bool mandatory);
    bool CompactDatabase();
    bool BackupCompactDatabase(const QString& DBFrom, const QString& DBTo);
    bool RestoreDatabase(const QString& aBackup, const QString& aDBFileName);
    bool SaveDatabaseCopyTo(const QString& aFileName);

    // ---- transactions, categories, schedules, totals, export -----------------------------------
    // (data_module_transactions.cpp, data_module_categories.cpp, data_module_schedule.cpp,
    //  data_module_totals.cpp, data_module_export.cpp)

    // ---- state ---------------------------------------------------------------------------------
    std::unique_ptr<TSettingsStore> Storage;
    std::unique_ptr<store::Database> dbConnection;
    int LaunchCounter = 0;
    bool Dirty = false;
    TBudgetFile* CurrentBudgetFile = nullptr; // owned by BudgetFiles
    std::vector<std::unique_ptr<TBudgetFile>> BudgetFiles;
    TDailyTotals DailyTotals;
    TCategoryImportPatterns CategoryImportPatterns;
    std::unique_ptr<store::TApplicationSchema> Schema;
    store::TBackupSettings BackupSettings;
    bool BackupSettingsSet = false;
    bool BackupSettingsRead = false;

private:
    void BindParams(store::Statement& st, const TParams& params) const;

    ITdmHost* FHost;
    QString password; // the open file's password, in memory only
    bool FLastOpenPasswordFailed = false;
    ITransactionCursor* FTransactionCursor = nullptr;
};
