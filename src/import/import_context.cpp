/*
 * Keeps the accounts of one import in a registry of weak references, so an account lives only as
 * long as something else holds it, and hands out an existing account by name and file name or
 * creates a new one. CreateAccount prunes expired references before adding; Accounts and
 * AssignAccount skip any that have expired since.
 */
#include "import_context.h"

#include <algorithm>

TParsedAccountPtr TImportContext::CreateAccount(const QString& fileName) {
    Prune();
    auto account = std::make_shared<TParsedAccount>(fileName);
    FRegistry.push_back(account);
    return account;
}

void TImportContext::Prune() const {
    // Expired entries are dropped now and then instead of at every death, which keeps creating
    // many short-lived accounts linear.
    if (FRegistry.size() < 64 || (FRegistry.size() & (FRegistry.size() - 1)) != 0)
        return;
    FRegistry.erase(std::remove_if(FRegistry.begin(), FRegistry.end(),
                                   [](const std::weak_ptr<TParsedAccount>& a) { return a.expired(); }),
                    FRegistry.end());
}

QList<TParsedAccountPtr> TImportContext::Accounts() const {
    QList<TParsedAccountPtr> result;
    for (const auto& entry : FRegistry)
        if (auto account = entry.lock())
            result.append(account);
    return result;
}

TParsedAccountPtr TImportContext::AssignAccount(TParsedTransaction* T, const QString& accountName,
                                                const QString& fileName) {
    if (!T)
        return {};
    // A transaction that already has an account keeps it; the names passed in are then ignored.
    if (T->Account())
        return T->AccountPtr();
    TParsedAccountPtr found;
    for (const auto& entry : FRegistry) {
        auto account = entry.lock();
        if (account && account->AccountName == accountName && account->FileName() == fileName) {
            found = account;
            break;
        }
    }
    if (!found) {
        found = CreateAccount(fileName);
        found->AccountName = accountName;
    }
    TParsedAccount::AddTransaction(found, T);
    return found;
}
