#pragma once

#include "domain/transaction_cursor.h"

class Tdm;

// The period table (tmTransactions) as the cursor the data module remembers and reselects the
// current transaction through. The main window installs it for its lifetime.
class TPeriodCursor : public ITransactionCursor {
public:
    explicit TPeriodCursor(Tdm& dm) : FDm(dm) {}

    bool IsOpen() const override { return true; }
    bool IsEof() const override;
    qint64 CurrentId() const override;
    bool LocateId(qint64 tid) override;
    bool LocateDate(const QDate& date) override;
    void Last() override;
    void DisableControls() override;
    void EnableControls() override;

private:
    Tdm& FDm;
};
