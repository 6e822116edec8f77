#include "app/money.h"
#include "domain/data_module.h"

namespace {
// The width of transactions.reference: a longer reference is stored cut to it.
constexpr int kReferenceLength = 63;
// The first text that sorts after every text beginning with the digest prefix (its last character
// moved on by one).
QString DigestPrefixEnd() {
    QString end = Tdm::DigestKeyPrefix();
    end.back() = QChar(end.back().unicode() + 1);
    return end;
}
} // namespace

QString Tdm::StoredReferenceKey(const QString& r) { return r.trimmed().left(kReferenceLength); }

qint64 Tdm::NetAmountUnits(const TBaseTransaction& t) {
    return money::SubtractUnits(money::ToUnits(t.AmountIn), money::ToUnits(t.AmountOut));
}

QString Tdm::StoredLineSql(bool legacy) {
    const QString sql = QStringLiteral("SELECT count(*) FROM transactions WHERE reference = :reference AND "
                                       "+tdate = :tdate AND inflow - outflow = :net");
    return legacy ? sql + QStringLiteral(" AND (notes = :notes1 OR notes = :notes2)") : sql;
}

std::vector<int> Tdm::CountStoredLines(const std::vector<TStoredLineQuery>& lines) {
    std::vector<int> counts(lines.size(), 0);
    if (!CheckConnection() || lines.empty())
        return counts;
    // Prepared once and re-bound per line. The unary + keeps the engine on the reference index (an
    // equality on the date would tempt it into the date index, which holds every row of the day):
    // a look-up then costs a few microseconds whatever the size of the budget file.
    store::Statement byKey = dbConnection->Prepare(StoredLineSql(false));
    store::Statement byLegacy = dbConnection->Prepare(StoredLineSql(true));
    // One read transaction for all look-ups instead of a lock per statement; inside the caller's
    // write transaction the look-ups see what it holds.
    const bool own = !dbConnection->InTransaction();
    if (own)
        dbConnection->Execute(QStringLiteral("BEGIN"));
    try {
        // Legacy look-ups only when the file holds a reference that is no digest key: a file that
        // only ever had digest keys (or none) cannot hold a line stored the old way.
        bool legacy = false;
        for (const QString& sql : {QStringLiteral("SELECT 1 FROM transactions WHERE reference > '' AND "
                                                  "reference < :digests LIMIT 1"),
                                   QStringLiteral("SELECT 1 FROM transactions WHERE reference >= :after LIMIT 1")}) {
            store::Statement st = dbConnection->Prepare(sql);
            if (sql.contains(QLatin1String(":digests")))
                st.Bind(":digests", DigestKeyPrefix());
            else
                st.Bind(":after", DigestPrefixEnd());
            legacy = legacy || st.Step();
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            const TStoredLineQuery& line = lines[i];
            if (line.Key.isEmpty())
                continue;
            byKey.Reset();
            byKey.Bind(":reference", line.Key).Bind(":tdate", line.Date).Bind(":net", line.Net);
            if (byKey.Step())
                counts[i] = byKey.Int(0);
            if (!legacy || line.LegacyReference.isEmpty() || line.LegacyNotes.isEmpty())
                continue;
            byLegacy.Reset();
            byLegacy.Bind(":reference", line.LegacyReference)
                .Bind(":tdate", line.Date)
                .Bind(":net", line.Net)
                .Bind(":notes1", line.LegacyNotes.first())
                .Bind(":notes2", line.LegacyNotes.last());
            if (byLegacy.Step())
                counts[i] += byLegacy.Int(0);
        }
        // finished before the transaction ends
        byKey = store::Statement();
        byLegacy = store::Statement();
        if (own)
            dbConnection->Execute(QStringLiteral("COMMIT"));
    } catch (...) {
        byKey = store::Statement();
        byLegacy = store::Statement();
        if (own) {
            try {
                dbConnection->Execute(QStringLiteral("ROLLBACK"));
            } catch (const store::DbError&) {
                // the engine may have ended the transaction itself; the first error is the one to report
            }
        }
        throw;
    }
    return counts;
}
