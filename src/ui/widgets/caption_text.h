#pragma once

#include <QString>

// A text the user wrote (a category name, a budget file's alias) as the caption of a menu item,
// button or label with shortcuts: an "&" in it is shown as it is, never taken as a shortcut mark.
inline QString CaptionText(QString userText) {
    return userText.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
