#include "domain/data_module.h"

void Tdm::ReadBackupSettings(bool) {}
void Tdm::WriteBackupSettings() {}
bool Tdm::DoBackup(bool) { return false; }
bool Tdm::CompactDatabase() { return false; }
bool Tdm::BackupCompactDatabase(const QString&, const QString&) { return false; }
bool Tdm::RestoreDatabase(const QString&, const QString&) { return false; }
bool Tdm::SaveDatabaseCopyTo(const QString&) { return false; }
