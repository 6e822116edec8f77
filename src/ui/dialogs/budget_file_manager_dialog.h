#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableWidget;
class TBudgetFile;
class Tdm;

// The budget-file manager: the list of known budget files, in which the user adds, edits, removes,
// opens and marks the default one.
class TfmBudgetFileManager : public QDialog {
public:
    // The entry the user opens (owned by dm.BudgetFiles()), or nullptr when the window is closed
    // without choosing. aBudgetFile is the current budget file, nullptr when there is none.
    static TBudgetFile* GetBudgetFile(Tdm& dm, TBudgetFile* aBudgetFile, QWidget* parent = nullptr);

    explicit TfmBudgetFileManager(Tdm& dm, QWidget* parent = nullptr);

    TBudgetFile* SelectedBudgetFile() const;

private:
    void FillList();
    void UpdateDefaultCheckBox();
    void ckDefaultClick(bool checked);
    void btAddClick();
    void btEditClick();
    void btRemoveClick();
    void btOpenClick();

    Tdm& FDm;
    TBudgetFile* FChosen = nullptr;

    QTableWidget* lvFiles;
    QPushButton* btAdd;
    QPushButton* btEdit;
    QPushButton* btRemove;
    QPushButton* btOpen;
    QCheckBox* ckDefault;
};
