#include "ui/import/import_loading.h"

#include "import/import_context.h"
#include "import/statement_reader.h"
#include "ui/import/import_texts.h"
#include "ui/window_translation.h"

#include <QCloseEvent>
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
int gShowDelay = 500;
constexpr int kProgressInterval = 100; // ms between label updates
} // namespace

TStatementLoader::TStatementLoader(QString fileName, TImportOptions options)
    : FFileName(std::move(fileName)), FOptions(std::move(options)) {
}

void TStatementLoader::Read() {
    TImportContext context;
    TReaderCallbacks callbacks;
    callbacks.LoadCallback = [this](int loadmode, int progress) {
        if (loadmode == 1)
            FProgress.store(progress);
        return !FCancel.load();
    };
    callbacks.ResetCallback = [this] { FResets.fetch_add(1); };
    FResult = ReadStatementFile(FFileName, context, FOptions, callbacks);
    if (FCancel.load())
        FResult.Cancelled = true;
}

void TStatementLoader::Run(QWidget* parent) {
    std::unique_ptr<QThread> thread(QThread::create([this] { Read(); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

    QPointer<TfmImportLoading> window;
    QTimer show;
    show.setSingleShot(true);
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
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    progress.stop();
    show.stop();
    delete window.data();
}

// ---- TfmImportLoading -------------------------------------------------------------------------

void TfmImportLoading::SetShowDelay(int ms) {
    gShowDelay = ms;
}

int TfmImportLoading::ShowDelay() {
    return gShowDelay;
}

TfmImportLoading::TfmImportLoading(TStatementLoader& loader, QWidget* parent) : QDialog(parent), FLoader(loader) {
    setObjectName(QStringLiteral("fmImportLoading"));
    setWindowTitle(iwText(iwt::LoadingCaption));
    laProgress = new QLabel(this);
    laProgress->setObjectName(QStringLiteral("laProgress"));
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
    laProgress->setText(iwText(iwt::LoadedSoFar) + QLatin1Char(' ') + QString::number(FLoader.Progress()));
}

void TfmImportLoading::reject() {
    // The reader stops at its next transaction; the window goes at once.
    FLoader.Cancel();
    hide();
}

void TfmImportLoading::closeEvent(QCloseEvent* event) {
    FLoader.Cancel();
    QDialog::closeEvent(event);
}
