#pragma once

#include <QString>

namespace update {

// A version is one or more whole numbers joined by dots ("1.9.3.1", "1.10"). Versions compare part by
// part as numbers, a missing part counting as 0, so 1.10.0.0 is newer than 1.9.3.1 and 1.9 equals
// 1.9.0.0. Returns <0, 0 or >0. A text that is not a version compares below every version.
int CompareVersions(const QString& a, const QString& b);

bool IsValidVersion(const QString& version);

// True only when candidate is a valid version greater than current.
bool IsNewerVersion(const QString& candidate, const QString& current);

} // namespace update
