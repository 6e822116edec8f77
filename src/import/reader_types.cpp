/*
 * Collects the distinct accounts of the kept transactions, each once, in the order its first
 * transaction appears.
 */
#include "reader_types.h"

#include <QSet>

QList<TParsedAccountPtr> TImportResult::Accounts() const {
    QList<TParsedAccountPtr> result;
    QSet<const TParsedAccount*> seen;
    for (const auto& T : Transactions) {
        if (T->Account() && !seen.contains(T->Account())) {
            seen.insert(T->Account());
            result.append(T->AccountPtr());
        }
    }
    return result;
}
