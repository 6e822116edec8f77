/*
 * Wraps the normal QApplication::notify of every event in crash::RunGuarded and returns what that
 * call gives.
 */
#include "ui/quillfen_application.h"

#include "ui/crash_reporter.h"

TQuillfenApplication::TQuillfenApplication(int& argc, char** argv) : QApplication(argc, argv) {
}

bool TQuillfenApplication::notify(QObject* receiver, QEvent* event) {
    return crash::RunGuarded([&] { return QApplication::notify(receiver, event); });
}
