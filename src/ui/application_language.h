#pragma once

#include <QString>

// Puts the process's user interface in the translator's current language beyond the program's own
// texts: Qt's texts (standard buttons, file and colour dialogs, print preview, text-field menus)
// through QTranslator, right-to-left layout for Arabic and Hebrew, and the language's locale as the
// default locale for the numbers and dates formatted with it. Safe to call again after a switch.
void ApplyApplicationLanguage();

// The folder of Qt's own translations (Debian's qt6-translations-l10n).
QString QtTranslationsFolder();
