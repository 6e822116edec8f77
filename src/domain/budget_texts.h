#pragma once

#include <QString>

// The texts of the budget concerns that the user sees, in English. They are plain variables so that
// the translator can overwrite them in one place (the numbers are their language-text keys).
struct TBudgetTexts {
    QString Unknown = QStringLiteral("Unknown");             // 30020
    QString AddNew = QStringLiteral("Add new...");           // 30001
    QString Date = QStringLiteral("Date");                   // 30003
    QString Category = QStringLiteral("Category");           // 30004
    QString Notes = QStringLiteral("Notes");                 // 30005
    QString In = QStringLiteral("In");                       // 30006
    QString Out = QStringLiteral("Out");                     // 30007
    QString YearMonth = QStringLiteral("Year/Month");        // 30008
    QString Group = QStringLiteral("Group");                 // 30010
    QString Type = QStringLiteral("Type");                   // 30011
    QString Count = QStringLiteral("Count");                 // 30012
    QString YTDInExport = QStringLiteral("YTD_In");          // 30015
    QString YTDOutExport = QStringLiteral("YTD_Out");        // 30016
    QString YTDNetExport = QStringLiteral("YTD_Net");        // 30017
    QString Income = QStringLiteral("Income");               // 30036
    QString Expense = QStringLiteral("Expense");             // 30037
    QString TypeNumber = QStringLiteral("Type #");           // 30038
    QString DeleteThisRecord = QStringLiteral("Delete this record?"); // 30039
    QString EndDate = QStringLiteral("End Date");            // 30040
    QString NextDate = QStringLiteral("Next Date");          // 30041
    QString Schedule = QStringLiteral("Schedule");           // 30042
    QString YTDIn = QStringLiteral("YTD In");                // 30043
    QString YTDNet = QStringLiteral("YTD Net");              // 30044
    QString YTDOut = QStringLiteral("YTD Out");              // 30045
    QString Hold = QStringLiteral("Hold");                   // 30046
    QString HoldMark = QStringLiteral("\u2713");
    // Schedule type names in the order of the schedule dialog (30021..30035).
    QString ScheduleTypeNames[15] = {
        QStringLiteral("Random"),           QStringLiteral("Daily"),
        QStringLiteral("Weekly"),           QStringLiteral("Bi-Weekly"),
        QStringLiteral("Semi-Monthly"),     QStringLiteral("Every three weeks"),
        QStringLiteral("Every four weeks"), QStringLiteral("Monthly"),
        QStringLiteral("Every five weeks"), QStringLiteral("Every six weeks"),
        QStringLiteral("Yearly"),           QStringLiteral("Every two months"),
        QStringLiteral("Every three months"), QStringLiteral("Every four months"),
        QStringLiteral("Every half-year"),
    };
};
