/*
 * Builds the main window's fixed-width left column from four parts stacked top to bottom: the
 * activity calendar, a help strip, a stack of two quick-entry pages and the totals panels, with a
 * final stretch taking any spare height. The help strip's two buttons are relayed as the sidebar's
 * own signals. ShowSchedulePage switches the stack between its two pages. HideHelpPanel hides the
 * strip without emitting anything.
 */
#include "ui/main/sidebar.h"

#include "ui/main/activity_calendar.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/quick_entry_panel.h"
#include "ui/main/recurring_tab.h"
#include "ui/main/totals_panel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

TSideBar::TSideBar(IQuickEntryHost& host, Tdm& dm, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("paSideBar"));
    setFixedWidth(kWidth);

    mcActivityCalendar = new TActivityCalendar(this);
    mcActivityCalendar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    paHelp = new QFrame(this);
    paHelp->setObjectName(QStringLiteral("paHelp"));
    paHelp->setFrameShape(QFrame::StyledPanel);
    paHelp->setFrameShadow(QFrame::Sunken);
    btOnlineHelp = new QPushButton(mwText(mwt::OpenOnlineHelp), paHelp);
    btOnlineHelp->setObjectName(QStringLiteral("btOnlineHelp"));
    sbHideHelp = new QToolButton(paHelp);
    sbHideHelp->setObjectName(QStringLiteral("sbHideHelp"));
    sbHideHelp->setText(mwText(mwt::HideHelpButton));
    sbHideHelp->setToolTip(mwText(mwt::HideHelpHint));
    sbHideHelp->setAutoRaise(true);
    {
        auto* row = new QHBoxLayout(paHelp);
        row->setContentsMargins(6, 4, 4, 4);
        row->addWidget(btOnlineHelp, 1);
        row->addWidget(sbHideHelp, 0, Qt::AlignTop);
    }

    pcAdd = new QStackedWidget(this);
    pcAdd->setObjectName(QStringLiteral("pcAdd"));
    // The host and data module are passed straight to the entry panel; the sidebar keeps no
    // reference to either.
    tsAddTransaction = new TQuickEntryPanel(host, dm, pcAdd);
    tsAddSchedule = new TAddSchedulePage(pcAdd);
    // The transaction page is added first, so the stack shows it until ShowSchedulePage(true) is
    // called.
    pcAdd->addWidget(tsAddTransaction);
    pcAdd->addWidget(tsAddSchedule);
    // Not Fixed: a fixed height is the size hint's, and the entry panel needs more where its row of
    // kinds wraps (its height follows its width); the stretch below takes the spare room.
    pcAdd->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    paTotals = new TTotalsPanels(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(mcActivityCalendar);
    column->addWidget(paHelp);
    column->addWidget(pcAdd);
    column->addWidget(paTotals);
    column->addStretch(1);

    connect(btOnlineHelp, &QPushButton::clicked, this, &TSideBar::onlineHelpRequested);
    // The strip is hidden before helpPanelClosed is emitted, so listeners already see it gone.
    connect(sbHideHelp, &QToolButton::clicked, this, [this] {
        HideHelpPanel();
        emit helpPanelClosed();
    });
}

void TSideBar::ShowSchedulePage(bool schedule) {
    // The cast gives both branches of the conditional one pointer type; the two page classes have
    // no common type of their own.
    pcAdd->setCurrentWidget(schedule ? static_cast<QWidget*>(tsAddSchedule) : tsAddTransaction);
}

void TSideBar::HideHelpPanel() {
    paHelp->hide();
}
