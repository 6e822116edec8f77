#pragma once

#include <QLabel>

// A one-line label for an amount, or for a line that holds amounts. When the width its layout gives it
// is too small for the text, the font steps down (to at most kSmallestScale of its own size) instead
// of cutting the text: a number is always shown with all of its digits. Its minimum size is the text
// at the smallest step, so a layout never squeezes it below what it can show whole.
class TAmountLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QFont displayFont READ DisplayFont)
public:
    static constexpr double kSmallestScale = 0.7;

    explicit TAmountLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The font the text is drawn in at the current width.
    QFont DisplayFont() const;
    // Width the text needs in the given font.
    int TextWidth(const QFont& font) const;
    // Room for the text inside the label (its contents rectangle less the margin).
    int TextRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont Scaled(double scale) const;
    int Frame() const;
};
