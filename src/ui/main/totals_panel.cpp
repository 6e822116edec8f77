#include "ui/main/totals_panel.h"

#include "ui/main/main_window_texts.h"
#include "ui/widgets/color_convert.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr TColor kStartColor = 11206570; // AAFFAA, light green

QLabel* AmountLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("0.00"), parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* CaptionLabel(const QString& text, QWidget* parent, bool bold = false) {
    auto* label = new QLabel(text, parent);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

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
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(label);
    label->setParent(this);
    // The shapes are light colours whatever the desktop theme: their text stays dark.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    SetColor(kStartColor);
}

void TNetShape::SetColor(TColor color) {
    FColor = color;
    update();
}

void TNetShape::SetHint(const QString& hint) {
    setToolTip(hint);
    FLabel->setToolTip(hint);
}

void TNetShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(colorconv::ToQColor(FColor));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

// ---- TTotalsPanels -------------------------------------------------------------------------------

TTotalsPanels::TTotalsPanels(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(3);

    // Rows "caption: amount" with the amounts right-aligned in one column.
    auto addRow = [](QGridLayout* grid, int row, const QString& caption, QWidget* value) {
        grid->addWidget(CaptionLabel(caption, grid->parentWidget()), row, 0);
        grid->addWidget(value, row, 1);
    };

    paActualTotals = Panel(QStringLiteral("paActualTotals"), this);
    {
        auto* grid = new QGridLayout(paActualTotals);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setVerticalSpacing(2);
        grid->addWidget(CaptionLabel(mwText(mwt::Actual), paActualTotals, true), 0, 0, 1, 2);
        laIncome = AmountLabel(QStringLiteral("laIncome"), paActualTotals);
        laExpenses = AmountLabel(QStringLiteral("laExpenses"), paActualTotals);
        laNetIncome = AmountLabel(QStringLiteral("laNetIncome"), paActualTotals);
        ShapeNetIncome = new TNetShape(QStringLiteral("ShapeNetIncome"), laNetIncome, paActualTotals);
        addRow(grid, 1, mwText(mwt::IncomeColon), laIncome);
        addRow(grid, 2, mwText(mwt::ExpensesColon), laExpenses);
        addRow(grid, 3, mwText(mwt::NetIncomeColon), ShapeNetIncome);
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
        ShapeExpectedTotal->SetHint(mwText(mwt::ExpectedTotalHint));
        addRow(grid, 1, mwText(mwt::IncomeColon), laExpectedIncome);
        addRow(grid, 2, mwText(mwt::ExpensesColon), laExpectedExpense);
        addRow(grid, 3, mwText(mwt::NetIncomeColon), ShapeExpectedTotal);
        grid->setColumnStretch(1, 1);
    }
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

void TTotalsPanels::SetActual(const QString& income, const QString& expenses, const QString& net, TColor netColor) {
    laIncome->setText(income);
    laExpenses->setText(expenses);
    laNetIncome->setText(net);
    ShapeNetIncome->SetColor(netColor);
}

void TTotalsPanels::SetExpected(const QString& income, const QString& expenses) {
    laExpectedIncome->setText(income);
    laExpectedExpense->setText(expenses);
}

void TTotalsPanels::SetExpectedTotal(const QString& total, TColor color, const QString& hint) {
    laExpectedTotal->setText(total);
    ShapeExpectedTotal->SetColor(color);
    ShapeExpectedTotal->SetHint(hint);
}

void TTotalsPanels::SetRunningTotal(const QString& total, TColor color) {
    laRunningTotal->setText(total);
    ShapeRunningTotal->SetColor(color);
}

// ---- TBottomTotalsPanel --------------------------------------------------------------------------

TBottomTotalsPanel::TBottomTotalsPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("paBottomTotals"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);

    auto bold = [this](const QString& text) { return CaptionLabel(text, this, true); };
    auto plain = [this](const QString& text) { return CaptionLabel(text, this); };

    laIncomeBottom = AmountLabel(QStringLiteral("laIncomeBottom"), this);
    laExpensesBottom = AmountLabel(QStringLiteral("laExpensesBottom"), this);
    laNetIncomeBottom = AmountLabel(QStringLiteral("laNetIncomeBottom"), this);
    ShapeNetIncomeBottom = new TNetShape(QStringLiteral("ShapeNetIncomeBottom"), laNetIncomeBottom, this);
    laExpectedIncomeBottom = AmountLabel(QStringLiteral("laExpectedIncomeBottom"), this);
    laExpectedExpenseBottom = AmountLabel(QStringLiteral("laExpectedExpenseBottom"), this);
    laExpectedTotalBottom = AmountLabel(QStringLiteral("laExpectedTotalBottom"), this);
    ShapeExpectedTotalBottom = new TNetShape(QStringLiteral("ShapeExpectedTotalBottom"), laExpectedTotalBottom, this);
    laRunningTotalBottom = AmountLabel(QStringLiteral("laRunningTotalBottom"), this);
    ShapeRunningTotalBottom = new TNetShape(QStringLiteral("ShapeRunningTotalBottom"), laRunningTotalBottom, this);
    laDailyTotalLabelBottom = bold(mwText(mwt::DailyTotalLabelDefault));
    laDailyTotalLabelBottom->setObjectName(QStringLiteral("laDailyTotalLabelBottom"));
    laTodayIncomeBottom = AmountLabel(QStringLiteral("laTodayIncomeBottom"), this);
    laTodayExpensesBottom = AmountLabel(QStringLiteral("laTodayExpensesBottom"), this);
    laTodayNetIncomeBottom = AmountLabel(QStringLiteral("laTodayNetIncomeBottom"), this);
    laTodayNetIncomeBottom->hide();

    row->addWidget(bold(mwText(mwt::Actual)));
    row->addWidget(plain(mwText(mwt::IncomeColon)));
    row->addWidget(laIncomeBottom);
    row->addWidget(plain(mwText(mwt::ExpensesColon)));
    row->addWidget(laExpensesBottom);
    row->addWidget(ShapeNetIncomeBottom);
    row->addSpacing(8);
    row->addWidget(bold(mwText(mwt::Expected)));
    row->addWidget(plain(mwText(mwt::IncomeColon)));
    row->addWidget(laExpectedIncomeBottom);
    row->addWidget(plain(mwText(mwt::ExpensesColon)));
    row->addWidget(laExpectedExpenseBottom);
    row->addWidget(ShapeExpectedTotalBottom);
    row->addSpacing(8);
    row->addWidget(bold(mwText(mwt::RunningTotalColon)));
    row->addWidget(ShapeRunningTotalBottom);
    row->addSpacing(8);
    row->addWidget(laDailyTotalLabelBottom);
    row->addWidget(laTodayIncomeBottom);
    row->addWidget(plain(QStringLiteral("/")));
    row->addWidget(laTodayExpensesBottom);
    row->addWidget(laTodayNetIncomeBottom);
    row->addStretch(1);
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

void TBottomTotalsPanel::SetDay(const QString& label, const QString& income, const QString& expenses,
                                const QString& net) {
    laDailyTotalLabelBottom->setText(label);
    laTodayIncomeBottom->setText(income);
    laTodayExpensesBottom->setText(expenses);
    laTodayNetIncomeBottom->setText(net);
}
