/*
 * Forwards each cursor call to the data module's period table; having no current row counts as the
 * end of data.
 */
#include "ui/main/period_cursor.h"

#include "domain/data_module.h"

bool TPeriodCursor::IsEof() const {
    return FDm.tmTransactions()->CurrentRow() < 0;
}

qint64 TPeriodCursor::CurrentId() const {
    // Returns 0 when there is no current row, instead of reading the tid field.
    return IsEof() ? 0 : FDm.tmTransactions()->AsInteger(QStringLiteral("tid"));
}

bool TPeriodCursor::LocateId(qint64 tid) {
    return FDm.tmTransactions()->Locate(QStringLiteral("tid"), tid);
}

bool TPeriodCursor::LocateDate(const QDate& date) { return FDm.LocateDate(date); }

void TPeriodCursor::Last() {
    FDm.tmTransactions()->Last();
}

void TPeriodCursor::DisableControls() {
    FDm.tmTransactions()->BeginUpdate();
}

void TPeriodCursor::EnableControls() {
    FDm.tmTransactions()->EndUpdate();
}
