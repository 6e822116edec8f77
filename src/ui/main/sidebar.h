#pragma once

#include <QFrame>

class QPushButton;
class QStackedWidget;
class QToolButton;
class TActivityCalendar;
class TAddSchedulePage;
class TQuickEntryPanel;
class TTotalsPanels;
class IQuickEntryHost;
class Tdm;

// The main window's left column (paSideBar): the activity calendar, the help panel, the quick-entry
// pages and the totals panels.
class TSideBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 237;

    // The sidebar itself reports through its signals; host is what its quick entry asks of the window.
    TSideBar(IQuickEntryHost& host, Tdm& dm, QWidget* parent = nullptr);

    // Shows the quick entry of a transaction (false) or of a recurring transaction (true).
    void ShowSchedulePage(bool schedule);
    void HideHelpPanel();

    TActivityCalendar* mcActivityCalendar;
    QFrame* paHelp;
    QPushButton* btOnlineHelp;
    QToolButton* sbHideHelp;
    QStackedWidget* pcAdd;
    TQuickEntryPanel* tsAddTransaction;
    TAddSchedulePage* tsAddSchedule; // the recurring tab's quick entry
    TTotalsPanels* paTotals;

signals:
    void onlineHelpRequested();
    void helpPanelClosed();
};
