#pragma once

#include "domain/business_model.h"

#include <QDialog>

#include <array>

class IDialogHost;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TAmountEdit;
class TCategoryCombo;
class Tdm;

// Sets up or changes a recurring transaction: expense or income, start (next) date, optional end
// date, schedule kind, category, amount, notes and the hold flag. It edits the record in place and
// stores nothing; the caller stores it and, after "Save && Process", makes the due occurrences.
class TfmSchedule : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxNotesLength = 198;
    // How the dialog was closed.
    enum Result : int { resSave = 1, resCancel = 2, resSaveAndProcess = 6 };

    // Shows the dialog for T. For resSave and resSaveAndProcess T has been refilled from the
    // controls. host: the main window's category and amount operations; nullptr uses
    // TDefaultDialogHost.
    static int EditSchedule(Tdm& dm, TSchedule& T, IDialogHost* host = nullptr, QWidget* parent = nullptr);

    TfmSchedule(Tdm& dm, IDialogHost& host, QWidget* parent = nullptr);

    void rbClicked(QRadioButton* rb);
    // 1 expense, 2 income.
    int SelectedType() const;
    // Enables "Save && Process" for a start date until today (not after a ticked end date) and makes
    // it the default button then, else "Save".
    void UpdateProcessButton();

    // Controls, by their design names (tests drive them).
    QRadioButton* rbOutFlow;
    QRadioButton* rbInFlow;
    QDateEdit* edDate;
    QToolButton* btToday;
    QCheckBox* ckEndDate;
    QDateEdit* edDateEnd;
    QLabel* laNoEndDate;
    QComboBox* cbScheduleType;
    TCategoryCombo* cbCategory;
    QPlainTextEdit* edNotes;
    TAmountEdit* edAmount;
    QCheckBox* ckScheduleHold;
    QPushButton* btSaveAndProcess;
    QPushButton* btSave;
    QPushButton* btCancel;

private:
    void rbOutFlowClick(int tag);
    void FillCategories(int tag);
    void cbCategorySelect(int index);
    void ckEndDateClick();
    void Save(int result);
    void LimitNotes();

    Tdm& FDm;
    IDialogHost& FHost;
    int lastItemType = 0;
    std::array<int, 3> lastItemIndex{{-1, -1, -1}}; // by list code 1..2
    int lastFirstItemIndex = -1;
};
