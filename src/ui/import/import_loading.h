#pragma once

#include "domain/statement_import.h"
#include "import/reader_types.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

// Reads one statement file on a worker thread and, when asked to (SetLookups), turns what it read into
// import rows there as well: categories by name and learned pattern, and the look-ups of lines stored
// before, through a read connection of the worker's own to the budget file. The reader's progress
// callback and the look-ups publish how far they are and ask for the cancel flag; the data module's
// categories and patterns are only read there, and the GUI thread leaves them alone meanwhile (the
// window is disabled and a modal progress window may show). The results are read once the thread
// has finished.
class TStatementLoader {
public:
    TStatementLoader(QString fileName, TImportOptions options);

    // The look-ups after a successful reading (TStatementImport::MakeRows). openConnection runs on
    // the worker; empty means no budget file is open (every row is then new).
    void SetLookups(const Tdm& dm, std::function<std::unique_ptr<store::Database>()> openConnection);
    // Reads the file's text for the window's Source page on the worker, before the statement itself.
    void SetSourceReader(std::function<QString(const QString&)> read) { FReadSource = std::move(read); }
    QString& SourceText() { return FSourceText; }
    // What the worker is doing: 0 reading the file, 1 checking the rows against the budget file.
    int Phase() const { return FPhase.load(); }
    // The rows made by the look-ups; empty when they did not run or were cancelled.
    std::optional<std::vector<TImportRow>>& Rows() { return FRows; }
    // An error the look-ups raised on the worker (a store error), to be raised again by the caller.
    std::exception_ptr Error() const { return FError; }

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
    std::atomic<int> FPhase{0};
    const Tdm* FLookupDm = nullptr;
    std::function<std::unique_ptr<store::Database>()> FOpenConnection;
    std::optional<std::vector<TImportRow>> FRows;
    std::exception_ptr FError;
    std::function<QString(const QString&)> FReadSource;
    QString FSourceText;
};

// The progress window of a long reading or store: a caption, "Loaded so far: N" (or what the work
// reports) and "Cancel". Cancel (or closing the window) asks the work to stop; the reader stops at
// its next transaction, a store rolls back.
class TfmImportLoading : public QDialog {
    Q_OBJECT
public:
    explicit TfmImportLoading(TStatementLoader& loader, QWidget* parent = nullptr);
    // text: the label's text, asked anew at each UpdateProgress; cancel: what Cancel does.
    TfmImportLoading(const QString& caption, std::function<QString()> text, std::function<void()> cancel,
                     QWidget* parent = nullptr);

    // How long a reading runs before the window appears (500 ms; tests set 0).
    static void SetShowDelay(int ms);
    static int ShowDelay();

    void UpdateProgress();

    QLabel* laProgress;
    QPushButton* btCancel;

    // "Cancel": the work stops at its next step; the window goes at once.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<QString()> FText;
    std::function<void()> FCancel;
};

// The progress of "Proceed" on a large statement. The store runs on the GUI thread inside its one
// write transaction and calls this between rows (TStatementImport::Store's progress). At most every
// few tens of milliseconds it lets the application handle its pending events, so the windows paint
// and the progress window, which appears once the store takes longer than a moment, takes its
// Cancel click; every other window is closed to input meanwhile (the import window is disabled, the
// progress window application-modal). Returns false once Cancel was pressed: the store then rolls
// everything back.
class TStoreProgress {
public:
    explicit TStoreProgress(QWidget* parent);
    ~TStoreProgress();
    TStoreProgress(const TStoreProgress&) = delete;
    TStoreProgress& operator=(const TStoreProgress&) = delete;

    bool operator()(qint64 done, qint64 total);
    bool Cancelled() const { return FCancelled; }
    // Runs work (the store's commit) on a worker thread and waits for it in a local event loop, so
    // the windows keep painting while the engine writes the file. Nothing on this thread touches the
    // budget file meanwhile: every window but the progress window is closed to input, and Cancel is
    // not offered any more (a commit under way is not taken back).
    void RunAside(const std::function<void()>& work);

private:
    QWidget* FParent;
    QElapsedTimer FStarted;
    QElapsedTimer FLastEvents;
    QPointer<TfmImportLoading> FWindow;
    qint64 FDone = 0;
    bool FCancelled = false;
};
