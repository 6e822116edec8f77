#pragma once

#include <QLabel>

// A web link: bold blue text with the hand cursor, underlined while the mouse is over it. Its tool
// tip holds the address it opens; a click opens that address (or the text when the tip is empty) in
// the user's browser.
class TWebLink : public QLabel {
    Q_OBJECT
public:
    explicit TWebLink(const QString& text, const QString& address = QString(), QWidget* parent = nullptr);

    QString Address() const { return toolTip().isEmpty() ? text() : toolTip(); }
    bool IsUnderlined() const { return font().underline(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetUnderline(bool on);
};
