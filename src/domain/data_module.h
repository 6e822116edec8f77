#pragma once

// The data module: owns the budget file's connection, the settings store, the in-memory views and
// every business operation. Windows read and write data only through it. Its implementation is split
// by concern into data_module_*.cpp files.

#include "app/settings_store.h"
#include "domain/business_model.h"
#include "domain/data_module_host.h"
#include "store/database.h"
#include "store/updatable_row.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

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

    // ---- learned category patterns and the duplicate check of an import ------------------------
    // (data_module_import_patterns.cpp)
    void LoadCategoryImportPatterns();
    TCategoryImportPattern* FindCategoryImportPattern(quint8 aPatternType, const QString& aPattern);
    TCategoryImportPattern* AddCategoryImportPattern(quint8 aPatternType, const QString& aPattern, qint32 catid);
    bool UpdateCategoryImportPatternToDB(TCategoryImportPattern& aCIP);
    bool DeleteCategoryImportPattern(const TCategoryImportPattern& aCIP);
    void LearnImportPattern(const QString& s, qint32 catid);
    qint32 SearchImportPattern(const QString& s) const;
    qint32 SearchTransactionReference(const QString& r);
    static QString NormalizeImportPattern(const QString& s);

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

private:
    void BindParams(store::Statement& st, const TParams& params) const;

    ITdmHost* FHost;
    QString password; // the open file's password, in memory only
};
