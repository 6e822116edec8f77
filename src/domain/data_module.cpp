#include "domain/data_module.h"

#include "app/utilities.h"

Tdm::Tdm(ITdmHost* host, const QString& settingsFile)
    : Storage(std::make_unique<TSettingsStore>(settingsFile.isEmpty()
                                                   ? GetConfigFolder() + QStringLiteral("quillfen.ini")
                                                   : settingsFile)),
      dbConnection(std::make_unique<store::Database>()), FHost(host) {}

Tdm::~Tdm() = default;
