#pragma once

// What a command changed, so that the window reads those views again (MarkDirty) and leaves the
// others as they are. Flags combine with |.
namespace refresh {
enum Flag : int {
    Transactions = 0x01,   // the period's transactions
    Recurring = 0x02,      // the recurring schedule
    Categories = 0x04,     // category lists, combos and the categories tab
    Overview = 0x08,       // the overview tab
    ActualTotals = 0x10,   // the sidebar's totals of the period
    ScheduleTotals = 0x20, // the expected totals of the schedule
    All = Transactions | Recurring | Categories | Overview | ActualTotals | ScheduleTotals,
};
} // namespace refresh
