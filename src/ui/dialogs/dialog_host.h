#pragma once

#include <QString>

class QComboBox;
class QWidget;
class Tdm;

// The main window's operations that the editing dialogs call back into: adding a category from a
// category combo's "Add new..." entry, refreshing the window's own category combos afterwards, and the
// zero-amount question. TfmMain implements it; TDefaultDialogHost serves dialogs opened without a
// main window.
class IDialogHost {
public:
    virtual ~IDialogHost() = default;

    // The category dialog for a new category of aType (1 expense, 2 income, 3 refund = expense),
    // repeated while the user chooses "Save && Add more". The key of the last category stored, or a
    // value <= 0 when none was added.
    virtual int AddCategory(int aType) = 0;
    // The category lists changed: refresh the window's category combos (currentControl: the combo
    // that asked, or nullptr; NewId: the key it should select).
    virtual void RefreshAllCombos(QComboBox* currentControl, int NewId) = 0;
    // True at once when aValue is not 0; otherwise asks aLabel (Yes/No, No the default).
    virtual bool ConfirmAmount(double aValue, const QString& aLabel, const QString& aTitle) = 0;
};

// The zero-amount question as every window asks it: a Yes/No warning whose default is No.
bool ConfirmZeroAmount(double aValue, const QString& aLabel, const QString& aTitle);

// Dialog callbacks without a main window: categories are added through the category dialog and the
// data module, and there are no other combos to refresh.
class TDefaultDialogHost : public IDialogHost {
public:
    TDefaultDialogHost(Tdm& dm, QWidget* parent) : FDm(dm), FParent(parent) {}

    int AddCategory(int aType) override;
    void RefreshAllCombos(QComboBox*, int) override {}
    bool ConfirmAmount(double aValue, const QString& aLabel, const QString& aTitle) override {
        return ConfirmZeroAmount(aValue, aLabel, aTitle);
    }

private:
    Tdm& FDm;
    QWidget* FParent;
};
