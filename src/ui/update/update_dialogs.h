#pragma once

#include "update/update_settings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TSelfUpdater;
class TWebLink;

// The question before an update check ("Check for updates"): the two update settings and the buttons
// "Check" and "Close". Both buttons keep the boxes' state in the settings; closing the window by its
// frame keeps nothing.
class TfmUpdateCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfmUpdateCheck(const TUpdateSettings& settings, QWidget* parent = nullptr);

    // Shows the question; true when the user chose "Check". settings is updated by both buttons.
    static bool CheckForUpdate(TUpdateSettings& settings, QWidget* parent);

    TUpdateSettings Settings() const;

    // Texts of the small window that waits for the version file.
    static QString CheckingText();
    static QString CancelText();
    static QString CaptionText();
    bool Stored() const { return FStored; }

    QCheckBox* ckDoChecks = nullptr;
    QCheckBox* ckDoQuietly = nullptr;
    QPushButton* btCheck = nullptr;
    QPushButton* btClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FStored = false;
};

// "Auto Update": what is new, and "Update Now" / "Later". The download runs in the updater on the
// event loop; the dialog shows its progress, and "Later" stops it at once. Where the program may not
// replace itself (a package-manager install), the dialog offers the download page instead.
class TfmSelfUpdate : public QDialog {
    Q_OBJECT
public:
    enum Outcome : int { soConfirmed = 1, soFailed = 2, soLater = 3 };

    // install: hands the verified download on (starts the setup); false when that failed.
    TfmSelfUpdate(TSelfUpdater& updater, bool canReplace, const QString& productUrl,
                  std::function<bool(const QString& downloadedFile)> install, QWidget* parent = nullptr);

    // The outcome once the dialog has ended; soLater while it runs.
    Outcome Result() const { return FOutcome; }
    QString FailureText() const { return FFailure; }

    QLabel* laNewVersion = nullptr;
    QPlainTextEdit* meDescription = nullptr;
    TWebLink* laProductLink = nullptr;
    QProgressBar* pbDownload = nullptr;
    QPushButton* btUpdateNow = nullptr;
    QPushButton* btLater = nullptr;

protected:
    void reject() override; // "Later", Escape and the frame's close button

private:
    void UpdateNowClick();
    void Downloaded(bool ok);
    void Finish(Outcome outcome);

    TSelfUpdater& FUpdater;
    bool FCanReplace;
    QString FProductUrl;
    std::function<bool(const QString&)> FInstall;
    Outcome FOutcome = soLater;
    QString FFailure;
};
