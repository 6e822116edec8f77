#pragma once

#include <QDate>

// The little the start-up concern needs of the period table (tmTransactions) to remember and
// reselect the current transaction. The period table provides it; tests give a fake.
class ITransactionCursor {
public:
    virtual ~ITransactionCursor() = default;

    virtual bool IsOpen() const = 0;
    // Positioned past the last row (also when the table is empty).
    virtual bool IsEof() const = 0;
    // "tid" of the current row, 0 when there is none.
    virtual qint64 CurrentId() const = 0;
    virtual bool LocateId(qint64 tid) = 0;
    virtual bool LocateDate(const QDate& date) = 0;
    virtual void Last() = 0;
    // Display updates are suspended while the cursor moves.
    virtual void DisableControls() = 0;
    virtual void EnableControls() = 0;
};
