/*
 * Shows the manual in a window with Contents, Index and Search tabs on the left and a page view on
 * the right. PrepareUserCollection copies the installed collection and manual into a per-user
 * folder, and TfmHelp opens that copy with a QHelpEngine, making sure the manual of this
 * installation is the one registered. Every way of choosing a page (contents tree, index, search
 * results, toolbar, stdin commands) ends in FBrowser->setSource. THelpBrowser then reads qthelp
 * pages from the engine, and sourceChanged keeps the contents tree marking the page on view. Setup
 * failures leave FReady false but still build the window.
 */
#include "help/help_window.h"

#include "help/help_topics.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

THelpBrowser::THelpBrowser(QHelpEngine& engine, QWidget* parent) : QTextBrowser(parent), FEngine(engine) {
    // External links are not opened by QTextBrowser itself, so every clicked link passes through
    // doSetSource.
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
    // Pages and images of the manual come from the engine; any other scheme is loaded the usual
    // QTextBrowser way.
    if (name.scheme() == u"qthelp")
        return FEngine.fileData(name);
    return QTextBrowser::loadResource(type, name);
}

void THelpBrowser::doSetSource(const QUrl& url, QTextDocument::ResourceType type) {
    // Web and mail addresses go to the desktop and the current page stays; everything else, qthelp
    // included, is loaded into the view.
    if (url.scheme() == u"http" || url.scheme() == u"https" || url.scheme() == u"mailto") {
        QDesktopServices::openUrl(url);
        return;
    }
    QTextBrowser::doSetSource(url, type);
}

QString PrepareUserCollection(const QString& helpFolder, const QString& cacheFolder) {
    const QDir from(helpFolder), to(cacheFolder);
    const QString names[] = {QStringLiteral("quillfen.qch"), QStringLiteral("quillfen.qhc")};
    for (const QString& name : names)
        if (!QFileInfo::exists(from.filePath(name)))
            return QString();
    const QFileInfo installed(from.filePath(names[0])), copied(to.filePath(names[0]));
    // Only the .qch is compared: the copy is current when it has the same size, is not older than
    // the installed one, and the .qhc copy exists. An installed manual modified after the copy
    // forces a fresh copy.
    const bool current = copied.exists() && copied.size() == installed.size() &&
                         copied.lastModified() >= installed.lastModified() && QFileInfo::exists(to.filePath(names[1]));
    if (!current) {
        // A fresh copy, and no index of an older manual.
        QDir(to.filePath(QStringLiteral(".quillfen"))).removeRecursively();
        to.mkpath(QStringLiteral("."));
        for (const QString& name : names) {
            // QFile::copy does not overwrite an existing file, so the old copy is removed first.
            QFile::remove(to.filePath(name));
            // A failed copy returns the empty string, which main reports as a manual that was not
            // found.
            if (!QFile::copy(from.filePath(name), to.filePath(name)))
                return QString();
            // The copy keeps the installed file's permissions, which may be read-only; the engine
            // needs to write its settings into the copied .qhc.
            QFile::setPermissions(to.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    return to.filePath(names[1]);
}

TfmHelp::TfmHelp(const QString& collectionFile, const QString& qchFile, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("fmHelp"));
    setWindowTitle(QStringLiteral("Quillfen Help"));
    // The engine cannot create or open the collection in a folder that does not exist yet.
    QDir().mkpath(QFileInfo(collectionFile).absolutePath());
    FEngine = new QHelpEngine(collectionFile, this);
    // On failure the window is still built and shown; main prints SetupError.
    if (!FEngine->setupData()) {
        FError = FEngine->error().isEmpty()
                     ? QStringLiteral("the help collection %1 cannot be opened").arg(collectionFile)
                     : FEngine->error();
    } else {
        // The manual of this installation replaces whatever an older one registered.
        const QString registered = FEngine->documentationFileName(help::kNamespace);
        // Canonical paths make two spellings of the same file compare equal, so only a different
        // manual is unregistered.
        if (!registered.isEmpty() &&
            QFileInfo(registered).canonicalFilePath() != QFileInfo(qchFile).canonicalFilePath())
            FEngine->unregisterDocumentation(help::kNamespace);
        // Registration happens only when the namespace is free: on first use, or right after the
        // unregistering above.
        if (FEngine->documentationFileName(help::kNamespace).isEmpty() && !FEngine->registerDocumentation(qchFile))
            FError = QStringLiteral("the manual %1 cannot be registered: %2").arg(qchFile, FEngine->error());
        FReady = FError.isEmpty();
    }

    FBrowser = new THelpBrowser(*FEngine, this);
    FBrowser->setObjectName(QStringLiteral("brHelpPage"));

    pcNavigation = new QTabWidget(this);
    pcNavigation->setObjectName(QStringLiteral("pcNavigation"));
    QHelpContentWidget* contents = FEngine->contentWidget();
    contents->setObjectName(QStringLiteral("tvContents"));
    pcNavigation->addTab(contents, QStringLiteral("Contents"));

    auto* indexPage = new QWidget(pcNavigation);
    auto* indexLayout = new QVBoxLayout(indexPage);
    edIndexFilter = new QLineEdit(indexPage);
    edIndexFilter->setObjectName(QStringLiteral("edIndexFilter"));
    edIndexFilter->setPlaceholderText(QStringLiteral("Look for:"));
    QHelpIndexWidget* index = FEngine->indexWidget();
    index->setObjectName(QStringLiteral("lvIndex"));
    indexLayout->addWidget(edIndexFilter);
    indexLayout->addWidget(index);
    pcNavigation->addTab(indexPage, QStringLiteral("Index"));

    auto* searchPage = new QWidget(pcNavigation);
    auto* searchLayout = new QVBoxLayout(searchPage);
    QHelpSearchEngine* search = FEngine->searchEngine();
    searchLayout->addWidget(search->queryWidget());
    searchLayout->addWidget(search->resultWidget(), 1);
    pcNavigation->addTab(searchPage, QStringLiteral("Search"));

    // The manual's chapters are shown open; the page on view is marked in them.
    connect(FEngine->contentModel(), &QHelpContentModel::contentsCreated, contents, [this, contents] {
        contents->expandToDepth(0);
        const QModelIndex at = contents->indexOf(FBrowser->source());
        if (at.isValid())
            contents->setCurrentIndex(at);
    });
    connect(contents, &QHelpContentWidget::linkActivated, FBrowser,
            [this](const QUrl& url) { FBrowser->setSource(url); });
    connect(edIndexFilter, &QLineEdit::textChanged, index,
            [index](const QString& text) { index->filterIndices(text); });
    connect(edIndexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { FBrowser->setSource(link.url); });
    // For a keyword with several documents, the first is shown and no choice is offered.
    connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink>& links, const QString&) {
        if (!links.isEmpty())
            FBrowser->setSource(links.first().url);
    });
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, this, &TfmHelp::Search);
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, FBrowser,
            [this](const QUrl& url) { FBrowser->setSource(url); });
    // The full-text index is built in the background the first time and after the manual changed.
    connect(FEngine, &QHelpEngineCore::setupFinished, search, &QHelpSearchEngine::scheduleIndexDocumentation);
    // setupData already ran above, before the connection existed, so indexing is also scheduled
    // directly once.
    search->scheduleIndexDocumentation();

    QToolBar* tools = addToolBar(QStringLiteral("Navigation"));
    tools->setObjectName(QStringLiteral("tbNavigation"));
    tools->setMovable(false);
    QAction* back = tools->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    QAction* forward = tools->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    QAction* home = tools->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"));
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    connect(back, &QAction::triggered, FBrowser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, FBrowser, &QTextBrowser::forward);
    // An empty topic shows the default topic.
    connect(home, &QAction::triggered, this, [this] { DisplayTopic(QString()); });
    connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(FBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(FBrowser, &QTextBrowser::sourceChanged, this, [this, contents](const QUrl& url) {
        const QModelIndex at = contents->indexOf(url);
        if (at.isValid())
            contents->setCurrentIndex(at);
    });

    auto* splitter = new QSplitter(this);
    splitter->addWidget(pcNavigation);
    splitter->addWidget(FBrowser);
    splitter->setStretchFactor(1, 1);
    // Starting widths in pixels within the 1000-wide window; the stretch factor gives any extra
    // width to the page.
    splitter->setSizes({260, 740});
    setCentralWidget(splitter);
    resize(1000, 700);
}

TfmHelp::~TfmHelp() = default;

void TfmHelp::Search() {
    // The query is read back from the query widget that emitted search.
    FEngine->searchEngine()->search(FEngine->searchEngine()->queryWidget()->searchInput());
}

QUrl TfmHelp::CurrentUrl() const {
    return FBrowser->source();
}

void TfmHelp::DisplayTopic(const QString& topic) {
    QUrl url = help::TopicUrl(topic);
    // A page that is not in the manual falls back to the default topic rather than a blank page.
    if (FEngine->fileData(url.adjusted(QUrl::RemoveFragment)).isEmpty())
        url = help::TopicUrl(QString());
    FBrowser->setSource(url);
    // Every show request also brings the window to the front, restoring it if minimized.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TfmHelp::HandleCommand(const QString& line) {
    // Trimming also removes a trailing "\r" from lines that end in CRLF.
    const QString command = line.trimmed();
    // A bare "show" gives the default topic. "show /import.html#csv" passes "/import.html#csv" on.
    // Any other line is ignored.
    if (command == u"show")
        DisplayTopic(QString());
    else if (command.startsWith(QStringLiteral("show ")))
        DisplayTopic(command.mid(5));
}
