/*
 * Builds the main window's categories tab. The top holds a toolbar and a summary grid of
 * categories; the bottom holds a grid of the selected category's transactions beside an optional
 * chart, with two splitters dividing the panes. Both grids show query tables owned by the data
 * module (quCategories and quTransCat). Moving the summary's current row updates the chart and the
 * quick-entry category through the host. Commands run through the host's RunCommand and check the
 * data module's connection before touching data. After a change, the tab refreshes the combos and
 * marks the main window dirty rather than reloading itself.
 */
#include "ui/main/categories_tab.h"
#include "ui/text_sections.h"

#include "app/user_prompt.h"
#include "domain/data_module.h"
#include "ui/dialogs/category_dialog.h"
#include "ui/dialogs/replace_category_dialog.h"
#include "ui/widgets/caption_text.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/search_box.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <QLocale>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The tab's texts, in one place for the translator.
struct CategoriesTabTexts {
    QString newCmd = QStringLiteral("New");
    QString expense = QStringLiteral("Expense");
    QString income = QStringLiteral("Income");
    QString edit = QStringLiteral("Edit");
    QString del = QStringLiteral("Delete");
    QString print = QStringLiteral("Print");
    QString month = QStringLiteral("Month");
    QString year = QStringLiteral("Year");
    QString twelveMonths = QStringLiteral("12 Months");
    QString setCategory = QStringLiteral("Set Category");
    QString changeCategoryTo = QStringLiteral("Change Category To...");
    QString changeBackground = QStringLiteral("Change Background");
    QString summaryByGroup = QStringLiteral("Summary by Group");
    QString summaryByColor = QStringLiteral("Summary by Color");
    QString summary = QStringLiteral("Summary");
    QString showMonth = QStringLiteral("Show all for this month");
    QString showYear = QStringLiteral("Show all for this year");
    QString addNewCategory = QStringLiteral("Add a new category");
    QString typeTitle = QStringLiteral("Type");
    QString categoryMissing =
        QStringLiteral("This category does not exist. Try to set existing category for transactions below");
    QString deleteCategory = QStringLiteral("Delete \"%1\" category?");
    QString notAvailableYet = QStringLiteral("This command is not available in this version yet.");
};
// One instance serves the whole run. CategoriesTabTextSection binds its fields by reference, so a
// translation rewrites the strings that later calls of Texts() return.
CategoriesTabTexts& Texts() {
    static CategoriesTabTexts texts;
    return texts;
}

// Refresh masks of the main window.
// The summary columns of the longer range carry this field tag.
constexpr int kLongerRangeTag = 100;

// Column widths of the design, in pixels at its small 8-point font.
constexpr std::pair<const char*, int> kSummaryColumns[] = {{"ctypeid", 76},   {"name", 164},      {"groupname", 70},
                                                           {"tcount", 44},    {"inflow", 57},     {"outflow", 53},
                                                           {"inflowYTD", 50}, {"outflowYTD", 54}, {"YTDNet", 0}};
// Pairs a field name with a design width. ArrangeColumns skips any field the grid lacks, and a
// width of 0 (YTDNet in the summary list) leaves the column at whatever ColumnWidth computes.
constexpr std::pair<const char*, int> kTransCatColumns[] = {
    {"tdate", 54}, {"inflow", 54}, {"outflow", 56}, {"notes", 115}};

// The width of a column at the grid's font. Columns of numbers (amounts, counts, the type) fit their
// title and their widest value (the grid widens them further whenever a wider value arrives); text
// columns keep the design width, widened for their title or a date.
int ColumnWidth(const TDataGrid& grid, int column, int designWidth) {
    // Example for a number column: a title 30 pixels wide plus a header margin of 4 on each side
    // gives titleWidth 38; if the widest amount needs 52, the column gets 52. For the notes text
    // column, 38 plus a sort-mark size of 10 gives 48, so the design width of 115 stays.
    const QFontMetrics fm = grid.fontMetrics();
    const QHeaderView* header = grid.horizontalHeader();
    const QString field = grid.FieldName(column);
    const QString title = grid.model() ? grid.model()->headerData(column, Qt::Horizontal).toString() : QString();
    // The title and its margins; a text column also has room for the sort arrow.
    const int titleWidth = header->fontMetrics().horizontalAdvance(title) +
                           2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const TMemoryTable* table = grid.Table();
    const int index = table ? table->FieldIndex(field) : -1;
    if (index >= 0 && table->Field(index).Kind != TFieldKind::Text && table->Field(index).Kind != TFieldKind::Date)
        return std::max(titleWidth, grid.NumberColumnWidth(column));
    int needed = titleWidth + grid.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    // The date column must also hold a whole short date. A date with a two-digit day and month
    // serves as the sample, with a text margin on each side plus one pixel.
    if (field == QStringLiteral("tdate"))
        needed = std::max(needed, fm.horizontalAdvance(QLocale().toString(QDate(2000, 12, 31), QLocale::ShortFormat)) +
                                      grid.TextMargin() * 2 + 1);
    return std::max(designWidth, needed);
}

// Shows the columns in the design's order with its widths (the model keeps its own field order).
template <size_t N> void ArrangeColumns(TDataGrid& grid, const std::pair<const char*, int> (&columns)[N]) {
    // Only fields found advance the visual position, so the listed columns close up when one is
    // missing. In the transactions list, tdate, inflow, outflow and notes take visual places 0 to
    // 3, and any other fields stay after them.
    int visual = 0;
    for (const auto& [field, width] : columns) {
        const int col = grid.ColumnOfField(QString::fromLatin1(field));
        if (col < 0)
            continue;
        // The model's column index does not change, only its visual place, so FieldName(col) and
        // widths keyed by col keep working.
        grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(col), visual++);
        grid.setColumnWidth(col, ColumnWidth(grid, col, width));
    }
}

// Runs f when the user double-clicks the viewport, before the grid handles the click, so that the
// column under the pointer is known to the row double-click handler.
class TColumnTracker : public QObject {
public:
    // Parented to the grid, so it is deleted together with it. It writes into the tab's
    // FDblClickColumn through a reference; the tab outlives the grid because the grid is its
    // child.
    TColumnTracker(TDataGrid* grid, int& column) : QObject(grid), FGrid(grid), FColumn(column) {}

protected:
    // Records the column on every press as well as on the double-click. It returns false, so the
    // grid still handles the event, and the row handler then reads the column of the click that
    // led to it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress)
            FColumn = FGrid->columnAt(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        return false;
    }

private:
    TDataGrid* FGrid;
    int& FColumn;
};

} // namespace

// The grids are created first because the toolbar builder attaches the search box to grCategories
// and the bottom pane places grTransCat in its layout. Grid setup, menus and the initial pane
// height follow once both splitters exist.
TCategoriesTab::TCategoriesTab(Tdm& dm, ICategoriesTabHost& host, QWidget* parent)
    : QWidget(parent), FDm(dm), FHost(host) {
    setObjectName(QStringLiteral("tsTransactionsByCategory"));
    grCategories = new TDataGrid(QStringLiteral("grCategories"), this);
    grTransCat = new TDataGrid(QStringLiteral("grTransCat"), this);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(BuildTopToolbar());
    topLayout->addWidget(grCategories, 1);

    FVertical = new QSplitter(Qt::Vertical, this);
    FVertical->setHandleWidth(3);
    FVertical->setChildrenCollapsible(false);
    FVertical->addWidget(top);
    FVertical->addWidget(BuildBottomPane());
    FVertical->setStretchFactor(0, 1);
    FVertical->setStretchFactor(1, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FVertical);

    SetupSummaryGrid();
    SetupTransCatGrid();
    BuildGridMenu();
    SetBottomPaneHeight(201);
    UpdateCommandStates();
}

// The three view buttons and the two "Show all" menu entries depend on the host's category
// transaction view. The three summary entries and Print depend on its category reports.
void TCategoriesTab::UpdateCommandStates() {
    // A command that would do nothing is shown disabled, with the reason as its hint.
    auto offer = [](QAction* action, bool available) {
        action->setEnabled(available);
        action->setToolTip(available ? action->text() : Texts().notAvailableYet);
    };
    const bool view = FHost.HasCategoryTransactionView();
    for (QAction* action : {btMonth, btYear, bt12Months, mnShowMonth, mnShowYear})
        offer(action, view);
    const bool reports = FHost.HasCategoryReports();
    for (QAction* action : {mnSummaryByGroup, mnSummaryByColor, mnSummary})
        offer(action, reports);
    // Print also needs at least one report in its menu; otherwise the button would pop up an empty
    // menu.
    const bool print = reports && !pmCategoryReports->isEmpty();
    btPrint->setEnabled(print);
    btPrint->setToolTip(print ? Texts().print : Texts().notAvailableYet);
}

QWidget* TCategoriesTab::BuildTopToolbar() {
    const CategoriesTabTexts& t = Texts();
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbCategories"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    pmNewCategory = new QMenu(this);
    pmNewCategory->setObjectName(QStringLiteral("pmNewCategory"));
    // Both entries go through RunCommand and differ only in the category type passed to
    // NewCategory.
    pmNewCategory->addAction(t.expense, this, [this] { FHost.RunCommand([this] { NewCategory(ctExpenseCategory); }); });
    pmNewCategory->addAction(t.income, this, [this] { FHost.RunCommand([this] { NewCategory(ctIncomeCategory); }); });
    auto* btNew = new QToolButton(bar);
    btNew->setObjectName(QStringLiteral("btNewCategory"));
    btNew->setText(t.newCmd);
    btNew->setMenu(pmNewCategory);
    btNew->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(btNew);

    bar->addAction(t.edit, this,
                   [this] {
                       FHost.RunCommand([this] {
                           if (FDm.CheckConnection())
                               EditCategoryById(SelectedCategoryId());
                       });
                   })
        ->setObjectName(QStringLiteral("btEditCategory"));
    bar->addAction(t.del, this,
                   [this] {
                       FHost.RunCommand([this] {
                           if (FDm.CheckConnection())
                               DeleteCategoryById(SelectedCategoryId());
                       });
                   })
        ->setObjectName(QStringLiteral("btDeleteCategory"));

    edSearchCategories = new TSearchBox(bar);
    edSearchCategories->setObjectName(QStringLiteral("edSearchCategories"));
    edSearchCategories->setFixedWidth(114);
    edSearchCategories->ShowHint();
    // Each change of the search text filters the categories view in the data module; without a
    // connection, the typed text is not applied.
    connect(edSearchCategories, &TSearchBox::searchTextChanged, this, [this](const QString& text) {
        if (FDm.CheckConnection())
            FDm.SetViewFilter(veCategories, text);
    });
    connect(edSearchCategories, &TSearchBox::leaveRequested, this, [this] { grCategories->setFocus(); });
    grCategories->SetSearchBox(edSearchCategories);
    bar->addWidget(edSearchCategories);

    pmCategoryReports = new QMenu(this);
    pmCategoryReports->setObjectName(QStringLiteral("pmCategoryReports"));
    btPrint = new QToolButton(bar);
    btPrint->setObjectName(QStringLiteral("btPrintCategories"));
    btPrint->setText(t.print);
    btPrint->setMenu(pmCategoryReports);
    btPrint->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(btPrint);

    // The range numbers go to the host's transaction view unchanged: 1 for the month, 2 for the
    // year, 3 for twelve months. The grid menu uses the same 1 and 2.
    btMonth = bar->addAction(t.month, this, [this] { ShowTransactionsOfCategory(1); });
    btMonth->setObjectName(QStringLiteral("btMonth"));
    btYear = bar->addAction(t.year, this, [this] { ShowTransactionsOfCategory(2); });
    btYear->setObjectName(QStringLiteral("btYear"));
    bt12Months = bar->addAction(t.twelveMonths, this, [this] { ShowTransactionsOfCategory(3); });
    bt12Months->setObjectName(QStringLiteral("bt12Months"));
    return bar;
}

QWidget* TCategoriesTab::BuildBottomPane() {
    const CategoriesTabTexts& t = Texts();
    paCategoriesBottom = new QWidget(this);
    paCategoriesBottom->setObjectName(QStringLiteral("paCategoriesBottom"));
    paCategoriesBottomGrid = new QWidget(paCategoriesBottom);
    paCategoriesBottomGrid->setObjectName(QStringLiteral("paCategoriesBottomGrid"));

    auto* bar = new QToolBar(paCategoriesBottomGrid);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(t.edit, this, [this] { FHost.RunCommand([this] { EditTransCat(); }); });
    pmSetCategory = new QMenu(this);
    pmSetCategory->setObjectName(QStringLiteral("pmSetCategory"));
    // The menu is rebuilt each time it opens, so it lists the categories as they are at that
    // moment.
    connect(pmSetCategory, &QMenu::aboutToShow, this, [this] { FillSetCategoryMenu(pmSetCategory); });
    auto* btSet = new QToolButton(bar);
    btSet->setObjectName(QStringLiteral("btSetCategory"));
    btSet->setText(t.setCategory);
    btSet->setMenu(pmSetCategory);
    btSet->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(btSet);
    bar->addAction(t.del, this, [this] { FHost.RunCommand([this] { DeleteTransCat(); }); });

    auto* gridLayout = new QVBoxLayout(paCategoriesBottomGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(bar);
    gridLayout->addWidget(grTransCat, 1);

    // The chart becomes this splitter's second pane once SetChartWidget supplies one. Stretch
    // factor 1 gives the grid side the extra width on resize.
    FHorizontal = new QSplitter(Qt::Horizontal, paCategoriesBottom);
    FHorizontal->setHandleWidth(3);
    FHorizontal->setChildrenCollapsible(false);
    FHorizontal->addWidget(paCategoriesBottomGrid);
    FHorizontal->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(paCategoriesBottom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FHorizontal);
    return paCategoriesBottom;
}

void TCategoriesTab::BuildGridMenu() {
    const CategoriesTabTexts& t = Texts();
    pmCategoriesGrid = new QMenu(this);
    pmCategoriesGrid->setObjectName(QStringLiteral("pmCategoriesGrid"));
    pmCategoriesGrid->addAction(t.newCmd, this,
                                [this] { FHost.RunCommand([this] { NewCategory(ctExpenseCategory); }); });
    pmCategoriesGrid->addAction(t.edit, this, [this] {
        FHost.RunCommand([this] {
            if (FDm.CheckConnection())
                EditCategoryById(SelectedCategoryId());
        });
    });
    pmCategoriesGrid->addAction(t.del, this, [this] {
        FHost.RunCommand([this] {
            if (FDm.CheckConnection())
                DeleteCategoryById(SelectedCategoryId());
        });
    });
    pmCategoriesGrid->addSeparator();
    pmCategoriesGrid->addAction(t.changeBackground, this, [this] { FHost.ChangeGridBackground(grCategories); });
    pmCategoriesGrid->addSeparator();
    mnSummaryByGroup = pmCategoriesGrid->addAction(t.summaryByGroup);
    mnSummaryByGroup->setObjectName(QStringLiteral("mnSummaryByGroup"));
    mnSummaryByColor = pmCategoriesGrid->addAction(t.summaryByColor);
    mnSummaryByColor->setObjectName(QStringLiteral("mnSummaryByColor"));
    // "Summary" has no command of its own; the report menu prints the simple summary.
    mnSummary = pmCategoriesGrid->addAction(t.summary);
    mnSummary->setObjectName(QStringLiteral("mnSummary"));
    pmCategoriesGrid->addSeparator();
    mnShowMonth = pmCategoriesGrid->addAction(t.showMonth, this, [this] { ShowTransactionsOfCategory(1); });
    mnShowMonth->setObjectName(QStringLiteral("mnShowMonth"));
    mnShowYear = pmCategoriesGrid->addAction(t.showYear, this, [this] { ShowTransactionsOfCategory(2); });
    mnShowYear->setObjectName(QStringLiteral("mnShowYear"));
    grCategories->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, hence the mapping from
    // the viewport.
    connect(grCategories, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmCategoriesGrid->popup(grCategories->viewport()->mapToGlobal(pos)); });

    pmTransCatCategory = new QMenu(this);
    pmTransCatCategory->setObjectName(QStringLiteral("pmTransCatCategory"));
    QMenu* change = pmTransCatCategory->addMenu(t.changeCategoryTo);
    // Filled lazily on each opening, the same way as pmSetCategory.
    connect(change, &QMenu::aboutToShow, this, [this, change] { FillSetCategoryMenu(change); });
    pmTransCatCategory->addSeparator();
    pmTransCatCategory->addAction(t.edit, this, [this] { FHost.RunCommand([this] { EditTransCat(); }); });
    pmTransCatCategory->addAction(t.del, this, [this] { FHost.RunCommand([this] { DeleteTransCat(); }); });
    pmTransCatCategory->addSeparator();
    pmTransCatCategory->addAction(t.changeBackground, this, [this] { FHost.ChangeGridBackground(grTransCat); });
    grTransCat->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grTransCat, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTransCatCategory->popup(grTransCat->viewport()->mapToGlobal(pos)); });
}

void TCategoriesTab::SetupSummaryGrid() {
    TQueryTable* summary = FDm.quCategories();
    grCategories->SetTable(summary);
    // Returns the category behind a summary row. It gives null for a row out of range or for a
    // catid with no category, such as the row of transactions without an existing category.
    grCategories->SetCategoryOfRow([this](int row) -> const TCategory* {
        const TMemoryTable* table = grCategories->Table();
        if (!table || row < 0 || row >= table->RecordCount())
            return nullptr;
        return FDm.GetCategoryById(0, table->Value(row, QStringLiteral("catid")).toInt()).get();
    });
    // The longer-range columns stand out on the button-face colour; counts line up like the amounts.
    grCategories->SetCellParams([this](const QModelIndex& index, QStyleOptionViewItem& option) {
        const TMemoryTable* table = grCategories->Table();
        const QString name = grCategories->FieldName(index.column());
        const int field = table ? table->FieldIndex(name) : -1;
        // Selected cells keep their highlight; only unselected cells of longer-range fields take
        // the button colour.
        if (field >= 0 && table->Field(field).Tag == kLongerRangeTag && !(option.state & QStyle::State_Selected))
            option.backgroundBrush = palette().button();
        if (name == QStringLiteral("tcount"))
            option.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        // The row of transactions without an existing category carries the name and the type of the
        // "Unknown" entry the category lists start with (their money counts as expenses and refunds).
        if (table && index.row() < table->RecordCount() &&
            !FDm.GetCategoryById(0, table->Value(index.row(), QStringLiteral("catid")).toInt())) {
            // Only empty cells are filled, so any text the query already supplies is kept.
            if (name == QStringLiteral("name") && option.text.isEmpty())
                option.text = FDm.Texts().Unknown;
            else if (name == QStringLiteral("ctypeid") && option.text.isEmpty())
                option.text = FDm.GetCTypeIdName(ctExpenseCategory);
        }
    });
    // Kept in a lambda because it runs twice: once now, and again after the first reset that
    // brings fields.
    auto applyColumns = [this] {
        ArrangeColumns(*grCategories, kSummaryColumns);
        // Names and groups give up width before the figures would scroll out of view.
        grCategories->SetFlexibleColumn(QStringLiteral("name"));
        grCategories->SetFlexibleColumn(QStringLiteral("groupname"));
    };
    applyColumns();
    // Fields taken from the query appear on the first open.
    connect(summary, &QAbstractItemModel::modelReset, this, [this, applyColumns, summary] {
        // A type field whose caption the query leaves empty gets the translated "Type" title on
        // every reset.
        const int typeField = summary->FieldIndex(QStringLiteral("ctypeid"));
        if (typeField >= 0 && summary->Field(typeField).Caption.isEmpty())
            summary->Field(typeField).Caption = Texts().typeTitle;
        // The columnsSized property limits sizing to the first reset that has columns; later
        // resets leave the widths alone.
        if (!property("columnsSized").toBool() && summary->columnCount() > 0) {
            applyColumns();
            setProperty("columnsSized", true);
        }
    });
    connect(summary, &TMemoryTable::currentRowChanged, this, [this] { SummaryRowChanged(); });

    // Installed on the viewport, which receives the mouse events, so the column is stored before
    // rowDoubleClicked reaches grCategoriesDblClick.
    auto* tracker = new TColumnTracker(grCategories, FDblClickColumn);
    grCategories->viewport()->installEventFilter(tracker);
    connect(grCategories, &TDataGrid::rowDoubleClicked, this, [this](int row) { grCategoriesDblClick(row); });
}

void TCategoriesTab::SetupTransCatGrid() {
    TQueryTable* trans = FDm.quTransCat();
    grTransCat->SetTable(trans);
    // Allows several rows to be selected, so Set Category and Delete act on all of them.
    grTransCat->SetMultiSelect(true);
    ArrangeColumns(*grTransCat, kTransCatColumns);
    grTransCat->SetFillColumn(QStringLiteral("notes"));
    connect(grTransCat, &TDataGrid::rowDoubleClicked, this, [this](int) {
        FHost.RunCommand([this] {
            // A row whose tid is 0 or less is not opened.
            if (FDm.CheckConnection() && FDm.quTransCat()->AsInteger(QStringLiteral("tid")) > 0)
                FHost.EditCurrentTransaction(*FDm.quTransCat());
        });
    });
    connect(grTransCat, &TDataGrid::deleteKeyReleased, this,
            [this] { FHost.RunCommand([this] { DeleteTransCat(); }); });
}

void TCategoriesTab::SetChartWidget(QWidget* chart) {
    // The previous chart is only taken out of the splitter by clearing its parent; it is not
    // deleted here.
    if (FChart)
        FChart->setParent(nullptr);
    FChart = chart;
    if (chart) {
        chart->setObjectName(QStringLiteral("Chart1"));
        chart->setMinimumWidth(50);
        FHorizontal->addWidget(chart);
        FHorizontal->setStretchFactor(1, 0);
        // Example: a fresh splitter reports sizes of 0 and 0, so SetChartWidth(178) makes the
        // total 278, giving the grid 100 and the chart 178.
        SetChartWidth(178);
    }
}

int TCategoriesTab::BottomPaneHeight() const {
    // value returns 0 when the splitter has no second pane.
    return FVertical->sizes().value(1);
}

void TCategoriesTab::SetBottomPaneHeight(int h) {
    const QList<int> sizes = FVertical->sizes();
    // Example: before layout both sizes are 0, so for h = 201 the total becomes 301 and the top
    // gets 100. Once laid out, a total of 600 gives the top 399. The top pane never gets less than
    // 100 from this.
    const int total = std::max(sizes.value(0) + sizes.value(1), h + 100);
    FVertical->setSizes({total - h, h});
}

int TCategoriesTab::ChartWidth() const {
    return FChart ? FHorizontal->sizes().value(1) : 0;
}

void TCategoriesTab::SetChartWidth(int w) {
    if (!FChart)
        return;
    // Widths below 50 are raised to the chart's minimum width, set in SetChartWidget.
    w = std::max(w, 50);
    const QList<int> sizes = FHorizontal->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), w + 100);
    FHorizontal->setSizes({total - w, w});
}

int TCategoriesTab::SelectedCategoryId() const {
    const TQueryTable& summary = *FDm.quCategories();
    // Returns -1 when the summary is closed or has no current row. A row can also yield a catid of
    // 0 or less; callers treat that case separately, and the double-click opens quick entry for
    // it.
    if (!summary.Active() || summary.CurrentRow() < 0)
        return -1;
    return static_cast<int>(summary.AsInteger(QStringLiteral("catid")));
}

// ---- category commands --------------------------------------------------------------------------

void TCategoriesTab::NewCategory(int aType) {
    if (!FHost.EnsureConnection())
        return;
    // Only a positive key refreshes the combos and moves the summary cursor to the new category.
    const int key = FHost.AddCategory(aType);
    if (key > 0) {
        FHost.RefreshAllCombos(nullptr, key);
        FHost.MarkDirty(refresh::Categories, true);
        FDm.LocateCategory(key);
    }
}

void TCategoriesTab::EditCategoryById(int Id) {
    if (!FDm.CheckConnection())
        return;
    // When no category exists for the id (for instance, the row of transactions without one), a
    // message is shown instead of the dialog.
    const auto existing = FDm.GetCategoryById(0, Id);
    if (!existing) {
        ShowMessageBox(Texts().categoryMissing, mb::OK | mb::ICONINFORMATION);
        return;
    }
    // A copy to edit; the record itself is a snapshot and stays as it was.
    TCategory T = *existing;
    // Any result other than Save leaves the category untouched, and nothing is refreshed.
    if (TfmCategory::GetCategory(T, FDm.Categories(), FDm.CategoryGroups(), false, window()) != TfmCategory::mrSave)
        return;
    // A refused update is shown once (a fault goes on to the crash reporter); the window is brought
    // up to date either way.
    FHost.RunCommand([&] { FDm.UpdateCategory(T); });
    FHost.RefreshAllCombos(nullptr, 0);
    FHost.MarkDirty(refresh::All, true);
}

void TCategoriesTab::DeleteCategoryById(int catid) {
    // Ids of 0 or less, such as the row without a category, are never deleted.
    if (!FDm.CheckConnection() || catid <= 0)
        return;
    int replacement = -1;
    // If transactions or recurring transactions still use the category, the user picks another one
    // and they are moved to it first; cancelling or a failed move stops the delete. Without such
    // uses, a yes/no question is enough.
    if (FDm.CheckExistingTransactions(catid) || FDm.CheckExistingRecurringTransactions(catid)) {
        int newcatid = 0;
        if (!TfmReplaceDeletingCategory::ReplaceDeletingCategory(FDm, catid, newcatid, &FHost, window()))
            return;
        if (!FDm.ReplaceCategory(catid, newcatid))
            return;
        replacement = newcatid;
    } else {
        const QString name = FDm.GetCategoryNameById(0, catid);
        if (ShowMessageBox(Texts().deleteCategory.arg(name), mb::YESNO | mb::ICONQUESTION) != idbutton::YES)
            return;
    }
    // Afterwards the cursor goes to the replacement or, while the tab is active, to the deleted
    // row's neighbour, which is found before the delete removes that row.
    int selectKey = 0;
    if (replacement >= 0)
        selectKey = replacement;
    else if (FHost.IsCategoriesTabActive())
        selectKey = FDm.GetNeighbor(FDm.quCategories(), QStringLiteral("catid"));
    // A refused delete is reported, and the refresh below still runs, so the window matches the
    // file either way.
    try {
        FDm.DeleteCategory(catid);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), mb::OK | mb::ICONERROR);
    }
    FHost.RefreshAllCombos(nullptr, 0);
    FHost.MarkDirty(refresh::All, true);
    if (selectKey >= 0)
        FDm.LocateCategory(selectKey);
}

void TCategoriesTab::ShowTransactionsOfCategory(int range) {
    // Nothing happens without the host's transaction view or an open summary. A selected id of -1
    // is also ignored, while 0 is passed on.
    if (!FHost.HasCategoryTransactionView() || !FDm.quCategories()->Active())
        return;
    const int catid = SelectedCategoryId();
    if (catid >= 0)
        FHost.ShowCategoryTransactionView(catid, range);
}

void TCategoriesTab::grCategoriesDblClick(int row) {
    if (row < 0 || !FDm.CheckConnection())
        return;
    const TQueryTable& summary = *FDm.quCategories();
    // FDblClickColumn was set by the tracker on the press of this same double-click.
    const QString field = FDm.quCategories()->columnCount() > 0 ? grCategories->FieldName(FDblClickColumn) : QString();
    const int index = summary.FieldIndex(field);
    // Example traces: a double-click in a longer-range column shows the year; in another figure
    // column, the month; on a real category's name, its editor; on the name of the row without a
    // category, quick entry.
    const bool nameCell = field.compare(QStringLiteral("name"), Qt::CaseInsensitive) == 0;
    // The figures lead to the transaction view; without it a double-click on them does nothing.
    if (!nameCell && !FHost.HasCategoryTransactionView())
        return;
    if (index >= 0 && summary.Field(index).Tag == kLongerRangeTag) {
        ShowTransactionsOfCategory(2);
    } else if (!nameCell) {
        ShowTransactionsOfCategory(1);
    } else if (SelectedCategoryId() <= 0) {
        FHost.QuickEntryAddNew();
    } else {
        EditCategoryById(SelectedCategoryId());
    }
}

void TCategoriesTab::SummaryRowChanged() {
    // Without a connection the chart is cleared and nothing else runs.
    if (!FDm.CheckConnection()) {
        FHost.ClearCategoryChart();
        return;
    }
    const TQueryTable& summary = *FDm.quCategories();
    // An empty summary asks the host for chart -1.
    FHost.ShowCategoryChart(summary.IsEmpty() ? -1 : SelectedCategoryId());
    // The quick-entry category follows the summary row only while this tab is active.
    if (FHost.IsCategoriesTabActive() && !summary.IsEmpty() && summary.CurrentRow() >= 0)
        FHost.SelectQuickEntryCategory(static_cast<int>(summary.AsInteger(QStringLiteral("ctypeid"))),
                                       SelectedCategoryId());
}

void TCategoriesTab::RefreshCategoriesView(int lastCategory) {
    // Cleared before the reload, so no selection outlives the rows it named.
    grTransCat->ClearRowSelection();
    int key = lastCategory;
    // While the tab is active, the current selection wins over lastCategory, so the same category
    // stays current after the refresh.
    if (FHost.IsCategoriesTabActive() && FDm.quCategories()->Active())
        key = SelectedCategoryId();
    FDm.RefreshCategories(key);
}

// ---- transactions of the category ---------------------------------------------------------------

void TCategoriesTab::EditTransCat() {
    if (FDm.CheckConnection() && FDm.quTransCat()->CurrentRow() >= 0)
        FHost.EditCurrentTransaction(*FDm.quTransCat());
}

void TCategoriesTab::DeleteTransCat() {
    if (FDm.CheckConnection())
        FHost.DeleteSelectedTransactions(grTransCat);
}

void TCategoriesTab::FillSetCategoryMenu(QMenu* menu) {
    menu->clear();
    const TQueryTable& summary = *FDm.quCategories();
    // A current row of another type, or no current row (code 0), falls back to the expense list.
    int code = summary.CurrentRow() >= 0 ? static_cast<int>(summary.AsInteger(QStringLiteral("ctypeid"))) : 0;
    if (code != ctExpenseCategory && code != ctIncomeCategory)
        code = ctExpenseCategory;
    const int shown = SelectedCategoryId();
    const TCategoryList* list = FDm.GetCategoryList(code);
    if (list && !list->isEmpty()) {
        // The first and last entries of the list are never offered. The category shown is skipped
        // as well, since moving its transactions to itself would change nothing.
        for (int i = 1; i < list->size() - 1; ++i) {
            const TCategoryRef& c = list->at(i);
            if (!c || c->Id == shown)
                continue;
            const int id = c->Id;
            // Each item captures its id by value, so it acts on that category even if the list
            // changes before it is chosen.
            QAction* item = menu->addAction(CategoryMenuIcon(*c), CaptionText(c->Name));
            connect(item, &QAction::triggered, this,
                    [this, id] { FHost.RunCommand([this, id] { SetCategoryOfSelected(grTransCat, id); }); });
        }
        menu->addSeparator();
    }
    QAction* add = menu->addAction(Texts().addNewCategory);
    // The new category gets the same type as the listed ones; once created, the selected rows move
    // into it at once.
    connect(add, &QAction::triggered, this, [this, code] {
        FHost.RunCommand([this, code] {
            const int key = FHost.AddCategory(code);
            if (key > 0) {
                FHost.RefreshAllCombos(nullptr, key);
                SetCategoryOfSelected(grTransCat, key);
            }
        });
    });
}

void TCategoriesTab::SetCategoryOfSelected(TDataGrid* grid, int catid) {
    if (catid <= 0 || !grid || !grid->Table())
        return;
    TMemoryTable& data = *grid->Table();
    // The tid of the current row. With fewer than two rows selected, only this transaction moves,
    // and a tid of 0 or less ends the command.
    const int tid = static_cast<int>(data.AsInteger(QStringLiteral("tid")));
    const QList<int> rows = grid->SelectedRows();
    if (rows.size() < 2 && tid <= 0)
        return;
    // The neighbour is taken before the update, while the current row is still part of this list.
    const int neighbour = FDm.GetNeighbor(&data, QStringLiteral("tid"));
    QList<int> tids;
    // With several rows selected, the current row does not matter; each selected row contributes
    // its own tid.
    if (rows.size() < 2) {
        tids << tid;
    } else {
        for (int row : rows)
            tids << data.Value(row, QStringLiteral("tid")).toInt();
    }
    try {
        // One operation: every selected row moves, or (on an engine error) none does.
        FDm.UpdateTransactionsCategoryInDB(tids, catid);
    } catch (const store::DbError& e) {
        // The window is marked for refresh even after a failure; then the error is shown and the
        // cursor is left where it is.
        FHost.MarkDirty(refresh::All, true);
        ShowMessageBox(QString::fromUtf8(e.what()), mb::OK | mb::ICONERROR);
        return;
    }
    FHost.MarkDirty(refresh::All, true);
    // If the refresh has moved the cursor off the edited transaction, it goes back to it. If that
    // transaction has left this category's list, the cursor goes to the neighbour found before the
    // update.
    if (tid > 0 && data.AsInteger(QStringLiteral("tid")) != tid) {
        if (!data.Locate(QStringLiteral("tid"), tid) && neighbour > 0)
            data.Locate(QStringLiteral("tid"), neighbour);
    }
}

TTextSection& CategoriesTabTextSection() {
    // Binds every field of the shared Texts() instance under the main window's section name, so
    // this tab's strings are translated together with the main window's.
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TfmMain"));
        CategoriesTabTexts& t = Texts();
        section.Bind(29301, t.newCmd);
        section.Bind(29302, t.expense);
        section.Bind(29303, t.income);
        section.Bind(29304, t.edit);
        section.Bind(29305, t.del);
        section.Bind(29306, t.print);
        section.Bind(29307, t.month);
        section.Bind(29308, t.year);
        section.Bind(29309, t.twelveMonths);
        section.Bind(29310, t.setCategory);
        section.Bind(29311, t.changeCategoryTo);
        section.Bind(29312, t.changeBackground);
        section.Bind(29313, t.summaryByGroup);
        section.Bind(29314, t.summaryByColor);
        section.Bind(29315, t.summary);
        section.Bind(29316, t.showMonth);
        section.Bind(29317, t.showYear);
        section.Bind(29318, t.addNewCategory);
        section.Bind(29319, t.typeTitle);
        section.Bind(29320, t.categoryMissing);
        section.Bind(29321, t.deleteCategory);
        section.Bind(29322, t.notAvailableYet);
        return section;
    }();
    return section;
}
