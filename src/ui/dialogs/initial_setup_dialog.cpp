/*
 * Offers a built-in, grouped set of expense categories in a checkable table and stores the ticked
 * ones through a callback supplied by the caller. All captions and the built-in set live in one
 * static struct, which the constructor reads and InitialSetupTextSection hands to the translation
 * section under language numbers. GetInitialCategories drops the names CheckCategoryProc reports
 * as existing, builds one TCategory per remaining name and appends it with AddRow, which keeps
 * table rows and FRows in step. After "Add Selected" it walks the rows in order, passes each
 * ticked category to AddCategoryProc and stops at the first exception.
 */
#include "ui/dialogs/initial_setup_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "app/user_prompt.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// The dialog's texts (language keys in the comments), in one place for the translator.
struct InitialSetupTexts {
    QString caption = QStringLiteral("Initial Setup for Categories");              // 10101
    QString colCategory = QStringLiteral("Category");                              // 10200
    QString colGroup = QStringLiteral("Group");                                    // 10201
    QString colType = QStringLiteral("Type");                                      // 10202
    QString selectAll = QStringLiteral("Select All");                              // 10203
    QString addSelected = QStringLiteral("Add Selected");                          // 10204
    QString close = QStringLiteral("Close");                                       // 10205
    QString allAdded = QStringLiteral("All default categories are already added"); // 10206
    // Shown in the Type column of every row, since GetInitialCategories offers only expense
    // categories.
    QString expense = QStringLiteral("Expense");                                   // 30037

    // The built-in set: groups 10102-10107, names 10108-10143.
    struct Group {
        QString name;
        QStringList categories;
    };
    // InitialSetupTextSection numbers these entries by position, so adding, removing or reordering
    // one shifts the language number of every entry after it.
    QList<Group> set = {
        {QStringLiteral("Financials"),
         {QStringLiteral("Bank Charges"), QStringLiteral("Car Finance"), QStringLiteral("Mortgage/Rent")}},
        {QStringLiteral("Food"), {QStringLiteral("Cafe & Take out"), QStringLiteral("Groceries")}},
        {QStringLiteral("Home"),
         {QStringLiteral("Auto & Home Insurance"), QStringLiteral("Cable"), QStringLiteral("Electric bill"),
          QStringLiteral("Electronics"), QStringLiteral("Furniture"), QStringLiteral("Garden & Summer"),
          QStringLiteral("Home Repairs"), QStringLiteral("Household"), QStringLiteral("Internet"),
          QStringLiteral("Natural Gas Bill"), QStringLiteral("Phone"), QStringLiteral("Water Bill")}},
        {QStringLiteral("Other"),
         {QStringLiteral("Donations"), QStringLiteral("Miscellaneous"), QStringLiteral("Other"),
          QStringLiteral("Presents")}},
        {QStringLiteral("Personal/Family"),
         {QStringLiteral("Babies Clothing"), QStringLiteral("Baby"), QStringLiteral("Books & Magazines"),
          QStringLiteral("Clothing"), QStringLiteral("Cosmetics"), QStringLiteral("Fun"), QStringLiteral("Hygiene"),
          QStringLiteral("Jewellery"), QStringLiteral("Medical"), QStringLiteral("Shoes"), QStringLiteral("Travel"),
          QStringLiteral("Wellness")}},
        {QStringLiteral("Transportation"),
         {QStringLiteral("Bus & Train"), QStringLiteral("Car"), QStringLiteral("Car Gas")}},
    };
};
// One instance, built on first use, shared by the dialog, DefaultCategories and the text section.
InitialSetupTexts& Texts() {
    static InitialSetupTexts texts;
    return texts;
}

} // namespace

TfmInitialSetup::TfmInitialSetup(QWidget* parent) : QDialog(parent) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmInitialSetup"), {&InitialSetupTextSection()});
    const InitialSetupTexts& t = Texts();
    setObjectName(QStringLiteral("TfmInitialSetup"));
    setWindowTitle(t.caption);

    // Columns 0, 1 and 2 hold name, group and type; rows come only from AddRow.
    lvCategories = new QTableWidget(0, 3, this);
    lvCategories->setObjectName(QStringLiteral("lvCategories"));
    lvCategories->setHorizontalHeaderLabels({t.colCategory, t.colGroup, t.colType});
    lvCategories->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only; the only thing the user changes is the check box in column 0.
    lvCategories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCategories->setShowGrid(true);
    lvCategories->verticalHeader()->hide();
    lvCategories->horizontalHeader()->setStretchLastSection(true);
    // Tab moves on to the next control instead of stepping through the cells.
    lvCategories->setTabKeyNavigation(false);

    ckSelectAll = new QCheckBox(t.selectAll, this);
    ckSelectAll->setObjectName(QStringLiteral("ckSelectAll"));
    // Starts ticked to match AddRow, which ticks every row.
    ckSelectAll->setChecked(true);
    btAddSelected = new QPushButton(t.addSelected, this);
    btAddSelected->setObjectName(QStringLiteral("btAddSelected"));
    btAddSelected->setDefault(true);
    btClose = new QPushButton(t.close, this);
    btClose->setObjectName(QStringLiteral("btClose"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ckSelectAll);
    bottom->addStretch(1);
    bottom->addWidget(btAddSelected);
    bottom->addWidget(btClose);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lvCategories, 1);
    main->addLayout(bottom);

    setTabOrder(lvCategories, ckSelectAll);
    setTabOrder(ckSelectAll, btAddSelected);
    setTabOrder(btAddSelected, btClose);

    // clicked fires only on user action, so the setChecked call above does not run
    // ckSelectAllClick.
    connect(ckSelectAll, &QCheckBox::clicked, this, [this] { ckSelectAllClick(); });
    connect(btAddSelected, &QPushButton::clicked, this, &QDialog::accept);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 520);
}

TfmInitialSetup::~TfmInitialSetup() = default;

// Flattens the groups in declaration order; the first pair is {"Financials", "Bank Charges"} and
// the list has 36 pairs.
std::vector<std::pair<QString, QString>> TfmInitialSetup::DefaultCategories() {
    std::vector<std::pair<QString, QString>> list;
    for (const auto& group : Texts().set) {
        for (const QString& name : group.categories)
            list.emplace_back(group.name, name);
    }
    return list;
}

// Takes ownership of c. Row and FRows are appended together, so row n always describes FRows[n];
// GetInitialCategories relies on this.
void TfmInitialSetup::AddRow(std::unique_ptr<TCategory> c) {
    const int row = lvCategories->rowCount();
    lvCategories->insertRow(row);
    auto* name = new QTableWidgetItem(c->Name);
    // Only the name cell is checkable; the other cells have no check box.
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    name->setCheckState(Qt::Checked);
    lvCategories->setItem(row, 0, name);
    auto* group = new QTableWidgetItem(c->GroupName);
    group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    lvCategories->setItem(row, 1, group);
    auto* type = new QTableWidgetItem(Texts().expense);
    type->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    lvCategories->setItem(row, 2, type);
    FRows.push_back(std::move(c));
}

// Sets every row to the box's state; ticking or unticking single rows later does not change the
// box.
void TfmInitialSetup::ckSelectAllClick() {
    const Qt::CheckState state = ckSelectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < lvCategories->rowCount(); ++row)
        lvCategories->item(row, 0)->setCheckState(state);
}

bool TfmInitialSetup::GetInitialCategories(const TAddCategoryProc& AddCategoryProc,
                                           const TCheckCategoryProc& CheckCategoryProc, QWidget* parent) {
    auto dlg = std::make_unique<TfmInitialSetup>(parent);
    for (const auto& [group, name] : DefaultCategories()) {
        // With no CheckCategoryProc every default category is offered.
        if (CheckCategoryProc && CheckCategoryProc(name))
            continue;
        auto c = std::make_unique<TCategory>();
        c->CategoryType = ctExpenseCategory;
        c->Name = name;
        c->GroupName = group;
        // Default colours: window text on the window background.
        c->Color = clWindowText;
        c->BackColor = clWindow;
        dlg->AddRow(std::move(c));
    }
    // Every default category exists already: the message uses the dialog's title, and the dialog
    // itself is never shown.
    if (dlg->FRows.empty()) {
        ShowMessageBox(Texts().allAdded, mb::OK | mb::ICONINFORMATION, dlg->windowTitle());
        return false;
    }
    // Columns are sized after all rows exist; the last column is stretched again so it fills the
    // remaining width.
    dlg->lvCategories->resizeColumnsToContents();
    dlg->lvCategories->horizontalHeader()->setStretchLastSection(true);
    if (dlg->exec() != QDialog::Accepted)
        return false;
    bool added = false;
    for (int row = 0; row < dlg->lvCategories->rowCount(); ++row) {
        if (dlg->lvCategories->item(row, 0)->checkState() != Qt::Checked)
            continue;
        try {
            // at() maps the row to its TCategory; FRows keeps ownership until dlg is destroyed.
            AddCategoryProc(*dlg->FRows.at(static_cast<size_t>(row)));
        } catch (const std::exception& e) {
            // What was stored so far stays; the caller reloads its lists when anything was added.
            ShowMessageBox(QString::fromUtf8(e.what()), mb::OK | mb::ICONERROR, dlg->windowTitle());
            // Rows after the failing one are not tried. If rows 0 to 2 were stored and row 3
            // throws, added is already true and the function returns true.
            break;
        }
        added = true;
    }
    return added;
}

TTextSection& InitialSetupTextSection() {
    // The lambda runs once, on the first call, and binds every string of the static struct.
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TfmInitialSetup"));
        InitialSetupTexts& t = Texts();
        section.Bind(10101, t.caption);
        section.Bind(10200, t.colCategory);
        section.Bind(10201, t.colGroup);
        section.Bind(10202, t.colType);
        section.Bind(10203, t.selectAll);
        section.Bind(10204, t.addSelected);
        section.Bind(10205, t.close);
        section.Bind(10206, t.allAdded);
        section.Bind(10207, t.expense);
        // The built-in set: the groups from 10102, then every category name after them.
        quint16 number = 10102;
        for (auto& group : t.set)
            section.Bind(number++, group.name);
        for (auto& group : t.set)
            for (QString& name : group.categories)
                section.Bind(number++, name);
        return section;
    }();
    return section;
}
