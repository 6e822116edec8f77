/*
 * Translates the classic message box flags into a Qt layout, shows it modally and turns the
 * pressed button back into a classic result code. MessageBoxLayout picks the icon, the button
 * group and the default button from separate bit fields of the flags. ExecMessageBox builds a
 * QMessageBox from that layout, with EscapeFor choosing the answer for Escape and for closing the
 * window, and MessageBoxResult maps the chosen button to its code.
 */
#include "ui/message_box.h"

#include "app/user_prompt.h"

#include <QPushButton>

namespace {

// Button groups of the classic box, by the low four bits of the flags.
QList<QMessageBox::StandardButton> ButtonsFor(int group) {
    // Unknown groups, zero included, fall to the default branch and get a single Ok button, so the
    // list is never empty.
    switch (group) {
    case 1:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case 2:
        return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case 3:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case mb::YESNO:
        return {QMessageBox::Yes, QMessageBox::No};
    case 5:
        return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
        return {QMessageBox::Ok};
    }
}

QMessageBox::Icon IconFor(int iconBits) {
    switch (iconBits) {
    case mb::ICONERROR:
        return QMessageBox::Critical;
    case mb::ICONQUESTION:
        return QMessageBox::Question;
    case mb::ICONWARNING:
        return QMessageBox::Warning;
    case mb::ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The button that Escape and the window's close button answer with.
QMessageBox::StandardButton EscapeFor(const QList<QMessageBox::StandardButton>& buttons) {
    // Checked in this order, so Yes/No/Cancel answers Cancel, Yes/No answers No and
    // Abort/Retry/Ignore answers Abort.
    for (const auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort, QMessageBox::Ok})
        if (buttons.contains(b))
            return b;
    return buttons.isEmpty() ? QMessageBox::NoButton : buttons.back();
}

} // namespace

TMessageBoxLayout MessageBoxLayout(int flags) {
    TMessageBoxLayout layout;
    layout.icon = IconFor(flags & mb::ICONMASK);
    layout.buttons = ButtonsFor(flags & mb::BUTTONMASK);
    // DEFBUTTON2 = 0x100, DEFBUTTON3 = 0x200: the n-th button is the default, else the first.
    const int defaultIndex = (flags >> 8) & 0x0F;
    layout.defaultButton = layout.buttons.value(defaultIndex < layout.buttons.size() ? defaultIndex : 0);
    return layout;
}

int MessageBoxResult(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return idbutton::OK;
    case QMessageBox::Cancel:
        return idbutton::CANCEL;
    case QMessageBox::Abort:
        return 3;
    case QMessageBox::Retry:
        return 4;
    case QMessageBox::Ignore:
        return 5;
    case QMessageBox::Yes:
        return idbutton::YES;
    case QMessageBox::No:
        return idbutton::NO;
    // NoButton and any button not listed above read as Cancel.
    default:
        return idbutton::CANCEL;
    }
}

int ExecMessageBox(QWidget* parent, const QString& text, int flags, const QString& caption) {
    const TMessageBoxLayout layout = MessageBoxLayout(flags);
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("QuillfenMessageBox"));
    box.setIcon(layout.icon);
    box.setWindowTitle(caption);
    box.setText(text);
    // Plain text: file names and engine messages may contain '<' and must show as written.
    box.setTextFormat(Qt::PlainText);
    QMessageBox::StandardButtons buttons;
    for (const auto b : layout.buttons)
        buttons |= b;
    box.setStandardButtons(buttons);
    box.setDefaultButton(layout.defaultButton);
    box.setEscapeButton(EscapeFor(layout.buttons));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // When the box records no clicked button, the answer is the same button that was set as the
    // escape button above.
    const auto pressed = clicked ? box.standardButton(clicked) : EscapeFor(layout.buttons);
    return MessageBoxResult(pressed);
}
