#pragma once

#include "import/reader_types.h"

#include <QDialog>

#include <atomic>

class QLabel;
class QPushButton;

// Reads one statement file on a worker thread. The reader's progress callback publishes the number
// of transactions read and asks for the cancel flag; nothing else is shared with the thread, and the
// budget file is not touched there. The result is read once the thread has finished.
class TStatementLoader {
public:
    TStatementLoader(QString fileName, TImportOptions options);

    // Runs the reading on a worker thread and waits for it in a local event loop, so the window
    // keeps answering; shows TfmImportLoading once the reading takes longer than a moment.
    void Run(QWidget* parent);
    // Reads on the calling thread (used by Run's worker).
    void Read();

    void Cancel() { FCancel.store(true); }
    bool CancelRequested() const { return FCancel.load(); }
    qint64 Progress() const { return FProgress.load(); }
    // How often the reader started again with the other date order.
    int Resets() const { return FResets.load(); }

    // Valid after Run or Read. Its transactions keep the context's accounts alive.
    TImportResult& Result() { return FResult; }

private:
    QString FFileName;
    TImportOptions FOptions;
    TImportResult FResult;
    std::atomic<bool> FCancel{false};
    std::atomic<qint64> FProgress{0};
    std::atomic<int> FResets{0};
};

// The progress window of a long reading: "Loaded so far: N" and "Cancel". Cancel (or closing the
// window) sets the loader's cancel flag; the reader stops at its next transaction.
class TfmImportLoading : public QDialog {
    Q_OBJECT
public:
    explicit TfmImportLoading(TStatementLoader& loader, QWidget* parent = nullptr);

    // How long a reading runs before the window appears (500 ms; tests set 0).
    static void SetShowDelay(int ms);
    static int ShowDelay();

    void UpdateProgress();

    QLabel* laProgress;
    QPushButton* btCancel;

    // "Cancel": the reader stops at its next transaction; the window goes at once.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TStatementLoader& FLoader;
};
