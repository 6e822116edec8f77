#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QWidget;

// How a message box described by the classic flag values (mb::*) looks in Qt: its icon, its buttons
// in the order they are offered, and the button that Enter presses.
struct TMessageBoxLayout {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

TMessageBoxLayout MessageBoxLayout(int flags);

// The classic result code (idbutton::*) of a pressed button.
int MessageBoxResult(QMessageBox::StandardButton button);

// Shows a modal message box and returns the pressed button's code. The title is the caption, empty
// when none is given; Escape and closing the window answer the box's cancelling button (No on a
// Yes/No question).
int ExecMessageBox(QWidget* parent, const QString& text, int flags, const QString& caption = QString());
