/*
 * Paints a fixed 14-pixel rounded square in the given outline and fill colours.
 */
#include "ui/widgets/decoration_square.h"

#include <QPainter>

TDecorationSquare::TDecorationSquare(QColor outline, QColor fill, QWidget* parent)
    : QWidget(parent), FOutline(outline), FFill(fill) {
    setFixedSize(14, 14);
}

void TDecorationSquare::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(FOutline);
    p.setBrush(FFill);
    // The half-pixel inset keeps the antialiased outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
