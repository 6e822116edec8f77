#pragma once

#include <QApplication>

// The application object. Every event passes through notify, so an exception that escapes a command
// is reported here (crash report and message box) instead of tearing the process down, and the
// program goes on with the budget file as its last commit left it.
class TQuillfenApplication : public QApplication {
public:
    TQuillfenApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
