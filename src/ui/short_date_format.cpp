/*
 * One process-wide short date pattern; setting an empty pattern keeps the current one.
 */
#include "ui/short_date_format.h"

namespace {
QString g_shortDateFormat = QStringLiteral("M/d/yyyy");
}

void SetShortDateFormat(const QString& pattern) {
    if (!pattern.isEmpty())
        g_shortDateFormat = pattern;
}

const QString& ShortDateFormat() {
    return g_shortDateFormat;
}
