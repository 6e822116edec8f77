#pragma once

#include "domain/business_model.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QPushButton;
class QTableWidget;

// Offers a ready-made, grouped set of expense categories for a budget file that has none, and
// stores those the user keeps ticked.
class TfmInitialSetup : public QDialog {
    Q_OBJECT
public:
    // Stores one category and returns its new key (the data module's AddCategoryInitial).
    using TAddCategoryProc = std::function<int(TCategory&)>;
    // True when a category of that name exists (the data module's CheckCategoryNameExists).
    using TCheckCategoryProc = std::function<bool(const QString&)>;

    // Shows the set without the names that exist already; on "Add Selected" hands every ticked
    // category to AddCategoryProc in list order. True when at least one was handed over. When every
    // default category exists, only says so and returns false.
    static bool GetInitialCategories(const TAddCategoryProc& AddCategoryProc,
                                     const TCheckCategoryProc& CheckCategoryProc, QWidget* parent = nullptr);

    explicit TfmInitialSetup(QWidget* parent = nullptr);
    ~TfmInitialSetup() override;

    // The built-in set in list order: {group, name}.
    static std::vector<std::pair<QString, QString>> DefaultCategories();

    QTableWidget* lvCategories;
    QCheckBox* ckSelectAll;
    QPushButton* btAddSelected;
    QPushButton* btClose;

private:
    void AddRow(std::unique_ptr<TCategory> c);
    void ckSelectAllClick();

    std::vector<std::unique_ptr<TCategory>> FRows;
};
