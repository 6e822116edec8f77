#pragma once

#include <QString>

// The short date pattern (Qt notation) with which the windows show and read dates as text. Set once
// at start from the user's locale; "M/d/yyyy" until then.
void SetShortDateFormat(const QString& pattern);
const QString& ShortDateFormat();
