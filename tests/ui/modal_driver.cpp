/*
 * Runs an action on a dialog that the code under test opens and blocks in. A repeating timer
 * checks every 10 ms for a visible active modal widget whose object or class name matches, runs
 * the action once and then stops.
 */
#include "modal_driver.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

void WhenModal(const QString& objectName, std::function<void(QWidget*)> action) {
    // Polling, because the dialog is created and shown inside the code under test.
    constexpr int kPollMs = 10;
    constexpr int kGiveUpAfterPolls = 1000;
    auto timer = new QTimer(qApp);
    // The counter is shared so the copied lambda keeps its count across calls.
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, polls, objectName, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() &&
            (modal->objectName() == objectName || QLatin1String(modal->metaObject()->className()) == objectName)) {
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        // After 1000 polls, about ten seconds, the test fails and any open dialog is rejected so
        // the run can go on.
        if (++*polls >= kGiveUpAfterPolls) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the dialog " << objectName.toStdString() << " did not appear";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
    timer->start(kPollMs);
}
