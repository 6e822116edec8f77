/*
 * Manages the list of known budget files held by Tdm, in a two-column table of alias and file
 * name. The table row index equals the index in FDm.BudgetFiles(), and SelectedBudgetFile depends
 * on that. FillList rebuilds the table after each add, edit or remove and then resyncs the
 * "default" checkbox, which always reflects the selected row. Opening a file checks that it exists
 * on disk, stores the entry in FChosen and accepts the dialog. GetBudgetFile returns that pointer
 * after exec.
 */
#include "ui/dialogs/budget_file_manager_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "app/user_prompt.h"
#include "domain/data_module.h"
#include "ui/window_texts.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Keys into the text table below, numbered from 1.
enum {
    txCaption = 1,
    txFiles,
    txAlias,
    txFileName,
    txAdd,
    txEdit,
    txRemove,
    txOpen,
    txDefault,
    txDeleteFile,
    txLocked,
    txMissing,
};

TWindowTexts& Texts() {
    // Static table shared by the dialog and BudgetFileManagerTextSection.
    static TWindowTexts texts{
        {txCaption, QStringLiteral("Database File Manager")},
        {txFiles, QStringLiteral("Database files:")},
        {txAlias, QStringLiteral("Alias")},
        {txFileName, QStringLiteral("File Name")},
        {txAdd, QStringLiteral("Add")},
        {txEdit, QStringLiteral("Edit")},
        {txRemove, QStringLiteral("Remove")},
        {txOpen, QStringLiteral("Open selected")},
        {txDefault, QStringLiteral("Mark selected as default")},
        {txDeleteFile, QStringLiteral("Would you like also delete the budget file")},
        {txLocked, QStringLiteral("The file %s is locked and cannot be deleted right now.")},
        {txMissing, QStringLiteral("Selected budget file is missing. Please click the Edit button to locate it")},
    };
    return texts;
}

// Messages keep the classic %s placeholder so that translated texts stay interchangeable.
QString FillIn(QString text, const QString& value) {
    // The text is taken by value, so the table itself is not altered. Every "%s" is replaced; for
    // example "The file %s is locked…" with "a.db" becomes "The file a.db is locked…".
    return text.replace(QStringLiteral("%s"), value);
}

// Initial column widths. The table's minimum width is 150 + 220 + 24 = 394 pixels.
enum { kAliasWidth = 150, kFileNameWidth = 220 };

} // namespace

TfmBudgetFileManager::TfmBudgetFileManager(Tdm& dm, QWidget* parent) : QDialog(parent), FDm(dm) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmBudgetFileManager"), {&BudgetFileManagerTextSection()});
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("fmBudgetFileManager"));
    setWindowTitle(tx[txCaption]);
    setModal(true);

    auto* laFiles = new QLabel(tx[txFiles], this);
    laFiles->setObjectName(QStringLiteral("laFiles"));

    // Starts with no rows; FillList sizes and fills it.
    lvFiles = new QTableWidget(0, 2, this);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    lvFiles->setHorizontalHeaderLabels({tx[txAlias], tx[txFileName]});
    lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are selected whole and only one at a time, so the first selected range gives the one
    // chosen row.
    lvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFiles->setShowGrid(true);
    lvFiles->setWordWrap(false);
    lvFiles->setTextElideMode(Qt::ElideMiddle);
    lvFiles->verticalHeader()->hide();
    lvFiles->horizontalHeader()->setHighlightSections(false);
    lvFiles->horizontalHeader()->setMinimumSectionSize(100);
    lvFiles->horizontalHeader()->setStretchLastSection(true);
    lvFiles->setColumnWidth(0, kAliasWidth);
    lvFiles->setColumnWidth(1, kFileNameWidth);
    // Room for both initial columns plus 24 pixels, and at least 180 pixels high.
    lvFiles->setMinimumSize(kAliasWidth + kFileNameWidth + 24, 180);
    laFiles->setBuddy(lvFiles);

    btAdd = new QPushButton(tx[txAdd], this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btEdit = new QPushButton(tx[txEdit], this);
    btEdit->setObjectName(QStringLiteral("btEdit"));
    btRemove = new QPushButton(tx[txRemove], this);
    btRemove->setObjectName(QStringLiteral("btRemove"));
    btOpen = new QPushButton(tx[txOpen], this);
    btOpen->setObjectName(QStringLiteral("btOpen"));
    // Enter opens the selected file.
    btOpen->setDefault(true);
    ckDefault = new QCheckBox(tx[txDefault], this);
    ckDefault->setObjectName(QStringLiteral("ckDefault"));

    auto* side = new QVBoxLayout;
    side->addWidget(btAdd);
    side->addWidget(btEdit);
    side->addWidget(btRemove);
    side->addStretch();
    side->addWidget(btOpen);

    auto* listAndButtons = new QHBoxLayout;
    listAndButtons->addWidget(lvFiles, 1);
    listAndButtons->addLayout(side);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(laFiles);
    layout->addLayout(listAndButtons, 1);
    layout->addWidget(ckDefault);

    // Each selection change recomputes the checkbox.
    connect(lvFiles, &QTableWidget::itemSelectionChanged, this, &TfmBudgetFileManager::UpdateDefaultCheckBox);
    // Double-clicking a row opens it; the row and column arguments of the signal are dropped by
    // Qt.
    connect(lvFiles, &QTableWidget::cellDoubleClicked, this, &TfmBudgetFileManager::btOpenClick);
    // clicked() fires only for the user's own toggling, never for setChecked from the list update.
    connect(ckDefault, &QCheckBox::clicked, this, &TfmBudgetFileManager::ckDefaultClick);
    connect(btAdd, &QPushButton::clicked, this, &TfmBudgetFileManager::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &TfmBudgetFileManager::btEditClick);
    connect(btRemove, &QPushButton::clicked, this, &TfmBudgetFileManager::btRemoveClick);
    connect(btOpen, &QPushButton::clicked, this, &TfmBudgetFileManager::btOpenClick);

    setTabOrder(lvFiles, btAdd);
    setTabOrder(btAdd, btEdit);
    setTabOrder(btEdit, btRemove);
    setTabOrder(btRemove, btOpen);
    setTabOrder(btOpen, ckDefault);

    // Filled last, once the widgets exist, so the checkbox can be set for the first row.
    FillList();
    lvFiles->setFocus();
}

void TfmBudgetFileManager::FillList() {
    // Blocks itemSelectionChanged during the rebuild, so UpdateDefaultCheckBox runs once at the
    // end rather than for each intermediate selection.
    const QSignalBlocker block(lvFiles);
    lvFiles->clearContents();
    // Row i holds BudgetFiles()[i].
    lvFiles->setRowCount(static_cast<int>(FDm.BudgetFiles().size()));
    int row = 0;
    for (const auto& entry : FDm.BudgetFiles()) {
        auto* alias = new QTableWidgetItem(entry->Alias);
        auto* file = new QTableWidgetItem(entry->FileName);
        file->setToolTip(entry->FileName);
        lvFiles->setItem(row, 0, alias);
        lvFiles->setItem(row, 1, file);
        ++row;
    }
    // Every rebuild reselects row 0, so after an add, edit or remove the first file is selected
    // again.
    if (lvFiles->rowCount() > 0)
        lvFiles->selectRow(0);
    else
        lvFiles->clearSelection();
    UpdateDefaultCheckBox();
}

// Returns the entry owned by FDm for the selected row, or nullptr when nothing is selected.
TBudgetFile* TfmBudgetFileManager::SelectedBudgetFile() const {
    const QList<QTableWidgetSelectionRange> ranges = lvFiles->selectedRanges();
    if (ranges.isEmpty())
        return nullptr;
    const int row = ranges.constFirst().topRow();
    // Guards against a row the model list does not have.
    if (row < 0 || row >= static_cast<int>(FDm.BudgetFiles().size()))
        return nullptr;
    return FDm.BudgetFiles()[static_cast<size_t>(row)].get();
}

// With no files the checkbox is cleared and disabled. Otherwise it is ticked exactly when the
// selected entry is the default. Signals are blocked so setChecked does not feed back.
void TfmBudgetFileManager::UpdateDefaultCheckBox() {
    const QSignalBlocker block(ckDefault);
    if (FDm.BudgetFiles().empty()) {
        ckDefault->setChecked(false);
        ckDefault->setEnabled(false);
        return;
    }
    ckDefault->setEnabled(true);
    const TBudgetFile* selected = SelectedBudgetFile();
    ckDefault->setChecked(selected && FDm.IsBudgetFileDefault(selected));
}

// Ticking makes the selected entry the default; unticking clears the default altogether. The
// checkbox is then re-read from the model.
void TfmBudgetFileManager::ckDefaultClick(bool checked) {
    const TBudgetFile* selected = SelectedBudgetFile();
    FDm.SetDefaultBudgetFileName(checked && selected ? selected : nullptr);
    UpdateDefaultCheckBox();
}

// The new entry lives only in this unique_ptr until it is appended, so any early return frees it.
void TfmBudgetFileManager::btAddClick() {
    auto entry = std::make_unique<TBudgetFile>();
    if (!FDm.AskForDatabase(*entry, 2))
        return;
    // An entry without a file name, or whose file does not exist, is dropped without a message.
    if (entry->FileName.isEmpty() || !QFileInfo::exists(entry->FileName))
        return;
    // Ownership passes to FDm; the list is then rebuilt and saved.
    FDm.AppendBudgetFile(std::move(entry));
    FillList();
    FDm.SaveBudgetFiles();
}

// Edits the entry in place. The list is saved and rebuilt only when AskForDatabase reports
// success.
void TfmBudgetFileManager::btEditClick() {
    TBudgetFile* selected = SelectedBudgetFile();
    if (!selected)
        return;
    if (FDm.AskForDatabase(*selected, 3)) {
        FDm.SaveBudgetFiles();
        FillList();
    }
}

// Removes the selected entry from the list and can also delete its file.
void TfmBudgetFileManager::btRemoveClick() {
    TBudgetFile* selected = SelectedBudgetFile();
    if (!selected)
        return;
    const TWindowTexts& tx = Texts();
    // The file must be closed before it can be deleted.
    if (selected == FDm.CurrentBudgetFile()) {
        FDm.DBConnectionClose();
        FDm.SetCurrentBudgetFile(nullptr);
    }
    // The name is copied into a local before the entry is removed.
    const QString fileName = selected->FileName;
    // The error message is shown only when the file exists, the user answers Yes, and
    // QFile::remove fails. Answering No keeps the file, but the entry is still removed from the
    // list.
    if (QFileInfo::exists(fileName) &&
        ShowMessageBox(tx[txDeleteFile], mb::YESNO | mb::ICONQUESTION) == idbutton::YES && !QFile::remove(fileName))
        ShowMessageBox(FillIn(tx[txLocked], fileName), mb::ICONERROR);
    // The checkbox still shows the selected entry's status, so a ticked box means this entry is
    // the default and the default is cleared.
    if (ckDefault->isChecked())
        FDm.SetDefaultBudgetFileName(nullptr);
    FDm.RemoveBudgetFile(selected);
    FDm.SaveBudgetFiles();
    FillList();
}

// Opens the selected entry.
void TfmBudgetFileManager::btOpenClick() {
    TBudgetFile* selected = SelectedBudgetFile();
    if (!selected)
        return;
    // isFile is false both for a missing path and for a directory.
    if (!QFileInfo(selected->FileName).isFile()) {
        ShowMessageBox(Texts()[txMissing], mb::ICONERROR);
        return;
    }
    // Read by GetBudgetFile after exec returns.
    FChosen = selected;
    accept();
}

// The dialog is destroyed on return. The returned pointer belongs to dm's list, not to the dialog.
TBudgetFile* TfmBudgetFileManager::GetBudgetFile(Tdm& dm, TBudgetFile* /*aBudgetFile*/, QWidget* parent) {
    auto fm = std::make_unique<TfmBudgetFileManager>(dm, parent);
    if (fm->exec() != QDialog::Accepted)
        return nullptr;
    return fm->FChosen;
}

TTextSection& BudgetFileManagerTextSection() {
    // Built once, under the window name that the constructor registers.
    static TTextSection section = MakeTextSection(QStringLiteral("TfmBudgetFileManager"), Texts(), 13000);
    return section;
}
