#pragma once

#include "app/user_prompt.h"

#include <functional>

class TBudgetFile;
class TCategory;
class Tdm;

// What the data module asks the user while it chooses and opens a budget file. The GUI answers with
// its dialogs, quillfen-cli from its options, tests from a script.
class ITdmHost : public IUserPrompt {
public:
    // The password of a protected budget file; false when the user cancels.
    virtual bool GetPassword(QString& password) = 0;
    // The budget-file manager: the entry the user opens, or nullptr when closed without choosing.
    virtual TBudgetFile* ChooseBudgetFile(Tdm& dm, TBudgetFile* current) = 0;
    // The file dialog of the budget-file list: fills aBudgetFile (and backup for a restore) and
    // returns the chosen action: 0 cancelled, 1 create, 2 use existing, 3 restore.
    virtual int AskBudgetFile(Tdm& dm, TBudgetFile& aBudgetFile, QString& backup, int dialogType) = 0;
    // The initial category setup of a new budget file: offers the built-in category set, hiding names
    // for which exists() is true, and stores each chosen one with add(). Returns true when it added
    // any. Without a dialog (the default) nothing is added.
    virtual bool RunInitialCategorySetup(Tdm& dm, const std::function<bool(const QString&)>& exists,
                                         const std::function<int(TCategory&)>& add) {
        (void)dm;
        (void)exists;
        (void)add;
        return false;
    }
    // Long work (catching up the recurring schedule) reports here how far it is, done of total, at
    // points where everything before is complete on its own. Returning false asks the work to stop
    // there; what is done stays done. The core never runs the event loop itself: a host that shows
    // progress (the GUI's modal dialog) does so here. By default nothing is shown and nothing stops.
    virtual bool ReportProgress(const QString& what, int done, int total) {
        (void)what;
        (void)done;
        (void)total;
        return true;
    }
};
