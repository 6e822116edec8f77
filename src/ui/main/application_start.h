#pragma once

#include <QString>

class TQuillfenApplication;

// The program's run from start to end, in the order the program has always followed: the running
// instance check (before anything is read or written), the data module (which chooses and opens the
// budget file), the main window, the event loop, and at the end the data module's own clean-up.
// Returns the process exit code. settingsFile: empty = "quillfen.ini" in the per-user config folder.
int RunQuillfen(TQuillfenApplication& app, const QString& settingsFile = QString());

// The settings file of a normal run.
QString DefaultSettingsFile();
