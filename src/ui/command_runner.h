#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class IUserPrompt;

// The one error path of window commands. A command meets expected errors: the store refuses
// (store::DbError: the file is busy, read-only or full), an amount is refused or a total too large
// (money::AmountError), a file cannot be written (TFileWriteError). Each is shown once, as its own
// message, and the command ends there; the store's transaction guards have already rolled back
// whatever it had begun. Anything else is a fault nobody expected and goes on to the crash
// reporter. No exception is left to travel through Qt's signal and event dispatch for the errors a
// user can meet.
namespace ui {

// The message of an expected error, or nothing for any other.
std::optional<QString> ExpectedErrorMessage(const std::exception_ptr& error);

// Runs command; an expected error is shown through prompt (the process's prompt when null) and
// false is returned. Other errors propagate.
bool RunCommand(IUserPrompt* prompt, const std::function<void()>& command);

} // namespace ui
