#pragma once

#include <QString>

// Button and icon flags of a question to the user, as numbers that callers combine with |. The GUI
// maps them to QMessageBox; the command line and the tests answer them by value.
namespace mb {
inline constexpr int OK = 0x0;
inline constexpr int YESNO = 0x4;
inline constexpr int ICONERROR = 0x10;       // 16
inline constexpr int ICONQUESTION = 0x20;    // 32
inline constexpr int ICONWARNING = 0x30;     // 48
inline constexpr int ICONINFORMATION = 0x40; // 64
inline constexpr int DEFBUTTON2 = 0x100;     // 256
inline constexpr int ICONMASK = 0xF0;
inline constexpr int BUTTONMASK = 0x0F;
} // namespace mb

namespace idbutton {
inline constexpr int OK = 1;
inline constexpr int CANCEL = 2;
inline constexpr int YES = 6;
inline constexpr int NO = 7;
} // namespace idbutton

// The questions the core may put to the user. The GUI answers them with dialogs, the command-line
// front end on the terminal, and tests with scripted answers.
class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;

    // Shows text with the given message-box flags and returns the pressed button (idbutton::*).
    virtual int MessageBox(const QString& text, int flags, const QString& caption) = 0;

    // Asks for a folder when the program cannot find one it may write to; empty when cancelled.
    virtual QString ChooseFolder(const QString& prompt, const QString& startFolder) = 0;
};

// The prompt ShowMessageBox talks to. Without one installed, messages go to stderr and every
// Yes/No question is answered No.
void SetUserPrompt(IUserPrompt* prompt);
IUserPrompt* CurrentUserPrompt();

int ShowMessageBox(const QString& text, int flags, const QString& caption = QString());
