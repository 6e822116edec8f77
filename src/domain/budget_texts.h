/*
 * Holds the English texts the budget concerns show, each a QString member with its default value,
 * and binds every member except HoldMark to its language-text key in one section, so that
 * translating the section overwrites the members in place. Callers read the members after
 * translation and join a message to its detail with WithDetail. The schedule type names form one
 * array whose positions follow the schedule dialog, and it is bound to a run of consecutive keys.
 */
#pragma once

#include "app/text_section.h"

#include <QString>

// The texts of the budget concerns that the user sees, in English. They are plain variables so that
// the translator can overwrite them in one place (the numbers are their language-text keys).
struct TBudgetTexts {
    // Declared first but bound under key 30020, after the export titles. Declaration order and key
    // order differ, so the number on each line, not its place, ties a member to its key.
    QString Unknown = QStringLiteral("Unknown");                      // 30020
    QString AddNew = QStringLiteral("Add new...");                    // 30001
    QString Date = QStringLiteral("Date");                            // 30003
    QString Category = QStringLiteral("Category");                    // 30004
    QString Notes = QStringLiteral("Notes");                          // 30005
    QString In = QStringLiteral("In");                                // 30006
    QString Out = QStringLiteral("Out");                              // 30007
    QString YearMonth = QStringLiteral("Year/Month");                 // 30008
    QString Group = QStringLiteral("Group");                          // 30010
    QString Type = QStringLiteral("Type");                            // 30011
    QString Count = QStringLiteral("Count");                          // 30012
    // The underscored forms are separate members from the spaced titles YTDIn, YTDNet and YTDOut
    // (30043-30045), so each set has its own key and its own translation.
    QString YTDInExport = QStringLiteral("YTD_In");                   // 30015
    QString YTDOutExport = QStringLiteral("YTD_Out");                 // 30016
    QString YTDNetExport = QStringLiteral("YTD_Net");                 // 30017
    QString Income = QStringLiteral("Income");                        // 30036
    QString Expense = QStringLiteral("Expense");                      // 30037
    QString TypeNumber = QStringLiteral("Type #");                    // 30038
    QString DeleteThisRecord = QStringLiteral("Delete this record?"); // 30039
    QString EndDate = QStringLiteral("End Date");                     // 30040
    QString NextDate = QStringLiteral("Next Date");                   // 30041
    QString Schedule = QStringLiteral("Schedule");                    // 30042
    QString YTDIn = QStringLiteral("YTD In");                         // 30043
    QString YTDNet = QStringLiteral("YTD Net");                       // 30044
    QString YTDOut = QStringLiteral("YTD Out");                       // 30045
    QString Hold = QStringLiteral("Hold");                            // 30046
    // Has no key and is never bound, so no translation replaces it and it stays the check mark in
    // every language.
    QString HoldMark = QStringLiteral("\u2713");
    // Messages of the start-up, connection, budget-file and backup concerns (30047-30062). A message
    // that shows a detail puts it on a line of its own after the text (the file cannot hold a break).
    QString CreateFileFailed =
        QStringLiteral("The application has tried to create a budget file and received this message:"); // 30047
    QString ReportIt = QStringLiteral("Would you like to report it?");                                  // 30048
    // The %1 in this and the following messages is a QString::arg placeholder; a translation that
    // drops it leaves the caller's argument out of the text.
    QString UpgradeFailed =
        QStringLiteral("The budget file %1 could not be brought up to date and was not opened:"); // 30049
    QString BackupFailed = QStringLiteral("The backup copy %1 could not be made:");               // 30050
    QString RestoreSourceMissing = QStringLiteral("The backup file %1 does not exist.");          // 30051
    QString RestoreSourceNotBudget = QStringLiteral("The file %1 is not a budget file.");         // 30052
    QString RestoreFailed = QStringLiteral("The budget file could not be restored:");             // 30053
    QString CompactFailed = QStringLiteral("The budget file could not be compacted:");            // 30054
    QString CopyToSelf = QStringLiteral("A budget file cannot be copied onto itself.");           // 30055
    QString CopyFailed = QStringLiteral("The copy could not be saved:");                          // 30056
    QString NotABudgetFile = QStringLiteral(
        "The file %1 is not a budget file (it holds tables of another program); it was not changed."); // 30057
    QString NotUpToDate = QStringLiteral(
        "The budget file %1 was made by an older version and has to be brought up to date before it can be read "
        "without writing to it; open it once for writing first.");                                    // 30058
    QString PasswordFailed = QStringLiteral("The password of the budget file could not be changed:"); // 30059
    QString DefaultAlias = QStringLiteral("My Finances");                                             // 30060
    QString DataFolderPrompt = QStringLiteral("Select a folder to save data file");                   // 30061
    // Schedule type names in the order of the schedule dialog (30021..30035).
    QString ScheduleTypeNames[15] = {
        QStringLiteral("Random"),
        QStringLiteral("Daily"),
        QStringLiteral("Weekly"),
        QStringLiteral("Bi-Weekly"),
        QStringLiteral("Semi-Monthly"),
        QStringLiteral("Every three weeks"),
        QStringLiteral("Every four weeks"),
        QStringLiteral("Monthly"),
        QStringLiteral("Every five weeks"),
        QStringLiteral("Every six weeks"),
        QStringLiteral("Yearly"),
        QStringLiteral("Every two months"),
        QStringLiteral("Every three months"),
        QStringLiteral("Every four months"),
        QStringLiteral("Every half-year"),
    };
};

// A message text with the detail that explains it on a line of its own.
inline QString WithDetail(const QString& text, const QString& detail) {
    // Joins the two with a single line feed, so WithDetail(CopyFailed, "disk full") gives "The
    // copy could not be saved:" on one line and "disk full" on the next.
    return text + QLatin1Char('\n') + detail;
}

// Binds the budget texts to the data module's section TDM of the language text (the numbers above;
// the schedule type names 30021-30035, the messages 30047-30061).
inline void BindBudgetTexts(TTextSection& section, TBudgetTexts& t) {
    // Keys are bound in ascending order. A new text needs both a member above and a Bind line here
    // with the same number, since only bound members are tied to a key.
    section.Bind(30001, t.AddNew);
    section.Bind(30003, t.Date);
    section.Bind(30004, t.Category);
    section.Bind(30005, t.Notes);
    section.Bind(30006, t.In);
    section.Bind(30007, t.Out);
    section.Bind(30008, t.YearMonth);
    section.Bind(30010, t.Group);
    section.Bind(30011, t.Type);
    section.Bind(30012, t.Count);
    section.Bind(30015, t.YTDInExport);
    section.Bind(30016, t.YTDOutExport);
    section.Bind(30017, t.YTDNetExport);
    section.Bind(30020, t.Unknown);
    // Position i gets key 30021 + i: index 0 (Random) takes 30021 and index 14 (Every half-year)
    // takes 30035, so reordering the array changes which translation each schedule name receives.
    // The keys are passed as quint16, well within its range.
    for (int i = 0; i < 15; ++i)
        section.Bind(static_cast<quint16>(30021 + i), t.ScheduleTypeNames[i]);
    // Binding resumes at 30036, right after the last key of the schedule names.
    section.Bind(30036, t.Income);
    section.Bind(30037, t.Expense);
    section.Bind(30038, t.TypeNumber);
    section.Bind(30039, t.DeleteThisRecord);
    section.Bind(30040, t.EndDate);
    section.Bind(30041, t.NextDate);
    section.Bind(30042, t.Schedule);
    section.Bind(30043, t.YTDIn);
    section.Bind(30044, t.YTDNet);
    section.Bind(30045, t.YTDOut);
    section.Bind(30046, t.Hold);
    // The message block runs from 30047 to 30061 in declaration order. DefaultAlias and
    // DataFolderPrompt are bound last, although they are a name and a prompt rather than error
    // messages.
    section.Bind(30047, t.CreateFileFailed);
    section.Bind(30048, t.ReportIt);
    section.Bind(30049, t.UpgradeFailed);
    section.Bind(30050, t.BackupFailed);
    section.Bind(30051, t.RestoreSourceMissing);
    section.Bind(30052, t.RestoreSourceNotBudget);
    section.Bind(30053, t.RestoreFailed);
    section.Bind(30054, t.CompactFailed);
    section.Bind(30055, t.CopyToSelf);
    section.Bind(30056, t.CopyFailed);
    section.Bind(30057, t.NotABudgetFile);
    section.Bind(30058, t.NotUpToDate);
    section.Bind(30059, t.PasswordFailed);
    section.Bind(30060, t.DefaultAlias);
    section.Bind(30061, t.DataFolderPrompt);
}
