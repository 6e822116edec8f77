#pragma once

#include "domain/business_model.h"
#include "import/parsed_model.h"

#include <memory>
#include <vector>

class Tdm;

// What happens to one row of a statement.
enum class TImportStatus {
    New,       // stored
    Duplicate, // the same line (reference, date, amount) is stored already or came earlier in the file
    Skipped,   // left out as the import window leaves it unticked: a credit-card payment, or no date
};

struct TImportRow {
    std::unique_ptr<TTransaction> Transaction; // owns its parsed transaction
    TImportStatus Status = TImportStatus::New;
};

// The import window's work without the window: wraps parsed transactions into domain transactions,
// recognises categories by name and by learned pattern, marks duplicates by reference and stores
// the rows it would leave ticked, all in one SQL transaction.
class TStatementImport {
public:
    explicit TStatementImport(Tdm& dm) : FDm(dm) {}

    // Replaces the rows with the given transactions, in file order. Reloads the learned patterns
    // and asks the budget file which lines it holds already.
    void Prepare(const std::vector<TParsedTransactionPtr>& parsed);
    // Stores every New row (one commit; on failure nothing is stored and the error propagates).
    // Returns how many were stored.
    int Store();

    const std::vector<TImportRow>& Rows() const { return FRows; }
    int Count(TImportStatus status) const;
    // New rows that got no category.
    int Uncategorised() const;

    // The domain transaction for one parsed transaction, its category found by name when the file
    // names one (the notes then leave the category out), else by learned pattern on the notes, and
    // its type following from category and amounts.
    static std::unique_ptr<TTransaction> Wrap(const Tdm& dm, const TParsedTransactionPtr& PT);

private:
    Tdm& FDm;
    std::vector<TImportRow> FRows;
};
