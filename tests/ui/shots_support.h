#pragma once

// What the picture tools (quillfen_*_shots) share: saving a window's picture, catching the next modal
// window, and demo categories.

#include "domain/data_module.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace shots {

// Saves a picture of w as file and prints the file's name.
inline void Save(QWidget* w, const QString& file) {
    w->grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

// Hands the next modal window to save once it shows, then closes it.
inline void GrabNextModal(std::function<void(QWidget*)> save) {
    QTimer::singleShot(400, [save = std::move(save)] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            save(w);
            w->close();
        }
    });
}

// A category of the given type (1 expense, 2 income) with a background colour; returns its id.
inline int AddCategory(Tdm& dm, const QString& name, int type, TColor back) {
    TCategory c;
    c.Name = name;
    c.CategoryType = type;
    c.BackColor = back;
    return dm.AddCategory(c, true);
}

} // namespace shots
