/*
 * Turns the error kinds a command is expected to meet into a message for the user, and lets every
 * other exception go on unchanged.
 */
#include "ui/command_runner.h"

#include "app/money.h"
#include "app/user_prompt.h"
#include "app/utilities.h"
#include "store/database.h"

namespace ui {

std::optional<QString> ExpectedErrorMessage(const std::exception_ptr& error) {
    if (!error)
        return std::nullopt;
    try {
        // Rethrowing is the only way to test an exception_ptr's type; a DbError, AmountError or
        // TFileWriteError each gives its own text.
        std::rethrow_exception(error);
    } catch (const store::DbError& e) {
        return e.message();
    } catch (const money::AmountError& e) {
        return e.Message();
    } catch (const TFileWriteError& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return std::nullopt;
    }
}

bool RunCommand(IUserPrompt* prompt, const std::function<void()>& command) {
    std::optional<QString> message;
    try {
        command();
        return true;
    } catch (...) {
        message = ExpectedErrorMessage(std::current_exception());
        // A bare throw rethrows the original exception object, so the crash reporter sees the same
        // type.
        if (!message)
            throw;
    }
    // Shown outside the catch block: the message box runs an event loop of its own.
    if (prompt)
        prompt->MessageBox(*message, mb::OK | mb::ICONERROR, QString());
    else
        ShowMessageBox(*message, mb::OK | mb::ICONERROR);
    return false;
}

} // namespace ui
