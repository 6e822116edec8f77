#pragma once

#include "domain/memory_table.h"

#include <QString>
#include <QStringList>

#include <memory>

// The recurring transactions: the schedule kinds' names and the table of schedules with its sort.
// Owned by the data module; windows show the table through Tdm::tmSchedule().
struct TScheduleBook {
    QStringList ScheduleTypes; // by position; see Tdm::GetScheduleIdByIndex
    std::unique_ptr<TMemoryTable> tmSchedule;
    QString SortMemoryDatasetRecurringBy;
    bool SortMemoryDatasetRecurringOrder = false; // true = descending
};
