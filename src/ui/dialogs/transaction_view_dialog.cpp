/*
 * Shows a date range of transactions, for one category, for no category, or under a generic title
 * when the category id is negative, in a grid with its own search box. The dialog owns the
 * TMemoryTable in FView; the grid only points at it, and SetView swaps the two together. Every
 * table gets a row filter that reads searchString, so the search survives reloads. Edit, delete
 * and print run through the host's RunCommand. A successful edit or delete calls RefreshView,
 * which reloads the rows for the remembered transaction id.
 */
#include "ui/dialogs/transaction_view_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "app/money.h"
#include "domain/data_module.h"
#include "domain/display_format.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/search_box.h"
#include "ui/window_texts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

enum : int {
    txCaption = 25001,
    txEdit = 25002,
    txDelete = 25003,
    txClose = 25004,
    txUndefinedCategory = 25005,
    txPrint = 25006,
    txTransactions = 25007,
    txSearchHint = 25008,
};

TWindowTexts& Texts() {
    static TWindowTexts texts{
        {txCaption, QStringLiteral("Transactions")},
        {txEdit, QStringLiteral("Edit")},
        {txDelete, QStringLiteral("Delete")},
        {txClose, QStringLiteral("Close")},
        {txUndefinedCategory, QStringLiteral("Undefined Category")},
        {txPrint, QStringLiteral("Print")},
        {txTransactions, QStringLiteral("Transactions")},
        {txSearchHint, QStringLiteral("Search...")},
    };
    return texts;
}

} // namespace

// to is always the last day of aDate's month. The month range starts on the first of that month;
// year to date starts on 1 January of its year. Twelve months starts on the first of the month
// eleven before, so it spans twelve whole months including aDate's month.
void TfmTransactionView::RangeDates(const QDate& aDate, int viewRange, QDate& from, QDate& to) {
    const QDate month(aDate.year(), aDate.month(), 1);
    to = QDate(aDate.year(), aDate.month(), aDate.daysInMonth());
    switch (viewRange) {
    case vrYearToDate:
        from = QDate(aDate.year(), 1, 1);
        break;
    case vrTwelveMonths:
        from = month.addMonths(-11);
        break;
    // Any value other than the two ranges above gives the single month.
    default:
        from = month;
        break;
    }
}

QString TfmTransactionView::GetTitle(const Tdm& dm, const QDate& from, const QDate& to, int CategoryId) {
    // A negative id gives the generic caption, 0 gives the undefined-category caption, and any
    // other id gives the category's name. The two short dates are appended after the caption.
    QString title;
    if (CategoryId < 0)
        title = Texts()[txTransactions];
    else if (CategoryId == 0)
        title = Texts()[txUndefinedCategory];
    else
        title = dm.GetCategoryNameById(0, CategoryId);
    return title + QLatin1Char(' ') + display::ShortDate(from) + QStringLiteral(" - ") + display::ShortDate(to);
}

TfmTransactionView::TfmTransactionView(Tdm& dm, ITransactionViewHost& host, const QDate& from, const QDate& to,
                                       int CategoryId, const TPrintHandler& print, QWidget* parent)
    : QDialog(parent), FDm(dm), FHost(host), fromDate(from), toDate(to), FCategoryId(CategoryId), FPrint(print) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmTransactionView"), {&TransactionViewTextSection(), &dm.TextSection()});
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("TfmTransactionView"));
    setWindowTitle(GetTitle(dm, from, to, CategoryId));
    // Unlike the fixed-size dialogs, this one can be maximised and resized by its grip.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    tbView = new QToolBar(this);
    tbView->setObjectName(QStringLiteral("tbView"));
    tbView->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbView->setIconSize(QSize(16, 16));
    btTransactionEdit = tbView->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), tx[txEdit]);
    btTransactionEdit->setObjectName(QStringLiteral("btTransactionEdit"));
    btTransactionDelete = tbView->addAction(style()->standardIcon(QStyle::SP_TrashIcon), tx[txDelete]);
    btTransactionDelete->setObjectName(QStringLiteral("btTransactionDelete"));
    QAction* separator = tbView->addSeparator();
    btPrint = tbView->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tx[txPrint]);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    // Printing comes with the printed reports; until a handler is given there is no button.
    btPrint->setVisible(static_cast<bool>(FPrint));
    // The separator is hidden along with the print button, so the toolbar does not end in a lone
    // separator.
    separator->setVisible(static_cast<bool>(FPrint));
    edSearchTransactions = new TSearchBox(tbView);
    edSearchTransactions->setObjectName(QStringLiteral("edSearchTransactions"));
    edSearchTransactions->SetHint(tx[txSearchHint]);
    edSearchTransactions->setFixedWidth(140);
    edSearchTransactions->ShowHint();
    tbView->addWidget(edSearchTransactions);

    grTransactionsView = new TDataGrid(QStringLiteral("grTransactionsView"), this);
    grTransactionsView->SetSearchBox(edSearchTransactions);
    grTransactionsView->SetFillColumn(QStringLiteral("notes"));
    // The grid asks for a row's category through this. Rows without a positive catid, and any call
    // made before a view is set, get nullptr.
    grTransactionsView->SetCategoryOfRow([this](int row) -> const TCategory* {
        if (!FView)
            return nullptr;
        const int catid = static_cast<int>(FView->Value(row, QStringLiteral("catid")).toLongLong());
        return catid > 0 ? FDm.GetCategoryById(0, catid).get() : nullptr;
    });

    btClose = new QPushButton(tx[txClose], this);
    btClose->setObjectName(QStringLiteral("btClose"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(tbView);
    column->addWidget(grTransactionsView, 1);
    column->addLayout(bottom);
    resize(560, 420);

    connect(btTransactionEdit, &QAction::triggered, this, [this] { EditSelected(); });
    connect(grTransactionsView, &TDataGrid::rowDoubleClicked, this, [this] { EditSelected(); });
    connect(btTransactionDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(btPrint, &QAction::triggered, this, [this] {
        if (FPrint && FView)
            FHost.RunCommand([this] { FPrint(*FView, windowTitle()); });
    });
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(edSearchTransactions, &TSearchBox::searchTextChanged, this, [this](const QString& text) {
        // The search text is stored trimmed and lower-cased. The row filter reads it each time it
        // tests a row, and the current table is refiltered at once.
        searchString = text.trimmed().toLower();
        if (FView)
            FDm.UpdateViewFilter(FView.get(), searchString);
    });
    connect(edSearchTransactions, &TSearchBox::leaveRequested, this,
            [this] { grTransactionsView->setFocus(Qt::OtherFocusReason); });
}

TfmTransactionView::~TfmTransactionView() {
    // The grid is a child widget and outlives FView, because member destructors run before QDialog
    // deletes its children. Clearing its table here keeps it from pointing at freed rows.
    grTransactionsView->SetTable(nullptr);
}

void TfmTransactionView::SetView(std::unique_ptr<TMemoryTable> view) {
    if (view) {
        // The filter captures this and reads searchString on every test, so a new search needs no
        // new filter.
        view->SetRowFilter([this](const TMemoryTable& t, int row) {
            return Tdm::TestFilter(searchString, t.DataValue(row, QStringLiteral("name")).toString(),
                                   t.DataValue(row, QStringLiteral("notes")).toString(),
                                   money::FromUnits(t.DataValue(row, QStringLiteral("inflow")).toLongLong()),
                                   money::FromUnits(t.DataValue(row, QStringLiteral("outflow")).toLongLong()));
        });
        // The current search is applied to the new table at once, so a refresh keeps the rows
        // filtered.
        FDm.UpdateViewFilter(view.get(), searchString);
    }
    // The grid lets go of the old rows before they are freed.
    grTransactionsView->SetTable(view.get());
    FView = std::move(view);
    if (!FView)
        return;
    // Date, category, the amounts, then the notes.
    QHeaderView* header = grTransactionsView->horizontalHeader();
    // Each listed field that has a column is moved to the next visual position. Missing fields
    // leave no gap, and columns that are not listed stay to the right of the listed ones.
    int visual = 0;
    for (const QString& field : {QStringLiteral("tdate"), QStringLiteral("name"), QStringLiteral("inflow"),
                                 QStringLiteral("outflow"), QStringLiteral("notes")}) {
        const int column = grTransactionsView->ColumnOfField(field);
        if (column >= 0)
            header->moveSection(header->visualIndex(column), visual++);
    }
}

void TfmTransactionView::RefreshView() {
    // The id of the current transaction is passed on when there is a current row, otherwise 0. The
    // grid then follows whatever row the new table reports as current.
    const int tid = FView && FView->CurrentRow() >= 0 ? static_cast<int>(FView->AsInteger(QStringLiteral("tid"))) : 0;
    SetView(FDm.GetTransactionView(fromDate, toDate, FCategoryId, tid));
    if (FView && FView->CurrentRow() >= 0)
        grTransactionsView->FollowModelRow(FView->CurrentRow());
}

void TfmTransactionView::EditSelected() {
    FHost.RunCommand([this] {
        // The current row is checked inside the command, and only a true result from the host
        // reloads the rows.
        if (FView && FView->CurrentRow() >= 0 && FHost.EditCurrentTransaction(*FView))
            RefreshView();
    });
}

void TfmTransactionView::DeleteSelected() {
    FHost.RunCommand([this] {
        // A current row is required, but the host deletes the grid's selection.
        if (FView && FView->CurrentRow() >= 0 && FHost.DeleteSelectedTransactions(grTransactionsView))
            RefreshView();
    });
}

void TfmTransactionView::ShowTransactionView(Tdm& dm, ITransactionViewHost& host, const QDate& aDate, int viewRange,
                                             int CategoryId, const TPrintHandler& print, QWidget* parent) {
    QDate from, to;
    RangeDates(aDate, viewRange, from, to);
    auto dlg = std::make_unique<TfmTransactionView>(dm, host, from, to, CategoryId, print, parent);
    auto view = dm.GetTransactionView(from, to, CategoryId, 0);
    // Without a table the dialog is never shown; it is deleted when dlg goes out of scope.
    if (!view)
        return;
    // The last row becomes current, and the grid scrolls to it just below.
    view->Last();
    dlg->SetView(std::move(view));
    dlg->grTransactionsView->FollowModelRow(dlg->View()->CurrentRow());
    // The list has the focus, so the search box shows its hint until the user goes there.
    dlg->grTransactionsView->setFocus(Qt::OtherFocusReason);
    dlg->exec();
}

TTextSection& TransactionViewTextSection() {
    static TTextSection section = MakeTextSection(QStringLiteral("TfmTransactionView"), Texts(), 0);
    return section;
}
