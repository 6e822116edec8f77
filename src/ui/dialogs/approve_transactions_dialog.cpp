/*
 * Builds a dialog that lists the due occurrences of schedules as ticked rows; each row is an owned
 * transaction record in FRows, and its tree item points to that record by index. ShowForApprove
 * gathers the occurrences through a callback, fills and sorts the list, and runs the dialog. On
 * Proceed it hands the ticked transactions, with their proposed dates, to a second callback that
 * stores them. Editing a row replaces its record only when the transaction dialog returns OK, so
 * cancelling leaves the store unchanged.
 */
#include "ui/dialogs/approve_transactions_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "domain/data_module.h"
#include "domain/display_format.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/transaction_dialog.h"
#include "ui/window_texts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Text ids looked up in Texts() and used by the text section for translation; each must stay
// distinct.
enum : int {
    txCaption = 11001,
    txProceed = 11002,
    txCancel = 11003,
    txSelectAll = 11004,
    txSchedule = 11005,
    txDate = 11006,
    txCategory = 11007,
    txIn = 11008,
    txOut = 11009,
    txNotes = 11010,
};

// The design texts by id, built once on the first call and shared by every dialog and by the text
// section.
TWindowTexts& Texts() {
    static TWindowTexts texts{
        {txCaption, QStringLiteral("Approve Scheduled Transactions")},
        {txProceed, QStringLiteral("Proceed")},
        {txCancel, QStringLiteral("Cancel")},
        {txSelectAll, QStringLiteral("Select All")},
        {txSchedule, QStringLiteral("Schedule")},
        {txDate, QStringLiteral("Date")},
        {txCategory, QStringLiteral("Category")},
        {txIn, QStringLiteral("In")},
        {txOut, QStringLiteral("Out")},
        {txNotes, QStringLiteral("Notes")},
    };
    return texts;
}

// colSchedule carries both the tick box and the row's index; colCount gives the number of columns.
enum Column { colSchedule, colDate, colCategory, colIn, colOut, colNotes, colCount };
// Item data role that holds the FRows index, kept apart from the display and check-state roles.
constexpr int kRowRole = Qt::UserRole + 1;

} // namespace

TfmApproveTransactions::TfmApproveTransactions(Tdm& dm, IDialogHost& host, QWidget* parent)
    : QDialog(parent), FDm(dm), FHost(host) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmApproveTransactions"), {&ApproveTransactionsTextSection()});
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("TfmApproveTransactions"));
    setWindowTitle(tx[txCaption]);
    setSizeGripEnabled(true);

    lvApprove = new QTreeWidget(this);
    lvApprove->setObjectName(QStringLiteral("lvApprove"));
    lvApprove->setColumnCount(colCount);
    lvApprove->setHeaderLabels({tx[txSchedule], tx[txDate], tx[txCategory], tx[txIn], tx[txOut], tx[txNotes]});
    lvApprove->setRootIsDecorated(false);
    lvApprove->setItemsExpandable(false);
    lvApprove->setUniformRowHeights(true);
    lvApprove->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvApprove->setSelectionMode(QAbstractItemView::SingleSelection);
    lvApprove->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvApprove->setAlternatingRowColors(true);
    QPalette palette = lvApprove->palette();
    palette.setColor(QPalette::AlternateBase, QColor(0xCC, 0xFF, 0xCC)); // 13434828
    lvApprove->setPalette(palette);
    lvApprove->header()->setStretchLastSection(true);
    lvApprove->headerItem()->setTextAlignment(colIn, Qt::AlignRight | Qt::AlignVCenter);
    lvApprove->headerItem()->setTextAlignment(colOut, Qt::AlignRight | Qt::AlignVCenter);

    ckSelectAll = new QCheckBox(tx[txSelectAll], this);
    ckSelectAll->setObjectName(QStringLiteral("ckSelectAll"));
    btProceed = new QPushButton(tx[txProceed], this);
    btProceed->setObjectName(QStringLiteral("btProceed"));
    btProceed->setDefault(true);
    btCancel = new QPushButton(tx[txCancel], this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ckSelectAll);
    bottom->addStretch(1);
    bottom->addWidget(btProceed);
    bottom->addWidget(btCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lvApprove, 1);
    column->addLayout(bottom);
    resize(640, 360);

    // Only a user's click reaches here; setChecked from code emits no clicked signal and leaves
    // the rows' ticks as they are.
    connect(ckSelectAll, &QCheckBox::clicked, this, [this](bool on) {
        for (int i = 0; i < lvApprove->topLevelItemCount(); ++i)
            lvApprove->topLevelItem(i)->setCheckState(colSchedule, on ? Qt::Checked : Qt::Unchecked);
    });
    // The double-clicked item is turned back into its current position, which EditRow maps to the
    // record.
    connect(lvApprove, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { EditRow(lvApprove->indexOfTopLevelItem(item)); });
    connect(btProceed, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfmApproveTransactions::~TfmApproveTransactions() = default;

void TfmApproveTransactions::AddRow(std::unique_ptr<TTransaction> t) {
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The index is the record's future slot, FRows.size() before the push, so the third row added
    // gets 2. It stays right after sorting because each item carries it along.
    item->setData(colSchedule, kRowRole, static_cast<int>(FRows.size()));
    item->setCheckState(colSchedule, Qt::Checked);
    item->setTextAlignment(colIn, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(colOut, Qt::AlignRight | Qt::AlignVCenter);
    FillRow(item, *t);
    // Read before t is moved into FRows; this copy keeps the schedule's date even after an edit.
    const QDate occurrence = t->Date;
    FRows.push_back({std::move(t), occurrence});
    lvApprove->addTopLevelItem(item);
}

void TfmApproveTransactions::FillRow(QTreeWidgetItem* item, const TTransaction& t) const {
    item->setText(colSchedule, FDm.GetScheduleNameById(t.AutoScheduleId));
    item->setText(colDate, display::ShortDate(t.Date));
    item->setText(colCategory, FDm.GetCategoryNameById(0, t.Category));
    item->setText(colIn, display::FormatFloat(display::AmountFormat(), t.AmountIn));
    item->setText(colOut, display::FormatFloat(display::AmountFormat(), t.AmountOut));
    item->setText(colNotes, t.Notes);
}

void TfmApproveTransactions::SortRows() {
    // By the schedule's kind; a stable sort keeps each schedule's occurrences in date order.
    QList<QTreeWidgetItem*> items;
    // Every item is taken out, which leaves the tree empty and the caller owning the items, so
    // they can be reordered and re-added in one go.
    while (lvApprove->topLevelItemCount() > 0)
        items << lvApprove->takeTopLevelItem(0);
    // Ordered by the schedule column's text in the user's locale; stable_sort keeps rows with
    // equal text in the order they were added.
    std::stable_sort(items.begin(), items.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return QString::localeAwareCompare(a->text(colSchedule), b->text(colSchedule)) < 0;
    });
    lvApprove->addTopLevelItems(items);
    // The notes column is left out because it stretches to fill the rest.
    for (int c = 0; c < colNotes; ++c)
        lvApprove->resizeColumnToContents(c);
}

int TfmApproveTransactions::RowCount() const {
    return lvApprove->topLevelItemCount();
}

TTransaction& TfmApproveTransactions::RowTransaction(int row) const {
    // row is a display position, and the item's stored index finds the record whatever the sort
    // did. row must be in range, which EditRow checks first.
    const int index = lvApprove->topLevelItem(row)->data(colSchedule, kRowRole).toInt();
    return *FRows.at(static_cast<size_t>(index)).transaction;
}

void TfmApproveTransactions::EditRow(int row) {
    if (row < 0 || row >= RowCount())
        return;
    // The dialog works on a copy: only OK changes the row.
    TTransaction& t = RowTransaction(row);
    TTransaction copy = t;
    if (!TfmTransaction::EditTransaction(FDm, copy, &FHost, this))
        return;
    // Only reached on OK; the item's text is redrawn, but the list is not sorted again.
    t = copy;
    FillRow(lvApprove->topLevelItem(row), t);
}

std::vector<TTransaction*> TfmApproveTransactions::TickedTransactions(std::vector<QDate>* occurrences) const {
    std::vector<TTransaction*> list;
    for (int row = 0; row < RowCount(); ++row) {
        QTreeWidgetItem* item = lvApprove->topLevelItem(row);
        // Rows are visited in display order, so both vectors line up entry by entry.
        if (item->checkState(colSchedule) != Qt::Checked)
            continue;
        const TRow& r = FRows.at(static_cast<size_t>(item->data(colSchedule, kRowRole).toInt()));
        list.push_back(r.transaction.get());
        if (occurrences)
            occurrences->push_back(r.occurrence);
    }
    return list;
}

int TfmApproveTransactions::ShowForApprove(Tdm& dm, const TProcessScheduleProc& DMProc,
                                           const TAddTransactionsProc& AddTransProc, int atid, IDialogHost* host,
                                           QWidget* parent) {
    // Without a caller's host, one is made for this call only and destroyed on return.
    std::unique_ptr<TDefaultDialogHost> defaultHost;
    if (!host) {
        defaultHost = std::make_unique<TDefaultDialogHost>(dm, parent);
        host = defaultHost.get();
    }
    // The due occurrences first: when there are none, no window is made.
    std::vector<std::unique_ptr<TTransaction>> due;
    DMProc([&due](std::unique_ptr<TTransaction> t) { due.push_back(std::move(t)); }, atid);
    if (due.empty())
        return 0;
    auto dlg = std::make_unique<TfmApproveTransactions>(dm, *host, parent);
    // Repaints are held off while the rows are added and sorted.
    dlg->lvApprove->setUpdatesEnabled(false);
    for (auto& t : due)
        dlg->AddRow(std::move(t));
    dlg->SortRows();
    dlg->lvApprove->setUpdatesEnabled(true);
    // Shows the box ticked to match the rows, which AddRow already ticked.
    dlg->ckSelectAll->setChecked(true);
    if (dlg->lvApprove->topLevelItemCount() > 0)
        dlg->lvApprove->setCurrentItem(dlg->lvApprove->topLevelItem(0));
    if (dlg->exec() != QDialog::Accepted)
        return 0;
    std::vector<QDate> occurrences;
    const std::vector<TTransaction*> list = dlg->TickedTransactions(&occurrences);
    if (list.empty())
        return 0;
    // One write transaction for every ticked row and every schedule's next date: all or none.
    if (AddTransProc(list, occurrences) <= 0)
        return 0;
    // The key of the bottom-most ticked row; a key that is not positive gives 0.
    return list.back()->Id > 0 ? list.back()->Id : 0;
}

int TfmApproveTransactions::ShowForApprove(Tdm& dm, int atid, IDialogHost* host, QWidget* parent) {
    // Both callbacks capture dm by reference and are used only within this call.
    return ShowForApprove(
        dm, [&dm](const auto& callback, int id) { return dm.TryProcessSchedule(callback, id); },
        [&dm](const std::vector<TTransaction*>& list, const std::vector<QDate>& occurrences) {
            return dm.AddScheduledTransactions(list, occurrences);
        },
        atid, host, parent);
}

TTextSection& ApproveTransactionsTextSection() {
    // Built once from the same Texts() table, so the dialog and the translations share ids and
    // design texts.
    static TTextSection section = MakeTextSection(QStringLiteral("TfmApproveTransactions"), Texts(), 0);
    return section;
}
