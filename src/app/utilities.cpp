/*
 * Parses money amounts typed by users or found in statements, shifts dates by whole months, and
 * builds folder paths that end in a separator. Each folder getter passes its result through
 * WithSeparator. GetDataFolder first tries the documents folder, then the executable's folder, and
 * only then asks through the IUserPrompt it is given. Opening a link or file goes through the
 * function pointer set by SetUrlOpener; until one is set, ShellOpen and OpenURL do nothing.
 */
#include "app/utilities.h"

#include "app/user_prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>

namespace {

QString WithSeparator(const QString& folder) {
    // An empty path stays empty instead of becoming "/", which would name the filesystem root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

UrlOpener g_urlOpener = nullptr;

} // namespace

bool TryStrToAmount(const QString& input, double& value, const QLocale& inLocale) {
    QString text = input;
    // The sign is decided before the brackets are removed, and both brackets are needed: "(12.50)"
    // becomes -12.5, while "(12.50" stays positive.
    const bool negative = text.contains(QLatin1Char('(')) && text.contains(QLatin1Char(')'));
    for (const QChar c : {QChar(u'('), QChar(u')'), QChar(u'$'), QChar(u'€')})
        text.remove(c);
    // A point makes every comma a group separator, so "1,234.56" becomes "1234.56"; with no point
    // the comma is the decimal mark, so "12,50" becomes "12.50". Either way the text now uses a
    // point as the decimal mark.
    if (text.contains(QLatin1Char('.')))
        text.remove(QLatin1Char(','));
    else if (text.contains(QLatin1Char(',')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));

    QLocale locale = inLocale;
    const QString decimal = locale.decimalPoint();
    // Blanks are dropped as group separators, as in "$ 1 000" giving "1000", unless the locale
    // itself writes a blank as its decimal mark.
    if (decimal != u" ")
        text.remove(QLatin1Char(' '));
    if (decimal != u".") {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        if (point >= 0)
            text.replace(point, 1, decimal);
    }

    // Like the platform's float conversion: surrounding blanks are fine, group separators are not.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double parsed = locale.toDouble(text.trimmed(), &ok);
    if (!ok) {
        value = 0;
        return false;
    }
    // A value already made negative by a minus sign stays negative when brackets are also present.
    if (negative && parsed > 0)
        parsed = -parsed;
    value = parsed;
    return true;
}

// Failure yields 0, the same result as a real zero; call TryStrToAmount when the difference
// matters.
double StrToAmount(const QString& text) {
    double value = 0;
    TryStrToAmount(text, value);
    return value;
}

QDate AddMonths(int months, const QDate& date) {
    if (!date.isValid())
        return date;
    // Counts months from year 0 so that carrying across years is done by plain division. For 31
    // January 2012 plus 1: k = 24144 + 0 + 1 = 24145, year 2012, month 2, and the day is clamped
    // to 29.
    const int k = date.year() * 12 + date.month() - 1 + months;
    const int year = k / 12;
    const int month = k % 12 + 1;
    const int day = std::min(date.day(), QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day);
}

int YearMonthKey(const QDate& date) {
    return date.year() * 100 + date.month();
}

QString GetDocumentsFolder() {
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return WithSeparator(docs);
}

QString GetTempFolder() {
    return WithSeparator(QDir::tempPath());
}

QString GetConfigFolder() {
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString GetDataFolder(const QString& name, const QString& prompt, IUserPrompt* asker) {
    QString candidate = GetDocumentsFolder() + name;
    // mkpath also succeeds when the folder already exists, so an existing folder is used as it is.
    if (!QDir().mkpath(candidate)) {
        candidate = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        // With no asker, or when the user picks nothing, the executable-folder path is returned
        // even if it could not be made.
        if (!QDir().mkpath(candidate) && asker) {
            const QString chosen = asker->ChooseFolder(prompt, candidate);
            if (!chosen.isEmpty())
                candidate = chosen;
        }
    }
    return WithSeparator(QDir::cleanPath(candidate));
}

QString GetShortDateFormat() {
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    return pattern.isEmpty() ? QStringLiteral("M/d/yyyy") : pattern;
}

void SetUrlOpener(UrlOpener opener) {
    g_urlOpener = opener;
}

void ShellOpen(const QString& target) {
    // The opener's result is ignored, so a failure to open is never reported.
    if (g_urlOpener)
        g_urlOpener(target);
}

void OpenURL(const QString& url) {
    ShellOpen(url);
}
