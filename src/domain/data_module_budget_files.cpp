#include "domain/data_module.h"

bool Tdm::LoadBudgetFiles() { return true; }
bool Tdm::SaveBudgetFiles() { return true; }
TBudgetFile* Tdm::GetBudgetFileByAlias(const QString&, const TBudgetFile*) const { return nullptr; }
TBudgetFile* Tdm::GetBudgetFileByFileName(const QString&, const TBudgetFile*) const { return nullptr; }
bool Tdm::IsBudgetFileAliasExists(const QString&, const TBudgetFile*) const { return false; }
bool Tdm::IsBudgetFileFileNameExists(const QString&, const TBudgetFile*) const { return false; }
QString Tdm::GetDefaultBudgetFileName() const { return QString(); }
void Tdm::SetDefaultBudgetFileName(const TBudgetFile*) {}
bool Tdm::IsBudgetFileDefault(const TBudgetFile*) const { return false; }
QString Tdm::GetNewBudgetAlias() const { return QStringLiteral("My Finances"); }
QString Tdm::GetNewBudgetFileName(bool) const { return QString(); }
bool Tdm::AskForDatabase(TBudgetFile&, int) { return false; }
TBudgetFile* Tdm::AppendBudgetFile(std::unique_ptr<TBudgetFile> B) {
    BudgetFiles.push_back(std::move(B));
    return BudgetFiles.back().get();
}
void Tdm::RemoveBudgetFile(TBudgetFile*) {}
