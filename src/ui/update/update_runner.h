#pragma once

#include "update/self_updater.h"

#include <QString>

class QWidget;
class TSettingsStore;

// The whole update check after the question: reads the version file (a small "Checking..." window
// waits for it and can stop it), offers a newer signed version in "Auto Update", downloads and
// verifies it, and on a user-owned install hands over to the new program in its setup mode.
// Returns TSelfUpdater::Result; errorText receives the reason of a refusal or failure, if any.
// The caller ends the program after urStarted.
class TUpdateRunner {
public:
    TUpdateRunner(TSettingsStore& store, QWidget* parent);

    int DoUpdate(QString* errorText = nullptr);

    // Where downloads go: a folder of this user's cache.
    static QString DownloadFolder();
    // The request the product site's settings give.
    static TSelfUpdater::TRequest Request(const TSettingsStore& store);

private:
    TSettingsStore& FStore;
    QWidget* FParent;
};
