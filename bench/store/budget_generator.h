#pragma once

#include <QString>

namespace bench {

// Writes a new budget file (plain SQLite, full schema) with ~60 categories and `transactions`
// rows spread over ten years, with notes and bank references: one INSERT per transaction, all in
// one SQL transaction, through the store layer. Replaces fileName.
void GenerateBudgetFile(const QString& fileName, int transactions);

// The file for `transactions` rows in folder, generated when it is not there yet.
QString BudgetFileFor(const QString& folder, int transactions);

} // namespace bench
