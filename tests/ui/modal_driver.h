#pragma once

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Answers a modal dialog that a test is about to open: once the application's active modal widget is
// the one named objectName (and visible), action runs on it from the event loop. When no such
// dialog appears within a generous limit the test fails and the active modal dialog is rejected, so a
// broken test ends instead of hanging.
void WhenModal(const QString& objectName, std::function<void(QWidget*)> action);

// The child of w named name, or a test failure (and nullptr).
template <class T> T* Child(QWidget* w, const QString& name) {
    T* child = w ? w->findChild<T*>(name) : nullptr;
    if (!child)
        ADD_FAILURE() << "no child " << name.toStdString() << " in " << (w ? w->objectName().toStdString() : "null");
    return child;
}
