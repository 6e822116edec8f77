#pragma once

#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class TWaitCursor;
class Tdm;

// A plain main window for the time until the full one arrives: it shows the open budget file and
// offers the File menu's commands on it (open another file, backup, compact, password, restore,
// save a copy, backup settings, exit).
class TfmPlaceholderMain : public QMainWindow {
public:
    explicit TfmPlaceholderMain(Tdm& dm, QWidget* parent = nullptr);

    // Re-reads the budget file as a whole and shows it again; run after every whole-file operation.
    void ReloadBudgetFile();
    // Shows the window in front of the others (a second start of the program asks for this).
    void BringToFront();

    // The File menu's commands.
    void mnOpenManagerClick();
    void mnBackupClick();
    void mnCompactClick();
    void mnSetPasswordClick();
    void mnRestoreClick();
    void mnSaveCopyClick();
    void mnBackupSettingsClick();

private:
    void CreateMenu();
    void mnFileAboutToShow();
    void UpdateCaption();
    void ShowBudgetFile();
    // Runs a command that replaces or rewrites the budget file under the hourglass; the reload
    // follows in every case, also when the command throws (the error then goes on to the
    // application's handler).
    void RunFileCommand(const std::function<void(TWaitCursor&)>& command);

    Tdm& FDm;
    QLabel* laAlias;
    QLabel* laFileName;
    QLabel* laState;
    QMenu* mnFile;
    QAction* mnOpenManager;
    QAction* mnOpenCurrent;
    QAction* mnBackup;
    QAction* mnCompact;
    QAction* mnSetPassword;
    QAction* mnRestore;
    QAction* mnSaveCopy;
    QAction* mnBackupSettings;
    QAction* mnExit;
};
