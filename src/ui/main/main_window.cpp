/*
 * Builds the main window: a scrolling sidebar with the activity calendar, totals and quick entry,
 * beside a tab control that holds the transactions, recurring, categories and overview tabs. Data
 * changes are recorded as refresh flags through MarkDirty. RefreshDirty then updates only the
 * views whose flags are raised, and it defers the transactions, categories and overview views
 * until their tab is shown. The period is the calendar's month, or one day after a double-click
 * (DoubleClickDay, DoubleClickDate), and calendar moves go through mcActivityCalendarClick.
 * Settings are read once in the constructor and written on close, and the start-up questions run
 * deferred after the first show.
 */
#include "ui/main/main_window.h"

#include "app/settings_store.h"
#include "app/utilities.h"
#include "domain/data_module.h"
#include "domain/display_format.h"
#include "report/chart_data.h"
#include "ui/help_launcher.h"
#include "ui/import/import_texts.h"
#include "ui/main/activity_calendar.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/net_color.h"
#include "ui/main/overview_tab.h"
#include "ui/main/quick_entry_panel.h"
#include "ui/main/sidebar.h"
#include "ui/main/totals_panel.h"
#include "ui/main/transactions_tab.h"
#include "ui/text_sections.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/search_box.h"
#include "ui/window_translation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Prefix of most of the window's setting keys; "Maximized" and "Netbook" are read and written
// without it.
const QString kStoragePath = QStringLiteral("fmMain\\");

// Amounts for the totals panels and the summary width sample; the section after the semicolon
// formats negatives.
QString FormatTotal(double value) {
    return display::FormatFloat(QStringLiteral(",0.00;-,0.00"), value);
}
// Differs from FormatTotal only in its negative section, which wraps the amount in parentheses
// where FormatTotal puts a minus sign.
QString FormatHint(double value) {
    return display::FormatFloat(QStringLiteral(",0.00;(,0.00)"), value);
}

// A stored colour that is not a whole number keeps the grid's colour.
void ReadAlternateColor(const TSettingsStore& store, const QString& key, TDataGrid* grid) {
    // A grid that findChild did not find arrives as null and is skipped.
    if (!grid)
        return;
    bool ok = false;
    // An empty or non-numeric entry leaves ok false, so a first start keeps the grid's own colour.
    const int value = store.ReadString(kStoragePath + key).trimmed().toInt(&ok);
    if (ok)
        grid->SetAlternateRowColor(value);
}

} // namespace

TfmMain::TfmMain(Tdm& dm, QWidget* parent) : QMainWindow(parent), FDm(dm) {
    setObjectName(QStringLiteral("fmMain"));
    ReportCaption.clear();

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // The sidebar gets the window as its host and is wrapped in the scroll area below rather than
    // added to the row directly.
    paSideBar = new TSideBar(*this, dm, central);
    // On a screen too short for the whole sidebar it scrolls, instead of pushing the window off the
    // screen or squeezing its figures.
    saSideBar = new QScrollArea(central);
    saSideBar->setObjectName(QStringLiteral("saSideBar"));
    saSideBar->setFrameShape(QFrame::NoFrame);
    saSideBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    saSideBar->setWidgetResizable(true);
    saSideBar->setWidget(paSideBar);
    saSideBar->setFixedWidth(TSideBar::kWidth);
    // A positive maximum means the sidebar is taller than the viewport: the area widens by the
    // scroll bar's width so the bar does not cover the figures, and narrows back to kWidth when
    // the range drops to zero.
    connect(saSideBar->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        const int bar = max > 0 ? saSideBar->verticalScrollBar()->sizeHint().width() : 0;
        saSideBar->setFixedWidth(TSideBar::kWidth + bar);
    });
    pcMain = new QTabWidget(central);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    row->addWidget(saSideBar, 0);
    row->addWidget(pcMain, 1);
    setCentralWidget(central);

    // The tabs and the chart widgets must exist before the menus, RestoreSettings, WatchGrids and
    // the signal connections below, which all reach into them.
    CreateTabs();
    CreateMenus();

    pcMain->setCurrentIndex(tabTransactions);
    paSideBar->ShowSchedulePage(false);
    ActiveFirstTime = true;

    // The period starts on today's month.
    const QDate today = QDate::currentDate();
    paSideBar->mcActivityCalendar->SetDate(today);
    QuickEntry()->SetDate(today);
    currentMonth = YearMonthKey(today);
    SetMonthBounds();
    // Without an open budget file, nothing is loaded and the views stay empty until a file is
    // opened.
    if (FDm.CheckConnection()) {
        FDm.LoadrecurringToMemoryTable(0);
        ShowExpectedTotals();
        FDm.UpdateMonth(today);
    }
    // The window starts in month mode, with no day chosen by a double-click.
    DoubleClickDay = false;
    DoubleClickDate = QDate();
    UpdatePeriodView();

    rbClicked(QuickEntry()->rbOutFlow);
    pcMain->setCurrentIndex(tabTransactions);
    // force makes the transactions and categories views refresh now even though the categories tab
    // is not shown; the overview still waits for its tab.
    MarkDirty(refresh::All, true, true);

    // RestoreSettings also decides netbook mode and the placement, so it runs after every panel it
    // shows or hides exists.
    RestoreSettings();
    UpdateCaption();

    connect(paSideBar->mcActivityCalendar, &TActivityCalendar::dateClicked, this, &TfmMain::mcActivityCalendarClick);
    connect(paSideBar->mcActivityCalendar, &TActivityCalendar::dateDoubleClicked, this,
            &TfmMain::mcActivityCalendarDblClick);
    connect(paSideBar, &TSideBar::onlineHelpRequested, this, &TfmMain::mnOnlineHelpClick);
    // The flag written here is read back in RestoreSettings, which keeps the help panel hidden on
    // later starts.
    connect(paSideBar, &TSideBar::helpPanelClosed, this,
            [this] { Storage().WriteInteger(kStoragePath + QStringLiteral("HideHelpPanel"), 1); });
    connect(pcMain, &QTabWidget::currentChanged, this, &TfmMain::pcMainChange);
    // The sidebar's add-schedule page reuses the recurring tab's New command instead of a command
    // of its own.
    connect(paSideBar->tsAddSchedule, &TAddSchedulePage::addRecurringRequested, tsSchedule->btNew, &QAction::trigger);
    connect(tsAllTransactions->btWholeMonth, &QToolButton::clicked, this, &TfmMain::ShowWholeMonth);
    // The chosen category shows in the transactions grid, which is repainted only when it is the
    // visible tab.
    connect(QuickEntry(), &TQuickEntryPanel::categoryChosen, this, [this] {
        if (ActiveTab() == tabTransactions)
            grTransactions()->viewport()->update();
    });
    // The day summary follows the current transaction row and is recomputed when the table is
    // reloaded.
    connect(FDm.tmTransactions(), &TMemoryTable::currentRowChanged, this, &TfmMain::ShowDaySummary);
    connect(FDm.tmTransactions(), &QAbstractItemModel::modelReset, this, &TfmMain::ShowDaySummary);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &TfmMain::FocusSearchBox);
    // Only grids that exist at this point are tracked for the wheel; a grid created later never
    // sets gridUnderMouse.
    WatchGrids();
    // The texts of every section listed are applied to the window, and AfterTranslation runs once
    // they are in place.
    TranslateWindow(*this, QStringLiteral("TfmMain"),
                    std::vector<const TTextSection*>{
                        &MainWindowTextSection(), &RecurringTabTextSection(), &CategoriesTabTextSection(),
                        &ReportMenuTextSection(), &OverviewTabTextSection(), &CalculatorTextSection(),
                        &FDm.TextSection(), &charts::ChartTextSection(), &ReportTextSection(), &ImportTextSection()},
                    [this] { AfterTranslation(); });
}

TfmMain::~TfmMain() = default;

TSettingsStore& TfmMain::Storage() {
    // Dereferences the data module's store without a check, so the module must always provide one.
    return *FDm.Storage();
}

TQuickEntryPanel* TfmMain::QuickEntry() const {
    return paSideBar->tsAddTransaction;
}

TDataGrid* TfmMain::grTransactions() const {
    return tsAllTransactions->grTransactions;
}

QDate TfmMain::CalendarDate() const {
    return paSideBar->mcActivityCalendar->Date();
}

// ---- layout --------------------------------------------------------------------------------------

void TfmMain::CreateTabs() {
    // Tab pages are added in this order, so ActiveTab's index follows it when compared with
    // tabTransactions, tabRecurring, tabCategories and tabOverview.
    tsAllTransactions = new TTransactionsTab(*this, FDm, pcMain);
    tsSchedule = new TRecurringTab(*this, FDm, pcMain);
    tsTransactionsByCategory = new TCategoriesTab(FDm, *this, pcMain);
    tsTransactionsByCategory->setObjectName(QStringLiteral("tsTransactionsByCategory"));
    tsTotal = CreateOverviewTab();
    pcMain->addTab(tsAllTransactions, style()->standardIcon(QStyle::SP_FileDialogListView),
                   mwText(mwt::TabTransactions));
    pcMain->addTab(tsSchedule, style()->standardIcon(QStyle::SP_BrowserReload), mwText(mwt::TabRecurring));
    pcMain->addTab(tsTransactionsByCategory, style()->standardIcon(QStyle::SP_DirIcon), mwText(mwt::TabCategories));
    pcMain->addTab(tsTotal, style()->standardIcon(QStyle::SP_FileDialogInfoView), mwText(mwt::TabOverview));
    // Needs the categories tab, whose lower pane receives the chart.
    CreateChartsAndReports();
}

void TfmMain::WatchGrids() {
    for (TDataGrid* grid : findChildren<TDataGrid*>()) {
        // gridUnderMouse feeds WheelTargetGrid; a leave only clears it when it still names the
        // grid being left, so entering a new grid before the old one reports leaving is not
        // undone.
        connect(grid, &TDataGrid::mouseEntered, this, [this, grid] { gridUnderMouse = grid; });
        connect(grid, &TDataGrid::mouseLeft, this, [this, grid] {
            if (gridUnderMouse == grid)
                gridUnderMouse = nullptr;
        });
    }
}

void TfmMain::SetActiveTab(int index) {
    pcMain->setCurrentIndex(index);
}

int TfmMain::ActiveTab() const {
    return pcMain->currentIndex();
}

void TfmMain::pcMainChange() {
    // The schedule page of the sidebar is shown only with the recurring tab; RefreshDirty then
    // brings the newly shown tab's deferred view up to date.
    paSideBar->ShowSchedulePage(ActiveTab() == tabRecurring);
    RefreshDirty(false);
}

bool TfmMain::IsSmallScreen() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Screens whose free area is 600 pixels high or less count as small; without any screen the
    // answer is false.
    return s && s->availableGeometry().height() < 601;
}

void TfmMain::SetNetbookMode(bool on) {
    FNetbookMode = on;
    TTotalsPanels* totals = paSideBar->paTotals;
    // Netbook mode hides three sidebar totals panels and the day summary and shows the compact
    // bottom totals in their place.
    totals->paRunningTotal->setVisible(!on);
    totals->paExpectedTotals->setVisible(!on);
    totals->paActualTotals->setVisible(!on);
    tsAllTransactions->paDaySummary->setVisible(!on);
    tsAllTransactions->paBottomTotals->setVisible(on);
    if (mnNetbook)
        mnNetbook->setChecked(on);
    if (isVisible()) {
        // The other layout needs another minimum size: the window stays on its screen.
        centralWidget()->layout()->activate();
        layout()->activate();
        FitToScreen();
    }
}

void TfmMain::FitToScreen() {
    if (isMaximized() || isFullScreen())
        return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect work = s->availableGeometry();
    const QRect inner = geometry();
    const QRect frame = frameGeometry();
    // Margins of the frame around the client area: the title bar and borders.
    const QMargins decoration(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                              frame.bottom() - inner.bottom());
    // Space for the client area, e.g. a 1366 x 728 work area with 8, 31, 8, 8 margins gives 1350 x
    // 689.
    const QSize room = work.size().shrunkBy(decoration);
    // The minimum sizes are applied last and win over the free area, so a window whose minimum is
    // larger still exceeds the screen.
    const QSize size = inner.size().boundedTo(room).expandedTo(minimumSizeHint()).expandedTo(minimumSize());
    if (size != inner.size())
        resize(size);
    // The frame's top left corner, moved so that the whole frame lies on the free area.
    const QSize outer = size.grownBy(decoration);
    // work.right() + 1 - outer.width() is the leftmost x at which the right edge still fits; with
    // work 0 to 1365, an outer width of 1000 and the frame at 500, x becomes 366. When the frame
    // is wider than the work area, the outer max keeps the left edge on screen.
    const int x = std::max(work.left(), std::min(frame.left(), work.right() + 1 - outer.width()));
    const int y = std::max(work.top(), std::min(frame.top(), work.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != frame.topLeft())
        move(x, y);
}

QSize TfmMain::DefaultSize() const {
    // 767 x 594 is the smallest default; both sides only grow from it.
    QSize size(767, 594);
    // Room for the sidebar and every column of the category summary at its own width, its figures
    // counted at least as wide as a six-digit amount.
    const TDataGrid* summary = tsTransactionsByCategory->grCategories;
    const QString sample = FormatTotal(-999999.99);
    // The tab control's width: the summary's natural width, with figures measured as wide as the
    // sample amount, plus two frame widths and 16 pixels.
    const int tabs = summary->NaturalWidth(sample) + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 16;
    // saSideBar->width() already includes the scroll bar when the sidebar scrolls.
    size.setWidth(std::max(size.width(), saSideBar->width() + tabs + 12));
    // Tall enough for the whole sidebar without scrolling.
    size.setHeight(std::max(size.height(), menuBar()->sizeHint().height() + paSideBar->sizeHint().height() + 8));
    if (const QScreen* s = QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size());
    return size;
}

void TfmMain::mnNetbookClick() {
    SetNetbookMode(!FNetbookMode);
}

void TfmMain::UpdateCaption() {
    if (FDm.CurrentBudgetFile())
        setWindowTitle(mwText(mwt::Caption).arg(FDm.CurrentBudgetFile()->Alias, mwText(mwt::ProductName)));
    else
        setWindowTitle(mwText(mwt::ProductName));
}

void TfmMain::BringToFront() {
    // Restores only from minimized, so a maximized window stays maximized.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// ---- settings ------------------------------------------------------------------------------------

void TfmMain::RestoreSettings() {
    TSettingsStore& store = Storage();
    ReadAlternateColor(store, QStringLiteral("grTransactions_AlternateRowColor"), grTransactions());
    // grTransCat is looked up by name inside the categories tab.
    ReadAlternateColor(store, QStringLiteral("grTransCat_AlternateRowColor"),
                       tsTransactionsByCategory->findChild<TDataGrid*>(QStringLiteral("grTransCat")));
    ReadAlternateColor(store, QStringLiteral("grSchedule_AlternateRowColor"),
                       findChild<TDataGrid*>(QStringLiteral("grSchedule")));
    if (store.ReadInteger(kStoragePath + QStringLiteral("HideHelpPanel"), 0) != 0)
        paSideBar->HideHelpPanel();
    // 178 is the chart width on a first start.
    tsTransactionsByCategory->SetChartWidth(store.ReadInteger(kStoragePath + QStringLiteral("Chart1_Width"), 178));

    // Column layouts, then sorts, in the order the grids were always restored.
    QList<TDataGrid*> grids;
    // Only these four grids are restored by name, whereas SaveSettings saves every TDataGrid in
    // the window.
    for (const QString& name : {QStringLiteral("grTransactions"), QStringLiteral("grCategories"),
                                QStringLiteral("grTransCat"), QStringLiteral("grSchedule")}) {
        if (auto* grid = findChild<TDataGrid*>(name))
            grids << grid;
    }
    for (TDataGrid* grid : grids) {
        // Widths the user saved are kept as they are; only a fresh layout fills the grid.
        if (grid->LoadLayout(store, QStringLiteral("fmMain")) && grid == grTransactions())
            grid->SetFillColumn(QString());
    }
    // Sorts are applied only once all the layouts are loaded.
    for (TDataGrid* grid : grids)
        grid->LoadGridSort(store);

    // Placement: 767 x 594 centred at the first start.
    const QByteArray geometry =
        QByteArray::fromBase64(store.ReadString(kStoragePath + QStringLiteral("Placement")).toLatin1());
    // With no or unusable placement, the window gets DefaultSize centred on the primary screen's
    // free area.
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        resize(DefaultSize());
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            QRect r(QPoint(), size());
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    if (store.ReadBoolean(QStringLiteral("Maximized"), false))
        setWindowState(windowState() | Qt::WindowMaximized);

    // -1 means never saved: 1 turns netbook mode on, any other saved value turns it off.
    const int netbook = store.ReadInteger(QStringLiteral("Netbook"), -1);
    bool on = netbook == 1;
    // On a first start the mode follows the screen height, and the window is shortened so its
    // frame fits: with a 728-pixel work area and 39 pixels of frame height, the client area
    // becomes 689 pixels high.
    if (netbook < 0) {
        on = IsSmallScreen();
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect work = s->availableGeometry();
            if (frameGeometry().height() > work.height())
                resize(width(), work.height() - (frameGeometry().height() - height()));
            if (y() < work.top())
                move(x(), work.top());
        }
    }
    // Called in every case so the panels match the mode even when it is off.
    SetNetbookMode(on);
    FitToScreen();
}

void TfmMain::SaveSettings() {
    // The data module's closing backup runs after the window is gone: remember the row now.
    FDm.SaveCurrentTransactionId();
    TSettingsStore& store = Storage();
    // Automatic flushing is off while the keys are written, and the single Flush at the end writes
    // them together.
    store.SetAutoFlush(false);
    store.WriteString(kStoragePath + QStringLiteral("Placement"), QString::fromLatin1(saveGeometry().toBase64()));
    const QList<TDataGrid*> grids = findChildren<TDataGrid*>();
    for (TDataGrid* grid : grids)
        grid->SaveLayout(store, QStringLiteral("fmMain"));
    for (TDataGrid* grid : grids)
        grid->SaveGridSort(store);
    // The categories summary's colour is neither saved nor restored; only these three grids keep
    // one.
    for (const QString& name :
         {QStringLiteral("grTransactions"), QStringLiteral("grSchedule"), QStringLiteral("grTransCat")}) {
        if (auto* grid = findChild<TDataGrid*>(name))
            store.WriteString(kStoragePath + name + QStringLiteral("_AlternateRowColor"),
                              QString::number(grid->AlternateRowColor()));
    }
    store.WriteInteger(kStoragePath + QStringLiteral("Chart1_Width"), tsTransactionsByCategory->ChartWidth());
    store.WriteInteger(QStringLiteral("Netbook"), FNetbookMode ? 1 : 0);
    store.WriteBoolean(QStringLiteral("Maximized"), isMaximized());
    store.SetAutoFlush(true);
    store.Flush();
}

// ---- lifecycle -----------------------------------------------------------------------------------

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // ActiveFirstTime is set in the constructor and cleared here, so this runs on the first show
    // only.
    if (ActiveFirstTime) {
        ActiveFirstTime = false;
        // Once the window has its frame, it is kept on the screen with it.
        QTimer::singleShot(0, this, &TfmMain::FitToScreen);
        // After the window is on screen, so that the start-up questions have it as their parent.
        // A statement named on the command line waits until they are over.
        FStartupQuestions = true;
        QTimer::singleShot(0, this, &TfmMain::FirstActivation);
    }
}

void TfmMain::FirstActivation() {
    // The destructor clears FStartupQuestions on every way out of this method, so a waiting
    // command-line statement is released even when a step leaves early.
    struct TQuestionsOver {
        bool& flag;
        ~TQuestionsOver() { flag = false; }
    } over{FStartupQuestions};
    // Due recurring transactions are offered once per run, before anything else is asked.
    if (FDm.CheckConnection()) {
        RunCommand([this] {
            // A positive id names the transaction created by approving; everything is refreshed
            // and that row is selected in the grid.
            const int tid = ApproveDueTransactions(0);
            if (tid > 0) {
                MarkDirty(refresh::All, true);
                if (FDm.tmTransactions()->Locate(QStringLiteral("tid"), tid))
                    grTransactions()->FollowModelRow(FDm.tmTransactions()->CurrentRow());
            }
        });
    }
    // The date callback moves the calendar to the restored transaction's month exactly as a user
    // click would.
    FDm.RestoreLastTransactionId([this](QDate date) { DateUpdateCallback(date); });
    CheckEmptyCategories();
    // Update checks run only after more than ten launches; the same rule applies on close.
    if (FDm.LaunchCounter() > 10)
        CheckForUpdate(true, true);
}

void TfmMain::closeEvent(QCloseEvent* event) {
    SaveSettings();
    // No second check on close once an update has been started during the run.
    if (!FUpdateStarted && FDm.LaunchCounter() > 10)
        CheckForUpdate(true, false);
    event->accept();
}

void TfmMain::CheckEmptyCategories() {
    // Acts only with an open file whose category list is empty.
    if (!FDm.CheckConnection() || !FDm.Categories().isEmpty())
        return;
    // When the initial categories were created, the combos are refilled and the categories view is
    // refreshed.
    if (FDm.CategoriesInitialSetup()) {
        RefreshAllCombos(nullptr, 0);
        MarkDirty(refresh::Categories, true);
    }
}

// ---- refresh -------------------------------------------------------------------------------------

void TfmMain::MarkDirty(int mask, bool refresh, bool force) {
    // Bits outside refresh::All are dropped; with refresh false the flags only wait for the next
    // RefreshDirty.
    FDirty |= mask & refresh::All;
    if (refresh)
        RefreshDirty(force);
}

void TfmMain::RefreshDirty(bool force) {
    // Example: MarkDirty(refresh::Categories, true) while the transactions tab is shown leaves the
    // flag raised, and switching to the categories tab later refreshes the view and clears it.
    const int tab = ActiveTab();
    // The totals steps leave their flags raised: once set, totals are recomputed on every pass.
    if (FDirty & refresh::ActualTotals)
        ShowActualTotals();
    // Transactions and categories are refreshed when their tab is shown or force is set; otherwise
    // their flags stay raised.
    if ((FDirty & refresh::Transactions) && (force || tab == tabTransactions)) {
        FDm.RefreshTransactions(0);
        FDirty &= ~refresh::Transactions;
    }
    // The recurring view is refreshed whichever tab is shown.
    if (FDirty & refresh::Recurring) {
        RefreshRecurringView();
        FDirty &= ~refresh::Recurring;
    }
    if (FDirty & refresh::ScheduleTotals)
        ShowExpectedTotals();
    if ((FDirty & refresh::Categories) && (force || tab == tabCategories)) {
        RefreshCategoriesView();
        FDirty &= ~refresh::Categories;
    }
    // force does not reach the overview: it refreshes only while its tab is visible.
    if ((FDirty & refresh::Overview) && tab == tabOverview) {
        RefreshOverview();
        FDirty &= ~refresh::Overview;
    }
}

void TfmMain::RefreshCategoriesView() {
    // The tab keeps its own row when shown and goes back to the last category otherwise.
    tsTransactionsByCategory->RefreshCategoriesView(-1);
}

void TfmMain::DisableDataViews() {
    // The flag makes the pair non-nesting: a second DisableDataViews adds no BeginUpdate, so one
    // ResumeDataViews ends the pause.
    if (FViewsDisabled)
        return;
    FViewsDisabled = true;
    FDm.tmTransactions()->BeginUpdate();
    FDm.tmSchedule()->BeginUpdate();
    FDm.quCategories()->BeginUpdate();
    FDm.quTransCat()->BeginUpdate();
}

void TfmMain::ResumeDataViews() {
    if (!FViewsDisabled)
        return;
    FViewsDisabled = false;
    FDm.tmTransactions()->EndUpdate();
    FDm.tmSchedule()->EndUpdate();
    FDm.quCategories()->EndUpdate();
    FDm.quTransCat()->EndUpdate();
}

// ---- totals --------------------------------------------------------------------------------------

void TfmMain::ShowActualTotals() {
    // The sidebar and the bottom totals get the same figures, so either layout of netbook mode is
    // current.
    FDm.RefreshActualTotals();
    const TColor netColor = GetNetColor(FDm.Period().TotalIn, FDm.Period().TotalOut);
    // The running total's colour compares it with zero.
    const TColor runningColor = GetNetColor(FDm.Period().RunningTotal, 0);
    for (ITotalsView* view : {static_cast<ITotalsView*>(paSideBar->paTotals),
                              static_cast<ITotalsView*>(tsAllTransactions->paBottomTotals)}) {
        view->SetActual(FormatTotal(FDm.Period().TotalIn), FormatTotal(FDm.Period().TotalOut),
                        FormatTotal(FDm.Period().NetIncome), netColor);
        view->SetRunningTotal(FormatTotal(FDm.Period().RunningTotal), runningColor);
    }
    // Runs last because the expected total depends on the NetIncome just recomputed.
    ShowExpectedTotal();
}

void TfmMain::ShowExpectedTotals() {
    FDm.RefreshExpectedTotals();
    for (ITotalsView* view :
         {static_cast<ITotalsView*>(paSideBar->paTotals), static_cast<ITotalsView*>(tsAllTransactions->paBottomTotals)})
        view->SetExpected(FormatTotal(FDm.Period().ExpectedIn), FormatTotal(FDm.Period().ExpectedOut));
    ShowExpectedTotal();
}

void TfmMain::ShowExpectedTotal() {
    // For example, NetIncome 200, ExpectedIn 500 and ExpectedOut 300 give 400.
    const double total = FDm.Period().NetIncome + FDm.Period().ExpectedIn - FDm.Period().ExpectedOut;
    // The colour compares all money in with all money out, actual and expected, rather than the
    // sign of total.
    const TColor color =
        GetNetColor(FDm.Period().TotalIn + FDm.Period().ExpectedIn, FDm.Period().TotalOut + FDm.Period().ExpectedOut);
    const QString hint = mwText(mwt::ExpectedHint)
                             .arg(FormatHint(FDm.Period().NetIncome), FormatHint(FDm.Period().ExpectedIn),
                                  FormatHint(FDm.Period().ExpectedOut), FormatHint(total));
    for (ITotalsView* view :
         {static_cast<ITotalsView*>(paSideBar->paTotals), static_cast<ITotalsView*>(tsAllTransactions->paBottomTotals)})
        view->SetExpectedTotal(FormatTotal(total), color, hint);
}

void TfmMain::ShowDaySummary() {
    const TMemoryTable& table = *FDm.tmTransactions();
    QDate day;
    // The day comes from the double-clicked day, else the current row's date, else the calendar.
    if (DoubleClickDay)
        day = DoubleClickDate;
    else if (table.CurrentRow() >= 0 && table.AsDate(QStringLiteral("tdate")).isValid())
        day = table.AsDate(QStringLiteral("tdate"));
    else
        day = CalendarDate();
    // The day of the month indexes the period's daily totals.
    const int d = day.day();
    const double income = FDm.Period().DailyTotals.GetTotalIncome(d);
    const double expense = FDm.Period().DailyTotals.GetTotalExpense(d);
    const double refund = FDm.Period().DailyTotals.GetTotalRefund(d);

    const QDate today = QDate::currentDate();
    QString dayText;
    if (day == today)
        dayText = mwText(mwt::Today);
    else if (day == today.addDays(-1))
        dayText = mwText(mwt::Yesterday);
    else
        dayText = display::ShortDate(day);
    const QString label = u' ' + mwText(mwt::DailyTotalLabel).arg(dayText) + u' ';
    const QString amountFormat = QStringLiteral(",0.00;-,0.00");
    auto amount = [&amountFormat](double v) { return display::FormatFloat(amountFormat, v); };
    const QString figures = mwText(mwt::DailyTotal)
                                .arg(mwText(mwt::Incomes), amount(income), mwText(mwt::Expenses), amount(expense),
                                     mwText(mwt::Refunds), amount(refund));
    tsAllTransactions->SetDaySummary(label, figures);
    // Refunds count as money in: income 100, refund 20 and expense 50 show 120, 50 and 70.
    tsAllTransactions->paBottomTotals->SetDay(label, amount(income + refund), amount(expense),
                                              amount(income + refund - expense));
}

// ---- period --------------------------------------------------------------------------------------

void TfmMain::SetMonthBounds() {
    const QDate d = CalendarDate();
    // The bounds cover the calendar's whole month, e.g. day 1 to day 30 for a 30-day month.
    currentSDate = QDate(d.year(), d.month(), 1);
    currentEDate = QDate(d.year(), d.month(), d.daysInMonth());
}

void TfmMain::mcActivityCalendarClick() {
    TActivityCalendar* calendar = paSideBar->mcActivityCalendar;
    // Tag 1 marks a click that changed the month, which makes mcActivityCalendarDblClick ignore
    // the double-click that follows it.
    calendar->SetTag(0);
    const QDate date = CalendarDate();
    const int key = YearMonthKey(date);
    if (key != currentMonth) {
        calendar->SetTag(1);
        currentMonth = key;
        ChangeMonth();
    } else if (DoubleClickDay) {
        DoubleClickDate = date;
        FDm.UpdateDays(date, QDate());
        MarkDirty(refresh::All, true);
        UpdatePeriodView();
    } else {
        // Same month in month mode: only the current row moves to the date.
        FDm.LocateDate(date);
    }
    // The quick entry follows the calendar in every case.
    QuickEntry()->SetDate(date);
}

void TfmMain::ChangeMonth() {
    SetMonthBounds();
    const QDate date = CalendarDate();
    FDm.UpdateMonth(date);
    // A new month always ends day mode.
    DoubleClickDay = false;
    UpdateCalendarCursor();
    MarkDirty(refresh::All, true);
    grTransactions()->ClearRowSelection();
    FDm.LocateDate(date);
}

void TfmMain::UpdateCalendarCursor() {
    // The hand cursor shows that day mode is on.
    paSideBar->mcActivityCalendar->SetHandCursor(DoubleClickDay);
    UpdatePeriodView();
}

void TfmMain::UpdatePeriodView() {
    if (DoubleClickDay && DoubleClickDate.isValid()) {
        tsAllTransactions->SetPeriod(mwText(mwt::PeriodDay).arg(display::ShortDate(DoubleClickDate)), true);
        return;
    }
    const QDate date = CalendarDate();
    // Month names come from the current locale.
    const QString month = QLocale().standaloneMonthName(date.month()) + QLatin1Char(' ') + QString::number(date.year());
    tsAllTransactions->SetPeriod(mwText(mwt::PeriodMonth).arg(month), false);
}

void TfmMain::ShowWholeMonth() {
    if (!DoubleClickDay)
        return;
    const QDate date = CalendarDate();
    DoubleClickDay = false;
    // Only the transactions view is reloaded, since the period's month is unchanged.
    FDm.UpdateMonth(date);
    MarkDirty(refresh::Transactions, true);
    grTransactions()->ClearRowSelection();
    FDm.LocateDate(date);
    UpdateCalendarCursor();
}

void TfmMain::mcActivityCalendarDblClick() {
    TActivityCalendar* calendar = paSideBar->mcActivityCalendar;
    if (calendar->Tag() != 0)
        return;
    const QDate date = CalendarDate();
    // A different date starts day mode afresh: double-clicking day 5 turns it on, again on day 5
    // goes back to the month, and day 9 while day 5 is shown stays in day mode on day 9.
    if (date != DoubleClickDate) {
        DoubleClickDay = false;
        DoubleClickDate = date;
    }
    DoubleClickDay = !DoubleClickDay;
    if (DoubleClickDay) {
        FDm.UpdateDays(date, QDate());
        MarkDirty(refresh::Transactions, true);
        ShowDaySummary();
    } else {
        FDm.UpdateMonth(date);
        MarkDirty(refresh::Transactions, true);
        grTransactions()->ClearRowSelection();
        FDm.LocateDate(date);
    }
    UpdateCalendarCursor();
}

void TfmMain::DateUpdateCallback(const QDate& aDate) {
    // Moves the calendar and then runs the click handler as if the user had clicked the date.
    paSideBar->mcActivityCalendar->SetDate(aDate);
    mcActivityCalendarClick();
}

void TfmMain::GoToMonthOf(const QDate& date) {
    // Does nothing on the categories tab, for an invalid date, or when the date is already in the
    // shown month.
    if (ActiveTab() == tabCategories || !date.isValid())
        return;
    const QDate shown = CalendarDate();
    if (date.year() == shown.year() && date.month() == shown.month())
        return;
    paSideBar->mcActivityCalendar->SetDate(date);
    mcActivityCalendarClick();
}

// ---- keys and wheel ------------------------------------------------------------------------------

void TfmMain::FocusSearchBox() {
    TSearchBox* box = nullptr;
    switch (ActiveTab()) {
    case tabTransactions:
        box = tsAllTransactions->edSearchTransactions;
        break;
    case tabRecurring:
        box = tsSchedule->edSearchSchedule;
        break;
    case tabCategories:
        // The categories tab is searched by type, so its first TSearchBox child is taken.
        box = tsTransactionsByCategory->findChild<TSearchBox*>();
        break;
    default:
        break;
    }
    if (box)
        box->setFocus(Qt::ShortcutFocusReason);
}

TDataGrid* TfmMain::WheelTargetGrid() const {
    switch (ActiveTab()) {
    case tabTransactions:
        return grTransactions();
    case tabRecurring:
        return tsSchedule->findChild<TDataGrid*>(QStringLiteral("grSchedule"));
    case tabCategories:
        // The categories tab has two grids, so the wheel goes only to the one under the pointer,
        // and to none otherwise.
        if (gridUnderMouse && tsTransactionsByCategory->isAncestorOf(gridUnderMouse))
            return gridUnderMouse;
        return nullptr;
    default:
        return nullptr;
    }
}

void TfmMain::wheelEvent(QWheelEvent* event) {
    // Wheel steps that no control took move the active list, as if the pointer were over it.
    TDataGrid* grid = WheelTargetGrid();
    if (!grid) {
        QMainWindow::wheelEvent(event);
        return;
    }
    grid->setFocus(Qt::MouseFocusReason);
    const int delta = event->angleDelta().y();
    // Each event moves one row whatever its size: up for a positive delta, down for a negative
    // one.
    if (delta != 0)
        grid->StepRows(delta > 0 ? -1 : 1);
    event->accept();
}
