#pragma once

#include "domain/business_model.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTableWidget;
class Tdm;

// The learned category patterns of the budget file ("Category rules"): each row a text that a
// statement row's notes may contain and the category it then gets, in the order they are tried
// (the first that matches wins). The user edits, reorders and deletes them; "OK" stores the list in
// one go.
class TfmCategoryRules : public QDialog {
    Q_OBJECT
public:
    // Runs the window; true when the user saved.
    static bool EditCategoryRules(Tdm& dm, QWidget* parent = nullptr);

    explicit TfmCategoryRules(Tdm& dm, QWidget* parent = nullptr);

    // The patterns as the window shows them now, in order.
    std::vector<TCategoryImportPattern> Patterns() const;
    // Moves the current row up (-1) or down (+1).
    void MoveCurrent(int step);
    void DeleteCurrent();
    // Stores the list; true when it worked (the window then closes).
    bool btOkClick();

    QTableWidget* grRules;
    QPushButton* btUp;
    QPushButton* btDown;
    QPushButton* btDelete;
    QPushButton* btOk;
    QPushButton* btCancel;

private:
    void AddRow(const TCategoryImportPattern& pattern);

    Tdm& FDm;
};
