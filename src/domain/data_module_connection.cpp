#include "domain/data_module.h"

#include "store/sqlite_schema.h"

bool Tdm::CreateDataBaseFile(const QString&) { return false; }
void Tdm::LoadDatabase() {}
void Tdm::CheckDatabase() {
    if (!CheckConnection())
        return;
    store::TSqliteDBSchema(*dbConnection).PerformCheck(*Schema);
}
void Tdm::DBConnectionClose() { dbConnection->Close(); }
bool Tdm::ChangeDatabaseTo(TBudgetFile* B) {
    CurrentBudgetFile = B;
    DBConnectionClose();
    return CheckConnection();
}
bool Tdm::SetDBPassword(const QString&) { return false; }
QString Tdm::GetDBFileName() const { return CurrentBudgetFile ? CurrentBudgetFile->FileName : QString(); }
