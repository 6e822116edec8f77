/*
 * Routes the core's message boxes to the prompt installed with SetUserPrompt. Without one, a
 * fallback writes them to stderr and declines every question.
 */
#include "app/user_prompt.h"

#include <QTextStream>

namespace {

class StderrPrompt final : public IUserPrompt {
public:
    int MessageBox(const QString& text, int flags, const QString& caption) override {
        QTextStream err(stderr);
        if (!caption.isEmpty())
            err << caption << ": ";
        err << text << Qt::endl;
        // Nobody can answer here: a question is declined, so nothing is changed on a guess.
        return (flags & mb::BUTTONMASK) == mb::YESNO ? idbutton::NO : idbutton::OK;
    }
    // An empty result reads as cancelled to the caller.
    QString ChooseFolder(const QString&, const QString&) override { return QString(); }
};

StderrPrompt g_stderrPrompt;
IUserPrompt* g_prompt = nullptr;

} // namespace

// Only the pointer is stored, so the prompt must live as long as it is installed. Passing nullptr
// restores the stderr fallback.
void SetUserPrompt(IUserPrompt* prompt) { g_prompt = prompt; }

IUserPrompt* CurrentUserPrompt() { return g_prompt ? g_prompt : &g_stderrPrompt; }

int ShowMessageBox(const QString& text, int flags, const QString& caption) {
    return CurrentUserPrompt()->MessageBox(text, flags, caption);
}
