/*
 * Builds the dialog that asks for a date range of transactions to delete: two calendar date
 * pickers in the locale's short format, with Delete and Cancel buttons. GetBulkDeleteRange seeds
 * the pickers, runs the dialog and returns the chosen dates with an ok flag. The dialog itself
 * deletes nothing.
 */
#include "ui/dialogs/bulk_delete_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "ui/widgets/date_edit.h"
#include "ui/window_texts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Language keys, given explicitly as 14001 to 14006.
enum : int {
    txCaption = 14001,
    txSelect = 14002,
    txFrom = 14003,
    txTo = 14004,
    txDelete = 14005,
    txCancel = 14006,
};

TWindowTexts& Texts() {
    static TWindowTexts texts{
        {txCaption, QStringLiteral("Delete Transactions")},
        {txSelect, QStringLiteral("Select transactions")},
        {txFrom, QStringLiteral("from:")},
        {txTo, QStringLiteral("to:")},
        {txDelete, QStringLiteral("Delete")},
        {txCancel, QStringLiteral("Cancel")},
    };
    return texts;
}

// A date the picker cannot show becomes today.
void SetPickerDate(QDateEdit* edit, const QDate& date) {
    // An invalid date, or one outside the picker's minimum–maximum range, is replaced by today.
    if (date.isValid() && date >= edit->minimumDate() && date <= edit->maximumDate())
        edit->setDate(date);
    else
        edit->setDate(QDate::currentDate());
}

} // namespace

// Not set modal here, but exec() in GetBulkDeleteRange still runs it as a modal dialog.
TfmBulkDelete::TfmBulkDelete(QWidget* parent) : QDialog(parent) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmBulkDelete"), {&BulkDeleteTextSection()});
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("TfmBulkDelete"));
    setWindowTitle(tx[txCaption]);

    // Both pickers use the current locale's short date format.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    edFrom = new TDateEdit(QDate::currentDate(), this);
    edFrom->setObjectName(QStringLiteral("edFrom"));
    edFrom->setCalendarPopup(true);
    edFrom->setDisplayFormat(format);
    edTo = new TDateEdit(QDate::currentDate(), this);
    edTo->setObjectName(QStringLiteral("edTo"));
    edTo->setCalendarPopup(true);
    edTo->setDisplayFormat(format);
    btDelete = new QPushButton(tx[txDelete], this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btCancel = new QPushButton(tx[txCancel], this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // Cancel is the default button, so pressing Enter does not delete.
    btCancel->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(tx[txFrom], edFrom);
    form->addRow(tx[txTo], edTo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btDelete);
    buttons->addWidget(btCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tx[txSelect], this));
    column->addLayout(form);
    column->addSpacing(6);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(btDelete, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TBulkDeleteRange TfmBulkDelete::GetBulkDeleteRange(const QDate& EarliestDate, QWidget* parent) {
    TBulkDeleteRange range;
    // An invalid EarliestDate (no transactions) starts the range at today.
    const QDate from = EarliestDate.isValid() ? EarliestDate : QDate::currentDate();
    auto dlg = std::make_unique<TfmBulkDelete>(parent);
    SetPickerDate(dlg->edFrom, from);
    // Derived from the date the "from" picker actually holds. For example, a "from" of 5 March in
    // year Y gives a "to" of 31 December of year Y.
    SetPickerDate(dlg->edTo, QDate(dlg->edFrom->date().year(), 12, 31));
    // On cancel, ok stays false and both dates stay invalid.
    if (dlg->exec() != QDialog::Accepted)
        return range;
    // The dates are returned exactly as picked.
    range.ok = true;
    range.fromDate = dlg->edFrom->date();
    range.toDate = dlg->edTo->date();
    return range;
}

TTextSection& BulkDeleteTextSection() {
    // Built once over the same table, under the window name that the constructor registers.
    static TTextSection section = MakeTextSection(QStringLiteral("TfmBulkDelete"), Texts(), 0);
    return section;
}
