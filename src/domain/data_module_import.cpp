#include "app/money.h"
#include "domain/data_module.h"

namespace {
// The width of transactions.reference: a longer reference is stored cut to it.
constexpr int kReferenceLength = 63;
} // namespace

QString Tdm::StoredReferenceKey(const QString& r) { return r.trimmed().left(kReferenceLength); }

qint64 Tdm::NetAmountUnits(const TBaseTransaction& t) { return money::ToUnits(t.AmountIn) - money::ToUnits(t.AmountOut); }

std::vector<bool> Tdm::FindImportedBefore(const std::vector<const TTransaction*>& list) {
    std::vector<bool> found(list.size(), false);
    if (!CheckConnection())
        return found;
    // One statement, prepared once and re-bound per row: an indexed look-up by reference costs a
    // few microseconds, so 100 000 rows are checked in a fraction of a second whatever the size of
    // the budget file (loading every stored reference instead would grow with the file).
    store::Statement st = dbConnection->Prepare(
        QStringLiteral("SELECT 1 FROM transactions WHERE reference = :reference AND tdate = :tdate "
                       "AND inflow - outflow = :net LIMIT 1"));
    // One read transaction for all look-ups instead of a lock per statement.
    dbConnection->Execute(QStringLiteral("BEGIN"));
    try {
        for (size_t i = 0; i < list.size(); ++i) {
            const TTransaction& t = *list[i];
            const QString key = StoredReferenceKey(t.Reference);
            if (key.isEmpty())
                continue;
            st.Reset();
            st.Bind(":reference", key).Bind(":tdate", t.Date).Bind(":net", NetAmountUnits(t));
            found[i] = st.Step();
        }
        st = store::Statement(); // finished before the transaction ends
        dbConnection->Execute(QStringLiteral("COMMIT"));
    } catch (...) {
        st = store::Statement();
        try {
            dbConnection->Execute(QStringLiteral("ROLLBACK"));
        } catch (const store::DbError&) {
            // the engine may have ended the transaction itself; the first error is the one to report
        }
        throw;
    }
    return found;
}
