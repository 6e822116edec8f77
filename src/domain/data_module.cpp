#include "domain/data_module.h"

#include "app/utilities.h"

#include <QFileInfo>

#include <cstdio>

namespace {
const QString kLaunches = QStringLiteral("launches");
const QString kLastTransaction = QStringLiteral("_LastTransaction");
} // namespace

Tdm::Tdm(ITdmHost* host, const QString& settingsFile)
    : FHost(host), FStorage(std::make_unique<TSettingsStore>(
                       settingsFile.isEmpty() ? GetConfigFolder() + QStringLiteral("quillfen.ini") : settingsFile)),
      dbConnection(std::make_unique<store::Database>()), Schema(std::make_unique<store::TApplicationSchema>()) {
    // The texts first: the data sets below take their field captions from them.
    BindBudgetTexts(FTextSection, FTexts);
    Translator().Translate(FTextSection);
    FPeriod.tmTransactions = CreateTransactionsTable();
    FSchedules.tmSchedule = CreateScheduleTable();
    FReports.quCategories = CreateSummaryDataSet(0);
    FReports.quCategoriesColor = CreateSummaryDataSet(1);
    FReports.quMonthlyReport = CreateSummaryDataSet(2);
    FReports.quLast12MonthsReport = CreateSummaryDataSet(2);
    FReports.quTransCat = CreateTransCatDataSet();
    FReports.quCategoriesReport = CreateMonthSeriesDataSet(false);
    FReports.quRunTotalReport = CreateMonthSeriesDataSet(true);
    FReports.quInitialRunning = CreateInitialRunningDataSet();
    FReports.quExpensesPieChart = std::make_unique<TQueryTable>();
    WireBudgetViews(); // master-detail and filters of the tables above
    FTextSection.SetAfterTranslate([this] { RetitleDataSets(); });
}

void Tdm::RetitleDataSets() {
    const QHash<QString, QString>& changes = FTextSection.LastChanges();
    if (changes.isEmpty())
        return;
    TMemoryTable* const tables[] = {
        FPeriod.tmTransactions.get(),     FSchedules.tmSchedule.get(),       FReports.quCategories.get(),
        FReports.quCategoriesColor.get(), FReports.quMonthlyReport.get(),    FReports.quLast12MonthsReport.get(),
        FReports.quTransCat.get(),        FReports.quCategoriesReport.get(), FReports.quRunTotalReport.get(),
        FReports.quInitialRunning.get(),  FReports.quExpensesPieChart.get()};
    for (TMemoryTable* table : tables) {
        if (!table || table->FieldCount() == 0)
            continue;
        for (int i = 0; i < table->FieldCount(); ++i) {
            const auto it = changes.constFind(table->Field(i).Caption);
            if (it != changes.cend())
                table->Field(i).Caption = it.value();
        }
        emit table->headerDataChanged(Qt::Horizontal, 0, table->FieldCount() - 1);
    }
}

int Tdm::Ask(const QString& text, int flags) const {
    if (FHost)
        return FHost->MessageBox(text, flags, QString());
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    return (flags & mb::BUTTONMASK) == mb::YESNO ? idbutton::NO : idbutton::OK;
}

// Tears the parts down without touching the file: the end of a run (backup, launch count) is
// DataModuleDestroy's, which the front end calls while errors can still be handled.
Tdm::~Tdm() {
    Translator().RemoveForm(FTextSection);
}

void Tdm::ApplySavedLanguage() {
    TLingvarTranslator& translator = Translator();
    // The folder of the settings file is the user's own data folder: language files there win.
    translator.AddPathAtFront(QFileInfo(FStorage->FileName()).absolutePath());
    const QString saved = FStorage->ReadString(QStringLiteral("language"), translator.Language());
    if (translator.IsTranslationAvailable(saved) && saved.compare(translator.Language(), Qt::CaseInsensitive) != 0)
        translator.SetLanguage(saved);
}

void Tdm::SaveLanguage(const QString& code) {
    FStorage->WriteString(QStringLiteral("language"), code);
}

bool Tdm::DataModuleCreate() {
    FCreated = true;
    FLaunchCounter = FStorage->ReadInteger(kLaunches, 0) + 1;
    FBudgetFiles.SetCurrent(GetBudgetFileToLoad());
    if (!FBudgetFiles.Current())
        return false;
    InitData();
    return true;
}

void Tdm::DataModuleDestroy() {
    if (!FCreated)
        return;
    FCreated = false;
    DoBackup(false);
    FStorage->WriteInteger(kLaunches, FLaunchCounter);
    DBConnectionClose();
}

void Tdm::InitData() {
    LoadDatabase();
    LoadScheduleTypes();
    LoadCategories();
}

bool Tdm::IsBudgetFileName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.compare(QLatin1String("qfdb"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
}

TBudgetFile* Tdm::GetBudgetFileToLoad() {
    const QString defaultName = GetDefaultBudgetFileName();
    LoadBudgetFiles();

    // A file named on the command line: the entry that leads to the same file, else a new entry.
    const QFileInfo requested(FRequestedFile);
    if (!FRequestedFile.isEmpty() && requested.isFile()) {
        const QString path = requested.canonicalFilePath();
        TBudgetFile* found = nullptr;
        for (const auto& entry : FBudgetFiles.Files())
            if (!found && QFileInfo(entry->FileName).canonicalFilePath() == path)
                found = entry.get();
        if (!found) {
            found = AppendBudgetFile(std::make_unique<TBudgetFile>(requested.absoluteFilePath(), GetNewBudgetAlias()));
            SaveBudgetFiles();
        }
        // Without a default file yet, the next plain start opens this one again (rather than a new,
        // empty file in the data folder).
        if (defaultName.isEmpty())
            SetDefaultBudgetFileName(found);
        return found;
    }

    if (!defaultName.isEmpty() && QFileInfo::exists(defaultName)) {
        TBudgetFile* entry = GetBudgetFileByFileName(defaultName);
        if (!entry) {
            entry = AppendBudgetFile(std::make_unique<TBudgetFile>(defaultName, GetNewBudgetAlias()));
            SaveBudgetFiles();
        }
        return entry;
    }

    if (FBudgetFiles.Count() >= 2)
        return FHost ? FHost->ChooseBudgetFile(*this, nullptr) : nullptr;

    auto entry = std::make_unique<TBudgetFile>(GetNewBudgetFileName(true), GetNewBudgetAlias());
    if (!QFileInfo::exists(entry->FileName))
        CreateDataBaseFile(entry->FileName, password);
    TBudgetFile* added = AppendBudgetFile(std::move(entry));
    SaveBudgetFiles();
    SetDefaultBudgetFileName(added);
    return added;
}

void Tdm::SaveCurrentTransactionId() {
    if (!CheckConnection() || !FBudgetFiles.Current() || !FTransactionCursor)
        return;
    if (!FTransactionCursor->IsOpen() || FTransactionCursor->IsEof())
        return;
    const qint64 tid = FTransactionCursor->CurrentId();
    if (tid > 0)
        FStorage->WriteInteger(FBudgetFiles.Current()->Alias + kLastTransaction, static_cast<int>(tid));
}

void Tdm::RestoreLastTransactionId(const std::function<void(QDate)>& callback) {
    ITransactionCursor* cursor = FTransactionCursor;
    if (!cursor)
        return;
    // Display updates resume in every case, but not from a destructor: resuming them runs the
    // views' slots, which may read the file and throw.
    cursor->DisableControls();
    try {
        LocateLastTransaction(*cursor, callback);
    } catch (...) {
        cursor->EnableControls();
        throw;
    }
    cursor->EnableControls();
}

void Tdm::LocateLastTransaction(ITransactionCursor& cursor, const std::function<void(QDate)>& callback) {
    if (!cursor.IsOpen())
        return;

    bool located = false;
    if (FBudgetFiles.Current()) {
        const int tid = FStorage->ReadInteger(FBudgetFiles.Current()->Alias + kLastTransaction, 0);
        if (tid > 0)
            located = cursor.LocateId(tid);
    }
    if (!located)
        located = cursor.LocateDate(QDate::currentDate());
    if (!located)
        cursor.Last(); // moving to the last row leaves the table past its end
    if (!located || cursor.IsEof()) {
        const QDate lastDate =
            GetOneDate(QStringLiteral("SELECT MAX(tdate) as lastdate FROM transactions"), QStringLiteral("lastdate"));
        if (lastDate.isValid() && callback) {
            callback(lastDate);
            cursor.LocateDate(lastDate);
        }
    }
}
