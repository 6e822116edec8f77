#pragma once

#include <QColor>
#include <QWidget>

// The small rounded square an editing dialog shows beside its type options, in the dialog's own
// colours (outline and fill).
class TDecorationSquare : public QWidget {
public:
    TDecorationSquare(QColor outline, QColor fill, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FOutline;
    QColor FFill;
};
