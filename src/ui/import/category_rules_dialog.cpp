/*
 * Builds and runs the category-rules editor. The constructor loads the budget file's patterns
 * through the data module and adds one table row per pattern: a text cell that also carries the
 * pattern's id, and a combo of categories whose data is the category id. Moving and deleting
 * change only the table. Patterns reads the table back, numbering Order by row position, and OK
 * hands that whole list to the data module in one save, so nothing is stored before then.
 */
#include "ui/import/category_rules_dialog.h"

#include "domain/data_module.h"
#include "ui/command_runner.h"
#include "ui/import/import_texts.h"
#include "ui/window_translation.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Data role on each pattern cell that holds the rule's record id, so the id stays with its row
// when rows are rebuilt.
constexpr int kIdRole = Qt::UserRole + 1;
enum : int { colPattern, colCategory };
} // namespace

bool TfmCategoryRules::EditCategoryRules(Tdm& dm, QWidget* parent) {
    // A failed connection check gives false before any window is built.
    if (!dm.CheckConnection())
        return false;
    TfmCategoryRules fm(dm, parent);
    return fm.exec() == QDialog::Accepted;
}

TfmCategoryRules::TfmCategoryRules(Tdm& dm, QWidget* parent) : QDialog(parent), FDm(dm) {
    setObjectName(QStringLiteral("fmCategoryRules"));
    setWindowTitle(iwText(iwt::RulesCaption));
    setSizeGripEnabled(true);
    grRules = new QTableWidget(0, 2, this);
    grRules->setObjectName(QStringLiteral("grRules"));
    grRules->setHorizontalHeaderLabels({iwText(iwt::RulesPattern), iwText(iwt::ColCategory)});
    grRules->horizontalHeader()->setSectionResizeMode(colPattern, QHeaderView::Stretch);
    grRules->horizontalHeader()->setSectionResizeMode(colCategory, QHeaderView::ResizeToContents);
    grRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    grRules->setSelectionMode(QAbstractItemView::SingleSelection);
    btUp = new QPushButton(iwText(iwt::RulesUp), this);
    btUp->setObjectName(QStringLiteral("btUp"));
    btDown = new QPushButton(iwText(iwt::RulesDown), this);
    btDown->setObjectName(QStringLiteral("btDown"));
    btDelete = new QPushButton(iwText(iwt::RulesDelete), this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btOk = new QPushButton(iwText(iwt::RulesOk), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(iwText(iwt::Cancel), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* hint = new QLabel(iwText(iwt::RulesHint), this);
    hint->setWordWrap(true);
    auto* side = new QVBoxLayout;
    side->addWidget(btUp);
    side->addWidget(btDown);
    side->addWidget(btDelete);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(grRules, 1);
    middle->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    connect(btUp, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
    connect(btDown, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
    connect(btDelete, &QPushButton::clicked, this, &TfmCategoryRules::DeleteCurrent);
    connect(btOk, &QPushButton::clicked, this, &TfmCategoryRules::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The patterns are loaded again from the store before they are read, so the window starts from
    // what is saved at that moment.
    FDm.LoadCategoryImportPatterns();
    const TCategoryImportPatterns& patterns = FDm.CategoryImportPatterns();
    for (int i = 0; i < patterns.Count(); ++i)
        AddRow(patterns.Item(i));
    resize(640, 480);
    TranslateWindow(*this, QStringLiteral("TfmCategoryRules"), {&ImportTextSection()});
}

void TfmCategoryRules::AddRow(const TCategoryImportPattern& pattern) {
    const int row = grRules->rowCount();
    grRules->insertRow(row);
    auto* text = new QTableWidgetItem(pattern.Pattern);
    text->setData(kIdRole, pattern.Id);
    grRules->setItem(row, colPattern, text);
    // The combo is parented to the table and handed to setCellWidget. Expense categories are
    // listed before income ones, and null entries and ids of 0 or less are skipped.
    auto* combo = new QComboBox(grRules);
    combo->setObjectName(QStringLiteral("cbCategory%1").arg(row));
    // Category records are read here only; the rows keep ids.
    for (const auto* list : {&FDm.CategoriesExpense(), &FDm.CategoriesIncome()})
        for (const auto& c : *list)
            if (c && c->Id > 0)
                combo->addItem(c->Name, c->Id);
    // The lookup is by category id. A rule whose category 42 no longer exists gets an extra item
    // "(42)" with data 42, so saving without touching it writes 42 back.
    int index = combo->findData(pattern.Category);
    if (index < 0) {
        // A category that no longer exists is shown as such, and kept unless changed.
        combo->addItem(QStringLiteral("(%1)").arg(pattern.Category), pattern.Category);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    grRules->setCellWidget(row, colCategory, combo);
}

std::vector<TCategoryImportPattern> TfmCategoryRules::Patterns() const {
    std::vector<TCategoryImportPattern> patterns;
    for (int row = 0; row < grRules->rowCount(); ++row) {
        TCategoryImportPattern p;
        const QTableWidgetItem* text = grRules->item(row, colPattern);
        // A row without a text item gives id 0 and an empty pattern. PatternType is always written
        // as 0.
        p.Id = text ? text->data(kIdRole).toInt() : 0;
        p.PatternType = 0;
        p.Pattern = text ? text->text() : QString();
        const auto* combo = qobject_cast<const QComboBox*>(grRules->cellWidget(row, colCategory));
        p.Category = combo ? combo->currentData().toInt() : 0;
        // Order is the 1-based row position, so the top row is stored with Order 1 and is the
        // first rule tried.
        p.Order = row + 1;
        patterns.push_back(p);
    }
    return patterns;
}

void TfmCategoryRules::MoveCurrent(int step) {
    const int row = grRules->currentRow();
    const int target = row + step;
    // Moves past either end are ignored: Up on row 0 gives target -1, and Down on the last row
    // gives target equal to rowCount.
    if (row < 0 || target < 0 || target >= grRules->rowCount())
        return;
    // The table is rebuilt from a swapped copy because each row holds a combo widget. With rows A,
    // B, C and row 1 current, step -1 gives B, A, C and makes row 0 current; this has to be set
    // after the rebuild, since setRowCount(0) clears it.
    std::vector<TCategoryImportPattern> patterns = Patterns();
    std::swap(patterns[static_cast<size_t>(row)], patterns[static_cast<size_t>(target)]);
    grRules->setRowCount(0);
    for (const TCategoryImportPattern& p : patterns)
        AddRow(p);
    grRules->setCurrentCell(target, colPattern);
}

// The row is only dropped from the table; nothing reaches the store until OK.
void TfmCategoryRules::DeleteCurrent() {
    const int row = grRules->currentRow();
    if (row >= 0)
        grRules->removeRow(row);
}

bool TfmCategoryRules::btOkClick() {
    const std::vector<TCategoryImportPattern> patterns = Patterns();
    // When RunCommand reports failure, the window stays open and keeps the user's edits.
    if (!ui::RunCommand(nullptr, [&] { FDm.SaveCategoryImportPatterns(patterns); }))
        return false;
    accept();
    return true;
}
