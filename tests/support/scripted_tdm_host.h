#pragma once

#include "domain/data_module_host.h"
#include "scripted_prompt.h"

#include <deque>
#include <functional>
#include <utility>
#include <vector>

// Answers the data module's questions from a script: passwords in order (cancel when none are
// left), the budget-file manager and the file dialog through optional callbacks. Message boxes go
// to the ScriptedPrompt it holds, which is also what ShowMessageBox reaches while it lives.
class ScriptedTdmHost : public ITdmHost {
public:
    int MessageBox(const QString& text, int flags, const QString& caption) override {
        return prompt.MessageBox(text, flags, caption);
    }
    QString ChooseFolder(const QString& question, const QString& startFolder) override {
        return prompt.ChooseFolder(question, startFolder);
    }

    bool GetPassword(QString& password) override {
        ++passwordAsked;
        if (passwords.empty())
            return false;
        password = passwords.front();
        passwords.pop_front();
        return true;
    }
    TBudgetFile* ChooseBudgetFile(Tdm& dm, TBudgetFile* current) override {
        ++managerShown;
        return chooseBudgetFile ? chooseBudgetFile(dm, current) : nullptr;
    }
    int AskBudgetFile(Tdm& dm, TBudgetFile& aBudgetFile, QString& backup, int dialogType) override {
        dialogTypes.push_back(dialogType);
        return askBudgetFile ? askBudgetFile(dm, aBudgetFile, backup, dialogType) : 0;
    }

    // Records every progress report (done, total); asks to stop once done reaches cancelAt.
    bool ReportProgress(const QString&, int done, int total) override {
        progress.emplace_back(done, total);
        return cancelAt < 0 || done < cancelAt;
    }

    ScriptedPrompt prompt;
    std::vector<std::pair<int, int>> progress;
    int cancelAt = -1;
    std::deque<QString> passwords;
    int passwordAsked = 0;
    int managerShown = 0;
    std::vector<int> dialogTypes;
    std::function<TBudgetFile*(Tdm&, TBudgetFile*)> chooseBudgetFile;
    std::function<int(Tdm&, TBudgetFile&, QString&, int)> askBudgetFile;
};
