#include "domain/data_module.h"

#include "app/utilities.h"

Tdm::Tdm(ITdmHost* host, const QString& settingsFile)
    : Storage(std::make_unique<TSettingsStore>(settingsFile.isEmpty()
                                                   ? GetConfigFolder() + QStringLiteral("quillfen.ini")
                                                   : settingsFile)),
      dbConnection(std::make_unique<store::Database>()), Schema(std::make_unique<store::TApplicationSchema>()),
      FHost(host) {}

Tdm::~Tdm() = default;

void Tdm::InitData() { LoadDatabase(); }
TBudgetFile* Tdm::GetBudgetFileToLoad() { return nullptr; }
void Tdm::SaveCurrentTransactionId() {}
void Tdm::RestoreLastTransactionId(const std::function<void(QDate)>&) {}
