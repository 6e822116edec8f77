#include "cli/statement_import.h"

#include "domain/data_module.h"

#include <QSet>

std::unique_ptr<TTransaction> TStatementImport::Wrap(const Tdm& dm, const TParsedTransactionPtr& PT) {
    auto T = std::make_unique<TTransaction>();
    T->ParsedTransaction = PT;
    T->Date = PT->Date();
    T->AmountIn = PT->AmountIn();
    T->AmountOut = PT->AmountOut();
    T->ImportedCategory = PT->RawCategory();
    T->Notes = PT->Notes();
    T->Reference = PT->Reference().trimmed();
    T->AccountName = PT->AccountName();
    T->AccountType = PT->AccountType();
    dm.FindOrAddCategory(*T);
    if (T->Category > 0)
        T->Notes = PT->NotesWithoutCategory();
    else
        T->Category = dm.SearchImportPattern(T->Notes);
    // The readers only know the sign (QIF and OFX not even that); the stored type follows from the
    // category as well: money in on an expense category is a refund.
    T->TransactionType = 0;
    dm.FixTransactionType(*T);
    return T;
}

void TStatementImport::Prepare(const std::vector<TParsedTransactionPtr>& parsed) {
    FRows.clear();
    FRows.reserve(parsed.size());
    FDm.LoadCategoryImportPatterns();
    std::vector<const TTransaction*> list;
    list.reserve(parsed.size());
    for (const TParsedTransactionPtr& PT : parsed) {
        TImportRow row;
        row.Transaction = Wrap(FDm, PT);
        list.push_back(row.Transaction.get());
        FRows.push_back(std::move(row));
    }
    const std::vector<bool> stored = FDm.FindImportedBefore(list);

    // Lines of this file that will be stored: the same line listed twice is one transaction, and
    // after this import the budget file would hold it anyway.
    QSet<QString> taken;
    for (size_t i = 0; i < FRows.size(); ++i) {
        TImportRow& row = FRows[i];
        const TTransaction& T = *row.Transaction;
        const QString reference = Tdm::StoredReferenceKey(T.Reference);
        const QString key = reference.isEmpty() ? QString()
                                                : reference + u'\x1f' + T.Date.toString(Qt::ISODate) + u'\x1f' +
                                                      QString::number(Tdm::NetAmountUnits(T));
        if (stored[i] || (!key.isEmpty() && taken.contains(key)))
            row.Status = TImportStatus::Duplicate;
        else if (!T.Date.isValid())
            row.Status = TImportStatus::Skipped; // would be stored without a date and never shown
        else if (T.AccountType == atCreditCard && T.Notes.toUpper().contains(QLatin1String("PAYMENT")))
            row.Status = TImportStatus::Skipped; // the card's payment is the bank account's expense
        if (row.Status == TImportStatus::New && !key.isEmpty())
            taken.insert(key);
    }
}

int TStatementImport::Store() {
    std::vector<TTransaction*> list;
    for (TImportRow& row : FRows)
        if (row.Status == TImportStatus::New)
            list.push_back(row.Transaction.get());
    return list.empty() ? 0 : FDm.AddTransactionsToDB(list);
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
