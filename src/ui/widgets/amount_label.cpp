/*
 * Paints a one-line amount label whose font shrinks in steps until the text fits its width.
 * DisplayFont tries scales from 1.0 down to kSmallestScale and takes the first whose text width
 * fits TextRoom. paintEvent draws with that font. sizeHint asks for the full-size width, and
 * minimumSizeHint for the smallest-scale width, each plus the frame.
 */
#include "ui/widgets/amount_label.h"

#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

// Steps of the font between its own size and the smallest one.
constexpr int kSteps = 6;

} // namespace

TAmountLabel::TAmountLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QFont TAmountLabel::Scaled(double scale) const {
    QFont f = font();
    // A scale of 1 or more keeps the label's own font; the label only ever shrinks.
    if (scale >= 1.0)
        return f;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * scale);
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, static_cast<int>(std::floor(f.pixelSize() * scale))));
    return f;
}

int TAmountLabel::TextWidth(const QFont& f) const {
    // Rounded up, so a fractional advance never leaves the text one pixel short.
    return static_cast<int>(std::ceil(QFontMetricsF(f).horizontalAdvance(text())));
}

int TAmountLabel::Frame() const {
    const QMargins m = contentsMargins();
    return m.left() + m.right() + 2 * margin();
}

int TAmountLabel::TextRoom() const {
    return contentsRect().width() - 2 * margin();
}

QSize TAmountLabel::sizeHint() const {
    const QSize base = QLabel::sizeHint();
    // Height comes from QLabel; only the width is computed here.
    return QSize(TextWidth(font()) + Frame(), base.height());
}

QSize TAmountLabel::minimumSizeHint() const {
    const QSize base = QLabel::minimumSizeHint();
    return QSize(TextWidth(Scaled(kSmallestScale)) + Frame(), base.height());
}

QFont TAmountLabel::DisplayFont() const {
    const int room = TextRoom();
    for (int step = 0; step <= kSteps; ++step) {
        // Seven scales in equal steps: 1.0, 0.95, 0.9, 0.85, 0.8, 0.75, 0.7.
        const double scale = 1.0 - (1.0 - kSmallestScale) * step / kSteps;
        const QFont f = Scaled(scale);
        if (TextWidth(f) <= room)
            return f;
    }
    // Reached only when even the smallest step is too wide; the text is then drawn at the smallest
    // scale.
    return Scaled(kSmallestScale);
}

void TAmountLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(DisplayFont());
    // The same rectangle TextRoom measures, so the chosen font fits exactly the space it was
    // chosen for.
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Drawn as plain text: an "&" in the text is shown, never taken as a shortcut mark.
    style()->drawItemText(&painter, r, static_cast<int>(alignment()), palette(), isEnabled(), text(), foregroundRole());
}
