// Import batches: each statement import that stores rows records itself in import_batches and marks
// its rows with the batch's id, so that the import can be taken back as a whole.

#include "domain/data_module.h"

// Records a new batch with the current time and the source, cut to 255 characters, and returns the
// id the insert produced. Without a connection it returns 0 and writes nothing.
qint64 Tdm::BeginImportBatch(const QString& source) {
    if (!CheckConnection())
        return 0;
    store::Statement insert = dbConnection->Prepare(
        QStringLiteral("INSERT INTO import_batches (created, source) VALUES (:created, :source)"));
    insert.Bind(":created", QDateTime::currentDateTime()).Bind(":source", source.left(255));
    insert.Exec();
    return dbConnection->LastInsertId();
}

std::vector<TImportBatch> Tdm::ImportBatches() {
    std::vector<TImportBatch> batches;
    if (!CheckConnection())
        return batches;
    // The inner join leaves out any batch that has no transactions left. Batches come newest id
    // first.
    store::Statement query = dbConnection->Prepare(
        QStringLiteral("SELECT b.batchid, b.created, b.source, COUNT(t.tid) FROM import_batches b "
                       "JOIN transactions t ON t.batchid = b.batchid GROUP BY b.batchid, b.created, b.source "
                       "ORDER BY b.batchid DESC"));
    while (query.Step()) {
        TImportBatch batch;
        batch.Id = query.Int64(0);
        batch.Created = query.DateTime(1);
        batch.Source = query.Text(2);
        batch.Rows = query.Int64(3);
        batches.push_back(std::move(batch));
    }
    return batches;
}

// Deletes the batch's transactions and then its import_batches row. It opens its own database
// transaction only when none is open, and otherwise becomes part of the caller's. It returns how
// many transactions were deleted; a batchId of 0 or less does nothing.
int Tdm::UndoImportBatch(qint64 batchId) {
    if (!CheckConnection() || batchId <= 0)
        return 0;
    std::optional<store::TransactionGuard> guard;
    if (!dbConnection->InTransaction())
        guard.emplace(*dbConnection);
    store::Statement remove =
        dbConnection->Prepare(QStringLiteral("DELETE FROM transactions WHERE batchid = :batchid"));
    remove.Bind(":batchid", batchId);
    const int deleted = remove.Exec();
    store::Statement forget =
        dbConnection->Prepare(QStringLiteral("DELETE FROM import_batches WHERE batchid = :batchid"));
    forget.Bind(":batchid", batchId);
    forget.Exec();
    if (guard)
        guard->Commit();
    // The file is marked changed only when transactions were actually removed.
    if (deleted > 0)
        FDirty = true;
    return deleted;
}
