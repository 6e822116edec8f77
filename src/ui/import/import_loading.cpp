/*
 * Reads a statement file, and optionally matches its rows against the budget file, on a worker
 * thread while the GUI thread waits in a local event loop; it also paces a store that runs on the
 * GUI thread. TStatementLoader::Run starts Read on a QThread. If the thread is still running after
 * the show delay, Run shows a TfmImportLoading and refreshes its label every 100 ms from the
 * loader's atomic phase and progress. The window's Cancel sets the loader's atomic flag, which the
 * reader and look-up callbacks check at each step. TStoreProgress is called between stored rows,
 * lets pending events run at most every 30 ms, and opens the same kind of window once the store
 * outlasts the same show delay.
 */
#include "ui/import/import_loading.h"

#include "import/import_context.h"
#include "import/statement_reader.h"
#include "ui/import/import_texts.h"
#include "ui/window_translation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
// Shared by Run and TStoreProgress and changed only through SetShowDelay; 0 shows the window at
// the first chance.
int gShowDelay = 500;
constexpr int kProgressInterval = 100; // ms between label updates
} // namespace

TStatementLoader::TStatementLoader(QString fileName, TImportOptions options)
    : FFileName(std::move(fileName)), FOptions(std::move(options)) {
}

void TStatementLoader::Read() {
    // The source text is read before the statement, on the worker, so the GUI thread is not
    // blocked by either read.
    if (FReadSource)
        FSourceText = FReadSource(FFileName);
    TImportContext context;
    TReaderCallbacks callbacks;
    // Only loadmode 1 carries a count to publish; every call answers whether to go on, and false
    // asks the reader to stop.
    callbacks.LoadCallback = [this](int loadmode, int progress) {
        if (loadmode == 1)
            FProgress.store(progress);
        return !FCancel.load();
    };
    callbacks.ResetCallback = [this] { FResets.fetch_add(1); };
    FResult = ReadStatementFile(FFileName, context, FOptions, callbacks);
    // A Cancel pressed after the reader's last callback still marks the result cancelled, so the
    // caller discards it.
    if (FCancel.load())
        FResult.Cancelled = true;
    // The look-ups run only after a successful, uncancelled reading, and only when SetLookups gave
    // a data module.
    if (FResult.Cancelled || !FResult.Ok || !FLookupDm)
        return;
    // Progress restarts at 0 so the label counts checked rows under the phase-1 text instead of
    // continuing the read count.
    FProgress.store(0);
    FPhase.store(1);
    try {
        // The connection is opened on the worker. It is null when no opener was given, and the
        // unique_ptr closes it when Read leaves, also by exception.
        std::unique_ptr<store::Database> db = FOpenConnection ? FOpenConnection() : nullptr;
        FRows = TStatementImport::MakeRows(*FLookupDm, db.get(), FResult.Transactions, [this](qint64 done) {
            FProgress.store(done);
            return !FCancel.load();
        });
        // An empty result is treated as a cancel.
        if (!FRows)
            FResult.Cancelled = true;
        else
            std::vector<TParsedTransactionPtr>().swap(FResult.Transactions); // the rows hold them now
    } catch (...) {
        // Any exception leaves no partial rows and is kept for the caller to raise again through
        // Error(), since it cannot cross the thread.
        FRows.reset();
        FError = std::current_exception();
    }
}

void TStatementLoader::SetLookups(const Tdm& dm, std::function<std::unique_ptr<store::Database>()> openConnection) {
    FLookupDm = &dm;
    FOpenConnection = std::move(openConnection);
}

void TStatementLoader::Run(QWidget* parent) {
    std::unique_ptr<QThread> thread(QThread::create([this] { Read(); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

    QPointer<TfmImportLoading> window;
    QTimer show;
    show.setSingleShot(true);
    // Fires once; a reading that already finished gets no window. WA_DeleteOnClose is off because
    // Run deletes the window itself, and the QPointer turns null if it goes some other way.
    QObject::connect(&show, &QTimer::timeout, &loop, [&] {
        if (thread->isFinished())
            return;
        window = new TfmImportLoading(*this, parent);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    });
    QTimer progress;
    progress.setInterval(kProgressInterval);
    QObject::connect(&progress, &QTimer::timeout, &loop, [&] {
        if (window)
            window->UpdateProgress();
    });

    thread->start();
    show.start(gShowDelay);
    progress.start();
    // When the worker has already finished, the loop is skipped; otherwise the queued finished
    // signal ends it.
    if (!thread->isFinished())
        loop.exec();
    // The thread must be fully stopped before the unique_ptr destroys the QThread.
    thread->wait();
    progress.stop();
    show.stop();
    // Deletes nothing when the window never appeared.
    delete window.data();
}

// ---- TfmImportLoading -------------------------------------------------------------------------

void TfmImportLoading::SetShowDelay(int ms) {
    gShowDelay = ms;
}

int TfmImportLoading::ShowDelay() {
    return gShowDelay;
}

TfmImportLoading::TfmImportLoading(TStatementLoader& loader, QWidget* parent)
    : TfmImportLoading(
          iwText(iwt::LoadingCaption),
          [l = &loader]() -> QString {
              const int label = l->Phase() == 1 ? iwt::CheckedSoFar : iwt::LoadedSoFar;
              return iwText(label) + QLatin1Char(' ') + QString::number(l->Progress());
          },
          [l = &loader] { l->Cancel(); }, parent) {
}

TfmImportLoading::TfmImportLoading(const QString& caption, std::function<QString()> text, std::function<void()> cancel,
                                   QWidget* parent)
    : QDialog(parent), FText(std::move(text)), FCancel(std::move(cancel)) {
    setObjectName(QStringLiteral("fmImportLoading"));
    setWindowTitle(caption);
    laProgress = new QLabel(this);
    laProgress->setObjectName(QStringLiteral("laProgress"));
    // About twenty character widths, so the dialog does not resize as the count grows.
    laProgress->setMinimumWidth(laProgress->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 20);
    btCancel = new QPushButton(iwText(iwt::LoadingCancel), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btCancel, &QPushButton::clicked, this, &TfmImportLoading::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(laProgress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    UpdateProgress();
    TranslateWindow(*this, QStringLiteral("TfmImportLoading"), {&ImportLoadingTextSection()});
}

void TfmImportLoading::UpdateProgress() {
    laProgress->setText(FText ? FText() : QString());
}

void TfmImportLoading::reject() {
    // The work stops at its next step; the window goes at once.
    if (FCancel)
        FCancel();
    // Hides instead of calling QDialog::reject; the owner (Run or ~TStoreProgress) deletes the
    // window.
    hide();
}

void TfmImportLoading::closeEvent(QCloseEvent* event) {
    // Closing by the title bar cancels just like the button.
    if (FCancel)
        FCancel();
    QDialog::closeEvent(event);
}

// ---- TStoreProgress ---------------------------------------------------------------------------

namespace {
// The longest the store keeps the application from its events.
constexpr qint64 kEventsInterval = 30; // ms
} // namespace

TStoreProgress::TStoreProgress(QWidget* parent) : FParent(parent) {
    FStarted.start();
    FLastEvents.start();
}

TStoreProgress::~TStoreProgress() {
    delete FWindow.data();
}

// total is not used. Calls less than 30 ms after the last event pass return at once; with one row
// per millisecond, events run about every thirtieth call.
bool TStoreProgress::operator()(qint64 done, qint64 total) {
    (void)total;
    FDone = done;
    if (FLastEvents.elapsed() < kEventsInterval)
        return !FCancelled;
    // The window appears only once the store has run gShowDelay ms since this object was made.
    if (!FWindow && FStarted.elapsed() >= gShowDelay) {
        FWindow = new TfmImportLoading(
            iwText(iwt::StoringCaption),
            [this]() -> QString { return iwText(iwt::StoredSoFar) + QLatin1Char(' ') + QString::number(FDone); },
            [this] { FCancelled = true; }, FParent);
        FWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        FWindow->setWindowModality(Qt::ApplicationModal);
        FWindow->show();
    }
    if (FWindow)
        FWindow->UpdateProgress();
    // Only the progress window takes input now: the import window is disabled, every other window
    // is behind the application-modal progress window or the import window.
    QCoreApplication::processEvents();
    FLastEvents.restart();
    return !FCancelled;
}

void TStoreProgress::RunAside(const std::function<void()>& work) {
    if (FWindow)
        FWindow->btCancel->setEnabled(false);
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
}
