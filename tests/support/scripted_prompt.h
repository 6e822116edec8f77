#pragma once

#include "app/user_prompt.h"

#include <QStringList>

#include <deque>
#include <functional>

// Answers the core's questions from a script and records what was asked. Installed for the
// lifetime of the object.
class ScriptedPrompt : public IUserPrompt {
public:
    ScriptedPrompt();
    ~ScriptedPrompt() override;

    // Next answers to message boxes, in order; when the script runs out, OK / No is answered.
    void QueueAnswer(int button) { FAnswers.push_back(button); }
    void QueueFolder(const QString& folder) { FFolders.push_back(folder); }

    int MessageBox(const QString& text, int flags, const QString& caption) override;
    QString ChooseFolder(const QString& prompt, const QString& startFolder) override;

    QStringList messages;  // every text shown
    QList<int> flagsShown; // the flags of each

private:
    IUserPrompt* FPrevious;
    std::deque<int> FAnswers;
    std::deque<QString> FFolders;
};
