/*
 * A line edit that shows an italic hint in the disabled-text colour while it is empty and
 * unfocused. ShowHint and HideHint swap the hint in and out with signals blocked. FShowsHint tells
 * real text from the hint, so GetSearchText returns empty and searchTextChanged stays silent while
 * the hint shows. Gaining focus removes the hint; losing it on empty text brings the hint back.
 */
#include "ui/widgets/search_box.h"

#include <QKeyEvent>

TSearchBox::TSearchBox(QWidget* parent) : QLineEdit(parent), FHint(QStringLiteral("Search...")) {
    setClearButtonEnabled(false);
    connect(this, &QLineEdit::textChanged, this, &TSearchBox::TextEdited);
    ShowHint();
}

void TSearchBox::SetHint(const QString& hint) {
    FHint = hint;
    if (FShowsHint) {
        const QSignalBlocker block(this);
        setText(FHint);
    }
}

QString TSearchBox::GetSearchText() const { return FShowsHint ? QString() : text(); }

void TSearchBox::ShowHint() {
    // The grey colour goes on before the hint is written, so the change handler never sees the hint.
    FShowsHint = true;
    QFont f = font();
    f.setItalic(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Text, p.color(QPalette::Disabled, QPalette::WindowText));
    setPalette(p);
    const QSignalBlocker block(this);
    setText(FHint);
}

void TSearchBox::HideHint() {
    {
        const QSignalBlocker block(this);
        clear();
    }
    QFont f = font();
    f.setItalic(false);
    setFont(f);
    // An empty palette returns the field to its default colours.
    setPalette(QPalette());
    FShowsHint = false;
}

void TSearchBox::ClearSearch() {
    if (FShowsHint)
        return;
    clear();
    // With focus, the field stays empty for typing, and the hint returns on focus out.
    if (!hasFocus())
        ShowHint();
}

void TSearchBox::TextEdited(const QString& value) {
    if (!FShowsHint)
        emit searchTextChanged(value);
}

void TSearchBox::focusInEvent(QFocusEvent* event) {
    if (FShowsHint)
        HideHint();
    QLineEdit::focusInEvent(event);
}

void TSearchBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!FShowsHint && text().isEmpty())
        ShowHint();
}

void TSearchBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // These keys emit leaveRequested and never reach the line edit.
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit leaveRequested();
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
