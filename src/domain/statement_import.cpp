#include "domain/statement_import.h"

#include "app/money.h"
#include "domain/data_module.h"
#include "import/statement_reader.h"

#include <QCryptographicHash>
#include <QHash>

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

} // namespace

QString TStatementImport::ImportKey(const TParsedTransaction& PT) {
    if (!AmountsInRange(PT))
        return QString();
    const QString reference = PT.Reference().trimmed();
    // A bank id names one transaction of one account; together with date and amount it is the line.
    if (!reference.isEmpty() && StatementKindForFile(PT.FileName()) == skOFX)
        return Tdm::StoredReferenceKey(reference);
    // Without one, the line is what the file says about it. The separator cannot occur in a text
    // the readers hand over, so two different lines never join into the same input.
    const QString line = PT.Date().toString(Qt::ISODate) + u'\x1f' + QString::number(NetUnits(PT)) + u'\x1f' +
                         PT.Payee().trimmed() + u'\x1f' + PT.Memo().trimmed() + u'\x1f' + reference;
    return Tdm::DigestKeyPrefix() +
           QString::fromLatin1(QCryptographicHash::hash(line.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::unique_ptr<TTransaction> TStatementImport::Wrap(const Tdm& dm, const TParsedTransactionPtr& PT) {
    auto T = std::make_unique<TTransaction>();
    T->ParsedTransaction = PT;
    T->Date = PT->Date();
    T->AmountIn = PT->AmountIn();
    T->AmountOut = PT->AmountOut();
    T->ImportedCategory = PT->RawCategory();
    T->Notes = PT->Notes();
    T->Reference = ImportKey(*PT);
    T->AccountName = PT->AccountName();
    T->AccountType = PT->AccountType();
    dm.FindOrAddCategory(*T);
    if (T->Category > 0)
        T->Notes = PT->NotesWithoutCategory();
    else
        T->Category = dm.SearchImportPattern(T->Notes);
    // The readers only know the sign (QIF and OFX not even that); the stored type follows from the
    // category as well: money in on an expense category is a refund. An amount outside the range
    // has no type: the row is refused.
    if (AmountsInRange(*PT)) {
        T->TransactionType = 0;
        dm.FixTransactionType(*T);
    }
    return T;
}

void TStatementImport::Prepare(const std::vector<TParsedTransactionPtr>& parsed) {
    FRows.clear();
    FRows.reserve(parsed.size());
    FDm.LoadCategoryImportPatterns();
    for (const TParsedTransactionPtr& PT : parsed) {
        TImportRow row;
        row.Transaction = Wrap(FDm, PT);
        if (!AmountsInRange(*PT)) {
            row.Status = TImportStatus::Refused;
            row.Message = money::OutOfRangeMessage(ShownAmount(*PT));
        }
        FRows.push_back(std::move(row));
    }
    // Read before the look-ups: a commit that lands while they run shows as a change at Store.
    FCheckedAt.reset();
    if (FDm.CheckConnection())
        FCheckedAt = FDm.Connection().Changes();
    Classify();
}

void TStatementImport::Classify() {
    std::vector<TStoredLineQuery> queries;
    std::vector<QString> lineOfQuery;
    // Rows of one line (key, date and amount) in file order; each line is looked up once.
    QHash<QString, std::vector<size_t>> lines;
    for (size_t i = 0; i < FRows.size(); ++i) {
        TImportRow& row = FRows[i];
        if (row.Status == TImportStatus::Refused)
            continue;
        row.Status = TImportStatus::New;
        const TTransaction& T = *row.Transaction;
        if (T.Reference.isEmpty())
            continue;
        const qint64 net = Tdm::NetAmountUnits(T);
        const QString id = T.Reference + u'\x1f' + T.Date.toString(Qt::ISODate) + u'\x1f' + QString::number(net);
        std::vector<size_t>& same = lines[id];
        if (same.empty()) {
            TStoredLineQuery q;
            q.Key = T.Reference;
            q.Date = T.Date;
            q.Net = net;
            // A line without a bank id was stored by earlier versions under the reader's reference
            // with the notes the import window gave it. (A bank id was stored as it is.)
            if (T.ParsedTransaction && IsDigestKey(T.Reference)) {
                const TParsedTransaction& PT = *T.ParsedTransaction;
                q.LegacyReference = Tdm::StoredReferenceKey(PT.Reference());
                if (!q.LegacyReference.isEmpty())
                    q.LegacyNotes = {PT.Notes().left(kNotesLength), PT.NotesWithoutCategory().left(kNotesLength)};
            }
            queries.push_back(std::move(q));
            lineOfQuery.push_back(id);
        }
        same.push_back(i);
    }
    const std::vector<int> stored = FDm.CountStoredLines(queries);
    for (size_t q = 0; q < queries.size(); ++q) {
        const std::vector<size_t>& same = lines[lineOfQuery[q]];
        // As many of the file's copies as the budget file holds are the ones stored before.
        for (size_t k = 0; k < same.size() && static_cast<int>(k) < stored[q]; ++k)
            FRows[same[k]].Status = TImportStatus::Duplicate;
    }
    for (TImportRow& row : FRows) {
        if (row.Status != TImportStatus::New)
            continue;
        const TTransaction& T = *row.Transaction;
        if (!T.Date.isValid())
            row.Status = TImportStatus::Skipped; // would be stored without a date and never shown
        else if (T.AccountType == atCreditCard && T.Notes.toUpper().contains(QLatin1String("PAYMENT")))
            row.Status = TImportStatus::Skipped; // the card's payment is the bank account's expense
    }
}

int TStatementImport::Store() {
    if (!FDm.CheckConnection())
        return 0;
    store::TransactionGuard guard(FDm.Connection());
    // Under the write lock nobody else can store now. Unless the file is exactly as it was when the
    // rows were classified (no commit of this connection or any other since), they are classified
    // again, so a second import of the same file that finished meanwhile is seen.
    if (!FCheckedAt || !(FDm.Connection().Changes() == *FCheckedAt))
        Classify();
    std::vector<TTransaction*> list;
    for (TImportRow& row : FRows)
        if (row.Status == TImportStatus::New)
            list.push_back(row.Transaction.get());
    try {
        const int stored = list.empty() ? 0 : FDm.AddTransactionsToDB(list);
        guard.Commit();
        FCheckedAt.reset();
        return stored;
    } catch (...) {
        for (TTransaction* t : list)
            t->Id = 0; // rolled back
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
