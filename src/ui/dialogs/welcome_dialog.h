#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TBudgetFile;
class Tdm;

// The file dialog of the budget-file list: create a new budget file, point to an existing one, or
// restore one from a backup copy, under an alias.
class TfmWelcome : public QDialog {
public:
    enum TAction { waCancelled = 0, waCreate = 1, waUseExisting = 2, waRestore = 3 };
    enum TDialogType { dtAdd = 2, dtEdit = 3 };

    // Shows the dialog for aBudgetFile (DialogType 2 add, 3 edit) and returns the chosen action.
    // On confirmation aBudgetFile gets the trimmed file name and alias and backup the backup file;
    // on cancel nothing changes and the result is 0.
    static int doWelcome(Tdm& dm, TBudgetFile& aBudgetFile, QString& backup, int DialogType, QWidget* parent = nullptr);

    TfmWelcome(Tdm& dm, TBudgetFile& aBudgetFile, QWidget* parent = nullptr);

    int Action() const { return FAction; }

private:
    void SetAction(int action);
    void btProceedClick();
    void btBrowseBackupClick();
    void btBrowseDatabaseClick();
    // The first failed check's message, empty when the input may be used.
    QString CheckInput() const;

    Tdm& FDm;
    TBudgetFile& FBudgetFile;
    int FAction = waCreate;

    QRadioButton* rbCreate;
    QRadioButton* rbUseExisting;
    QRadioButton* rbRestore;
    QLabel* laBackup;
    QLineEdit* edBackup;
    QToolButton* btBrowseBackup;
    QLineEdit* edDatabase;
    QToolButton* btBrowseDatabase;
    QLineEdit* edAlias;
    QPushButton* btProceed;
    QPushButton* btExit;
};
