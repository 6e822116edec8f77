#pragma once

#include "domain/data_module_host.h"

#include <QString>

// What the data module asks while quillfen-cli runs: the password comes from the --password-file
// (offered once, so a wrong one ends the attempt), messages go to stderr, and every Yes/No question
// is answered No so that a script never agrees to something it did not ask for.
class TCliHost : public ITdmHost {
public:
    void SetPassword(const QString& password) { FPassword = password; }

    int MessageBox(const QString& text, int flags, const QString& caption) override;
    QString ChooseFolder(const QString& prompt, const QString& startFolder) override;
    bool GetPassword(QString& password) override;
    TBudgetFile* ChooseBudgetFile(Tdm& dm, TBudgetFile* current) override;
    int AskBudgetFile(Tdm& dm, TBudgetFile& aBudgetFile, QString& backup, int dialogType) override;

private:
    QString FPassword;
    bool FPasswordOffered = false;
};
