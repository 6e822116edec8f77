#include "ui/widgets/date_edit.h"

TDateEdit::TDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
}

bool TDateEdit::focusNextPrevChild(bool next) {
    // Skips the date sections that QDateEdit walks with Tab: the focus goes on to the next field.
    return QWidget::focusNextPrevChild(next);
}
