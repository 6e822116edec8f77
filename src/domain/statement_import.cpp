#include "domain/statement_import.h"

#include "app/money.h"
#include "domain/data_module.h"
#include "domain/display_format.h"
#include "import/statement_reader.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>
#include <tuple>

namespace {

constexpr int kNotesLength = 200;
bool IsDigestKey(const QString& key) {
    return key.startsWith(Tdm::DigestKeyPrefix());
}

bool AmountsInRange(const TParsedTransaction& PT) {
    return money::InRange(PT.AmountIn()) && money::InRange(PT.AmountOut());
}

qint64 NetUnits(const TParsedTransaction& PT) {
    return money::SubtractUnits(money::ToUnits(PT.AmountIn()), money::ToUnits(PT.AmountOut()));
}

// The amount the user sees for a refused row: as the reader read it.
QString ShownAmount(const TParsedTransaction& PT) {
    const double amount = !money::InRange(PT.AmountIn()) ? PT.AmountIn() : -PT.AmountOut();
    return QString::number(amount, 'g', 17);
}

// A read transaction of its own on db, unless the caller holds one: every look-up then sees the same
// file and takes no lock of its own.
class TReadTransaction {
public:
    explicit TReadTransaction(store::Database* db) : FDb(db && db->IsOpen() ? db : nullptr) {
        FOwn = FDb && !FDb->InTransaction();
        if (FOwn)
            FDb->Execute(QStringLiteral("BEGIN"));
    }
    ~TReadTransaction() {
        if (FOwn)
            try {
                FDb->Execute(QStringLiteral("ROLLBACK"));
            } catch (const store::DbError&) {
                // the engine may have ended the transaction itself; the first error is the one to report
            }
    }
    TReadTransaction(const TReadTransaction&) = delete;
    TReadTransaction& operator=(const TReadTransaction&) = delete;
    void End() {
        if (FOwn)
            FDb->Execute(QStringLiteral("COMMIT"));
        FOwn = false;
    }

private:
    store::Database* FDb;
    bool FOwn = false;
};

// How many rows pass between two questions to keepGoing or progress.
constexpr qint64 kAskEvery = 256;

} // namespace

QString TStatementImport::ImportKey(const TParsedTransaction& PT, TStatementKind kind) {
    if (!AmountsInRange(PT))
        return QString();
    const QString reference = PT.Reference().trimmed();
    if (kind == skUnknown)
        kind = StatementKindForFile(PT.FileName());
    // A bank id names one transaction of one account; together with date and amount it is the line.
    if (!reference.isEmpty() && kind == skOFX)
        return Tdm::StoredReferenceKey(reference);
    // Without one, the line is what the file says about it. The separator cannot occur in a text
    // the readers hand over, so two different lines never join into the same input.
    const QString line = display::IsoDate(PT.Date()) + u'\x1f' + QString::number(NetUnits(PT)) + u'\x1f' +
                         PT.Payee().trimmed() + u'\x1f' + PT.Memo().trimmed() + u'\x1f' + reference;
    // One hash object for every line of every import on this thread: made anew for each line it
    // cost as much as the rest of the key.
    thread_local QCryptographicHash sha256(QCryptographicHash::Sha256);
    sha256.reset();
    sha256.addData(line.toUtf8());
    return Tdm::DigestKeyPrefix() + QString::fromLatin1(sha256.result().toBase64(QByteArray::Base64UrlEncoding |
                                                                                 QByteArray::OmitTrailingEquals));
}

std::unique_ptr<TTransaction> TStatementImport::Wrap(const Tdm& dm, const TParsedTransactionPtr& PT,
                                                     TStatementKind kind) {
    auto T = std::make_unique<TTransaction>();
    T->ParsedTransaction = PT;
    T->Date = PT->Date();
    T->AmountIn = PT->AmountIn();
    T->AmountOut = PT->AmountOut();
    T->ImportedCategory = PT->RawCategory();
    T->Reference = ImportKey(*PT, kind);
    T->AccountName = PT->AccountName();
    T->AccountType = PT->AccountType();
    dm.FindOrAddCategory(*T);
    if (T->Category > 0) {
        T->Notes = PT->NotesWithoutCategory();
    } else {
        T->Notes = PT->Notes();
        T->Category = dm.SearchImportPattern(T->Notes);
    }
    // The readers only know the sign (QIF and OFX not even that); the stored type follows from the
    // category as well: money in on an expense category is a refund. An amount outside the range
    // has no type: the row is refused.
    if (AmountsInRange(*PT)) {
        T->TransactionType = 0;
        dm.FixTransactionType(*T);
    }
    return T;
}

TImportStatus TStatementImport::Classify(TStoredLines& lines, const TTransaction& T, QString* message) {
    const TParsedTransaction* PT = T.ParsedTransaction.get();
    if (PT && !AmountsInRange(*PT)) {
        if (message)
            *message = money::OutOfRangeMessage(ShownAmount(*PT));
        return TImportStatus::Refused;
    }
    // A split arrives as its whole, with the full amount, and then its parts with no amount of their
    // own: stored, a part would be a transaction of 0.00 beside the whole.
    if (PT && PT->SplitPart())
        return TImportStatus::Skipped;
    if (!T.Reference.isEmpty()) {
        TStoredLineQuery q;
        q.Key = T.Reference;
        q.Date = T.Date;
        q.Net = Tdm::NetAmountUnits(T);
        // A line without a bank id was stored by earlier versions under the reader's reference with
        // the notes the import window gave it. (A bank id was stored as it is.)
        if (lines.Legacy() && PT && IsDigestKey(T.Reference)) {
            q.LegacyReference = Tdm::StoredReferenceKey(PT->Reference());
            if (!q.LegacyReference.isEmpty())
                q.LegacyNotes = [PT] {
                    return std::array<QString, 2>{PT->Notes().left(kNotesLength),
                                                  PT->NotesWithoutCategory().left(kNotesLength)};
                };
        }
        if (lines.Claim(q))
            return TImportStatus::Duplicate;
    }
    if (!T.Date.isValid())
        return TImportStatus::Skipped; // would be stored without a date and never shown
    if (T.AccountType == atCreditCard && T.Notes.toUpper().contains(QLatin1String("PAYMENT")))
        return TImportStatus::Skipped; // the card's payment is the bank account's expense
    return TImportStatus::New;
}

// ---- TStatementImport ------------------------------------------------------------------------

void TStatementImport::Prepare(const std::vector<TParsedTransactionPtr>& parsed) {
    FRows.clear();
    FCheckedAt.reset();
    FBeginAt.reset();
    FDm.LoadCategoryImportPatterns();
    store::Database* db = FDm.CheckConnection() ? &FDm.Connection() : nullptr;
    TReadTransaction read(db);
    // Read inside the look-ups' transaction: a commit that lands later shows as a change at Store.
    std::optional<store::ChangeCounters> at;
    if (db)
        at = db->Changes();
    std::optional<std::vector<TImportRow>> rows = MakeRows(FDm, db, parsed);
    read.End();
    FRows = std::move(*rows);
    FCheckedAt = at;
}

void TStatementImport::BeginPrepare() {
    FRows.clear();
    FCheckedAt.reset();
    FBeginAt.reset();
    FDm.LoadCategoryImportPatterns();
    // Noted before any look-up begins: whatever is committed from now on shows as a change at Store.
    if (FDm.CheckConnection())
        FBeginAt = FDm.Connection().Changes();
}

void TStatementImport::AdoptRows(std::vector<TImportRow> rows) {
    FRows = std::move(rows);
    FCheckedAt = FBeginAt;
    FBeginAt.reset();
}

std::optional<std::vector<TImportRow>> TStatementImport::MakeRows(const Tdm& dm, store::Database* db,
                                                                  const std::vector<TParsedTransactionPtr>& parsed,
                                                                  const std::function<bool(qint64)>& keepGoing) {
    std::vector<TImportRow> rows;
    rows.reserve(parsed.size());
    QString kindFile;
    TStatementKind kind = skUnknown;
    for (const TParsedTransactionPtr& PT : parsed) {
        if (keepGoing && rows.size() % kAskEvery == 0 && !keepGoing(0))
            return std::nullopt;
        if (kindFile.isNull() || PT->FileName() != kindFile) {
            kindFile = PT->FileName().isNull() ? QStringLiteral("") : PT->FileName();
            kind = StatementKindForFile(PT->FileName());
        }
        TImportRow row;
        row.Transaction = Wrap(dm, PT, kind);
        if (!AmountsInRange(*PT)) {
            row.Status = TImportStatus::Refused;
            row.Message = money::OutOfRangeMessage(ShownAmount(*PT));
        }
        rows.push_back(std::move(row));
    }
    store::Database none; // never opened: nothing is found
    TReadTransaction read(db);
    TStoredLines lines(db ? *db : none);
    lines.Begin();
    if (!Classify(lines, rows, keepGoing))
        return std::nullopt;
    lines.End();
    if (!FindMatches(db, rows, keepGoing))
        return std::nullopt;
    read.End();
    for (TImportRow& row : rows)
        row.Ticked = row.Status == TImportStatus::New && row.MatchId == 0;
    return rows;
}

bool TStatementImport::FindMatches(store::Database* db, std::vector<TImportRow>& rows,
                                   const std::function<bool(qint64)>& keepGoing) {
    QDate first, last;
    for (TImportRow& row : rows) {
        row.MatchId = 0;
        row.MatchDate = QDate();
        row.MatchNotes.clear();
        row.Link = false;
        if (row.Status == TImportStatus::New && row.Transaction && row.Transaction->Date.isValid()) {
            const QDate date = row.Transaction->Date;
            first = first.isValid() ? std::min(first, date) : date;
            last = last.isValid() ? std::max(last, date) : date;
        }
    }
    if (!db || !db->IsOpen() || !first.isValid())
        return true;
    // The candidates, read once: rows of no import (batchid NULL) without a reference, entered by
    // hand or from a schedule, within reach of the statement's dates. Looked up through the reference
    // index (the unary + keeps the engine off the date and batch indexes, which would walk every
    // imported row of those days), so the cost follows the rows entered by hand, not the statement.
    struct TCandidate {
        qint64 Net;
        qint64 Day;
        qint32 Tid;
        bool operator<(const TCandidate& o) const { return std::tie(Net, Day, Tid) < std::tie(o.Net, o.Day, o.Tid); }
    };
    std::vector<TCandidate> candidates;
    {
        store::Statement query = db->Prepare(QStringLiteral(
            "SELECT tid, tdate, inflow - outflow FROM transactions WHERE +batchid IS NULL AND (reference IS NULL OR "
            "reference = '') AND +tdate >= :from AND +tdate < :until"));
        query.Bind(":from", display::IsoDate(first.addDays(-kMatchDays)))
            .Bind(":until", display::IsoDate(last.addDays(kMatchDays + 1)));
        while (query.Step()) {
            const QDate stored = query.Date(1);
            if (stored.isValid())
                candidates.push_back({query.Int64(2), stored.toJulianDay(), query.Int(0)});
            if (keepGoing && candidates.size() % kAskEvery == 0 && !keepGoing(static_cast<qint64>(rows.size())))
                return false;
        }
    }
    if (candidates.empty())
        return true;
    // By amount, then in the order the rows are offered: date, then key.
    std::sort(candidates.begin(), candidates.end());
    std::vector<bool> taken(candidates.size(), false);
    store::Statement notes = db->Prepare(QStringLiteral("SELECT notes FROM transactions WHERE tid = :tid"));
    qint64 done = 0;
    for (TImportRow& row : rows) {
        if (keepGoing && done++ % kAskEvery == 0 && !keepGoing(static_cast<qint64>(rows.size())))
            return false;
        if (row.Status != TImportStatus::New || !row.Transaction || !row.Transaction->Date.isValid())
            continue;
        const qint64 net = Tdm::NetAmountUnits(*row.Transaction);
        const qint64 day = row.Transaction->Date.toJulianDay();
        // The nearest in date of the untaken candidates with the same amount; of two as near, the
        // earlier (then the lower key).
        auto it = std::lower_bound(candidates.begin(), candidates.end(),
                                   TCandidate{net, day - kMatchDays, std::numeric_limits<qint32>::min()});
        qint64 best = -1;
        size_t bestAt = 0;
        for (; it != candidates.end() && it->Net == net && it->Day <= day + kMatchDays; ++it) {
            const size_t at = static_cast<size_t>(it - candidates.begin());
            if (taken[at])
                continue;
            const qint64 distance = std::abs(it->Day - day);
            if (best < 0 || distance < best) {
                best = distance;
                bestAt = at;
            }
        }
        if (best < 0)
            continue;
        taken[bestAt] = true;
        const TCandidate& match = candidates[bestAt];
        row.MatchId = match.Tid;
        row.MatchDate = QDate::fromJulianDay(match.Day);
        notes.Bind(":tid", match.Tid);
        if (notes.Step())
            row.MatchNotes = notes.Text(0);
        notes.Reset();
    }
    return true;
}

int TStatementImport::LinkMatches() {
    store::Statement update = FDm.Connection().Prepare(
        QStringLiteral("UPDATE transactions SET reference = :reference, tdate = :tdate WHERE tid = :tid AND "
                       "batchid IS NULL AND (reference IS NULL OR reference = '')"));
    int linked = 0;
    for (TImportRow& row : FRows) {
        if (!row.Link || row.MatchId <= 0 || row.Status != TImportStatus::New || !row.Transaction)
            continue;
        update.Bind(":reference", row.Transaction->Reference)
            .Bind(":tdate", display::IsoDate(row.Transaction->Date))
            .Bind(":tid", row.MatchId);
        // A transaction that got a reference meanwhile is left alone, and the row is not stored either.
        linked += update.Exec();
        update.Reset();
    }
    return linked;
}

bool TStatementImport::Storable(const TImportRow& row) {
    return row.Status != TImportStatus::Refused && row.Transaction && row.Transaction->Date.isValid();
}

bool TStatementImport::Classify(TStoredLines& lines, std::vector<TImportRow>& rows,
                                const std::function<bool(qint64)>& keepGoing) {
    qint64 done = 0;
    for (TImportRow& row : rows) {
        if (keepGoing && done % kAskEvery == 0 && !keepGoing(done))
            return false;
        if (row.Status != TImportStatus::Refused)
            row.Status = Classify(lines, *row.Transaction);
        ++done;
    }
    return true;
}

int TStatementImport::Store(const std::function<bool(qint64 done, qint64 total)>& progress,
                            const TCommitRunner& runCommit) {
    if (!FDm.CheckConnection())
        return 0;
    store::TransactionGuard guard(FDm.Connection());
    const qint64 ticked = std::count_if(FRows.begin(), FRows.end(), [](const TImportRow& row) { return row.Ticked; });
    // Under the write lock nobody else can store now. Unless the file is exactly as it was when the
    // rows were classified (no commit of this connection or any other since), they are classified
    // again, so a second import of the same file that finished meanwhile is seen.
    if (!FCheckedAt || !(FDm.Connection().Changes() == *FCheckedAt)) {
        std::vector<TImportStatus> before;
        before.reserve(FRows.size());
        for (const TImportRow& row : FRows)
            before.push_back(row.Status);
        FLines.Begin();
        const bool classified = Classify(
            FLines, FRows, progress ? [&](qint64) { return progress(0, ticked); } : std::function<bool(qint64)>());
        FLines.End();
        if (!classified) {
            for (size_t i = 0; i < FRows.size(); ++i)
                FRows[i].Status = before[i];
            return -1; // nothing was written yet; the guard ends the transaction
        }
        // A line that was new when the user saw it and has been stored since is not stored twice.
        for (size_t i = 0; i < FRows.size(); ++i)
            if (before[i] == TImportStatus::New && FRows[i].Status == TImportStatus::Duplicate)
                FRows[i].Ticked = false;
    }
    std::vector<TTransaction*> list;
    for (TImportRow& row : FRows)
        if (row.Ticked && Storable(row) && !(row.Link && row.MatchId > 0))
            list.push_back(row.Transaction.get());
    const qint64 total = static_cast<qint64>(list.size());
    const auto rollBack = [&list] {
        for (TTransaction* t : list)
            t->Id = 0; // rolled back
    };
    try {
        // The rows go in as one batch, so that the import can be undone as a whole.
        const qint64 batch = list.empty() ? 0
                                          : FDm.BeginImportBatch(list.front()->ParsedTransaction
                                                                     ? list.front()->ParsedTransaction->FileName()
                                                                     : QString());
        int stored = 0;
        if (!list.empty()) {
            // Every amount is checked before the first row is written.
            for (const TTransaction* t : list)
                Tdm::CheckAmountRange(*t);
            TTransactionWriter writer(FDm, batch);
            for (TTransaction* t : list) {
                if (progress && stored % kAskEvery == 0 && !progress(stored, total)) {
                    rollBack();
                    return -1; // the guard rolls everything back
                }
                writer.Add(*t);
                ++stored;
            }
        }
        const int linked = LinkMatches();
        if (progress && !progress(total, total)) {
            rollBack();
            return -1;
        }
        FBatch = batch;
        FLinked = linked;
        if (runCommit) {
            // The commit's error is carried back to this thread and raised here.
            std::exception_ptr error;
            runCommit([&guard, &error] {
                try {
                    guard.Commit();
                } catch (...) {
                    error = std::current_exception();
                }
            });
            if (error)
                std::rethrow_exception(error);
        } else {
            guard.Commit();
        }
        if (stored > 0 || linked > 0)
            FDm.SetDirty(true);
        FCheckedAt.reset();
        return stored;
    } catch (...) {
        rollBack();
        throw;
    }
}

int TStatementImport::Count(TImportStatus status) const {
    int n = 0;
    for (const TImportRow& row : FRows)
        n += row.Status == status ? 1 : 0;
    return n;
}

int TStatementImport::Uncategorised() const {
    int n = 0;
    for (const TImportRow& row : FRows)
        n += row.Status == TImportStatus::New && row.Transaction->Category <= 0 ? 1 : 0;
    return n;
}

// ---- TStatementImportStream ------------------------------------------------------------------

namespace {
// Marks the start of the rows of one reading of the file; a restart rolls back to it.
const QString kSavepoint = QStringLiteral("statement_rows");
} // namespace

TStatementImportStream::TStatementImportStream(Tdm& dm, TMode mode) : FDm(dm), FMode(mode), FLines(dm) {
}

TStatementImportStream::~TStatementImportStream() {
    FWriter.reset();
    if (FOwnRead && FDm.CheckConnection())
        try {
            FDm.Connection().Execute(QStringLiteral("ROLLBACK"));
        } catch (const store::DbError&) {
            // the engine may have ended the transaction itself; the first error is the one to report
        }
    // FWrite rolls back what was stored, after the statements above it are gone.
}

void TStatementImportStream::Begin() {
    ResetCounts();
    FDm.LoadCategoryImportPatterns();
    if (!FDm.CheckConnection())
        return;
    store::Database& db = FDm.Connection();
    if (FMode == TMode::Store) {
        FWrite.emplace(db);
        db.Execute(QStringLiteral("SAVEPOINT ") + kSavepoint);
    } else if (!db.InTransaction()) {
        db.Execute(QStringLiteral("BEGIN"));
        FOwnRead = true;
    }
    FLines.Begin();
}

const TImportRow& TStatementImportStream::Add(const TParsedTransactionPtr& PT) {
    const QString fileName = PT->FileName();
    if (FKindFile.isNull() || fileName != FKindFile) {
        FKindFile = fileName.isNull() ? QStringLiteral("") : fileName;
        FKind = StatementKindForFile(fileName);
    }
    FRow.Transaction.reset(); // the previous row and its parsed transaction go first
    FRow.Transaction = TStatementImport::Wrap(FDm, PT, FKind);
    FRow.Message.clear();
    FRow.Status = TStatementImport::Classify(FLines, *FRow.Transaction, &FRow.Message);
    if (FRow.Status == TImportStatus::New && FWrite) {
        // The batch is made with the first row stored (inside the savepoint, so a restart takes both back).
        if (!FWriter) {
            FBatch = FDm.BeginImportBatch(fileName);
            FWriter = std::make_unique<TTransactionWriter>(FDm, FBatch);
        }
        FWriter->Add(*FRow.Transaction);
    }
    ++FRowCount;
    ++FCounts[static_cast<size_t>(FRow.Status)];
    if (FRow.Status == TImportStatus::New && FRow.Transaction->Category <= 0)
        ++FUncategorised;
    return FRow;
}

void TStatementImportStream::Restart() {
    FRow = TImportRow();
    ResetCounts();
    FLines.Forget();
    FWriter.reset();
    FBatch = 0;
    if (FWrite)
        FDm.Connection().Execute(QStringLiteral("ROLLBACK TO ") + kSavepoint);
}

int TStatementImportStream::Finish() {
    FRow = TImportRow();
    FWriter.reset();
    FLines.End();
    if (FWrite) {
        FWrite->Commit();
        FWrite.reset();
        const int stored = static_cast<int>(Count(TImportStatus::New));
        if (stored > 0)
            FDm.SetDirty(true);
        return stored;
    }
    if (FOwnRead) {
        FDm.Connection().Execute(QStringLiteral("COMMIT"));
        FOwnRead = false;
    }
    return 0;
}

void TStatementImportStream::ResetCounts() {
    FRowCount = 0;
    FCounts = {};
    FUncategorised = 0;
}
