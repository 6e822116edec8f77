#pragma once

#include <QCalendarWidget>

class QTableView;

// The month calendar of the sidebar that chooses the shown period. It reports a user's click
// (mouse or keyboard) once, and a double-click on a day; dates set by the program are not reported.
// Turning to another month (the arrows, the month menu, the year field) is a change of its date to
// the same day of that month, clamped to the month's length, and reported like a click: the page it
// shows is always the month of its date. Today's date is marked whatever day is picked.
class TActivityCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TActivityCalendar(QWidget* parent = nullptr);

    // Sets the date without reporting it as a click.
    void SetDate(const QDate& date);
    QDate Date() const { return selectedDate(); }

    // The click before a double-click marks whether it changed the month (1) or not (0).
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    void SetHandCursor(bool hand);
    // The view that shows the days (tests click into it).
    QTableView* DaysView() const { return FView; }
    // Centre of the cell showing a day of the shown month, in DaysView's viewport; null when absent.
    QPoint CellCentre(const QDate& date) const;
    // The day marked as today (it moves on when the date changes while the program runs).
    QDate MarkedToday() const { return FToday; }

signals:
    void dateClicked(const QDate& date);
    void dateDoubleClicked(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PageChanged(int year, int month);
    void MarkToday();
    // Short day names where all seven fit their columns, else the narrow ones (a language's short
    // names can be whole words).
    void ChooseDayNameFormat();

    QTableView* FView = nullptr;
    bool FMouseDown = false;
    bool FSettingDate = false;
    int FTag = 0;
    QDate FToday;
};
