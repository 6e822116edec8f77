/*
 * Swaps itself in as the current prompt for its lifetime, records each message box, and answers
 * message boxes and folder requests from queues.
 */
#include "scripted_prompt.h"

ScriptedPrompt::ScriptedPrompt() : FPrevious(CurrentUserPrompt()) { SetUserPrompt(this); }

ScriptedPrompt::~ScriptedPrompt() { SetUserPrompt(FPrevious); }

int ScriptedPrompt::MessageBox(const QString& text, int flags, const QString&) {
    messages << text;
    flagsShown << flags;
    if (!FAnswers.empty()) {
        const int answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    }
    // Once the script runs out, a Yes/No box gets No and any other button set gets OK.
    return (flags & mb::BUTTONMASK) == mb::YESNO ? idbutton::NO : idbutton::OK;
}

QString ScriptedPrompt::ChooseFolder(const QString&, const QString&) {
    if (FFolders.empty())
        return QString();
    const QString folder = FFolders.front();
    FFolders.pop_front();
    return folder;
}
