/*
 * Builds the transactions tab as one column: a toolbar with a search box, a period line, the data
 * grid over the data module's transactions table, a day summary line and a compact totals panel
 * that starts hidden. The grid takes all spare height. Every toolbar and menu action runs through
 * the host's RunCommand, and several first check the data module's connection. The grid calls back
 * into the tab for each cell's styling and each row's category. The context menu rebuilds its
 * category submenu every time it opens.
 */
#include "ui/main/transactions_tab.h"

#include "domain/data_module.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/refresh_flags.h"
#include "ui/main/totals_panel.h"
#include "ui/widgets/amount_label.h"
#include "ui/widgets/caption_text.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/search_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The host and data module are held by reference, so both must outlive the tab.
TTransactionsTab::TTransactionsTab(ITransactionsTabHost& host, Tdm& dm, QWidget* parent)
    : QWidget(parent), FHost(host), FDm(dm) {
    setObjectName(QStringLiteral("tsAllTransactions"));

    tbTransactions = new QToolBar(this);
    tbTransactions->setObjectName(QStringLiteral("tbTransactions"));
    tbTransactions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbTransactions->setIconSize(QSize(16, 16));
    // Toolbar icons come from the tab's current style, not from image files.
    auto icon = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    btNew = tbTransactions->addAction(icon(QStyle::SP_FileIcon), mwText(mwt::New));
    btNew->setObjectName(QStringLiteral("btNew"));
    btEdit = tbTransactions->addAction(icon(QStyle::SP_FileDialogDetailedView), mwText(mwt::Edit));
    btEdit->setObjectName(QStringLiteral("btEdit"));
    btDelete = tbTransactions->addAction(icon(QStyle::SP_TrashIcon), mwText(mwt::Delete));
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btRecur = tbTransactions->addAction(icon(QStyle::SP_BrowserReload), mwText(mwt::Recur));
    btRecur->setObjectName(QStringLiteral("btRecur"));
    edSearchTransactions = new TSearchBox(tbTransactions);
    edSearchTransactions->setObjectName(QStringLiteral("edSearchTransactions"));
    edSearchTransactions->SetHint(mwText(mwt::SearchHint));
    edSearchTransactions->setFixedWidth(117);
    tbTransactions->addWidget(edSearchTransactions);
    btPrint = tbTransactions->addAction(icon(QStyle::SP_DialogSaveButton), mwText(mwt::Print));
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btImport = tbTransactions->addAction(icon(QStyle::SP_DialogOpenButton), mwText(mwt::Import));
    btImport->setObjectName(QStringLiteral("btImport"));

    grTransactions = new TDataGrid(QStringLiteral("grTransactions"), this);
    // The grid works directly on the data module's transactions table.
    grTransactions->SetTable(dm.tmTransactions());
    grTransactions->SetSearchBox(edSearchTransactions);
    grTransactions->SetFillColumn(QStringLiteral("notes"));
    // Header sorting is handed to the data module with the field name and direction.
    grTransactions->SetUserSortHandler(
        [this](const QString& field, bool descending) { FDm.SortMemoryDataset(field, descending); });
    // Reads the row's catid as an integer. A value of 0 or below returns no category without any
    // lookup; a positive value is looked up through GetCategoryById(0, catid).
    grTransactions->SetCategoryOfRow([this](int row) -> const TCategory* {
        const int catid = static_cast<int>(FDm.tmTransactions()->Value(row, QStringLiteral("catid")).toLongLong());
        return catid > 0 ? FDm.GetCategoryById(0, catid).get() : nullptr;
    });
    grTransactions->SetCellParams(
        [this](const QModelIndex& index, QStyleOptionViewItem& option) { CellParams(index, option); });
    // Makes the grid emit customContextMenuRequested instead of showing a default menu.
    grTransactions->setContextMenuPolicy(Qt::CustomContextMenu);

    pmTransCategory = new QMenu(this);
    pmTransCategory->setObjectName(QStringLiteral("pmTransCategory"));
    mnChangeCategory = pmTransCategory->addMenu(mwText(mwt::ChangeCategoryTo));
    mnChangeCategory->setObjectName(QStringLiteral("mnChangeCategory"));
    pmTransCategory->addSeparator();
    // The menu reuses the toolbar's QAction objects, so enabling or disabling one changes both
    // places.
    pmTransCategory->addAction(btNew);
    pmTransCategory->addAction(btEdit);
    pmTransCategory->addAction(btDelete);
    pmTransCategory->addSeparator();
    pmTransCategory->addAction(btRecur);
    pmTransCategory->addSeparator();
    QAction* changeBackground = pmTransCategory->addAction(mwText(mwt::ChangeBackground));
    // The category submenu is rebuilt just before each opening, so it follows the row that is
    // current at that moment.
    connect(pmTransCategory, &QMenu::aboutToShow, this, &TTransactionsTab::BuildChangeCategoryMenu);

    paDaySummary = new QFrame(this);
    paDaySummary->setObjectName(QStringLiteral("paDaySummary"));
    paDaySummary->setFrameShape(QFrame::StyledPanel);
    paDaySummary->setFrameShadow(QFrame::Sunken);
    paDaySummary->setFixedHeight(24);
    // Bold caption of the day summary, padded with a space on each side.
    laDailyTotalLabel = new TAmountLabel(u' ' + mwText(mwt::DailyTotalLabelDefault) + u' ', paDaySummary);
    laDailyTotalLabel->setObjectName(QStringLiteral("laDailyTotalLabel"));
    QFont bold = laDailyTotalLabel->font();
    bold.setBold(true);
    laDailyTotalLabel->setFont(bold);
    laDailyTotal = new TAmountLabel(QString(), paDaySummary);
    laDailyTotal->setObjectName(QStringLiteral("laDailyTotal"));
    {
        auto* row = new QHBoxLayout(paDaySummary);
        row->setContentsMargins(2, 0, 4, 0);
        row->setSpacing(0);
        row->addWidget(laDailyTotalLabel);
        // The figures take the spare width after the caption.
        row->addWidget(laDailyTotal, 1);
    }

    paBottomTotals = new TBottomTotalsPanel(this);
    // Created hidden; nothing in this file shows it.
    paBottomTotals->hide();

    // The period the grid holds, where the eye goes first; in the single-day view it stands out and
    // offers the way back to the month.
    paPeriod = new QFrame(this);
    paPeriod->setObjectName(QStringLiteral("paPeriod"));
    // Without auto-fill, the background role that SetPeriod chooses would never be painted.
    paPeriod->setAutoFillBackground(true);
    laPeriod = new TAmountLabel(QString(), paPeriod);
    laPeriod->setObjectName(QStringLiteral("laPeriod"));
    QFont periodFont = laPeriod->font();
    periodFont.setBold(true);
    laPeriod->setFont(periodFont);
    btWholeMonth = new QToolButton(paPeriod);
    btWholeMonth->setObjectName(QStringLiteral("btWholeMonth"));
    btWholeMonth->setText(mwText(mwt::ShowWholeMonth));
    btWholeMonth->setAutoRaise(true);
    // The line keeps its height whether or not the button shows, so the list does not jump.
    QSizePolicy keep = btWholeMonth->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    btWholeMonth->setSizePolicy(keep);
    btWholeMonth->hide();
    {
        auto* row = new QHBoxLayout(paPeriod);
        row->setContentsMargins(4, 1, 4, 1);
        row->setSpacing(8);
        row->addWidget(laPeriod);
        row->addWidget(btWholeMonth);
        row->addStretch(1);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(tbTransactions);
    column->addWidget(paPeriod);
    // The grid is the only stretching item, so the other lines keep their natural heights.
    column->addWidget(grTransactions, 1);
    column->addWidget(paDaySummary);
    column->addWidget(paBottomTotals);

    // Each command is wrapped in RunCommand so that failures go down the window's error path. New,
    // Import and Recur do not check the connection first.
    connect(btNew, &QAction::triggered, this, [this] { FHost.RunCommand([this] { FHost.NewTransaction(); }); });
    connect(btImport, &QAction::triggered, this, [this] { FHost.RunCommand([this] { FHost.ImportStatement(); }); });
    // Edit checks the connection, then hands the whole transactions table to the host.
    connect(btEdit, &QAction::triggered, this, [this] {
        FHost.RunCommand([this] {
            if (FDm.CheckConnection())
                FHost.EditCurrentTransaction(*FDm.tmTransactions());
        });
    });
    connect(btDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(btRecur, &QAction::triggered, this,
            [this] { FHost.RunCommand([this] { FHost.RecurCurrentTransaction(); }); });
    // Changing the background bypasses RunCommand and applies to this grid only.
    connect(changeBackground, &QAction::triggered, this, [this] { FHost.ChangeGridBackground(grTransactions); });
    connect(grTransactions, &TDataGrid::rowDoubleClicked, this,
            [this] { FHost.RunCommand([this] { FHost.EditTransactionByDoubleClick(grTransactions); }); });
    connect(grTransactions, &TDataGrid::deleteKeyReleased, this, [this] { DeleteSelected(); });
    connect(grTransactions, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTransCategory->popup(grTransactions->viewport()->mapToGlobal(pos)); });
    connect(edSearchTransactions, &TSearchBox::searchTextChanged, this, [this](const QString& text) {
        // The text is captured by value, so each filter command uses the text from its own signal.
        FHost.RunCommand([this, text] {
            if (FDm.CheckConnection())
                FDm.SetViewFilter(veTransactions, text);
        });
    });
    connect(edSearchTransactions, &TSearchBox::leaveRequested, this,
            [this] { grTransactions->setFocus(Qt::OtherFocusReason); });
}

// Shared by the toolbar action and the grid's Delete key, so both take the same checked path.
void TTransactionsTab::DeleteSelected() {
    FHost.RunCommand([this] {
        if (FDm.CheckConnection())
            FHost.DeleteSelectedTransactions(grTransactions);
    });
}

void TTransactionsTab::SetDaySummary(const QString& label, const QString& figures) {
    laDailyTotalLabel->setText(label);
    laDailyTotal->setText(figures);
}

// The whole-month button shows only in the single-day view. Its size is retained, so the line's
// height does not change.
void TTransactionsTab::SetPeriod(const QString& text, bool singleDay) {
    laPeriod->setText(text);
    btWholeMonth->setVisible(singleDay);
    // The single-day view is marked in the colours of a hint, so that a short list is not taken for
    // a quiet month.
    paPeriod->setBackgroundRole(singleDay ? QPalette::ToolTipBase : QPalette::Window);
    laPeriod->setForegroundRole(singleDay ? QPalette::ToolTipText : QPalette::WindowText);
}

// Rows whose atid is above 0 are italic in every column. After that, only the "name" column is
// styled further.
void TTransactionsTab::CellParams(const QModelIndex& index, QStyleOptionViewItem& option) const {
    const TMemoryTable& table = *FDm.tmTransactions();
    if (table.Value(index.row(), QStringLiteral("atid")).toLongLong() > 0)
        option.font.setItalic(true);
    if (grTransactions->FieldName(index.column()) != QStringLiteral("name"))
        return;
    // Rows of the category chosen in the quick entry stand out.
    const QString chosen = FHost.QuickEntryCategoryText();
    // An empty quick-entry category marks nothing. For example, with "Food" chosen, only name
    // cells whose text is exactly "Food" continue.
    if (chosen.isEmpty() || option.text != chosen)
        return;
    // On the current row, only the highlighted text turns yellow and the selection colour stays.
    // Other matching rows get a yellow background with black text.
    if (index.row() == table.CurrentRow()) {
        option.palette.setColor(QPalette::HighlightedText, Qt::yellow);
    } else {
        option.backgroundBrush = QBrush(Qt::yellow);
        option.palette.setColor(QPalette::Text, Qt::black);
    }
}

void TTransactionsTab::BuildChangeCategoryMenu() {
    // Clearing first stops items from piling up across openings.
    mnChangeCategory->clear();
    const TMemoryTable& table = *FDm.tmTransactions();
    // The category list comes from the current row's typeid. With no current row the code is 1;
    // typeid 3 becomes 1; any value other than 1 or 2 also becomes 1. So only lists 1 and 2 are
    // ever offered.
    int code = table.CurrentRow() >= 0 ? static_cast<int>(table.AsInteger(QStringLiteral("typeid"))) : 1;
    if (code == 3)
        code = 1;
    if (code != 1 && code != 2)
        code = 1;
    const TCategoryList* list = FDm.GetCategoryList(code);
    if (list) {
        // The loop skips the list's first and last entries. For example, a list of 5 gives items
        // for indices 1, 2 and 3; a list of 2 or fewer gives none.
        for (int i = 1; i + 1 < list->size(); ++i) {
            const TCategoryRef& c = list->at(i);
            QAction* item = mnChangeCategory->addAction(CategoryMenuIcon(*c), CaptionText(c->Name));
            const int id = c->Id;
            // The id is captured by value, so each item keeps its own category after the loop
            // moves on.
            connect(item, &QAction::triggered, this, [this, id] {
                FHost.RunCommand([this, id] {
                    if (!FDm.CheckConnection())
                        return;
                    FDm.UpdateTransactionCategory(id);
                    // Raises every refresh flag except Transactions.
                    FHost.MarkDirty(refresh::All & ~refresh::Transactions, true);
                });
            });
        }
        if (!list->isEmpty())
            mnChangeCategory->addSeparator();
    }
    QAction* add = mnChangeCategory->addAction(mwText(mwt::AddANewCategory));
    // The code is captured, so the new category is of the same type that the menu was built for.
    connect(add, &QAction::triggered, this, [this, code] {
        FHost.RunCommand([this, code] {
            // AddCategory returns 0 when no category was made, and then nothing else happens.
            const int id = FHost.AddCategory(code);
            if (id > 0) {
                // The combos are refreshed with the new id before the selected transactions are
                // moved to it.
                FHost.RefreshAllCombos(nullptr, id);
                FDm.UpdateTransactionCategory(id);
                FHost.MarkDirty(refresh::All & ~refresh::Transactions, true);
            }
        });
    });
}
