/*
 * Builds the recurring-transaction editor and moves one TSchedule record through it. EditSchedule
 * copies the record into the controls, runs the dialog modally and, after either save button,
 * hands the control values to Tdm::AssignSchedule. The two type buttons switch the category list
 * through rbOutFlowClick, which remembers a separate selection for each list. Every date change
 * and the end-date box re-run UpdateProcessButton, which decides which save button is enabled and
 * which is the default. Category additions and the zero-amount question go through the
 * IDialogHost, so the dialog itself stores no data.
 */
#include "ui/dialogs/schedule_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "domain/data_module.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/widgets/amount_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/date_edit.h"
#include "ui/widgets/decoration_square.h"
#include "ui/window_texts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Keys of the dialog's texts. Texts() pairs each key with its English default, and the same table
// feeds ScheduleTextSection.
enum : int {
    txCaption = 27001,
    txStartDate = 27002,
    txCategory = 27003,
    txAmount = 27004,
    txNotes = 27005,
    txSchedule = 27006,
    txEndDate = 27007,
    txNoEndDate = 27008,
    txToday = 27009,
    txSave = 27010,
    txCancel = 27011,
    txExpense = 27012,
    txIncome = 27013,
    txHold = 27014,
    txProcessHint = 27015,
    txSaveAndProcess = 27016,
    txZeroCaption = 27017,
    txZeroAmount = 27018,
};

// Built once on the first call and shared by the constructor, Save and ScheduleTextSection, so all
// of them read the same entries.
TWindowTexts& Texts() {
    static TWindowTexts texts{
        {txCaption, QStringLiteral("Recurring Transaction")},
        {txStartDate, QStringLiteral("Start &Date:")},
        {txCategory, QStringLiteral("&Category:")},
        {txAmount, QStringLiteral("&Amount:")},
        {txNotes, QStringLiteral("&Notes:")},
        {txSchedule, QStringLiteral("Sched&ule:")},
        {txEndDate, QStringLiteral("End Date:")},
        {txNoEndDate, QStringLiteral("no end date")},
        {txToday, QStringLiteral("Today")},
        {txSave, QStringLiteral("&Save")},
        {txCancel, QStringLiteral("Cancel")},
        {txExpense, QStringLiteral("&Expense")},
        {txIncome, QStringLiteral("&Income")},
        {txHold, QStringLiteral("Hold until confirmed")},
        {txProcessHint, QStringLiteral("Enabled for schedules until today")},
        {txSaveAndProcess, QStringLiteral("Save && &Process")},
        {txZeroCaption, QStringLiteral("Recurring Transaction")},
        {txZeroAmount, QStringLiteral("The recurring amount was not set. Continue?")},
    };
    return texts;
}

// List codes passed to FillCategories and used as indexes into lastItemIndex, whose three slots
// leave slot 0 unused.
constexpr int kTagOutFlow = 1;
constexpr int kTagInFlow = 2;
// Schedule id that EditSchedule falls back to when the record's id maps to no entry of the combo.
constexpr int kMonthlyCode = 4;

} // namespace

TfmSchedule::TfmSchedule(Tdm& dm, IDialogHost& host, QWidget* parent) : QDialog(parent), FDm(dm), FHost(host) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmSchedule"),
                    {&ScheduleTextSection(), &CalculatorTextSection(), &dm.TextSection()});
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("TfmSchedule"));
    setWindowTitle(tx[txCaption]);

    rbOutFlow = new QRadioButton(tx[txExpense], this);
    rbOutFlow->setObjectName(QStringLiteral("rbOutFlow"));
    rbInFlow = new QRadioButton(tx[txIncome], this);
    rbInFlow->setObjectName(QStringLiteral("rbInFlow"));
    auto* types = new QButtonGroup(this);
    types->addButton(rbOutFlow);
    types->addButton(rbInFlow);

    // Both date edits take the locale's short date format, so the two show dates the same way.
    const QString dateFormat = QLocale().dateFormat(QLocale::ShortFormat);
    // Both dates start on Tdm's today; EditSchedule overwrites them with the record's dates.
    edDate = new TDateEdit(FDm.Today(), this);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setCalendarPopup(true);
    edDate->setDisplayFormat(dateFormat);
    btToday = new QToolButton(this);
    btToday->setObjectName(QStringLiteral("btToday"));
    btToday->setText(tx[txToday]);
    btToday->setAutoRaise(true);

    ckEndDate = new QCheckBox(this);
    ckEndDate->setObjectName(QStringLiteral("ckEndDate"));
    edDateEnd = new TDateEdit(FDm.Today(), this);
    edDateEnd->setObjectName(QStringLiteral("edDateEnd"));
    edDateEnd->setCalendarPopup(true);
    edDateEnd->setDisplayFormat(dateFormat);
    laNoEndDate = new QLabel(tx[txNoEndDate], this);
    laNoEndDate->setObjectName(QStringLiteral("laNoEndDate"));
    laNoEndDate->setEnabled(false);
    // The end date and its "no end date" stand-in share one place, so the dialog keeps its size.
    auto* endStack = new QStackedWidget(this);
    endStack->addWidget(laNoEndDate);
    endStack->addWidget(edDateEnd);

    cbScheduleType = new QComboBox(this);
    cbScheduleType->setObjectName(QStringLiteral("cbScheduleType"));
    cbScheduleType->setMaxVisibleItems(12);
    // The combo holds exactly 15 entries in Tdm's index order. Its current index, not a schedule
    // id, is what EditSchedule passes to AssignSchedule.
    for (int i = 0; i < 15; ++i)
        cbScheduleType->addItem(FDm.GetScheduleNameByIndex(i));

    cbCategory = new TCategoryCombo(this);
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    cbCategory->setMaxVisibleItems(10);
    cbCategory->SetRowHeight(14);

    edNotes = new QPlainTextEdit(this);
    edNotes->setObjectName(QStringLiteral("edNotes"));
    edNotes->setTabChangesFocus(true);
    edNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Four text lines plus 10 pixels of frame; with a line spacing of 16 pixels the box is 74
    // pixels high.
    edNotes->setFixedHeight(edNotes->fontMetrics().lineSpacing() * 4 + 10);

    edAmount = new TAmountEdit(this);
    edAmount->setObjectName(QStringLiteral("edAmount"));

    ckScheduleHold = new QCheckBox(tx[txHold], this);
    ckScheduleHold->setObjectName(QStringLiteral("ckScheduleHold"));

    btSaveAndProcess = new QPushButton(tx[txSaveAndProcess], this);
    btSaveAndProcess->setObjectName(QStringLiteral("btSaveAndProcess"));
    btSaveAndProcess->setToolTip(tx[txProcessHint]);
    btSave = new QPushButton(tx[txSave], this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btCancel = new QPushButton(tx[txCancel], this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* typeRow = new QHBoxLayout;
    // The small aqua square beside the type options.
    typeRow->addWidget(new TDecorationSquare(QColor(0x00, 0x80, 0x80), QColor(0x00, 0xFF, 0xFF), this));
    typeRow->addSpacing(6);
    typeRow->addWidget(rbOutFlow);
    typeRow->addWidget(rbInFlow);
    typeRow->addStretch(1);

    auto* startRow = new QHBoxLayout;
    startRow->addWidget(edDate, 1);
    startRow->addWidget(btToday);
    auto* endRow = new QHBoxLayout;
    endRow->addWidget(ckEndDate);
    endRow->addWidget(endStack, 1);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // field is either a layout (the two date rows) or the widget itself. The buddy is what the
    // label's & shortcut focuses, and for the end-date row that is the check box.
    auto addRow = [this, form](const QString& caption, QWidget* buddy, auto field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(buddy);
        form->addRow(label, field);
    };
    addRow(tx[txStartDate], edDate, startRow);
    addRow(tx[txEndDate], ckEndDate, endRow);
    addRow(tx[txSchedule], cbScheduleType, cbScheduleType);
    addRow(tx[txCategory], cbCategory, cbCategory);
    addRow(tx[txNotes], edNotes, edNotes);
    addRow(tx[txAmount], edAmount, edAmount);
    // The hold box sits in the field column with an empty label, so it lines up with the controls
    // above it.
    form->addRow(QString(), ckScheduleHold);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btSaveAndProcess);
    buttons->addWidget(btSave);
    buttons->addWidget(btCancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(typeRow);
    main->addSpacing(4);
    main->addLayout(form);
    main->addSpacing(8);
    main->addLayout(buttons);
    // The dialog takes exactly its layout's size and cannot be resized; together with endStack
    // this keeps it from changing size when the end date is ticked.
    main->setSizeConstraint(QLayout::SetFixedSize);
    cbCategory->setMinimumWidth(220);

    // edDateEnd stays in the chain while the stack hides it; Qt skips hidden widgets when it moves
    // focus.
    setTabOrder(rbOutFlow, rbInFlow);
    setTabOrder(rbInFlow, edDate);
    setTabOrder(edDate, btToday);
    setTabOrder(btToday, ckEndDate);
    setTabOrder(ckEndDate, edDateEnd);
    setTabOrder(edDateEnd, cbScheduleType);
    setTabOrder(cbScheduleType, cbCategory);
    setTabOrder(cbCategory, edNotes);
    setTabOrder(edNotes, edAmount);
    setTabOrder(edAmount, ckScheduleHold);
    setTabOrder(ckScheduleHold, btSaveAndProcess);
    setTabOrder(btSaveAndProcess, btSave);
    setTabOrder(btSave, btCancel);

    // clicked fires only on user action, so checking a button from code does not refill the list;
    // rbClicked does that explicitly.
    connect(rbOutFlow, &QRadioButton::clicked, this, [this] { rbOutFlowClick(kTagOutFlow); });
    connect(rbInFlow, &QRadioButton::clicked, this, [this] { rbOutFlowClick(kTagInFlow); });
    // Remembers the selection before the list opens, so cbCategorySelect can put it back when
    // adding a category is abandoned.
    connect(cbCategory, &TCategoryCombo::popupAboutToShow, this,
            [this] { lastFirstItemIndex = cbCategory->currentIndex(); });
    // activated reports only user choices, not setCurrentIndex calls made from code.
    connect(cbCategory, &QComboBox::activated, this, [this](int index) { cbCategorySelect(index); });
    connect(edNotes, &QPlainTextEdit::textChanged, this, [this] { LimitNotes(); });
    connect(edDate, &QDateEdit::dateChanged, this, [this] { UpdateProcessButton(); });
    connect(edDateEnd, &QDateEdit::dateChanged, this, [this] { UpdateProcessButton(); });
    connect(btToday, &QToolButton::clicked, this, [this] {
        edDate->setDate(FDm.Today());
        UpdateProcessButton();
    });
    connect(ckEndDate, &QCheckBox::clicked, this, [this] { ckEndDateClick(); });
    // toggled also fires when EditSchedule ticks the box from code, so the stack always matches
    // the box. The button state evaluated at that moment may read an end date that is not loaded
    // yet; the last UpdateProcessButton call in EditSchedule corrects it.
    connect(ckEndDate, &QCheckBox::toggled, this, [endStack, this](bool on) {
        endStack->setCurrentWidget(on ? static_cast<QWidget*>(edDateEnd) : laNoEndDate);
        UpdateProcessButton();
    });
    connect(btSaveAndProcess, &QPushButton::clicked, this, [this] { Save(resSaveAndProcess); });
    connect(btSave, &QPushButton::clicked, this, [this] { Save(resSave); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(resCancel); });

    // setChecked does not emit clicked, so the category list stays empty until EditSchedule calls
    // rbClicked.
    rbOutFlow->setChecked(true);
    UpdateProcessButton();
}

// Only the income button yields ttIncome. Any other state, including a refund record shown as an
// expense, comes back as ttExpense.
int TfmSchedule::SelectedType() const {
    return rbInFlow->isChecked() ? ttIncome : ttExpense;
}

// Does from code what a user click does: checks the button, then swaps the category list.
void TfmSchedule::rbClicked(QRadioButton* rb) {
    rb->setChecked(true);
    rbOutFlowClick(rb == rbInFlow ? kTagInFlow : kTagOutFlow);
}

// The tag stays on the combo, where cbCategorySelect reads it back for AddCategory. A type without
// a list leaves the combo empty.
void TfmSchedule::FillCategories(int tag) {
    cbCategory->SetTag(tag);
    if (const auto* list = FDm.GetCategoryList(tag))
        cbCategory->SetCategories(*list);
    else
        cbCategory->ClearItems();
}

// Example: with expense showing and row 5 selected, choosing income stores 5 in slot 1, fills the
// income list and reads slot 2, still -1, which becomes 0. Going back stores the income row in
// slot 2 and reads 5 from slot 1.
void TfmSchedule::rbOutFlowClick(int tag) {
    // Each list gets back the selection it had when the user left it; a list shown for the first
    // time starts on "Unknown".
    if (lastItemType >= 1)
        lastItemIndex[static_cast<size_t>(lastItemType)] = cbCategory->currentIndex();
    FillCategories(tag);
    int a = lastItemType >= 1 ? lastItemIndex[static_cast<size_t>(tag)] : 0;
    lastItemType = tag;
    if (a < 0)
        a = 0;
    // The remembered index is applied only when it lies inside the refilled list and the list came
    // back with no selection of its own.
    if (a < cbCategory->count() && cbCategory->currentIndex() < 0)
        cbCategory->setCurrentIndex(a);
}

// Only the combo's add-new row does anything here; other rows are plain selections.
void TfmSchedule::cbCategorySelect(int index) {
    if (!cbCategory->IsAddNewRow(index))
        return;
    // A key of zero or less means no category was added.
    const int key = FHost.AddCategory(cbCategory->Tag());
    if (key <= 0) {
        // Restores the row selected before the popup opened, or no row when that index is past the
        // end of the list.
        cbCategory->setCurrentIndex(lastFirstItemIndex < cbCategory->count() ? lastFirstItemIndex : -1);
        return;
    }
    // The other combos are refreshed before this one is refilled.
    FHost.RefreshAllCombos(nullptr, 0);
    FillCategories(cbCategory->Tag());
    int pos = cbCategory->IndexOfCategory(key);
    // If the new key is not in this list, the earlier row is kept when it is still valid, else the
    // first row is used.
    if (pos < 0)
        pos = (lastFirstItemIndex >= 0 && lastFirstItemIndex < cbCategory->count()) ? lastFirstItemIndex : 0;
    if (pos < cbCategory->count())
        cbCategory->setCurrentIndex(pos);
}

void TfmSchedule::ckEndDateClick() {
    if (ckEndDate->isChecked() && edDateEnd->date() >= FDm.Today())
        edDateEnd->setDate(FDm.Today());
}

// Enabled when the start date is today or earlier and, with an end date ticked, not after that end
// date. Example with today being the 10th: a start on the 5th and no end date enables it; a start
// on the 12th disables it and Save becomes the default; a start on the 5th with an end on the 3rd
// also disables it.
void TfmSchedule::UpdateProcessButton() {
    const QDate start = edDate->date();
    const bool enabled = start <= FDm.Today() && (!ckEndDate->isChecked() || start <= edDateEnd->date());
    btSaveAndProcess->setEnabled(enabled);
    btSaveAndProcess->setDefault(enabled);
    btSave->setDefault(!enabled);
}

// The dialog closes with result only when the host's ConfirmAmount returns true for the amount,
// given the zero-amount question and caption; otherwise it stays open.
void TfmSchedule::Save(int result) {
    const TWindowTexts& tx = Texts();
    if (FHost.ConfirmAmount(edAmount->Value(), tx[txZeroAmount], tx[txZeroCaption]))
        done(result);
}

// Cuts the overflow just before the cursor, where typing or pasting put it. Example with the limit
// of 198: 200 characters with the cursor at 150 give an excess of 2 and a cut at 148, so
// characters 148 and 149 go and the cursor lands on 148. With the cursor at 1 the cut starts at 0
// and also removes text after the cursor.
void TfmSchedule::LimitNotes() {
    const QString text = edNotes->toPlainText();
    if (text.size() <= kMaxNotesLength)
        return;
    QTextCursor cursor = edNotes->textCursor();
    const int pos = cursor.position();
    const int excess = static_cast<int>(text.size()) - kMaxNotesLength;
    const int cut = std::max(0, pos - excess);
    QString kept = text;
    kept.remove(cut, excess);
    // Without the blocker, setPlainText would emit textChanged and re-enter this method.
    QSignalBlocker block(edNotes);
    edNotes->setPlainText(kept);
    // setPlainText moves the cursor, so a fresh cursor is placed at the cut.
    cursor = edNotes->textCursor();
    cursor.setPosition(cut);
    edNotes->setTextCursor(cursor);
}

// T is rewritten only after a save button. An out-of-range transaction type, however, is corrected
// in T before the dialog opens.
int TfmSchedule::EditSchedule(Tdm& dm, TSchedule& T, IDialogHost* host, QWidget* parent) {
    // Owns the fallback host only when the caller passed none; it lives until return, so it
    // outlasts the dialog that uses it.
    std::unique_ptr<TDefaultDialogHost> defaultHost;
    if (!host) {
        defaultHost = std::make_unique<TDefaultDialogHost>(dm, parent);
        host = defaultHost.get();
    }
    // Destroyed on every return path, after the controls have been read.
    auto dlg = std::make_unique<TfmSchedule>(dm, *host, parent);
    {
        // The controls are set first; the process button is evaluated once they all hold their values.
        const QSignalBlocker blockStart(dlg->edDate);
        const QSignalBlocker blockEnd(dlg->edDateEnd);
        dlg->edDate->setDate(T.Date.isValid() ? T.Date : dm.Today());
        dlg->ckEndDate->setChecked(T.EndDate.isValid());
        dlg->edDateEnd->setDate(T.EndDate.isValid() ? T.EndDate : dm.Today());
    }
    // Types from 1 up to ttRefund are kept; zero, negative or larger values become ttExpense, and
    // T keeps that change even if the dialog is cancelled.
    if (T.TransactionType <= 0 || T.TransactionType > ttRefund)
        T.TransactionType = ttExpense;
    // A refund schedule is shown (and saved) as an expense with its inflow as the amount.
    dlg->rbClicked(T.TransactionType == ttIncome ? dlg->rbInFlow : dlg->rbOutFlow);
    // Must follow rbClicked: the index from Tdm refers to the list of the chosen type, which
    // rbClicked has just loaded.
    dlg->cbCategory->setCurrentIndex(dm.GetCategoryIndex(T.TransactionType, T.Category));
    // Income and refund records show AmountIn; all other types show AmountOut.
    const bool inflow = T.TransactionType == ttIncome || T.TransactionType == ttRefund;
    dlg->edAmount->SetValue(inflow ? T.AmountIn : T.AmountOut);
    dlg->edNotes->setPlainText(T.Notes);
    dlg->ckScheduleHold->setChecked(T.Hold);
    // An unknown schedule id, or one whose index lies past the combo's 15 entries, falls back to
    // the index of kMonthlyCode.
    int position = Tdm::GetScheduleIndexById(T.ScheduleType);
    if (position < 0 || position >= dlg->cbScheduleType->count())
        position = Tdm::GetScheduleIndexById(kMonthlyCode);
    dlg->cbScheduleType->setCurrentIndex(position);
    dlg->UpdateProcessButton();

    const int result = dlg->exec();
    // Closing by Escape or by the window's close box gives QDialog's rejected code 0, which is
    // also reported as resCancel.
    if (result != resSave && result != resSaveAndProcess)
        return resCancel;
    // An unticked box passes a null QDate for the end date.
    const QDate end = dlg->ckEndDate->isChecked() ? dlg->edDateEnd->date() : QDate();
    // Category and schedule are passed as combo indexes, not as ids.
    dm.AssignSchedule(T, dlg->edDate->date(), end, dlg->SelectedType(), dlg->cbScheduleType->currentIndex(),
                      dlg->cbCategory->currentIndex(), dlg->edAmount->Value(), dlg->edNotes->toPlainText(),
                      dlg->ckScheduleHold->isChecked());
    return result;
}

// Built from the same Texts() table under the section name that the constructor passes to
// TranslateWindow.
TTextSection& ScheduleTextSection() {
    static TTextSection section = MakeTextSection(QStringLiteral("TfmSchedule"), Texts(), 0);
    return section;
}
