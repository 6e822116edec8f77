/*
 * Defines the user-facing message texts for start-up, connection, budget-file and backup handling
 * as inline QString constants, one shared copy per program. A %1 or %2 in a text is a numbered
 * QString::arg marker, so each use must supply one value per marker, in order.
 */
#pragma once

#include <QString>

// Texts the start-up, connection, budget-file and backup concerns of the data module show, kept
// together for the translator.
namespace dmtext {
// %1 takes the message that was received; the text ends in a yes/no question.
inline const QString CreateFileFailed = QStringLiteral(
    "The application has tried to create a budget file and received this message:\n%1\nWould you like to report it?");
// Two markers: %1 is the budget file, %2 the reason it could not be brought up to date.
inline const QString UpgradeFailed =
    QStringLiteral("The budget file %1 could not be brought up to date and was not opened:\n%2");
inline const QString BackupFailed = QStringLiteral("The backup copy %1 could not be made:\n%2");
inline const QString RestoreSourceMissing = QStringLiteral("The backup file %1 does not exist.");
inline const QString RestoreSourceNotBudget = QStringLiteral("The file %1 is not a budget file.");
inline const QString RestoreFailed = QStringLiteral("The budget file could not be restored:\n%1");
inline const QString CompactFailed = QStringLiteral("The budget file could not be compacted:\n%1");
inline const QString CopyToSelf = QStringLiteral("A budget file cannot be copied onto itself.");
inline const QString CopyFailed = QStringLiteral("The copy could not be saved:\n%1");
inline const QString NotABudgetFile =
    QStringLiteral("The file %1 is not a budget file (it holds tables of another program); it was not changed.");
// Only %1, the file name; the adjacent literals join into one text at compile time.
inline const QString NotUpToDate = QStringLiteral(
    "The budget file %1 was made by an older version and has to be brought up to date before it can be read "
    "without writing to it; open it once for writing first.");
inline const QString PasswordFailed = QStringLiteral("The password of the budget file could not be changed:\n%1");
// Has no markers, unlike most texts here, so it is used as it stands.
inline const QString DefaultAlias = QStringLiteral("My Finances");
inline const QString DataFolderPrompt = QStringLiteral("Select a folder to save data file");
} // namespace dmtext
