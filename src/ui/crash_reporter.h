#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>

// The program's last line of defence: an error that no command handled is shown to the user and
// written to a crash report in the data folder. The budget file needs no rescue here: every write
// is an SQLite transaction and every whole-file operation a copy followed by a rename, so whatever
// the program was doing, the file on disk is the last committed state.
namespace crash {

// Writes a report (time, program version, error text) into folder as a new file and returns its
// path; empty when it could not be written.
QString WriteCrashReport(const QString& folder, const QString& errorText,
                         const QDateTime& when = QDateTime::currentDateTime());

// The text of an exception in flight (e.what(), or a plain description for anything else).
QString DescribeException(const std::exception_ptr& error);

// Writes the report into the data folder and shows the error in a message box. Never throws.
void ReportUnhandledError(const QString& errorText);

// Runs dispatch; an exception escaping it is reported and swallowed, and the result is then false.
// money::AmountError (an amount refused, a total too large) is shown as its message, without a report.
bool RunGuarded(const std::function<bool()>& dispatch);

// Makes std::terminate (an exception escaping main or a noexcept function) report before aborting.
void InstallTerminateHandler();

} // namespace crash
