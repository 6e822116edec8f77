/*
 * Draws a label as a link and opens its address on a left click, while the underline follows the
 * mouse in and out.
 */
#include "ui/widgets/web_link.h"

#include "app/utilities.h"

#include <QMouseEvent>

TWebLink::TWebLink(const QString& text, const QString& address, QWidget* parent) : QLabel(text, parent) {
    setToolTip(address);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    // The full blue channel with no red or green gives the usual link blue.
    p.setColor(QPalette::WindowText, QColor(0, 0, 0xff));
    setPalette(p);
}

void TWebLink::SetUnderline(bool on) {
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void TWebLink::enterEvent(QEnterEvent* event) {
    SetUnderline(true);
    QLabel::enterEvent(event);
}

void TWebLink::leaveEvent(QEvent* event) {
    SetUnderline(false);
    QLabel::leaveEvent(event);
}

void TWebLink::mouseReleaseEvent(QMouseEvent* event) {
    // The release must land inside the label, so pressing on the link and letting go outside it
    // opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenURL(Address());
    QLabel::mouseReleaseEvent(event);
}
