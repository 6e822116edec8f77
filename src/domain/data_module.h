#pragma once

// The data module: owns the budget file's connection, the settings store, the in-memory views and
// every business operation. Windows read and write data only through it. Its implementation is split
// by concern into data_module_*.cpp files.

#include "app/settings_store.h"
#include "domain/budget_file_list.h"
#include "domain/budget_texts.h"
#include "domain/business_model.h"
#include "domain/category_store.h"
#include "domain/data_module_host.h"
#include "domain/memory_table.h"
#include "domain/period_view.h"
#include "domain/query_table.h"
#include "domain/report_data_sets.h"
#include "domain/schedule_book.h"
#include "domain/transaction_cursor.h"
#include "store/backup_files.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/updatable_row.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// Named parameters of a query: {":name", value}.
using TParams = QList<QPair<QByteArray, QVariant>>;

// One statement line to look for among the stored transactions (TStoredLines).
struct TStoredLineQuery {
    QString Key;
    QDate Date;
    qint64 Net = 0; // inflow - outflow in ten-thousandths
    // Set only where TStoredLines::Legacy() asks for them: the reference the reader gave the line and
    // the two notes the import window may have stored it with (asked for only when a row stored
    // under that reference with the same date and amount is there to compare).
    QString LegacyReference;
    std::function<std::array<QString, 2>()> LegacyNotes;
};

// One statement import that stored rows (table import_batches).
struct TImportBatch {
    qint64 Id = 0;
    QDateTime Created;
    QString Source;  // the file it came from
    qint64 Rows = 0; // its rows still stored
};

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
    // Replaces the learned patterns by these, in this order (the order they are tried): patterns
    // with an Id are updated, without one added, and stored patterns not among them deleted. One
    // SQL transaction; the collection is reloaded.
    void SaveCategoryImportPatterns(const std::vector<TCategoryImportPattern>& patterns);
    qint32 SearchTransactionReference(const QString& r);
    static QString NormalizeImportPattern(const QString& s);

    // ---- import batches: every statement import that stores rows is one batch ----------------------
    // (data_module_import_batches.cpp)
    // A new batch for rows about to be stored from source (a file name); inside the caller's write
    // transaction, so it goes with the rows when that rolls back. Its id.
    qint64 BeginImportBatch(const QString& source);
    // The batches that still have rows, newest first.
    std::vector<TImportBatch> ImportBatches();
    // Deletes the rows of the batch (and only those) and the batch itself, in one SQL transaction
    // (inside the caller's when one is open). The number of rows deleted; 0 for an unknown batch.
    int UndoImportBatch(qint64 batchId);
    // (data_module_import.cpp) The duplicate check of the statement import (domain/statement_import.h).
    // A reference as the budget file stores it: trimmed, at most 63 characters.
    static QString StoredReferenceKey(const QString& r);
    // How the key of a line without a bank id begins (a digest of the line follows).
    static QString DigestKeyPrefix() { return QStringLiteral("qf1:"); }
    // inflow - outflow in ten-thousandths, the form amounts are compared in. Throws money::AmountError
    // for an amount outside the amount range.
    static qint64 NetAmountUnits(const TBaseTransaction& t);
    // The two look-ups of TStoredLines (by key; by legacy reference and notes), for checking their
    // query plan.
    static QString StoredLineSql(bool legacy);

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

    // Start-up, run by the front end right after constructing: counts the launch, chooses the budget
    // file (GetBudgetFileToLoad) and loads it (InitData). False when there is no budget file to work
    // on; the front end then ends the run. DataModuleDestroy, which the front end calls at the end of
    // the run, backs a changed file up and writes the launch count; the destructor does neither (no
    // destructor runs SQL or writes a file), so a run that ends without it leaves both as they were.
    bool DataModuleCreate();
    void DataModuleDestroy();
    void InitData();
    // The budget file to open: a file asked for by RequestBudgetFile (taken into the list when it is
    // not there), else the default file, else the budget-file manager or a new file.
    TBudgetFile* GetBudgetFileToLoad();
    // A budget file named on the command line: DataModuleCreate opens it instead of the default file
    // (with its password prompt as any other), and adds it to the list as the manager's "Add" does.
    // The default file stays as it was; where none is set yet, this file becomes it. A path that is
    // no existing file is ignored.
    void RequestBudgetFile(const QString& fileName) { FRequestedFile = fileName; }
    // Whether fileName is named like a budget file (".qfdb", or ".mdb" of older versions).
    static bool IsBudgetFileName(const QString& fileName);
    void SaveCurrentTransactionId();
    void RestoreLastTransactionId(const std::function<void(QDate)>& callback);
    // The period table's cursor, set by whoever owns tmTransactions (not owned here).
    void SetTransactionCursor(ITransactionCursor* cursor) { FTransactionCursor = cursor; }

    // Connection and password.
    // A new, empty budget file, encrypted with key when it is not empty.
    bool CreateDataBaseFile(const QString& filename, const QString& key = QString());
    void LoadDatabase();
    // The password tried first when the current budget file is opened, and the one a file made by
    // GetBudgetFileToLoad is encrypted with (a front end that is given a password up front).
    void UsePassword(const QString& key) { password = key; }
    void CheckDatabase();
    void DBConnectionClose();
    bool IsPasswordFailed() const { return FLastOpenPasswordFailed; }
    bool ChangeDatabaseTo(TBudgetFile* B);
    bool SetDBPassword(const QString& newpass);
    QString GetDBFileName() const;
    // Opens a read-only connection of its own to the open budget file with its password, for work
    // on another thread (one connection serves one thread at a time). The function is made here and
    // may be called on any thread; it throws store::DbError as store::Database::Open does. Empty
    // when no file is open.
    std::function<std::unique_ptr<store::Database>()> ReadConnectionOpener() const;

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
    // base, or base + " " + 2, 3, ... : the first that no entry uses. Aliases name the sections of a
    // file's backup history and remembered row, whose names the settings file compares without
    // regard to case, so an alias differing from another only in case counts as used.
    QString MakeUniqueAlias(const QString& base) const;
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
    // copyName (when given) receives the name of the copy made.
    bool DoBackup(bool mandatory, QString* copyName = nullptr);
    bool CompactDatabase();
    bool BackupCompactDatabase(const QString& DBFrom, const QString& DBTo);
    bool RestoreDatabase(const QString& aBackup, const QString& aDBFileName);
    bool SaveDatabaseCopyTo(const QString& aFileName);

    // ---- transactions, categories, schedules, totals, export -----------------------------------
    // (data_module_transactions.cpp, data_module_categories.cpp, data_module_schedule.cpp,
    //  data_module_totals.cpp, data_module_export.cpp)

    // Transactions and the period view (data_module_transactions.cpp).
    void UpdateMonth(const QDate& aDate);
    void UpdateDays(const QDate& aDate, const QDate& aDateEnd);
    void RefreshTransactions(int tid = 0);
    void LoadTransactionsToMemoryTable(int tid = 0);
    // The rows of the shown period as LoadTransactionsToMemoryTable reads them (tid, tdate, name,
    // notes, inflow, outflow, atid, catid, typeid, reference, account; by date, then key), for a
    // caller that passes them on without keeping them. nullptr when no file is open.
    std::unique_ptr<store::Statement> GetPeriodRows();
    void AssignTransaction(TBaseTransaction& t, const QDate& aDate, int aType, int aCategoryIndex, double anAmount,
                           const QString& aNotes);
    // Every write of a transaction or schedule first checks both amounts: one that is not a finite
    // number within the amount range throws money::AmountError (a message the user can read) and
    // nothing is written.
    static void CheckAmountRange(const TBaseTransaction& t);
    int AddTransactionToDB(TTransaction& t);
    // Stores many transactions in one SQL transaction (all or none; inside the caller's transaction
    // when one is open); sets each Id; returns how many.
    // batchId: the statement import the rows belong to (BeginImportBatch); 0 for none.
    int AddTransactionsToDB(const std::vector<TTransaction*>& list, qint64 batchId = 0);
    void UpdateTransactionInDB(TTransaction& t);
    void DeleteTransaction(int tId);
    // Deletes the transactions tIds in one SQL transaction (inside the caller's when one is open):
    // all of them or, when any delete fails, none; the engine error reaches the caller.
    void DeleteTransactions(const QList<int>& tIds);
    void DeleleTransactionsInDateRange(const QDate& d1, const QDate& d2);
    void DeleteAllTransactions();
    int GetTransactionCount(const QDate& d1, const QDate& d2);
    bool GetTransactionData(int tid, TTransaction& T);
    // The transactions dated fromDate through toDate (CategoryId < 0 all, 0 none, > 0 that one);
    // nullptr when no file is open. Owned by the caller.
    std::unique_ptr<TMemoryTable> GetTransactionView(const QDate& fromDate, const QDate& toDate, int CategoryId,
                                                     int tid);
    bool CheckExistingTransactions(int catid);
    void UpdateTransactionCategory(int catid);
    void UpdateTransactionCategoryInDB(int tId, int catid);
    // Moves the transactions tIds to category catid in one SQL transaction: all or none, as above.
    void UpdateTransactionsCategoryInDB(const QList<int>& tIds, int catid);
    // Row -> record from the current row of a memory table (tmTransactions when d is null) or a
    // stored row.
    bool FillBaseTransaction(TBaseTransaction& t, const TMemoryTable* d);
    bool FillBaseTransaction(TBaseTransaction& t, const store::TUpdatableRow* d);
    bool FillTransaction(TBaseTransaction& t, const TMemoryTable* d = nullptr);
    bool FillTransaction(TBaseTransaction& t, const store::TUpdatableRow* d);
    // Record -> row of the budget file (edit or insert).
    bool FillBaseTransactionDataset(const TBaseTransaction& t, store::TUpdatableRow* d, bool UpdateLookupFields);
    bool FillTransactionDataset(const TTransaction& t, store::TUpdatableRow* d, bool UpdateLookupFields);
    void FixTransactionType(TBaseTransaction& T) const;
    void SetViewFilter(TViewEntity ViewEntity, const QString& sFilter);
    void UpdateViewFilter(TMemoryTable* D, const QString& sFilter);
    static bool TestFilter(const QString& sfilter, const QString& name, const QString& notes, double inflow,
                           double outflow);
    void SortMemoryDataset(const QString& fieldname, bool sortorder);
    void SortMemoryDatasetLast();
    bool LocateDate(const QDate& aDate);
    int GetNeighbor(TMemoryTable* D, const QString& aField);
    // The grid's row deletion: asks "Delete this record?" and drops the current row of D on Yes.
    bool DeleteMemoryRow(TMemoryTable* D);

    // Categories (data_module_categories.cpp). aType is a list code: 0 all, 1/3 expense, 2 income.
    // Records come as handles (category_ref.h) that stay valid and readable after a category write;
    // the lists themselves are replaced by every write, so hold a category by its handle or its id,
    // never by a position in a list or a reference into one, across a write.
    void LoadCategories();
    int AddCategory(TCategory& T, bool ReloadCategories = true);
    int AddCategoryInitial(TCategory& T);
    void UpdateCategory(TCategory& T);
    void DeleteCategory(int catid);
    bool ReplaceCategory(int catid, int newcatid);
    bool CheckCategoryNameExists(const QString& CategoryName) const;
    void FindOrAddCategory(TBaseTransaction& T) const;
    bool CategoriesInitialSetup();
    const TCategoryList* GetCategoryList(int aType) const;
    int GetCategoryIndex(int aType, int Category) const;
    TCategoryRef GetCategory(int aType, int Index) const;
    int GetCategoryId(int aType, int Index) const;
    TCategoryRef GetCategoryById(int aType, int Id) const;
    QString GetCategoryNameById(int aType, int Id) const;
    int GetCategoryTypeById(int aType, int Id) const;
    TColor GetCategoryBackColor(int aType, int Id) const;
    TColor GetCategoryColor(int aType, int Id) const;
    static TColor GetColor(int index);
    // The colour of a chart slice without a colour of its own (a category drawn in the default
    // colours, a group, "Other"...), by a key naming it: the next palette colour the first time
    // (MaxColorUsed moves on), the same colour for the rest of the run (data_module_charts.cpp).
    TColor ChartColor(const QString& key);
    QString GetCTypeIdName(int ctypeid) const;
    void LocateCategory(int catid);
    // The category whose name equals aName (ignoring case and blanks), or an empty handle.
    TCategoryRef FindCategoryByName(const QString& aName) const;

    // Schedules (data_module_schedule.cpp). Positions index ScheduleTypes; codes are schedule.stype.
    using TScheduleItemCallback = std::function<void(std::unique_ptr<TTransaction>)>;
    void LoadScheduleTypes();
    static int GetScheduleIdByIndex(int Index);
    static int GetScheduleIndexById(int id);
    QString GetScheduleNameByIndex(int Index) const;
    QString GetScheduleNameById(int Id) const;
    static QDate GetNextScheduleDate(const QDate& date1, int ScheduleType);
    void AssignSchedule(TSchedule& t, const QDate& aDate, const QDate& anEndDate, int aType, int aScheduleType,
                        int aCategoryIndex, double anAmount, const QString& aNotes, bool aHold);
    int AddScheduleToDB(TSchedule& t);
    void UpdateScheduleInDB(TSchedule& t);
    void DeleteSchedule(int atId);
    bool FillSchedule(TBaseTransaction& t, const TMemoryTable* d = nullptr);
    bool FillScheduleDataset(const TSchedule& t, store::TUpdatableRow* d);
    static void FillScheduleFromTransaction(const TBaseTransaction& t, TSchedule& s);
    static void FillTransactionFromSchedule(const TSchedule& s, TTransaction& t);
    void LoadrecurringToMemoryTable(int atid = 0);
    void RefreshRecurring(int atid = 0);
    void SortMemoryDatasetRecurring(const QString& fieldname, bool sortorder);
    void SortMemoryDatasetRecurringLast();
    int getScheduleCount() const;
    int getDueScheduleCount();
    bool CheckExistingRecurringTransactions(int catid);
    int ProcessScheduleItem(TMemoryTable& D, int atid, bool TryOnly, const TScheduleItemCallback& ViewCallback);
    int TryProcessSchedule(const TScheduleItemCallback& ViewCallback, int atid = 0);
    int ProcessSchedule(TMemoryTable* D = nullptr);
    int AddScheduledTransaction(TTransaction& t);
    // Stores approved proposals in list order, all in one commit (or in the caller's SQL
    // transaction), moving each schedule's next date past them; returns how many were stored. All or
    // none: an amount outside the range or an engine error stores nothing and propagates.
    // occurrences (when not empty, one per transaction) are the dates the schedules proposed: the
    // next date moves on from those, so a proposal whose date the user changed before approving it
    // neither comes again nor skips occurrences.
    int AddScheduledTransactions(const std::vector<TTransaction*>& list, const std::vector<QDate>& occurrences = {});
    // Stores schedule s (added when its Id is 0, else rewritten) and the transaction t made from it,
    // as one commit (or in the caller's SQL transaction): both or, on an error, neither. t becomes the
    // schedule's own (AutoId := s.Id, also for a schedule new here). Returns t's new key.
    int StoreScheduleWithTransaction(TSchedule& s, TTransaction& t);
    // A stored tnext or tend as a date: NULL, unreadable text and the zero date are "no date".
    static QDate ScheduleDate(const QDate& stored);
    // The date schedule processing treats as today (the clock, unless a test or tool pinned one).
    QDate Today() const { return FToday.isValid() ? FToday : QDate::currentDate(); }
    void SetToday(const QDate& today) { FToday = today; }

    // Totals and summaries (data_module_totals.cpp).
    bool RefreshParameter(TQueryTable& D, const QByteArray& ParamName, const QVariant& ParamValue);
    void RefreshCategories(int catid = -1);
    void RefreshTransCat(int tid = 0);
    void RefreshActualTotals();
    void RefreshExpectedTotals();
    bool GetExpectedTotals(const QDate& aDate, double& ExpectedInResult, double& ExpectedOutResult);
    double GetInitialRunningTotal(const QDate& fromDate);
    QString GetCTypeIdNameInReport(int ctypeid) const;
    // Opens (or re-runs) a report data set with the parameters bound by RefreshCategories or the
    // caller, and applies its report sort ("ym" for the month series).
    void OpenReportDataSet(TQueryTable& D);
    // The first day of the shown months and the first day after them.
    QDate ShownMonthsStart() const;
    QDate ShownMonthsEnd() const;
    // Exact sum of inflow - outflow (ten-thousandths) of every transaction dated before date, served
    // from per-month sums of the whole history that are read once and kept while the file is
    // unchanged (by us or by another process). DropMonthSums forgets them (file closed or switched).
    qint64 NetBefore(const QDate& date);
    void DropMonthSums();

    // Export to CSV (data_module_export.cpp): UTF-8 with BOM, CR LF, the list separator.
    void ExportTransactionsToFile(const QString& aFilename);
    void ExportCategoriesSummaryToFile(const QDate& aDate, const QString& aFilename);
    QString PrepareCSVValue(const QString& s) const;
    QChar GetListSeparator() const;

    // ---- the parts and their accessors -----------------------------------------------------------
    // Settings, launch count and the changed-since-backup flag.
    TSettingsStore* Storage() const { return FStorage.get(); }
    int LaunchCounter() const { return FLaunchCounter; }
    bool Dirty() const { return FDirty; }
    void SetDirty(bool dirty) { FDirty = dirty; }
    // Opens budget files without writing to them: no upgrade, stamp or clean-up, and a file that is
    // not up to date is not opened. For looking without touching (quillfen-cli import --dry-run).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    // The backup settings in use (ReadBackupSettings fills them; WriteBackupSettings stores them).
    store::TBackupSettings& BackupSettings() { return FBackupSettings; }
    const store::TBackupSettings& BackupSettings() const { return FBackupSettings; }
    bool BackupSettingsSet() const { return FBackupSettingsSet; }
    bool BackupSettingsRead() const { return FBackupSettingsRead; }
    // The texts of this concern the user sees; the translator overwrites them.
    TBudgetTexts& Texts() { return FTexts; }
    const TBudgetTexts& Texts() const { return FTexts; }
    TTextSection& TextSection() { return FTextSection; }
    // Puts the column titles of the data sets in the language now shown (after a change of language).
    void RetitleDataSets();
    // Start-up of the language: puts the user's data folder at the front of the translator's path
    // list and sets the language saved in the setting "language" when a translation of it is
    // available (else the translator's default stays).
    void ApplySavedLanguage();
    // Keeps the language in the setting "language".
    void SaveLanguage(const QString& code);
    // The CSV export's separator: null = the locale's list separator.
    QChar CsvListSeparator() const { return FCsvListSeparator; }
    void SetCsvListSeparator(QChar separator) { FCsvListSeparator = separator; }

    // The budget-file list (budget_file_list.h) and the entry open now.
    const TBudgetFileList::TEntries& BudgetFiles() const { return FBudgetFiles.Files(); }
    TBudgetFile* CurrentBudgetFile() const { return FBudgetFiles.Current(); }
    // B: an entry of the list (AppendBudgetFile) or nullptr. Opening it is LoadDatabase's work.
    void SetCurrentBudgetFile(TBudgetFile* B) { FBudgetFiles.SetCurrent(B); }
    // Forgets every entry (not the settings file's list) and leaves no current entry.
    void ClearBudgetFiles() { FBudgetFiles.Clear(); }

    // The category store (category_store.h): read-only lists; every write goes through the
    // operations above and replaces them (a handle taken from them stays valid).
    const TCategoryList& Categories() const { return FCats.Categories; }
    const TCategoryList& CategoriesExpense() const { return FCats.CategoriesExpense; }
    const TCategoryList& CategoriesIncome() const { return FCats.CategoriesIncome; }
    const QStringList& CategoryGroups() const { return FCats.CategoryGroups; }
    int MaxColorUsed() const { return FCats.MaxColorUsed; }
    const TCategoryImportPatterns& CategoryImportPatterns() const { return FCats.CategoryImportPatterns; }

    // The period view (period_view.h): dates, filters and totals to read; its table to show.
    const TPeriodView& Period() const { return FPeriod; }
    TMemoryTable* tmTransactions() const { return FPeriod.tmTransactions.get(); }

    // The schedules (schedule_book.h).
    const QStringList& ScheduleTypes() const { return FSchedules.ScheduleTypes; }
    TMemoryTable* tmSchedule() const { return FSchedules.tmSchedule.get(); }

    // The summaries and report data sets (report_data_sets.h).
    TQueryTable* quCategories() const { return FReports.quCategories.get(); }
    TQueryTable* quCategoriesColor() const { return FReports.quCategoriesColor.get(); }
    TQueryTable* quMonthlyReport() const { return FReports.quMonthlyReport.get(); }
    TQueryTable* quLast12MonthsReport() const { return FReports.quLast12MonthsReport.get(); }
    TQueryTable* quTransCat() const { return FReports.quTransCat.get(); }
    TQueryTable* quCategoriesReport() const { return FReports.quCategoriesReport.get(); }
    TQueryTable* quRunTotalReport() const { return FReports.quRunTotalReport.get(); }
    TQueryTable* quInitialRunning() const { return FReports.quInitialRunning.get(); }
    TQueryTable* quExpensesPieChart() const { return FReports.quExpensesPieChart.get(); }

private:
    // Shows text to the user through the host (message-box flags of app/user_prompt.h) and returns the
    // button pressed. Without a host the text goes to stderr and a question is answered No.
    int Ask(const QString& text, int flags) const;
    void BindParams(store::Statement& st, const TParams& params) const;
    // (data_module_connection.cpp, data_module_backup.cpp)
    void RemoveStaleCopies();
    void RemoveStaleBackupCopies();
    QString PasswordFor(const QString& fileName) const;
    // A copy of a budget file that is one whole committed state: made under the file's write lock.
    bool CopyBudgetFile(const QString& from, const QString& to, bool replace, QString* error);
    bool IsRemovableBackup(const QString& copy, const QString& location) const;

    // ---- budget internals ----
    std::unique_ptr<TMemoryTable> CreateTransactionsTable();
    std::unique_ptr<TMemoryTable> CreateScheduleTable();
    std::unique_ptr<TQueryTable> CreateSummaryDataSet(int kind); // 0 categories, 1 colour, 2 report
    std::unique_ptr<TQueryTable> CreateTransCatDataSet();
    std::unique_ptr<TQueryTable> CreateMonthSeriesDataSet(bool runningTotals);
    std::unique_ptr<TQueryTable> CreateInitialRunningDataSet();
    void WireBudgetViews();
    bool AcceptSummaryRow(const TMemoryTable& table, int dataRow) const;
    void LocateLastTransaction(ITransactionCursor& cursor, const std::function<void(QDate)>& callback);
    void LoadScheduleRows(TMemoryTable& D, bool lookupNames);
    TCategoryRef UnknownCategory() const;
    TCategoryRef AddNewCategory() const;
    void ReadCategories(TCategoryStore& into);
    void InstallCategories(TCategoryStore&& read);
    void WriteCsv(const QString& aFilename, TMemoryTable& D, const QStringList& header,
                  const std::function<QStringList(const TMemoryTable&)>& rowValues);
    QDate FToday;
    void FillMonthSums();
    // First seven bytes of tdate ("YYYY-MM") -> sum(inflow - outflow) of those rows, ten-thousandths.
    std::map<QByteArray, qint64> FMonthSums;
    std::optional<store::ChangeCounters> FMonthSumsStamp; // the file's counters when they were read

    ITdmHost* FHost;
    // ---- state, in the order it is built (and the reverse of the order it is torn down) ----
    std::unique_ptr<TSettingsStore> FStorage;
    std::unique_ptr<store::Database> dbConnection;
    std::unique_ptr<store::TApplicationSchema> Schema;
    int FLaunchCounter = 0;
    bool FDirty = false;
    bool FReadOnly = false;
    store::TBackupSettings FBackupSettings;
    bool FBackupSettingsSet = false;
    bool FBackupSettingsRead = false;
    TBudgetTexts FTexts;
    TTextSection FTextSection{QStringLiteral("TDM")}; // over FTexts, registered with the translator
    QChar FCsvListSeparator;
    TBudgetFileList FBudgetFiles;
    QString FRequestedFile; // RequestBudgetFile
    TCategoryStore FCats;
    TPeriodView FPeriod;
    TScheduleBook FSchedules;
    TReportDataSets FReports;
    std::unique_ptr<ITransactionCursor> FPeriodCursor; // tmTransactions seen by the start-up concern
    QString password;                                  // the open file's password, in memory only
    bool FLastOpenPasswordFailed = false;
    bool FCreated = false;
    ITransactionCursor* FTransactionCursor = nullptr;
};

// Stores transactions one at a time with one prepared statement, inside the SQL transaction that
// the caller holds, so a batch of any size is one commit and needs no list of its rows. Needs an open
// budget file. Sets no Dirty flag: the caller does once the batch is committed.
class TTransactionWriter {
public:
    // batchId: the import batch the rows belong to (0: none, the column stays NULL).
    explicit TTransactionWriter(Tdm& dm, qint64 batchId = 0);
    // Checks both amounts (money::AmountError), inserts the row, sets t.Id and returns it.
    int Add(TTransaction& t);

private:
    store::Statement FInsert;
    store::Database& FDb;
};

// The stored transactions that the lines of one import are checked against (the duplicate check of
// domain/statement_import.h). A line claims one stored transaction that carries its key as the
// reference with its date and net amount (or, stored by earlier versions, its reader's reference with
// that date, net amount and one of its notes) and that no line of this import has claimed yet: each
// stored transaction stands for one line of the file, so a file that repeats a line is matched copy
// by copy. Only transactions stored before Begin count, so rows stored by the import itself inside
// the same SQL transaction are never taken for earlier ones.
class TStoredLines {
public:
    explicit TStoredLines(Tdm& dm);
    // Looks lines up through db, a connection of its own to the data module's budget file (a read
    // connection of a worker thread); the data module itself is not touched.
    explicit TStoredLines(store::Database& db);
    ~TStoredLines();
    TStoredLines(const TStoredLines&) = delete;
    TStoredLines& operator=(const TStoredLines&) = delete;

    // Starts the check: inside the SQL transaction that the look-ups belong to, which must last until
    // the last Claim (a read transaction for a look only, the write transaction of the store). Forgets
    // earlier claims. Does nothing when no budget file is open (then nothing is ever found).
    void Begin();
    // Whether lines need their legacy fields: only when the budget file holds a reference that is no
    // digest key can a line be stored the old way.
    bool Legacy() const { return FLegacy; }
    // True when the line is one stored before: a stored transaction is claimed for it. A blank key
    // never is. Each look-up is an index search on the reference; engine errors reach the caller.
    bool Claim(const TStoredLineQuery& line);
    // The claims made so far are void (the statement is read again from its start).
    void Forget();
    // Releases the prepared look-ups, so that nothing of the check holds on to the file once its SQL
    // transaction is over; what was claimed is kept. Claim finds nothing until the next Begin.
    void End();

private:
    // Claimed keys, one bit each, in pages of 4096 keys: keys are dense, so a million claims cost a
    // few hundred kilobytes.
    class TKeySet {
    public:
        bool Insert(qint64 key); // false when it was there
        bool Contains(qint64 key) const;
        void Clear() { FPages.clear(); }

    private:
        static constexpr int kWords = 64;
        static constexpr qint64 kPageKeys = kWords * 64;
        static qint64 Page(qint64 key) { return key >= 0 ? key / kPageKeys : (key + 1) / kPageKeys - 1; }
        std::unordered_map<qint64, std::array<quint64, kWords>> FPages;
    };

    // The connection of the look-ups: FDb when given, else the data module's (none while it has
    // no file open).
    store::Database* Connection() const;

    Tdm* FDm = nullptr;
    store::Database* FDb = nullptr;
    std::unique_ptr<store::Statement> FByKey;
    std::unique_ptr<store::Statement> FByLegacy;
    qint64 FLast = 0;
    bool FLegacy = false;
    TKeySet FClaimed;
};
