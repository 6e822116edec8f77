#include "ui/main/activity_calendar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTableView>
#include <QTextCharFormat>

#include <algorithm>

TActivityCalendar::TActivityCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setObjectName(QStringLiteral("mcActivityCalendar"));
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    setFirstDayOfWeek(QLocale().firstDayOfWeek());
    // Title in the caption colours, weekend days not singled out.
    QTextCharFormat plain;
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);

    FView = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (FView)
        FView->viewport()->installEventFilter(this);

    // selectionChanged covers the keyboard; a mouse click is reported once, through clicked.
    connect(this, &QCalendarWidget::selectionChanged, this, [this] {
        // A run that goes on past midnight moves the mark on with the next date.
        MarkToday();
        if (!FSettingDate && !FMouseDown)
            emit dateClicked(selectedDate());
    });
    connect(this, &QCalendarWidget::clicked, this, [this](const QDate& date) {
        FMouseDown = false;
        emit dateClicked(date);
    });
    connect(this, &QCalendarWidget::activated, this, [this](const QDate& date) {
        FMouseDown = false;
        emit dateDoubleClicked(date);
    });
    connect(this, &QCalendarWidget::currentPageChanged, this, &TActivityCalendar::PageChanged);
    MarkToday();
}

void TActivityCalendar::PageChanged(int year, int month) {
    MarkToday();
    const QDate date = selectedDate();
    // A click on a day of the next or previous month has already moved the date; the program's own
    // dates are not reported.
    if (FSettingDate || (date.year() == year && date.month() == month))
        return;
    const QDate first(year, month, 1);
    // Setting the date reports it as a click (selectionChanged).
    setSelectedDate(first.addDays(std::min(date.day(), first.daysInMonth()) - 1));
}

void TActivityCalendar::MarkToday() {
    const QDate today = QDate::currentDate();
    if (today == FToday)
        return;
    if (FToday.isValid())
        setDateTextFormat(FToday, QTextCharFormat());
    FToday = today;
    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setFontUnderline(true);
    mark.setForeground(palette().brush(QPalette::Link));
    setDateTextFormat(today, mark);
}

void TActivityCalendar::resizeEvent(QResizeEvent* event) {
    QCalendarWidget::resizeEvent(event);
    ChooseDayNameFormat();
}

void TActivityCalendar::changeEvent(QEvent* event) {
    QCalendarWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange)
        ChooseDayNameFormat();
}

void TActivityCalendar::ChooseDayNameFormat() {
    const int columns = verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 7 : 8;
    // The calendar's own width: its day view is laid out after this widget learns its size.
    const int room = width() / columns - 6;
    const QFontMetrics fm(FView ? FView->font() : font());
    int widest = 0;
    for (int day = 1; day <= 7; ++day)
        widest = std::max(widest, fm.horizontalAdvance(locale().dayName(day, QLocale::ShortFormat)));
    const auto format = widest <= room ? QCalendarWidget::ShortDayNames : QCalendarWidget::SingleLetterDayNames;
    if (horizontalHeaderFormat() != format)
        setHorizontalHeaderFormat(format);
}

void TActivityCalendar::showEvent(QShowEvent* event) {
    QCalendarWidget::showEvent(event);
    MarkToday();
}

void TActivityCalendar::SetDate(const QDate& date) {
    FSettingDate = true;
    setSelectedDate(date);
    FSettingDate = false;
    MarkToday();
}

void TActivityCalendar::SetHandCursor(bool hand) {
    if (FView)
        FView->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QPoint TActivityCalendar::CellCentre(const QDate& date) const {
    if (!FView || date.year() != yearShown() || date.month() != monthShown())
        return {};
    // The shown month's days run from the first cell showing "1" to the cell before the next "1".
    const QAbstractItemModel* model = FView->model();
    bool inMonth = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            bool isNumber = false;
            const int day = index.data(Qt::DisplayRole).toInt(&isNumber);
            if (!isNumber)
                continue;
            if (day == 1)
                inMonth = !inMonth;
            if (inMonth && day == date.day())
                return FView->visualRect(index).center();
        }
    }
    return {};
}

bool TActivityCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (FView && watched == FView->viewport()) {
        if (event->type() == QEvent::Wheel && window() != this) {
            // Turning to another month changes the shown period, which a stray wheel step over the
            // calendar must not do: the step goes to the window, which moves the list instead.
            QCoreApplication::sendEvent(window(), event);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            FMouseDown = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            QMetaObject::invokeMethod(
                this, [this] { FMouseDown = false; }, Qt::QueuedConnection);
    }
    return QCalendarWidget::eventFilter(watched, event);
}
