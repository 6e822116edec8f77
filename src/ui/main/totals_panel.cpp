/*
 * Shows the same totals in two layouts. TTotalsPanels stacks three framed grids for the sidebar,
 * and TBottomTotalsPanel lays four groups along a strip that wraps for the compact layout. Both
 * implement ITotalsView, so the caller fills either one the same way: it passes already formatted
 * texts and colours, and the setters only copy them into labels and shapes. Each net or total
 * figure sits inside a TNetShape. The shape adopts the figure's label, paints a rounded rectangle
 * in its stored colour behind it and keeps the label's text black. Only the bottom panel has
 * SetDay, which fills the day's figures.
 */
#include "ui/main/totals_panel.h"

#include "ui/main/main_window_texts.h"
#include "ui/widgets/amount_label.h"
#include "ui/widgets/color_convert.h"
#include "ui/widgets/flow_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The colour every TNetShape is painted with until its first SetColor call; the TNetShape
// constructor applies it.
constexpr TColor kStartColor = 11206570; // AAFFAA, light green

// Returns a TAmountLabel typed as QLabel. It starts as "0.00" and is right-aligned, so the amounts
// in a column line up on their right edge.
QLabel* AmountLabel(const QString& name, QWidget* parent) {
    auto* label = new TAmountLabel(QStringLiteral("0.00"), parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The bold caption starts from a copy of the label's own font, so it keeps the inherited family
// and size and only gains weight.
QLabel* CaptionLabel(const QString& text, QWidget* parent, bool bold = false) {
    auto* label = new QLabel(text, parent);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// The sunken, styled frame that each of the sidebar's three panels is built on.
QFrame* Panel(const QString& name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

} // namespace

// ---- TNetShape -----------------------------------------------------------------------------------

TNetShape::TNetShape(const QString& name, QLabel* label, QWidget* parent) : QFrame(parent), FLabel(label) {
    // The shape holds its label in a small margin layout, so the painted rectangle shows a little
    // around the text on every side.
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(label);
    // Reparenting makes the shape the label's owner, whatever parent the caller created the label
    // with.
    label->setParent(this);
    // The shapes are light colours whatever the desktop theme: their text stays dark.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    // Applies the start colour through SetColor, which also schedules the first repaint.
    SetColor(kStartColor);
}

// Only stores the colour and requests a repaint; paintEvent reads FColor when it runs.
void TNetShape::SetColor(TColor color) {
    FColor = color;
    update();
}

// Both the shape and its label carry the same hint, so it shows over the figure as well as over
// the shape's margins.
void TNetShape::SetHint(const QString& hint) {
    setToolTip(hint);
    FLabel->setToolTip(hint);
}

// Fills the widget with a 6-pixel rounded rectangle in the stored colour, outlined in the
// palette's Mid colour.
void TNetShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(colorconv::ToQColor(FColor));
    // The half-pixel inset centres the 1-pixel antialiased pen on whole pixels inside the widget,
    // so the outline is not clipped at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

// ---- TTotalsPanels -------------------------------------------------------------------------------

TTotalsPanels::TTotalsPanels(QWidget* parent) : QWidget(parent) {
    // The three panels sit flush with the sidebar's edges, 3 pixels apart.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(3);

    // Rows "caption: amount" with the amounts right-aligned in one column.
    auto addRow = [](QGridLayout* grid, int row, const QString& caption, QWidget* value) {
        // The caption is created in the grid's own panel in column 0; the value goes in column 1.
        grid->addWidget(CaptionLabel(caption, grid->parentWidget()), row, 0);
        grid->addWidget(value, row, 1);
    };

    paActualTotals = Panel(QStringLiteral("paActualTotals"), this);
    {
        auto* grid = new QGridLayout(paActualTotals);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setVerticalSpacing(2);
        // The bold heading spans both columns of row 0, so the data rows start at row 1.
        grid->addWidget(CaptionLabel(mwText(mwt::Actual), paActualTotals, true), 0, 0, 1, 2);
        laIncome = AmountLabel(QStringLiteral("laIncome"), paActualTotals);
        laExpenses = AmountLabel(QStringLiteral("laExpenses"), paActualTotals);
        laNetIncome = AmountLabel(QStringLiteral("laNetIncome"), paActualTotals);
        // The shape adopts laNetIncome, so row 3 receives the shape, not the label; adding the
        // label to the grid as well would pull it out of the shape.
        ShapeNetIncome = new TNetShape(QStringLiteral("ShapeNetIncome"), laNetIncome, paActualTotals);
        addRow(grid, 1, mwText(mwt::IncomeColon), laIncome);
        addRow(grid, 2, mwText(mwt::ExpensesColon), laExpenses);
        addRow(grid, 3, mwText(mwt::NetIncomeColon), ShapeNetIncome);
        // Column 1 takes all spare width, which pushes the right-aligned amounts against the
        // panel's right edge.
        grid->setColumnStretch(1, 1);
    }
    paExpectedTotals = Panel(QStringLiteral("paExpectedTotals"), this);
    {
        auto* grid = new QGridLayout(paExpectedTotals);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setVerticalSpacing(2);
        grid->addWidget(CaptionLabel(mwText(mwt::Expected), paExpectedTotals, true), 0, 0, 1, 2);
        laExpectedIncome = AmountLabel(QStringLiteral("laExpectedIncome"), paExpectedTotals);
        laExpectedExpense = AmountLabel(QStringLiteral("laExpectedExpense"), paExpectedTotals);
        laExpectedTotal = AmountLabel(QStringLiteral("laExpectedTotal"), paExpectedTotals);
        ShapeExpectedTotal = new TNetShape(QStringLiteral("ShapeExpectedTotal"), laExpectedTotal, paExpectedTotals);
        // This hint holds only until the first SetExpectedTotal call, which replaces it every
        // time.
        ShapeExpectedTotal->SetHint(mwText(mwt::ExpectedTotalHint));
        addRow(grid, 1, mwText(mwt::IncomeColon), laExpectedIncome);
        addRow(grid, 2, mwText(mwt::ExpensesColon), laExpectedExpense);
        addRow(grid, 3, mwText(mwt::NetIncomeColon), ShapeExpectedTotal);
        grid->setColumnStretch(1, 1);
    }
    // The running total has a single row, with a bold caption and no heading.
    paRunningTotal = Panel(QStringLiteral("paRunningTotal"), this);
    {
        auto* grid = new QGridLayout(paRunningTotal);
        grid->setContentsMargins(6, 4, 6, 4);
        laRunningTotal = AmountLabel(QStringLiteral("laRunningTotal"), paRunningTotal);
        ShapeRunningTotal = new TNetShape(QStringLiteral("ShapeRunningTotal"), laRunningTotal, paRunningTotal);
        auto* caption = CaptionLabel(mwText(mwt::RunningTotalColon), paRunningTotal, true);
        grid->addWidget(caption, 0, 0);
        grid->addWidget(ShapeRunningTotal, 0, 1);
        grid->setColumnStretch(1, 1);
    }
    outer->addWidget(paActualTotals);
    outer->addWidget(paExpectedTotals);
    outer->addWidget(paRunningTotal);
}

// The texts are shown exactly as given; the caller does the formatting and picks the colour.
void TTotalsPanels::SetActual(const QString& income, const QString& expenses, const QString& net, TColor netColor) {
    laIncome->setText(income);
    laExpenses->setText(expenses);
    laNetIncome->setText(net);
    ShapeNetIncome->SetColor(netColor);
}

// The expected total is left untouched here; it is set by SetExpectedTotal together with its
// colour and hint.
void TTotalsPanels::SetExpected(const QString& income, const QString& expenses) {
    laExpectedIncome->setText(income);
    laExpectedExpense->setText(expenses);
}

// The text, colour and hint are set together, so the hint always belongs to the figure that is
// shown.
void TTotalsPanels::SetExpectedTotal(const QString& total, TColor color, const QString& hint) {
    laExpectedTotal->setText(total);
    ShapeExpectedTotal->SetColor(color);
    ShapeExpectedTotal->SetHint(hint);
}

// Only the running total's text and shape colour change.
void TTotalsPanels::SetRunningTotal(const QString& total, TColor color) {
    laRunningTotal->setText(total);
    ShapeRunningTotal->SetColor(color);
}

// ---- TBottomTotalsPanel --------------------------------------------------------------------------

TBottomTotalsPanel::TBottomTotalsPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("paBottomTotals"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Four groups of figures that wrap onto further lines when the window is narrow, so that the
    // compact layout fits small screens and every figure keeps its digits.
    auto* flow = new TFlowLayout(this, 12, 2);
    flow->setContentsMargins(4, 2, 4, 2);

    // Each group is a plain widget with its own horizontal row, added to the flow layout as a
    // single item. When the window narrows, a group moves to the next line as a whole.
    auto group = [this, flow](const QString& name) {
        auto* box = new QWidget(this);
        box->setObjectName(name);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        flow->addWidget(box);
        return box;
    };
    // Short wrappers that create bold and plain captions in a given group.
    auto bold = [](const QString& text, QWidget* parent) { return CaptionLabel(text, parent, true); };
    auto plain = [](const QString& text, QWidget* parent) { return CaptionLabel(text, parent); };

    QWidget* actual = group(QStringLiteral("paActualBottom"));
    laIncomeBottom = AmountLabel(QStringLiteral("laIncomeBottom"), actual);
    laExpensesBottom = AmountLabel(QStringLiteral("laExpensesBottom"), actual);
    laNetIncomeBottom = AmountLabel(QStringLiteral("laNetIncomeBottom"), actual);
    // The net income shape follows the expenses figure directly, with no caption of its own.
    ShapeNetIncomeBottom = new TNetShape(QStringLiteral("ShapeNetIncomeBottom"), laNetIncomeBottom, actual);
    // The casts give every element of the braced list the same type, QWidget*, so the range-for
    // can deduce one initializer_list type.
    for (QWidget* w :
         {static_cast<QWidget*>(bold(mwText(mwt::Actual), actual)),
          static_cast<QWidget*>(plain(mwText(mwt::IncomeColon), actual)), static_cast<QWidget*>(laIncomeBottom),
          static_cast<QWidget*>(plain(mwText(mwt::ExpensesColon), actual)), static_cast<QWidget*>(laExpensesBottom),
          static_cast<QWidget*>(ShapeNetIncomeBottom)})
        actual->layout()->addWidget(w);

    QWidget* expected = group(QStringLiteral("paExpectedBottom"));
    laExpectedIncomeBottom = AmountLabel(QStringLiteral("laExpectedIncomeBottom"), expected);
    laExpectedExpenseBottom = AmountLabel(QStringLiteral("laExpectedExpenseBottom"), expected);
    laExpectedTotalBottom = AmountLabel(QStringLiteral("laExpectedTotalBottom"), expected);
    ShapeExpectedTotalBottom =
        new TNetShape(QStringLiteral("ShapeExpectedTotalBottom"), laExpectedTotalBottom, expected);
    for (QWidget* w : {static_cast<QWidget*>(bold(mwText(mwt::Expected), expected)),
                       static_cast<QWidget*>(plain(mwText(mwt::IncomeColon), expected)),
                       static_cast<QWidget*>(laExpectedIncomeBottom),
                       static_cast<QWidget*>(plain(mwText(mwt::ExpensesColon), expected)),
                       static_cast<QWidget*>(laExpectedExpenseBottom), static_cast<QWidget*>(ShapeExpectedTotalBottom)})
        expected->layout()->addWidget(w);

    QWidget* running = group(QStringLiteral("paRunningBottom"));
    laRunningTotalBottom = AmountLabel(QStringLiteral("laRunningTotalBottom"), running);
    ShapeRunningTotalBottom = new TNetShape(QStringLiteral("ShapeRunningTotalBottom"), laRunningTotalBottom, running);
    running->layout()->addWidget(bold(mwText(mwt::RunningTotalColon), running));
    running->layout()->addWidget(ShapeRunningTotalBottom);

    QWidget* day = group(QStringLiteral("paDayBottom"));
    // The default text is padded with a space on each side. SetDay replaces the whole text, so any
    // padding after that is up to the caller.
    auto* dayLabel = new TAmountLabel(u' ' + mwText(mwt::DailyTotalLabelDefault) + u' ', day);
    QFont boldFont = dayLabel->font();
    boldFont.setBold(true);
    dayLabel->setFont(boldFont);
    laDailyTotalLabelBottom = dayLabel;
    laDailyTotalLabelBottom->setObjectName(QStringLiteral("laDailyTotalLabelBottom"));
    laTodayIncomeBottom = AmountLabel(QStringLiteral("laTodayIncomeBottom"), day);
    laTodayExpensesBottom = AmountLabel(QStringLiteral("laTodayExpensesBottom"), day);
    laTodayNetIncomeBottom = AmountLabel(QStringLiteral("laTodayNetIncomeBottom"), day);
    // The widget is hidden explicitly before it goes into the row, and adding it to a layout does
    // not show it again. It stays invisible while SetDay keeps writing its text.
    laTodayNetIncomeBottom->hide();
    for (QWidget* w :
         {static_cast<QWidget*>(laDailyTotalLabelBottom), static_cast<QWidget*>(plain(mwText(mwt::IncomeColon), day)),
          static_cast<QWidget*>(laTodayIncomeBottom), static_cast<QWidget*>(plain(mwText(mwt::ExpensesColon), day)),
          static_cast<QWidget*>(laTodayExpensesBottom), static_cast<QWidget*>(laTodayNetIncomeBottom)})
        day->layout()->addWidget(w);
}

void TBottomTotalsPanel::SetActual(const QString& income, const QString& expenses, const QString& net,
                                   TColor netColor) {
    laIncomeBottom->setText(income);
    laExpensesBottom->setText(expenses);
    laNetIncomeBottom->setText(net);
    ShapeNetIncomeBottom->SetColor(netColor);
}

void TBottomTotalsPanel::SetExpected(const QString& income, const QString& expenses) {
    laExpectedIncomeBottom->setText(income);
    laExpectedExpenseBottom->setText(expenses);
}

void TBottomTotalsPanel::SetExpectedTotal(const QString& total, TColor color, const QString& hint) {
    laExpectedTotalBottom->setText(total);
    ShapeExpectedTotalBottom->SetColor(color);
    ShapeExpectedTotalBottom->SetHint(hint);
}

void TBottomTotalsPanel::SetRunningTotal(const QString& total, TColor color) {
    laRunningTotalBottom->setText(total);
    ShapeRunningTotalBottom->SetColor(color);
}

// All four labels are written, including the hidden net figure.
void TBottomTotalsPanel::SetDay(const QString& label, const QString& income, const QString& expenses,
                                const QString& net) {
    laDailyTotalLabelBottom->setText(label);
    laTodayIncomeBottom->setText(income);
    laTodayExpensesBottom->setText(expenses);
    laTodayNetIncomeBottom->setText(net);
}
