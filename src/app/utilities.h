#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <stdexcept>

class IUserPrompt;

// Small routines shared by every part of the program. They keep no state of their own.

// A file the user chose could not be created or written (export, report): an error the user can
// meet and mend, shown as its message.
class TFileWriteError : public std::runtime_error {
public:
    explicit TFileWriteError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Reads an amount as typed by a user or written in a bank statement: "(1,234.56)", "12,50 €",
// "$ 1 000". Parentheses make it negative; a comma is a thousands separator when the text also
// holds a point and the decimal mark otherwise. The number settings of locale (the user's by default)
// decide the rest.
bool TryStrToAmount(const QString& text, double& value, const QLocale& locale = QLocale());
double StrToAmount(const QString& text);

// The same day in a month `months` away, or the last day of that month when it is shorter.
QDate AddMonths(int months, const QDate& date);

// year * 100 + month, e.g. 201203 for any day of March 2012.
int YearMonthKey(const QDate& date);

inline QString IfThenStr(bool flag, const QString& s1, const QString& s2) {
    return flag ? s1 : s2;
}

// Folders, each with a trailing separator.
QString GetDocumentsFolder();
QString GetTempFolder();
QString GetConfigFolder();
// The folder for the budget files: <documents>/<name>, else <executable folder>/<name>; when neither
// can be made, asker (the caller's host; nobody when null) is asked for one, prompt being the
// question. Created when missing.
QString GetDataFolder(const QString& name, const QString& prompt, IUserPrompt* asker);

// The user's short date pattern (Qt notation), "M/d/yyyy" when the locale gives none.
QString GetShortDateFormat();

// Opens a web address or a file in the user's default program; nothing is reported on failure.
// (Implemented by the GUI; the core only states the wish through this hook.)
using UrlOpener = bool (*)(const QString& target);
void SetUrlOpener(UrlOpener opener);
void OpenURL(const QString& url);
void ShellOpen(const QString& target);
