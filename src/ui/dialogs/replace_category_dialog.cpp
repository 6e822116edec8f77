/*
 * Asks which category should take over the transactions of a category that is about to be deleted.
 * ReplaceDeletingCategory uses the caller's host or a TDefaultDialogHost, points the combo at the
 * income or expense list and fills it from the data module before running the dialog modally. The
 * combo's "Add new..." row calls the host's AddCategory while the dialog is open. When that adds a
 * category, the combos are refreshed and the new key is selected; when it adds none, the selection
 * recorded as the popup opened comes back. UpdateOkButton enables Ok only for a real category
 * other than the one being deleted.
 */
#include "ui/dialogs/replace_category_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "domain/data_module.h"
#include "ui/command_runner.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/widgets/category_combo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The dialog's texts (language keys in the comments), in one place for the translator.
struct ReplaceTexts {
    QString caption = QStringLiteral("Delete Category");           // 18001
    QString toDelete = QStringLiteral("Category to delete:");      // 18002
    QString replacing = QStringLiteral("Replacing Category:");     // 18003
    QString designName = QStringLiteral("Category to be Deleted"); // 18004
    QString explanation = QStringLiteral(
        "Transactions that currently assigned to this category will be assigned to the following category:"); // 18005
    QString ok = QStringLiteral("Replace && Delete");                                                         // 18006
    QString cancel = QStringLiteral("Cancel");                                                                // 18007
    QString unknown = QStringLiteral("Unknown category #");                                                   // 18008
};
// One instance, built on first use, shared by the dialog and its text section.
ReplaceTexts& Texts() {
    static ReplaceTexts texts;
    return texts;
}

} // namespace

TfmReplaceDeletingCategory::TfmReplaceDeletingCategory(Tdm& dm, IDialogHost& host, QWidget* parent)
    : QDialog(parent), FDm(dm), FHost(host) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmReplaceDeletingCategory"), {&ReplaceCategoryTextSection()});
    const ReplaceTexts& t = Texts();
    setObjectName(QStringLiteral("TfmReplaceDeletingCategory"));
    setWindowTitle(t.caption);

    auto* laToDelete = new QLabel(t.toDelete, this);
    // A placeholder: ReplaceDeletingCategory replaces it with the category's name or the
    // unknown-category text.
    laCategoryToBeDeleted = new QLabel(t.designName, this);
    laCategoryToBeDeleted->setObjectName(QStringLiteral("laCategoryToBeDeleted"));
    QFont bold = laCategoryToBeDeleted->font();
    bold.setBold(true);
    bold.setPointSize(12);
    laCategoryToBeDeleted->setFont(bold);
    // Plain text, so markup characters in a category name are shown literally.
    laCategoryToBeDeleted->setTextFormat(Qt::PlainText);

    auto* laReplacing = new QLabel(t.replacing, this);
    auto* laExplanation = new QLabel(t.explanation, this);
    laExplanation->setWordWrap(true);

    cbCategory = new TCategoryCombo(this);
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    cbCategory->setMaxVisibleItems(12);
    cbCategory->SetRowHeight(15);
    laReplacing->setBuddy(cbCategory);

    btOk = new QPushButton(t.ok, this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(t.cancel, this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(laToDelete);
    main->addWidget(laCategoryToBeDeleted);
    main->addSpacing(8);
    main->addWidget(laReplacing);
    main->addWidget(laExplanation);
    main->addWidget(cbCategory);
    main->addStretch(1);
    main->addLayout(buttons);

    setTabOrder(cbCategory, btOk);
    setTabOrder(btOk, btCancel);

    // Remembers the selection before the user picks, so a cancelled "Add new..." can return to it.
    connect(cbCategory, &TCategoryCombo::popupAboutToShow, this,
            [this] { lastFirstItemIndex = cbCategory->currentIndex(); });
    // "Add new..." stores a category while this dialog's event loop runs: its errors are shown here, once.
    connect(cbCategory, &QComboBox::activated, this,
            [this](int index) { ui::RunCommand(FDm.Host(), [this, index] { cbCategorySelect(index); }); });
    // Rechecks Ok after every index change, including keyboard changes and changes made from code.
    connect(cbCategory, &QComboBox::currentIndexChanged, this, [this] { UpdateOkButton(); });
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fixed starting width; the height comes from the layout.
    resize(360, sizeHint().height());
}

// The list is chosen by the combo's tag; when the data module has no list for it, the combo is
// emptied. A positive newId then selects that category.
void TfmReplaceDeletingCategory::FillCategories(int newId) {
    if (const TCategoryList* list = FDm.GetCategoryList(cbCategory->Tag()))
        cbCategory->SetCategories(*list);
    else
        cbCategory->ClearItems();
    if (newId > 0)
        cbCategory->setCurrentIndex(cbCategory->IndexOfCategory(newId));
}

void TfmReplaceDeletingCategory::UpdateOkButton() {
    const int index = cbCategory->currentIndex();
    // Ok stays disabled with nothing selected, on the "Add new..." row, or on the category being
    // deleted; with catid 5, choosing key 5 disables it.
    btOk->setEnabled(index >= 0 && !cbCategory->IsAddNewRow(index) && cbCategory->CategoryIdAt(index) != categoryid);
}

// Only the "Add new..." row needs work here; ordinary rows just update Ok.
void TfmReplaceDeletingCategory::cbCategorySelect(int index) {
    if (cbCategory->IsAddNewRow(index)) {
        const int key = FHost.AddCategory(cbCategory->Tag());
        if (key <= 0) {
            // A key <= 0 means nothing was added; the earlier index is restored if it still
            // exists, otherwise nothing is selected.
            cbCategory->setCurrentIndex(lastFirstItemIndex < cbCategory->count() ? lastFirstItemIndex : -1);
        } else {
            // Refreshes the host's own combos first, then refills this combo and selects the new
            // key.
            FHost.RefreshAllCombos(nullptr, 0);
            FillCategories(key);
        }
    }
    UpdateOkButton();
}

bool TfmReplaceDeletingCategory::ReplaceDeletingCategory(Tdm& dm, int catid, int& newcatid, IDialogHost* host,
                                                         QWidget* parent) {
    // Declared before dlg, so the default host is destroyed after the dialog that holds a
    // reference to it.
    std::unique_ptr<TDefaultDialogHost> defaultHost;
    if (!host) {
        defaultHost = std::make_unique<TDefaultDialogHost>(dm, parent);
        host = defaultHost.get();
    }
    auto dlg = std::make_unique<TfmReplaceDeletingCategory>(dm, *host, parent);
    dlg->categoryid = catid;
    dlg->Category = dm.GetCategoryById(0, catid);
    // Categories of an odd stored type are listed with the expense categories, so they are offered there.
    dlg->cbCategory->SetTag(dlg->Category && dlg->Category->CategoryType == ctIncomeCategory ? ctIncomeCategory
                                                                                             : ctExpenseCategory);
    dlg->FillCategories(0);
    // A missing category is named by its key, e.g. "Unknown category #42" for catid 42.
    dlg->laCategoryToBeDeleted->setText(dlg->Category ? dlg->Category->Name : Texts().unknown + QString::number(catid));
    if (dlg->cbCategory->count() > 0)
        dlg->cbCategory->setCurrentIndex(0);
    // Sets Ok explicitly, since no index-change signal fires when the list is empty or the index
    // stays unchanged.
    dlg->UpdateOkButton();

    if (dlg->exec() != QDialog::Accepted)
        return false;
    const int index = dlg->cbCategory->currentIndex();
    // Accepting with no category or with the "Add new..." row selected is treated as no choice.
    if (index < 0 || dlg->cbCategory->IsAddNewRow(index))
        return false;
    newcatid = dlg->cbCategory->CategoryIdAt(index);
    // Choosing the category being deleted counts as no choice.
    return newcatid != catid;
}

TTextSection& ReplaceCategoryTextSection() {
    // The lambda runs once, on the first call, binding each text to its language number.
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TfmReplaceDeletingCategory"));
        ReplaceTexts& t = Texts();
        section.Bind(18001, t.caption);
        section.Bind(18002, t.toDelete);
        section.Bind(18003, t.replacing);
        section.Bind(18004, t.designName);
        section.Bind(18005, t.explanation);
        section.Bind(18006, t.ok);
        section.Bind(18007, t.cancel);
        section.Bind(18008, t.unknown);
        return section;
    }();
    return section;
}
