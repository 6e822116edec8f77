#pragma once

#include <QApplication>
#include <QCursor>

// The hourglass for a long command, restored in every case (also when the command throws).
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { Restore(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

    // Back to the normal cursor before a completion message, so the user is not shown an hourglass.
    void Restore() {
        if (FActive) {
            FActive = false;
            QApplication::restoreOverrideCursor();
        }
    }

private:
    bool FActive = true;
};
