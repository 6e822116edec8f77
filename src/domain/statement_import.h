#pragma once

#include "domain/business_model.h"
#include "import/parsed_model.h"
#include "store/database.h"

#include <memory>
#include <optional>
#include <vector>

class Tdm;

// What happens to one row of a statement.
enum class TImportStatus {
    New,       // stored
    Duplicate, // an earlier import stored this same line (as often as the file repeats it)
    Skipped,   // left out as the import window leaves it unticked: a credit-card payment, or no date
    Refused,   // its amount is not a number within the amount range; never stored
};

struct TImportRow {
    std::unique_ptr<TTransaction> Transaction; // owns its parsed transaction
    TImportStatus Status = TImportStatus::New;
    QString Message; // why a Refused row is refused
};

// The import window's work without the window: wraps parsed transactions into domain transactions,
// recognises categories by name and by learned pattern, tells the lines an earlier import stored
// already, and stores the rows it would leave ticked.
//
// Duplicates. A statement line is recognised by a key that is stored as the transaction's reference:
// the bank's id where the format has one (the FITID of OFX files), else a digest of the line's date,
// amount, payee, memo and reference (QIF and CSV, where a reference is at best a memo text that
// repeats). The key is compared together with the date and the amount. The lines are counted as a
// multiset: a file that lists the same line twice (two parking tickets of one day) stores it twice,
// and a second import of that file finds both. Rows stored by earlier versions under their reader's
// reference are still recognised by that reference, date, amount and notes.
class TStatementImport {
public:
    explicit TStatementImport(Tdm& dm) : FDm(dm) {}

    // Replaces the rows with the given transactions, in file order. Reloads the learned patterns
    // and asks the budget file which lines it holds already.
    void Prepare(const std::vector<TParsedTransactionPtr>& parsed);
    // Stores every New row. The duplicate check is made again inside the same write transaction
    // (BEGIN IMMEDIATE) as the inserts, so two imports of one file at the same time store it once;
    // the statuses are updated to what was stored. One commit; on failure nothing is stored and the
    // error propagates. Returns how many were stored.
    int Store();

    const std::vector<TImportRow>& Rows() const { return FRows; }
    int Count(TImportStatus status) const;
    // New rows that got no category.
    int Uncategorised() const;

    // The domain transaction for one parsed transaction, its category found by name when the file
    // names one (the notes then leave the category out), else by learned pattern on the notes, and
    // its type following from category and amounts. Its Reference is the line's duplicate key.
    static std::unique_ptr<TTransaction> Wrap(const Tdm& dm, const TParsedTransactionPtr& PT);
    // The key the line is stored and recognised by (see above); at most 63 characters.
    static QString ImportKey(const TParsedTransaction& PT);

private:
    // Sets New, Duplicate and Skipped from what the budget file holds now (Refused rows stay so).
    void Classify();

    Tdm& FDm;
    std::vector<TImportRow> FRows;
    std::optional<store::ChangeCounters> FCheckedAt; // the file's counters when the rows were classified
};
