#include "domain/data_module.h"

bool Tdm::CreateDataBaseFile(const QString&) { return false; }
void Tdm::LoadDatabase() {}
void Tdm::CheckDatabase() {}
void Tdm::DBConnectionClose() { dbConnection->Close(); }
bool Tdm::ChangeDatabaseTo(TBudgetFile* B) {
    CurrentBudgetFile = B;
    DBConnectionClose();
    return CheckConnection();
}
bool Tdm::SetDBPassword(const QString&) { return false; }
QString Tdm::GetDBFileName() const { return CurrentBudgetFile ? CurrentBudgetFile->FileName : QString(); }
