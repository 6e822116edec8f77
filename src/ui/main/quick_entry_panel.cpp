/*
 * Builds the sidebar form for entering one transaction and turns its fields into a stored
 * transaction through the host and the data module. The constructor creates the widgets, lays them
 * out and wires their signals. The radio buttons' "tag" property picks which category list the
 * combo shows, while GetEntryType reads the checked button for the transaction itself. Adding runs
 * inside the host's RunCommand, so failures take the window's error path.
 */
#include "ui/main/quick_entry_panel.h"

#include "domain/data_module.h"
#include "ui/main/main_window_texts.h"
#include "ui/widgets/amount_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/date_edit.h"
#include "ui/widgets/flow_layout.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

TQuickEntryPanel::TQuickEntryPanel(IQuickEntryHost& host, Tdm& dm, QWidget* parent)
    : QWidget(parent), FHost(host), FDm(dm) {
    setObjectName(QStringLiteral("tsAddTransaction"));

    rbOutFlow = new QRadioButton(mwText(mwt::Expense), this);
    rbOutFlow->setObjectName(QStringLiteral("rbOutFlow"));
    // The tag is the category-list type TypeClicked loads, not the entry type; refund below also
    // carries 1.
    rbOutFlow->setProperty("tag", 1);
    rbOutFlow->setChecked(true);
    rbInFlow = new QRadioButton(mwText(mwt::Income), this);
    rbInFlow->setObjectName(QStringLiteral("rbInFlow"));
    rbInFlow->setProperty("tag", 2);
    rbRefund = new QRadioButton(mwText(mwt::Refund), this);
    rbRefund->setObjectName(QStringLiteral("rbRefund"));
    rbRefund->setProperty("tag", 1);

    edDate = new TDateEdit(QDate::currentDate(), this);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setCalendarPopup(true);
    edDate->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));

    cbCategory = new TCategoryCombo(this);
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    // SetRowHeight and setMaxVisibleItems together set the popup's height, here twelve rows before
    // it scrolls.
    cbCategory->SetRowHeight(15);
    cbCategory->setMaxVisibleItems(12);
    cbCategory->setContextMenuPolicy(Qt::CustomContextMenu);

    edNotes = new QPlainTextEdit(this);
    edNotes->setObjectName(QStringLiteral("edNotes"));
    edNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edNotes->setTabChangesFocus(true);
    // Exactly three text lines plus 10 px for frame and margins; with a line spacing of 16 px that
    // is 58 px.
    edNotes->setFixedHeight(edNotes->fontMetrics().lineSpacing() * 3 + 10);

    edAmount = new TAmountEdit(this);
    edAmount->setObjectName(QStringLiteral("edAmount"));
    edAmount->SetZeroWithDecimals(true);
    edAmount->SetValue(0);

    btAddTransaction = new QPushButton(mwText(mwt::AddTransaction), this);
    btAddTransaction->setObjectName(QStringLiteral("btAddTransaction"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(4);
    // The three kinds wrap onto a second row where a language's words do not fit the sidebar's width.
    auto* types = new QWidget(this);
    auto* typesFlow = new TFlowLayout(types, 4, 2);
    typesFlow->setContentsMargins(0, 0, 0, 0);
    typesFlow->addWidget(rbOutFlow);
    typesFlow->addWidget(rbInFlow);
    typesFlow->addWidget(rbRefund);
    layout->addWidget(types, 0, 0, 1, 2);
    auto label = [this](int text, QWidget* buddy) {
        auto* l = new QLabel(mwText(text), this);
        l->setBuddy(buddy);
        return l;
    };
    layout->addWidget(label(mwt::DateColon, edDate), 1, 0);
    layout->addWidget(edDate, 1, 1);
    layout->addWidget(label(mwt::CategoryColon, cbCategory), 2, 0);
    layout->addWidget(cbCategory, 2, 1);
    layout->addWidget(label(mwt::NotesColon, edNotes), 3, 0, Qt::AlignTop);
    layout->addWidget(edNotes, 3, 1);
    layout->addWidget(label(mwt::AmountColon, edAmount), 4, 0);
    layout->addWidget(edAmount, 4, 1);
    layout->addWidget(btAddTransaction, 5, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(6, 1);

    for (QRadioButton* rb : {rbOutFlow, rbInFlow, rbRefund})
        connect(rb, &QRadioButton::clicked, this, [this, rb] { TypeClicked(rb); });
    connect(cbCategory, &TCategoryCombo::popupAboutToShow, this,
            [this] { lastFirstItemIndex = cbCategory->currentIndex(); });
    connect(cbCategory, &QComboBox::activated, this, &TQuickEntryPanel::cbCategorySelect);
    connect(cbCategory, &QWidget::customContextMenuRequested, this, &TQuickEntryPanel::ShowCategoryMenu);
    connect(edNotes, &QPlainTextEdit::textChanged, this, &TQuickEntryPanel::LimitNotes);
    // Enter in the amount adds the transaction like the button, then moves focus to the category
    // so the next entry can start there.
    connect(edAmount, &QLineEdit::returnPressed, this, [this] {
        FHost.RunCommand([this] { btAddTransactionClick(); });
        cbCategory->setFocus(Qt::OtherFocusReason);
    });
    connect(btAddTransaction, &QPushButton::clicked, this,
            [this] { FHost.RunCommand([this] { btAddTransactionClick(); }); });
}

int TQuickEntryPanel::GetEntryType() const {
    if (rbInFlow->isChecked())
        return 2;
    if (rbRefund->isChecked())
        return 3;
    return 1;
}

void TQuickEntryPanel::TypeClicked(QRadioButton* rb) {
    // oldTag and oldIndex are read before SetTag and SetCategories replace the combo's state.
    const int type = rb->property("tag").toInt();
    const int oldTag = cbCategory->Tag();
    const int oldIndex = cbCategory->currentIndex();
    cbCategory->SetTag(type);
    if (const TCategoryList* list = FDm.GetCategoryList(type))
        cbCategory->SetCategories(*list);
    else
        cbCategory->ClearItems();
    // Only acts when reloading left nothing selected; an empty list keeps index -1.
    if (cbCategory->count() > 0 && cbCategory->currentIndex() < 0) {
        // Expense and refund share a list: switching between them keeps the chosen category.
        const int index = oldTag == type && oldIndex >= 0 && oldIndex < cbCategory->count() ? oldIndex : 0;
        cbCategory->setCurrentIndex(index);
    }
    // Emitted after every type click, even when the category did not change.
    emit categoryChosen();
}

void TQuickEntryPanel::rbClicked(QRadioButton* rb) {
    // Checking first keeps the buttons in step when this is called from code rather than a real
    // click.
    if (!rb->isChecked())
        rb->setChecked(true);
    TypeClicked(rb);
}

QDate TQuickEntryPanel::Date() const {
    return edDate->date();
}

void TQuickEntryPanel::SetDate(const QDate& date) {
    edDate->setDate(date);
}

double TQuickEntryPanel::Amount() const {
    return edAmount->Value();
}

QString TQuickEntryPanel::Notes() const {
    return edNotes->toPlainText();
}

void TQuickEntryPanel::ClearEntry() {
    edAmount->SetValue(0);
    edNotes->clear();
}

void TQuickEntryPanel::btAddTransactionClick() {
    // Order matters: no file open or an amount the user does not confirm stops before anything is
    // changed.
    if (!FHost.EnsureConnection())
        return;
    if (!FHost.ConfirmAmount(Amount(), mwText(mwt::MsgZeroAmount), mwText(mwt::MsgNewTransaction)))
        return;
    TTransaction t;
    // The selection is cleared before the new transaction is added.
    FHost.ClearTransactionsSelection();
    // The category is passed as the combo's row index; the data module turns it into the category.
    FDm.AssignTransaction(t, Date(), GetEntryType(), cbCategory->currentIndex(), Amount(), Notes());
    FHost.AddTransaction(t);
}

void TQuickEntryPanel::cbCategorySelect(int index) {
    // Picking the add-new row opens the host's new-category dialog for the current entry type.
    if (cbCategory->IsAddNewRow(index))
        FHost.AddCategoryToComboBox(cbCategory, GetEntryType());
    emit categoryChosen();
}

void TQuickEntryPanel::ShowCategoryMenu(const QPoint& pos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmCategoryEdit"));
    const int index = cbCategory->currentIndex();
    // Row 0 and the last row are not editable categories, so edit and delete stay disabled on
    // them.
    const bool realCategory = index > 0 && index < cbCategory->count() - 1;
    QAction* edit = menu.addAction(mwText(mwt::EditCategory));
    edit->setEnabled(realCategory);
    QAction* del = menu.addAction(mwText(mwt::DeleteCategory));
    del->setEnabled(realCategory);
    menu.addSeparator();
    QAction* add = menu.addAction(mwText(mwt::AddNewCategory));
    QAction* chosen = menu.exec(cbCategory->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == add) {
        // Adding needs an open file; the host offers one when none is open.
        if (FHost.EnsureConnection())
            FHost.AddCategoryToComboBox(cbCategory, GetEntryType());
        return;
    }
    // Edit and delete only check the connection and leave silently when none is open.
    if (!FDm.CheckConnection() || !realCategory)
        return;
    const int id = cbCategory->CategoryIdAt(index);
    if (chosen == edit)
        FHost.EditCategoryById(id);
    else if (chosen == del)
        FHost.DeleteCategoryById(id);
}

void TQuickEntryPanel::LimitNotes() {
    const QString text = edNotes->toPlainText();
    // A 205-character paste is cut to the first 200; shorter text is left untouched.
    if (text.size() <= kMaxNotes)
        return;
    // Blocks textChanged so setPlainText does not call LimitNotes again.
    const QSignalBlocker block(edNotes);
    edNotes->setPlainText(text.left(kMaxNotes));
    QTextCursor cursor = edNotes->textCursor();
    // Puts the cursor after the kept text so typing continues at the end.
    cursor.movePosition(QTextCursor::End);
    edNotes->setTextCursor(cursor);
}
