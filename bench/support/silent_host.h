#pragma once

// A data-module host for benchmarks: it answers every question without a window (No to a yes/no
// question, OK otherwise) and never offers a password, folder or budget file.

#include "domain/data_module_host.h"

namespace bench {

class SilentHost : public ITdmHost {
public:
    int MessageBox(const QString&, int flags, const QString&) override {
        return (flags & mb::BUTTONMASK) == mb::YESNO ? idbutton::NO : idbutton::OK;
    }
    QString ChooseFolder(const QString&, const QString&) override { return QString(); }
    bool GetPassword(QString&) override { return false; }
    TBudgetFile* ChooseBudgetFile(Tdm&, TBudgetFile*) override { return nullptr; }
    int AskBudgetFile(Tdm&, TBudgetFile&, QString&, int) override { return 0; }
};

} // namespace bench
