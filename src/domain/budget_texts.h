#pragma once

#include "app/text_section.h"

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

// Binds the budget texts to the data module's section TDM of the language text (the numbers above;
// the schedule type names 30021-30035).
inline void BindBudgetTexts(TTextSection& section, TBudgetTexts& t) {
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
    for (int i = 0; i < 15; ++i)
        section.Bind(static_cast<quint16>(30021 + i), t.ScheduleTypeNames[i]);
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
}
