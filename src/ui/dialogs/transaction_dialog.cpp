/*
 * Builds the dialog that enters or changes one transaction: type options, date, category combo,
 * notes and amount. EditTransaction moves a TTransaction into these controls and, on Save, back
 * out through the data module. Clicking a type option refills the category combo from the data
 * module's list for that option's tag, and each list keeps the row it last had. Choosing the
 * combo's "add new" row asks the host for a new category and then selects it. Save lets the host
 * confirm the amount before the dialog accepts.
 */
#include "ui/dialogs/transaction_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "domain/data_module.h"
#include "ui/command_runner.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/widgets/amount_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/date_edit.h"
#include "ui/widgets/decoration_square.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <QLocale>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>
#include <memory>

namespace {

// The dialog's texts (language keys in the comments), in one place for the translator.
struct TransactionTexts {
    QString caption = QStringLiteral("Transaction"); // 28001
    QString date = QStringLiteral("&Date:");         // 28002
    QString category = QStringLiteral("&Category:"); // 28003
    QString amount = QStringLiteral("&Amount:");     // 28004
    QString notes = QStringLiteral("&Notes:");       // 28005
    QString save = QStringLiteral("&Save");          // 28006
    QString cancel = QStringLiteral("Cancel");       // 28007
    QString expense = QStringLiteral("&Expense");    // 28008
    QString income = QStringLiteral("&Income");      // 28009
    QString refund = QStringLiteral("&Refund");      // 28010
    // The zero-amount question belongs to the main window's texts (29118, 29100).
    QString amountNotSet = QStringLiteral("The transaction amount was not set. Continue?");
    QString newTransaction = QStringLiteral("New Transaction");
};
// TransactionTextSection binds these same fields, so the constructor shows whatever language is
// loaded into them.
TransactionTexts& Texts() {
    static TransactionTexts texts;
    return texts;
}

// The option button's tag: the category list it shows (refund books against expense categories).
constexpr int kTagOutFlow = 1;
// Tags index lastItemIndex, whose four slots cover tags 1 to 3.
constexpr int kTagInFlow = 2;
constexpr int kTagRefund = 1;

} // namespace

TfmTransaction::TfmTransaction(Tdm& dm, IDialogHost& host, QWidget* parent) : QDialog(parent), FDm(dm), FHost(host) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmTransaction"),
                    {&TransactionTextSection(), &CalculatorTextSection(), &dm.TextSection()});
    const TransactionTexts& t = Texts();
    setObjectName(QStringLiteral("TfmTransaction"));
    setWindowTitle(t.caption);

    rbOutFlow = new QRadioButton(t.expense, this);
    rbOutFlow->setObjectName(QStringLiteral("rbOutFlow"));
    rbInFlow = new QRadioButton(t.income, this);
    rbInFlow->setObjectName(QStringLiteral("rbInFlow"));
    rbRefund = new QRadioButton(t.refund, this);
    rbRefund->setObjectName(QStringLiteral("rbRefund"));
    auto* types = new QButtonGroup(this);
    types->addButton(rbOutFlow);
    types->addButton(rbInFlow);
    types->addButton(rbRefund);

    // The date starts on today; EditTransaction then replaces it with the transaction's date.
    edDate = new TDateEdit(QDate::currentDate(), this);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setCalendarPopup(true);
    // The display format follows the system locale's short date format.
    edDate->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));

    cbCategory = new TCategoryCombo(this);
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    cbCategory->setMaxVisibleItems(10);
    cbCategory->SetRowHeight(14);

    edNotes = new QPlainTextEdit(this);
    edNotes->setObjectName(QStringLiteral("edNotes"));
    // Tab leaves the notes instead of inserting a tab character, so the tab order set below keeps
    // working.
    edNotes->setTabChangesFocus(true);
    edNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The field is four text lines high plus 10 pixels. The scroll bar is always shown so the
    // field's width stays the same once the text grows past four lines.
    edNotes->setFixedHeight(edNotes->fontMetrics().lineSpacing() * 4 + 10);

    edAmount = new TAmountEdit(this);
    edAmount->setObjectName(QStringLiteral("edAmount"));

    btSave = new QPushButton(t.save, this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setDefault(true);
    btCancel = new QPushButton(t.cancel, this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    // Layout.
    auto* typeRow = new QHBoxLayout;
    // The small lime square left of the type options: a decoration the dialog has always had.
    typeRow->addWidget(new TDecorationSquare(QColor(0x40, 0xA0, 0x40), QColor(0x00, 0xFF, 0x00), this));
    typeRow->addSpacing(6);
    typeRow->addWidget(rbOutFlow);
    typeRow->addWidget(rbInFlow);
    typeRow->addWidget(rbRefund);
    typeRow->addStretch(1);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // Each label is the buddy of its field, so the ampersand mnemonics in the captions move focus
    // to the field.
    auto addRow = [this, form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow(t.date, edDate);
    addRow(t.category, cbCategory);
    addRow(t.notes, edNotes);
    addRow(t.amount, edAmount);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btSave);
    buttons->addWidget(btCancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(typeRow);
    main->addSpacing(4);
    main->addLayout(form);
    main->addSpacing(8);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
    cbCategory->setMinimumWidth(220);

    setTabOrder(rbOutFlow, rbInFlow);
    setTabOrder(rbInFlow, rbRefund);
    setTabOrder(rbRefund, edDate);
    setTabOrder(edDate, cbCategory);
    setTabOrder(cbCategory, edNotes);
    setTabOrder(edNotes, edAmount);
    setTabOrder(edAmount, btSave);
    setTabOrder(btSave, btCancel);

    // clicked fires only on user interaction, not on setChecked. That is why rbClicked calls
    // rbOutFlowClick itself.
    connect(rbOutFlow, &QRadioButton::clicked, this, [this] { rbOutFlowClick(kTagOutFlow); });
    connect(rbInFlow, &QRadioButton::clicked, this, [this] { rbOutFlowClick(kTagInFlow); });
    connect(rbRefund, &QRadioButton::clicked, this, [this] { rbOutFlowClick(kTagRefund); });
    // The row that was current before the popup opened is recorded, so a cancelled "add new" can
    // go back to it.
    connect(cbCategory, &TCategoryCombo::popupAboutToShow, this,
            [this] { lastFirstItemIndex = cbCategory->currentIndex(); });
    // "Add new..." stores a category while this dialog's event loop runs: its errors are shown here, once.
    connect(cbCategory, &QComboBox::activated, this,
            [this](int index) { ui::RunCommand(FDm.Host(), [this, index] { cbCategorySelect(index); }); });
    connect(edNotes, &QPlainTextEdit::textChanged, this, [this] { LimitNotes(); });
    connect(edAmount, &QLineEdit::returnPressed, this, [this] { edAmountEnter(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // This only checks the option. No clicked signal fires, so the combo stays unfilled until
    // rbClicked runs, as it does in EditTransaction.
    rbOutFlow->setChecked(true);
}

// If no option is checked, the type falls back to expense.
int TfmTransaction::SelectedType() const {
    if (rbInFlow->isChecked())
        return ttIncome;
    if (rbRefund->isChecked())
        return ttRefund;
    return ttExpense;
}

void TfmTransaction::rbClicked(QRadioButton* rb) {
    rb->setChecked(true);
    // Refund maps to the expense tag, so it shows the expense list.
    rbOutFlowClick(rb == rbInFlow ? kTagInFlow : (rb == rbRefund ? kTagRefund : kTagOutFlow));
}

void TfmTransaction::FillCategories(int tag) {
    // The tag is stored on the combo first, so cbCategorySelect can refill the same list through
    // Tag(). When the data module returns no list, the combo is emptied.
    cbCategory->SetTag(tag);
    if (const TCategoryList* list = FDm.GetCategoryList(tag))
        cbCategory->SetCategories(*list);
    else
        cbCategory->ClearItems();
}

// Example: on the first call lastItemType is 0, so nothing is saved and a is 0. Later, with
// expense on row 5, clicking income stores 5 in slot 1, fills list 2 and reads slot 2, which is -1
// and becomes 0. Clicking expense again restores row 5.
void TfmTransaction::rbOutFlowClick(int tag) {
    // Each list gets back the selection it had when the user left it; a list shown for the first
    // time starts on "Unknown". Expense and refund share the expense list and its selection.
    if (lastItemType >= 1)
        lastItemIndex[static_cast<size_t>(lastItemType)] = cbCategory->currentIndex();
    FillCategories(tag);
    int a = lastItemType >= 1 ? lastItemIndex[static_cast<size_t>(tag)] : 0;
    lastItemType = tag;
    if (a < 0)
        a = 0;
    // The remembered row is applied only when the refilled combo has no current row, and only when
    // the row exists in the new list.
    if (a < cbCategory->count() && cbCategory->currentIndex() < 0)
        cbCategory->setCurrentIndex(a);
}

void TfmTransaction::cbCategorySelect(int index) {
    // Ordinary rows need no handling here; EditTransaction reads the row after Save.
    if (!cbCategory->IsAddNewRow(index))
        return;
    const int key = FHost.AddCategory(SelectedType());
    // A key of 0 or less means no category was added. The combo goes back to its row from before
    // the popup, or to no row when that row is gone.
    if (key <= 0) {
        cbCategory->setCurrentIndex(lastFirstItemIndex < cbCategory->count() ? lastFirstItemIndex : -1);
        return;
    }
    // The host's other combos are reloaded first. Then this list is refilled with its own tag so
    // the new category appears in it.
    FHost.RefreshAllCombos(nullptr, 0);
    FillCategories(cbCategory->Tag());
    int pos = cbCategory->IndexOfCategory(key);
    // When the new key is not in this list, the row from before the popup is kept, or the first
    // row when that row is invalid.
    if (pos < 0)
        pos = (lastFirstItemIndex >= 0 && lastFirstItemIndex < cbCategory->count()) ? lastFirstItemIndex : 0;
    if (pos < cbCategory->count())
        cbCategory->setCurrentIndex(pos);
}

void TfmTransaction::btSaveClick() {
    const TransactionTexts& t = Texts();
    // The host decides, showing this dialog's question and title. Only its approval accepts the
    // dialog.
    if (FHost.ConfirmAmount(edAmount->Value(), t.amountNotSet, t.newTransaction))
        accept();
}

void TfmTransaction::edAmountEnter() {
    // click() runs btSaveClick. If the host refused the amount, the dialog is still open and not
    // accepted, and focus moves to the category.
    btSave->click();
    if (isVisible() && result() != QDialog::Accepted)
        cbCategory->setFocus();
}

// Example: the limit is 198. Pasting at cursor position 150 gives 200 characters, so excess is 2
// and cut is 148. Characters 148 and 149, the last two inserted, are removed, and the cursor is
// put at 148. When pos is less than excess, the cut starts at 0.
void TfmTransaction::LimitNotes() {
    const QString text = edNotes->toPlainText();
    if (text.size() <= kMaxNotesLength)
        return;
    // Typed or pasted text beyond the limit is dropped where it was inserted.
    QTextCursor cursor = edNotes->textCursor();
    const int pos = cursor.position();
    const int excess = static_cast<int>(text.size()) - kMaxNotesLength;
    const int cut = std::max(0, pos - excess);
    QString kept = text;
    kept.remove(cut, excess);
    // Blocking the signals stops setPlainText from emitting textChanged and calling LimitNotes
    // again. The block lifts when the function returns.
    QSignalBlocker block(edNotes);
    edNotes->setPlainText(kept);
    cursor = edNotes->textCursor();
    cursor.setPosition(cut);
    edNotes->setTextCursor(cursor);
}

bool TfmTransaction::EditTransaction(Tdm& dm, TTransaction& T, IDialogHost* host, QWidget* parent) {
    // defaultHost is declared before dlg, so it is destroyed after the dialog that holds a
    // reference to it.
    std::unique_ptr<TDefaultDialogHost> defaultHost;
    if (!host) {
        defaultHost = std::make_unique<TDefaultDialogHost>(dm, parent);
        host = defaultHost.get();
    }
    auto dlg = std::make_unique<TfmTransaction>(dm, *host, parent);
    // An invalid date, or one outside the edit's range, is replaced by today rather than clamped.
    if (T.Date.isValid() && T.Date >= dlg->edDate->minimumDate() && T.Date <= dlg->edDate->maximumDate())
        dlg->edDate->setDate(T.Date);
    else
        dlg->edDate->setDate(QDate::currentDate());
    // This may change T's type before it is read below; it is the normalisation the header says
    // can happen even on cancel.
    dm.FixTransactionType(T);
    if (T.TransactionType == ttIncome)
        dlg->rbClicked(dlg->rbInFlow);
    else if (T.TransactionType == ttRefund)
        dlg->rbClicked(dlg->rbRefund);
    else
        dlg->rbClicked(dlg->rbOutFlow);
    dlg->cbCategory->setCurrentIndex(dm.GetCategoryIndex(T.TransactionType, T.Category));
    // Income and refund show AmountIn, and expense shows AmountOut.
    dlg->edAmount->SetValue((T.TransactionType == ttIncome || T.TransactionType == ttRefund) ? T.AmountIn
                                                                                             : T.AmountOut);
    dlg->edNotes->setPlainText(T.Notes);

    if (dlg->exec() != QDialog::Accepted)
        return false;
    // The combo's row index is passed, not a category key, together with the type the user
    // selected.
    dm.AssignTransaction(T, dlg->edDate->date(), dlg->SelectedType(), dlg->cbCategory->currentIndex(),
                         dlg->edAmount->Value(), dlg->edNotes->toPlainText());
    return true;
}

TTextSection& TransactionTextSection() {
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TfmTransaction"));
        TransactionTexts& t = Texts();
        section.Bind(28001, t.caption);
        section.Bind(28002, t.date);
        section.Bind(28003, t.category);
        section.Bind(28004, t.amount);
        section.Bind(28005, t.notes);
        section.Bind(28006, t.save);
        section.Bind(28007, t.cancel);
        section.Bind(28008, t.expense);
        section.Bind(28009, t.income);
        section.Bind(28010, t.refund);
        section.Bind(28011, t.amountNotSet);
        section.Bind(28012, t.newTransaction);
        return section;
    }();
    return section;
}
