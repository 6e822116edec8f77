#pragma once

#include "domain/business_model.h"

#include <QDialog>

#include <array>

class IDialogHost;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TAmountEdit;
class TCategoryCombo;
class Tdm;

// Enters a new transaction or changes one: type, date, category, notes and amount. It edits the
// record in place and stores nothing; the caller stores it.
class TfmTransaction : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxNotesLength = 198;

    // Shows the dialog for T. True when the user saved: T's date, type, category, amounts and notes
    // have been refilled (its keys, reference and import fields are untouched). False when cancelled
    // (T's type may have been normalised, nothing else changed). host: the main window's category
    // and amount operations; nullptr uses TDefaultDialogHost.
    static bool EditTransaction(Tdm& dm, TTransaction& T, IDialogHost* host = nullptr, QWidget* parent = nullptr);

    TfmTransaction(Tdm& dm, IDialogHost& host, QWidget* parent = nullptr);

    // The option for a transaction type is selected and its click handling runs, also when it was
    // selected already.
    void rbClicked(QRadioButton* rb);
    // 1 expense, 2 income, 3 refund.
    int SelectedType() const;

    // Controls, by their design names (tests drive them).
    QRadioButton* rbOutFlow;
    QRadioButton* rbInFlow;
    QRadioButton* rbRefund;
    QDateEdit* edDate;
    TCategoryCombo* cbCategory;
    QPlainTextEdit* edNotes;
    TAmountEdit* edAmount;
    QPushButton* btSave;
    QPushButton* btCancel;

private:
    void rbOutFlowClick(int tag);
    void FillCategories(int tag);
    void cbCategorySelect(int index);
    void btSaveClick();
    void edAmountEnter();
    void LimitNotes();

    Tdm& FDm;
    IDialogHost& FHost;
    int lastItemType = 0;
    std::array<int, 4> lastItemIndex{{-1, -1, -1, -1}}; // by list code 1..3
    int lastFirstItemIndex = -1;
};
