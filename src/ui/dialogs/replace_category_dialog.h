#pragma once

#include "domain/business_model.h"
#include "domain/category_ref.h"

#include <QDialog>

class IDialogHost;
class QLabel;
class QPushButton;
class TCategoryCombo;
class Tdm;

// Asks, before a category that is still in use is deleted, which category its transactions and
// recurring transactions move to.
class TfmReplaceDeletingCategory : public QDialog {
    Q_OBJECT
public:
    // True when the user chose a replacing category; newcatid is then its key (0 for "Unknown").
    // host: the main window's add-category command for the list's "Add new..." entry; nullptr uses
    // TDefaultDialogHost.
    static bool ReplaceDeletingCategory(Tdm& dm, int catid, int& newcatid, IDialogHost* host = nullptr,
                                        QWidget* parent = nullptr);

    TfmReplaceDeletingCategory(Tdm& dm, IDialogHost& host, QWidget* parent = nullptr);

    QLabel* laCategoryToBeDeleted;
    TCategoryCombo* cbCategory;
    QPushButton* btOk;
    QPushButton* btCancel;

private:
    void FillCategories(int newId);
    void cbCategorySelect(int index);
    void UpdateOkButton();

    Tdm& FDm;
    IDialogHost& FHost;
    int categoryid = 0;
    TCategoryRef Category;
    int lastFirstItemIndex = -1;
};
