#pragma once

#include "domain/business_model.h"
#include "domain/data_module.h"
#include "import/parsed_model.h"
#include "import/statement_reader.h"
#include "store/database.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    // The import window's tick: whether Store stores the row. Prepare ticks exactly the New rows;
    // the user may tick a Duplicate or Skipped row on purpose. Refused rows and rows without a
    // date are never stored, ticked or not.
    bool Ticked = false;
    // A New row whose amount equals a transaction entered by hand or from a schedule, dated within
    // kMatchDays of it, that has no reference yet (TStatementImport::FindMatches). Such a row arrives
    // unticked; with Link set, Store gives that transaction the row's key and date instead of
    // storing the row.
    qint32 MatchId = 0;
    QDate MatchDate;
    QString MatchNotes;
    bool Link = false;
};

// The import window's work without the window: wraps parsed transactions into domain transactions,
// recognises categories by name and by learned pattern, tells the lines an earlier import stored
// already, and stores the rows it would leave ticked. This class keeps every row (the window shows
// them all); TStatementImportStream below does the same work a row at a time for files of any size.
//
// Duplicates. A statement line is recognised by a key that is stored as the transaction's reference:
// the bank's id where the format has one (the FITID of OFX files), else a digest of the line's date,
// amount, payee, memo and reference (QIF and CSV, where a reference is at best a memo text that
// repeats). The key is compared together with the date and the amount. The lines are counted as a
// multiset: a file that lists the same line twice (two parking tickets of one day) stores it twice,
// and a second import of that file finds both; each stored transaction stands for one line of the
// file (TStoredLines). Rows stored by earlier versions under their reader's reference are still
// recognised by that reference, date, amount and notes.
class TStatementImport {
public:
    explicit TStatementImport(Tdm& dm) : FDm(dm), FLines(dm) {}

    // Replaces the rows with the given transactions, in file order. Reloads the learned patterns
    // and asks the budget file which lines it holds already.
    void Prepare(const std::vector<TParsedTransactionPtr>& parsed);

    // Prepare in three steps, for a window that keeps its own thread free while a large statement
    // is looked up: BeginPrepare on the data module's thread empties the rows, reloads the learned
    // patterns and notes how far the budget file is; MakeRows builds the rows on any thread, with a
    // read connection of its own to the same file, while the data module's thread leaves categories
    // and patterns alone; AdoptRows takes them on the data module's thread. A commit that lands
    // between BeginPrepare and Store makes Store classify again, as after Prepare.
    void BeginPrepare();
    // The rows of parsed, as Prepare makes them, looked up through db (nullptr: a budget file holds
    // nothing, every row is New). keepGoing is asked between rows with the number done; when it
    // returns false MakeRows stops and returns std::nullopt. Engine errors reach the caller.
    static std::optional<std::vector<TImportRow>> MakeRows(const Tdm& dm, store::Database* db,
                                                           const std::vector<TParsedTransactionPtr>& parsed,
                                                           const std::function<bool(qint64)>& keepGoing = {});
    void AdoptRows(std::vector<TImportRow> rows);
    // Stores every ticked row (see TImportRow::Ticked). The duplicate check is made again inside the same write
    // transaction (BEGIN IMMEDIATE) as the inserts, so two imports of one file at the same time store it once; the
    // statuses are updated to what was stored: a ticked row that was New when classified and that another import has
    // stored since is left out and unticked. One commit; on failure nothing is stored and the error propagates. Returns
    // how many were stored.
    //
    // progress, when given, is called between rows with how many of how many are stored (and once
    // with total of total before the commit); returning false stops the store: everything is rolled
    // back, nothing is stored, and Store returns -1.
    //
    // runCommit, when given, runs the commit it is handed and returns once it is over (a window runs
    // it on another thread, so that its own keeps answering while the engine writes the file; the
    // connection is then used by that thread alone until it returns). An error of the commit is
    // raised by Store, as without it.
    using TCommitRunner = std::function<void(const std::function<void()>& commit)>;
    int Store(const std::function<bool(qint64 done, qint64 total)>& progress = {}, const TCommitRunner& runCommit = {});

    const std::vector<TImportRow>& Rows() const { return FRows; }
    // The import window changes ticks, categories and notes of the rows it shows.
    std::vector<TImportRow>& MutableRows() { return FRows; }
    // Whether a row can be stored at all (not Refused, has a date).
    static bool Storable(const TImportRow& row);
    // How far apart a statement row and a transaction entered by hand may be dated to match.
    static constexpr int kMatchDays = 3;
    // How many matched rows the last Store linked.
    int Linked() const { return FLinked; }
    int Count(TImportStatus status) const;
    // New rows that got no category.
    int Uncategorised() const;
    // The import batch the last Store made (0 when it stored nothing).
    qint64 Batch() const { return FBatch; }

    // The domain transaction for one parsed transaction, its category found by name when the file
    // names one (the notes then leave the category out), else by learned pattern on the notes, and
    // its type following from category and amounts. Its Reference is the line's duplicate key.
    // kind: the statement kind of PT's file when the caller knows it (skUnknown: found from the name).
    static std::unique_ptr<TTransaction> Wrap(const Tdm& dm, const TParsedTransactionPtr& PT,
                                              TStatementKind kind = skUnknown);
    // The key the line is stored and recognised by (see above); at most 63 characters.
    static QString ImportKey(const TParsedTransaction& PT, TStatementKind kind = skUnknown);
    // The status of a wrapped row from what the budget file holds: Refused for an amount outside the
    // range (with the reason in message), Duplicate when lines claims a stored transaction for it,
    // Skipped or New otherwise. Inside the SQL transaction of lines.
    static TImportStatus Classify(TStoredLines& lines, const TTransaction& T, QString* message = nullptr);

private:
    // Sets New, Duplicate and Skipped from what lines find (Refused rows stay so); keepGoing as in
    // MakeRows. False when it was stopped.
    static bool Classify(TStoredLines& lines, std::vector<TImportRow>& rows,
                         const std::function<bool(qint64)>& keepGoing = {});
    // Finds the match of every New row (see TImportRow::MatchId) through db; each stored transaction
    // matches one row at most, the nearest in date first. False when keepGoing stopped it.
    static bool FindMatches(store::Database* db, std::vector<TImportRow>& rows,
                            const std::function<bool(qint64)>& keepGoing = {});
    // Gives the matched transactions of the rows to link their key and date; how many it changed.
    int LinkMatches();

    Tdm& FDm;
    std::vector<TImportRow> FRows;
    TStoredLines FLines;
    std::optional<store::ChangeCounters> FCheckedAt; // the file's counters when the rows were classified
    std::optional<store::ChangeCounters> FBeginAt;   // the counters BeginPrepare noted, for AdoptRows
    qint64 FBatch = 0;
    int FLinked = 0;
};

// The statement import a row at a time, for the command line: each row is wrapped, checked and then
// stored (or only looked at) as the reader hands it over, and dropped before the next one comes, so
// a file of any size costs the memory of one row. Storing happens inside one write transaction
// (BEGIN IMMEDIATE) that lasts from Begin to Finish: the duplicate check and the inserts see the
// same file, nobody else can store in between, and a failure (or leaving without Finish) stores
// nothing. Looking holds a read transaction instead, so every row is checked against the same file.
class TStatementImportStream {
public:
    enum class TMode { Look, Store };
    TStatementImportStream(Tdm& dm, TMode mode);
    ~TStatementImportStream(); // rolls back what was not finished
    TStatementImportStream(const TStatementImportStream&) = delete;
    TStatementImportStream& operator=(const TStatementImportStream&) = delete;

    // Reloads the learned patterns and opens the SQL transaction.
    void Begin();
    // Wraps and classifies the next row of the file and, when storing, stores it if it is New. The
    // row returned is valid until the next call.
    const TImportRow& Add(const TParsedTransactionPtr& PT);
    // The reader starts the file again: everything added so far is void (stored rows are rolled back).
    void Restart();
    // Commits; returns how many rows were stored (0 when looking).
    int Finish();

    qint64 Rows() const { return FRowCount; } // rows added since Begin or the last Restart
    qint64 Count(TImportStatus status) const { return FCounts[static_cast<size_t>(status)]; }
    // New rows that got no category.
    qint64 Uncategorised() const { return FUncategorised; }
    // The import batch of the rows stored (0 while none is).
    qint64 Batch() const { return FBatch; }

private:
    void ResetCounts();

    Tdm& FDm;
    TMode FMode;
    // Declared first, so that the statements below are finalised before it rolls back.
    std::optional<store::TransactionGuard> FWrite;
    bool FOwnRead = false;
    TStoredLines FLines;
    std::unique_ptr<TTransactionWriter> FWriter;
    TImportRow FRow;
    QString FKindFile; // the file name FKind was found for
    TStatementKind FKind = skUnknown;
    qint64 FRowCount = 0;
    std::array<qint64, 4> FCounts{};
    qint64 FUncategorised = 0;
    qint64 FBatch = 0;
};
