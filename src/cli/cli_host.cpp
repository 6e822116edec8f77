/*
 * Answers the data module's questions for a run with nobody at the keyboard. Each message becomes
 * one stderr line, folder and budget-file questions get empty answers, and the stored password is
 * handed out at most once.
 */
#include "cli/cli_host.h"

#include <QTextStream>

int TCliHost::MessageBox(const QString& text, int flags, const QString&) {
    QTextStream(stderr) << "quillfen-cli: " << QString(text).replace(u'\n', u' ') << Qt::endl;
    // Only the button bits of flags decide the answer, and any box other than Yes/No is answered
    // OK.
    return (flags & mb::BUTTONMASK) == mb::YESNO ? idbutton::NO : idbutton::OK;
}

QString TCliHost::ChooseFolder(const QString&, const QString&) { return QString(); }

bool TCliHost::GetPassword(QString& password) {
    // An empty password is never offered. After the first offer every further call returns false.
    if (FPasswordOffered || FPassword.isEmpty())
        return false;
    FPasswordOffered = true;
    password = FPassword;
    return true;
}

TBudgetFile* TCliHost::ChooseBudgetFile(Tdm&, TBudgetFile*) { return nullptr; }

int TCliHost::AskBudgetFile(Tdm&, TBudgetFile&, QString&, int) { return 0; }
