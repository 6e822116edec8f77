#pragma once

#include <QAbstractButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <ostream>

#include <gtest/gtest.h>

#include <functional>

// Answers a modal dialog that a test is about to open: once the application's active modal widget is
// the one named objectName, or of the Qt class of that name (and visible), action runs on it from the event loop. When
// no such dialog appears within a generous limit the test fails and the active modal dialog is rejected, so a broken
// test ends instead of hanging.
void WhenModal(const QString& objectName, std::function<void(QWidget*)> action);

// The child of w named name, or a test failure (and nullptr).
template <class T> T* Child(QWidget* w, const QString& name) {
    T* child = w ? w->findChild<T*>(name) : nullptr;
    if (!child)
        ADD_FAILURE() << "no child " << name.toStdString() << " in " << (w ? w->objectName().toStdString() : "null");
    return child;
}

// Clicks a check box or option button on its indicator: such a button stretched by its layout only
// reacts to clicks on its indicator and text, not on the empty rest of its width.
inline void ClickIndicator(QAbstractButton* button) {
    if (button)
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}';
}
