#pragma once

#include <QString>

namespace testenv {

// Points HOME and the XDG folders of this process at a fresh temporary folder, pins the locale to
// English (United States) and names the application, so paths and formats are the same everywhere.
// Called by the test mains before the application object exists.
void Prepare();

// The temporary home of this process.
QString Home();

// Folders of the shared statement corpus and of tests/data.
QString SharedDir();
QString TestDataDir();

} // namespace testenv
