#include "app/money.h"
#include "domain/data_module.h"
#include "domain/display_format.h"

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

QString Tdm::StoredReferenceKey(const QString& r) {
    return r.trimmed().left(kReferenceLength);
}

qint64 Tdm::NetAmountUnits(const TBaseTransaction& t) {
    return money::SubtractUnits(money::ToUnits(t.AmountIn), money::ToUnits(t.AmountOut));
}

QString Tdm::StoredLineSql(bool legacy) {
    // The unary + keeps the engine on the reference index: an equality on the date would tempt it into
    // the date index, which holds every row of the day, and a bound on tid into a walk of the table.
    // A look-up then costs a few microseconds whatever the size of the budget file. The notes of a
    // row stored the old way are compared by the caller, and only when such a row is found.
    return QStringLiteral("SELECT tid") + (legacy ? QStringLiteral(", notes") : QString()) +
           QStringLiteral(" FROM transactions WHERE reference = :reference AND +tdate = :tdate AND "
                          "inflow - outflow = :net AND +tid <= :last");
}

// ---- TStoredLines ----------------------------------------------------------------------------

bool TStoredLines::TKeySet::Insert(qint64 key) {
    const qint64 page = Page(key);
    const qint64 bit = key - page * kPageKeys;
    quint64& word = FPages[page][static_cast<size_t>(bit / 64)];
    const quint64 mask = quint64(1) << (bit % 64);
    if (word & mask)
        return false;
    word |= mask;
    return true;
}

bool TStoredLines::TKeySet::Contains(qint64 key) const {
    const qint64 page = Page(key);
    const auto it = FPages.find(page);
    const qint64 bit = key - page * kPageKeys;
    return it != FPages.end() && (it->second[static_cast<size_t>(bit / 64)] & (quint64(1) << (bit % 64)));
}

TStoredLines::TStoredLines(Tdm& dm) : FDm(&dm) {
}

TStoredLines::TStoredLines(store::Database& db) : FDb(&db) {
}

store::Database* TStoredLines::Connection() const {
    if (FDb)
        return FDb->IsOpen() ? FDb : nullptr;
    return FDm && FDm->CheckConnection() ? &FDm->Connection() : nullptr;
}

TStoredLines::~TStoredLines() = default;

void TStoredLines::Begin() {
    Forget();
    End();
    FLegacy = false;
    store::Database* connection = Connection();
    if (!connection)
        return;
    store::Database& db = *connection;
    {
        store::Statement last = db.Prepare(QStringLiteral("SELECT max(tid) FROM transactions"));
        if (!last.Step() || last.IsNull(0))
            return; // nothing stored: no line can be found, and no look-up is needed
        FLast = last.Int64(0);
    }
    // Legacy look-ups only when the file holds a reference that is no digest key: a file that only
    // ever had digest keys (or none) cannot hold a line stored the old way.
    for (const QString& sql : {QStringLiteral("SELECT 1 FROM transactions WHERE reference > '' AND "
                                              "reference < :digests LIMIT 1"),
                               QStringLiteral("SELECT 1 FROM transactions WHERE reference >= :after LIMIT 1")}) {
        store::Statement st = db.Prepare(sql);
        if (sql.contains(QLatin1String(":digests")))
            st.Bind(":digests", Tdm::DigestKeyPrefix());
        else
            st.Bind(":after", DigestPrefixEnd());
        FLegacy = FLegacy || st.Step();
    }
    FByKey = std::make_unique<store::Statement>(db.Prepare(Tdm::StoredLineSql(false)));
    FByKey->Bind(":last", FLast);
    if (FLegacy) {
        FByLegacy = std::make_unique<store::Statement>(db.Prepare(Tdm::StoredLineSql(true)));
        FByLegacy->Bind(":last", FLast);
    }
}

void TStoredLines::Forget() {
    FClaimed.Clear();
}

void TStoredLines::End() {
    FByKey.reset();
    FByLegacy.reset();
}

bool TStoredLines::Claim(const TStoredLineQuery& line) {
    if (!FByKey || line.Key.isEmpty())
        return false;
    // The date as text of our own making: the engine's binding of a date formats it far more slowly,
    // and this runs for every line of a statement.
    const QString date = line.Date.isValid() ? display::IsoDate(line.Date) : QString();
    const auto bind = [&](store::Statement& st, const QString& reference) {
        st.Bind(":reference", reference).Bind(":net", line.Net);
        if (line.Date.isValid())
            st.Bind(":tdate", date);
        else
            st.BindNull(":tdate");
    };
    bool claimed = false;
    bind(*FByKey, line.Key);
    while (!claimed && FByKey->Step())
        claimed = FClaimed.Insert(FByKey->Int64(0));
    FByKey->Reset(); // no statement stays open into the commit
    if (claimed || !FByLegacy || line.LegacyReference.isEmpty() || !line.LegacyNotes)
        return claimed;
    bind(*FByLegacy, line.LegacyReference);
    std::optional<std::array<QByteArray, 2>> notes;
    while (!claimed && FByLegacy->Step()) {
        const qint64 tid = FByLegacy->Int64(0);
        if (FClaimed.Contains(tid))
            continue;
        // Compared as the engine compares a stored text with a bound one: as UTF-8 bytes.
        if (!notes) {
            const std::array<QString, 2> texts = line.LegacyNotes();
            notes = std::array<QByteArray, 2>{texts[0].toUtf8(), texts[1].toUtf8()};
        }
        const QByteArray stored = FByLegacy->Text(1).toUtf8();
        if (stored == (*notes)[0] || stored == (*notes)[1])
            claimed = FClaimed.Insert(tid);
    }
    FByLegacy->Reset();
    return claimed;
}
