/*
 * Builds the recurring tab, a toolbar, searchable grid and context menu over the data module's
 * schedule table, and the small sidebar page that offers to add a schedule. Every command runs
 * through the host's RunCommand and first checks for an open budget file. The grid asks CellParams
 * for each cell's colours, which come from the row's next and end dates, hold flag and schedule
 * type. When the table's current row changes, RowChanged makes the quick entry and the categories
 * tab follow the selected schedule's category. Texts are kept in one table by rtt number and
 * shared with the text section at the end.
 */
#include "ui/main/recurring_tab.h"
#include "ui/text_sections.h"

#include "app/user_prompt.h"
#include "domain/data_module.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/search_box.h"
#include "ui/window_texts.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

TWindowTexts& Texts() {
    using namespace rtt;
    // Built once on first use; the text section at the end of this file binds these entries so
    // they can be replaced.
    static TWindowTexts texts{
        {Recurring, QStringLiteral("Recurring")},
        {RecurringCount, QStringLiteral("%1 (%2)")},
        {New, QStringLiteral("New")},
        {Edit, QStringLiteral("Edit")},
        {Delete, QStringLiteral("Delete")},
        {Process, QStringLiteral("Process")},
        {ProcessToday, QStringLiteral("Process Today")},
        {ProcessAsToday, QStringLiteral("Process as Today")},
        {ChangeBackground, QStringLiteral("Change Background")},
        {AddRecurring, QStringLiteral("Add Recurring")},
        {AddRecurringHelp,
         QStringLiteral("If you have a transaction that occurs on regular basis (i.e. weekly, monthly or even "
                        "randomly), use recurring transactions. Recurring transactions become actual transactions "
                        "when their scheduled date comes or they are confirmed.")},
        {SearchHint, QStringLiteral("Search...")},
        {Hold, QStringLiteral("Hold")},
        {MsgProcessToday, QStringLiteral("Set next schedule as today and process?")},
        {MsgDeleteItem, QStringLiteral("Delete selected item?")},
        {MsgBackupMissing, QStringLiteral("The backup could not be made, so no transaction was deleted.")},
    };
    return texts;
}

// Schedules of this stype are never coloured as due or ended in CellParams.
constexpr int kRandomSchedule = 6;

// The grid's columns in the order they are shown.
const QStringList& ColumnOrder() {
    // Field names of the schedule table; the constructor moves each listed column to its position
    // here.
    static const QStringList order = {QStringLiteral("hold"),   QStringLiteral("typeid"),  QStringLiteral("name"),
                                      QStringLiteral("stype"),  QStringLiteral("tnext"),   QStringLiteral("tend"),
                                      QStringLiteral("inflow"), QStringLiteral("outflow"), QStringLiteral("notes")};
    return order;
}

} // namespace

QString RecurringText(int id) {
    // Looks the number up in the shared table.
    return Texts()[id];
}

QString TRecurringTab::Caption(int dueHeld) {
    // Zero or fewer due held schedules give the bare caption; 3 gives "Recurring (3)".
    if (dueHeld <= 0)
        return RecurringText(rtt::Recurring);
    return RecurringText(rtt::RecurringCount).arg(RecurringText(rtt::Recurring)).arg(dueHeld);
}

TRecurringTab::TRecurringTab(IRecurringTabHost& host, Tdm& dm, QWidget* parent)
    : QWidget(parent), FHost(host), FDm(dm) {
    using namespace rtt;
    setObjectName(QStringLiteral("tsSchedule"));

    tbSchedule = new QToolBar(this);
    tbSchedule->setObjectName(QStringLiteral("tbSchedule"));
    tbSchedule->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbSchedule->setIconSize(QSize(16, 16));
    auto icon = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    btNew = tbSchedule->addAction(icon(QStyle::SP_FileIcon), RecurringText(rtt::New));
    btNew->setObjectName(QStringLiteral("btScheduleNew"));
    btEdit = tbSchedule->addAction(icon(QStyle::SP_FileDialogDetailedView), RecurringText(rtt::Edit));
    btEdit->setObjectName(QStringLiteral("btScheduleEdit"));
    btDelete = tbSchedule->addAction(icon(QStyle::SP_TrashIcon), RecurringText(rtt::Delete));
    btDelete->setObjectName(QStringLiteral("btScheduleDelete"));
    edSearchSchedule = new TSearchBox(tbSchedule);
    edSearchSchedule->setObjectName(QStringLiteral("edSearchSchedule"));
    edSearchSchedule->SetHint(RecurringText(SearchHint));
    // Fixed width so the toolbar's buttons after the search box stay in place when it is shown or
    // hidden.
    edSearchSchedule->setFixedWidth(121);
    edSearchSchedule->ShowHint();
    tbSchedule->addWidget(edSearchSchedule);
    btProcess = tbSchedule->addAction(icon(QStyle::SP_MediaPlay), RecurringText(rtt::Process));
    btProcess->setObjectName(QStringLiteral("btProcess"));
    btProcessToday = tbSchedule->addAction(icon(QStyle::SP_MediaSeekForward), RecurringText(ProcessToday));
    btProcessToday->setObjectName(QStringLiteral("btProcessToday"));

    grSchedule = new TDataGrid(QStringLiteral("grSchedule"), this);
    grSchedule->SetTable(dm.tmSchedule());
    // The grid filters through this box; typing also sets the data module's view filter, connected
    // below.
    grSchedule->SetSearchBox(edSearchSchedule);
    grSchedule->SetFillColumn(QStringLiteral("notes"));
    grSchedule->SetUserSortHandler(
        [this](const QString& field, bool descending) { FDm.SortMemoryDatasetRecurring(field, descending); });
    grSchedule->SetCategoryOfRow([this](int row) -> const TCategory* {
        const int catid = static_cast<int>(FDm.tmSchedule()->Value(row, QStringLiteral("catid")).toLongLong());
        // A catid of 0 or below means no category, so no category is given for that row.
        return catid > 0 ? FDm.GetCategoryById(0, catid).get() : nullptr;
    });
    grSchedule->SetCellParams(
        [this](const QModelIndex& index, QStyleOptionViewItem& option) { CellParams(index, option); });
    grSchedule->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = grSchedule->horizontalHeader();
    // Moves each listed field's column to its visual position in turn; a field the grid lacks is
    // skipped without leaving a gap.
    for (int visual = 0; visual < ColumnOrder().size(); ++visual) {
        const int column = grSchedule->ColumnOfField(ColumnOrder().at(visual));
        if (column >= 0)
            header->moveSection(header->visualIndex(column), visual);
    }
    const int holdColumn = grSchedule->ColumnOfField(QStringLiteral("hold"));
    if (holdColumn >= 0)
        grSchedule->setColumnWidth(holdColumn,
                                   std::max(33, grSchedule->fontMetrics().horizontalAdvance(RecurringText(Hold)) + 12));

    pmSchedule = new QMenu(this);
    pmSchedule->setObjectName(QStringLiteral("pmSchedule"));
    // The menu reuses the toolbar's actions, so their connections below serve both.
    pmSchedule->addAction(btNew);
    pmSchedule->addAction(btEdit);
    pmSchedule->addAction(btDelete);
    pmSchedule->addSeparator();
    pmSchedule->addAction(btProcess);
    mnProcessAsToday = pmSchedule->addAction(RecurringText(ProcessAsToday));
    mnProcessAsToday->setObjectName(QStringLiteral("mnProcessAsToday"));
    pmSchedule->addSeparator();
    mnChangeBackground = pmSchedule->addAction(RecurringText(ChangeBackground));
    mnChangeBackground->setObjectName(QStringLiteral("mnScheduleChangeBackground"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(tbSchedule);
    column->addWidget(grSchedule, 1);

    connect(btNew, &QAction::triggered, this, [this] {
        FHost.RunCommand([this] {
            if (FHost.EnsureConnection())
                FHost.EditSchedule(FDm.tmSchedule(), true, nullptr);
        });
    });
    connect(btEdit, &QAction::triggered, this, [this] { EditSelected(); });
    connect(grSchedule, &TDataGrid::rowDoubleClicked, this, [this] { EditSelected(); });
    connect(btDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(grSchedule, &TDataGrid::deleteKeyReleased, this, [this] { DeleteSelected(); });
    connect(btProcess, &QAction::triggered, this, [this] { Process(false); });
    connect(btProcessToday, &QAction::triggered, this, [this] { Process(true); });
    // The menu entry and the toolbar's "Process Today" both process with today's date.
    connect(mnProcessAsToday, &QAction::triggered, this, [this] { Process(true); });
    connect(mnChangeBackground, &QAction::triggered, this, [this] { FHost.ChangeGridBackground(grSchedule); });
    // The grid reports positions in its viewport's coordinates, so they are mapped from the
    // viewport.
    connect(grSchedule, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmSchedule->popup(grSchedule->viewport()->mapToGlobal(pos)); });
    connect(edSearchSchedule, &TSearchBox::searchTextChanged, this,
            [this](const QString& text) { FHost.RunCommand([this, text] { FDm.SetViewFilter(veSchedule, text); }); });
    connect(edSearchSchedule, &TSearchBox::leaveRequested, this,
            [this] { grSchedule->setFocus(Qt::OtherFocusReason); });
    // Follows the table's current row rather than the grid, so every way of moving the row is
    // covered.
    connect(FDm.tmSchedule(), &TMemoryTable::currentRowChanged, this, [this] { RowChanged(); });
}

void TRecurringTab::EditSelected() {
    FHost.RunCommand([this] {
        // Editing needs a selected row; with none the command does nothing.
        if (FDm.CheckConnection() && FDm.tmSchedule()->CurrentRow() >= 0)
            FHost.EditSchedule(FDm.tmSchedule(), false, nullptr);
    });
}

void TRecurringTab::DeleteSelected() {
    FHost.RunCommand([this] {
        if (FDm.CheckConnection())
            FHost.DeleteCurrentSchedule(grSchedule);
    });
}

void TRecurringTab::Process(bool today) {
    FHost.RunCommand([this, today] {
        if (!FDm.CheckConnection() || FDm.tmSchedule()->CurrentRow() < 0)
            return;
        // Processing with today's date asks first; any answer but yes cancels.
        if (today && ShowMessageBox(RecurringText(rtt::MsgProcessToday), mb::YESNO | mb::ICONQUESTION) != idbutton::YES)
            return;
        // An invalid date means the schedule's own next date stays as it is.
        FHost.ProcessCurrentSchedule(*FDm.tmSchedule(), today ? FDm.Today() : QDate());
    });
}

void TRecurringTab::RowChanged() {
    // Selection changes while another tab is shown, or with no file open, leave the other views
    // alone.
    if (!FDm.CheckConnection() || !FHost.IsRecurringTabActive())
        return;
    const TMemoryTable& table = *FDm.tmSchedule();
    if (table.CurrentRow() < 0)
        return;
    const int catid = static_cast<int>(table.AsInteger(QStringLiteral("catid")));
    FHost.SelectQuickEntryCategory(static_cast<int>(table.AsInteger(QStringLiteral("typeid"))), catid);
    // The categories tab and its chart follow the selected schedule's category.
    if (FDm.quCategories()->Active() && !FDm.quCategories()->Filtered())
        FDm.LocateCategory(catid);
}

void TRecurringTab::CellParams(const QModelIndex& index, QStyleOptionViewItem& option) const {
    const TMemoryTable& table = *FDm.tmSchedule();
    const int row = index.row();
    // Rows outside the table, such as during a reload, keep the default look.
    if (row < 0 || row >= table.RecordCount())
        return;
    const QString field = grSchedule->FieldName(index.column());
    if (field == u"hold")
        option.displayAlignment = Qt::AlignCenter;
    const bool selected = row == table.CurrentRow();
    const QDate next = table.Value(row, QStringLiteral("tnext")).toDate();
    const QDate end = table.Value(row, QStringLiteral("tend")).toDate();
    const bool random = table.Value(row, QStringLiteral("stype")).toLongLong() == kRandomSchedule;
    // Ended means the end date lies before the next date, for example an end one day before the
    // next; a missing date never counts as ended.
    const bool ended = end.isValid() && next.isValid() && end < next;
    const bool held = table.Value(row, QStringLiteral("hold")).toLongLong() > 0;
    // Read before any change so painted cells use the window's normal text colour.
    const QColor text = option.palette.color(QPalette::WindowText);
    auto paint = [&option, &text](const QColor& background) {
        // A coloured cell keeps its colour on the selected row too.
        option.state &= ~QStyle::State_Selected;
        option.backgroundBrush = QBrush(background);
        option.palette.setColor(QPalette::Text, text);
    };
    // Held, due today or earlier, not ended and not random: fuchsia on the whole row, or only the
    // hold cell when the row is selected.
    if (held && next.isValid() && next <= FDm.Today() && !ended && !random && (!selected || field == u"hold"))
        paint(QColor(0xFF, 0x00, 0xFF));
    if (ended && !random && !selected)
        option.palette.setColor(QPalette::Text, option.palette.color(QPalette::Disabled, QPalette::Text));
    // A nonzero amount whose next date falls inside the calendar's shown month is marked as
    // expected this month.
    if ((field == u"inflow" || field == u"outflow") && !random && !ended && table.Value(row, field).toLongLong() != 0 &&
        next.isValid() && next >= FHost.ShownMonthStart() && next <= FHost.ShownMonthEnd()) {
        const bool expense = table.Value(row, QStringLiteral("typeid")).toLongLong() == ttExpense;
        // Expense amounts yellow, the others green.
        paint(expense ? QColor(Qt::yellow) : QColor(0x00, 0xFF, 0x00));
    }
}

TAddSchedulePage::TAddSchedulePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tsAddSchedule"));
    // The explanation wraps to the sidebar's width and can be selected and copied, never edited.
    laHelp = new QLabel(RecurringText(rtt::AddRecurringHelp), this);
    laHelp->setObjectName(QStringLiteral("laAddScheduleHelp"));
    laHelp->setWordWrap(true);
    laHelp->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laHelp->setBackgroundRole(QPalette::Button);
    laHelp->setAutoFillBackground(true);
    laHelp->setMargin(4);
    btAddRecurring = new QPushButton(RecurringText(rtt::AddRecurring), this);
    btAddRecurring->setObjectName(QStringLiteral("btAddRecurring"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(laHelp);
    column->addWidget(btAddRecurring);
    column->addStretch(1);
    // The button only emits a signal; the sidebar's owner decides what adding does.
    connect(btAddRecurring, &QPushButton::clicked, this, &TAddSchedulePage::addRecurringRequested);
}

TTextSection& RecurringTabTextSection() {
    // Makes one section for "TfmMain" from the same table the tab reads, on first use.
    static TTextSection section = MakeTextSection(QStringLiteral("TfmMain"), Texts(), 0);
    return section;
}
