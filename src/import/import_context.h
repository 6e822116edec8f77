#pragma once

#include "import/parsed_model.h"

// What one import shares between its readers: the registry of the accounts read so far and the
// securities list. Each import owns its own context, so two imports never see each other's state.
class TImportContext {
public:
    TImportContext() = default;
    TImportContext(const TImportContext&) = delete;
    TImportContext& operator=(const TImportContext&) = delete;

    // A new account with that file name, entered in the registry.
    TParsedAccountPtr CreateAccount(const QString& fileName);
    // The live accounts in the order they were created. An account leaves the registry when its
    // last transaction (and every other holder) lets go of it.
    QList<TParsedAccountPtr> Accounts() const;
    // T's account when it has one; otherwise the first registered account with exactly this name
    // and file name, or a new one. T is attached to it.
    TParsedAccountPtr AssignAccount(TParsedTransaction* T, const QString& accountName, const QString& fileName);

    TSecurityList& Securities() { return FSecurities; }
    const TSecurityList& Securities() const { return FSecurities; }

private:
    void Prune() const;

    mutable std::vector<std::weak_ptr<TParsedAccount>> FRegistry;
    TSecurityList FSecurities;
};
