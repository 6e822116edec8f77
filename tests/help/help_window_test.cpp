// The help window on the manual built with the program: topic paths, contents, index and full-text
// search.

#include "help/help_topics.h"
#include "help/help_window.h"
#include "test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HelpWindowTest : public ::testing::Test {
protected:
    // Each call bumps the shared counter, so successive calls copy the manual into help-1, help-2
    // and so on under the test home, and no two tests open the same collection files.
    static QString Collection() {
        static int n = 0;
        return PrepareUserCollection(QStringLiteral(QUILLFEN_HELP_DIR),
                                     QDir(testenv::Home()).filePath(QStringLiteral("help-%1").arg(++n)));
    }
    // The manual is looked for beside the collection: absolutePath is the collection's folder, so
    // a collection inside help-3 gives help-3/quillfen.qch.
    static QString Qch(const QString& collection) { return QFileInfo(collection).absolutePath() + u"/quillfen.qch"; }
};

TEST_F(HelpWindowTest, OpensTopicsByPath) {
    const QString collection = Collection();
    TfmHelp window(collection, Qch(collection));
    // Every later check needs a working engine; on failure the window's own setup message is
    // printed.
    ASSERT_TRUE(window.IsReady()) << window.SetupError().toStdString();
    struct Row {
        const char* topic;
        const char* page;
    };
    // A topic may be empty or lack its leading slash, and an unknown page falls back to the index;
    // every page is served under /doc.
    const Row rows[] = {{"", "/index.html"},
                        {"/import.html", "/import.html"},
                        {"import.html", "/import.html"},
                        {"/command-line.html", "/command-line.html"},
                        {"/no-such-page.html", "/index.html"}};
    for (const Row& r : rows) {
        window.DisplayTopic(QString::fromLatin1(r.topic));
        EXPECT_EQ(window.CurrentUrl().path(), u"/doc" + QString::fromLatin1(r.page)) << r.topic;
        // The URL alone could change without a page loading, so the browser must also show some
        // text.
        EXPECT_FALSE(window.Browser()->toPlainText().trimmed().isEmpty()) << r.topic;
    }
    // The command text the window accepts, ending in a newline, must open the named page just as
    // DisplayTopic does.
    window.HandleCommand(QStringLiteral("show /budget-files.html\n"));
    EXPECT_EQ(window.CurrentUrl().path(), u"/doc/budget-files.html");
    EXPECT_TRUE(window.Browser()->toPlainText().contains(QStringLiteral("budget-file manager")));
}

TEST_F(HelpWindowTest, EveryPageOfTheContentsHasText) {
    const QString collection = Collection();
    TfmHelp window(collection, Qch(collection));
    ASSERT_TRUE(window.IsReady()) << window.SetupError().toStdString();
    QHelpContentModel* model = window.Engine().contentModel();
    // The spy is made before the row check so a contentsCreated signal sent in between is not
    // missed; the wait runs only if the model is still empty.
    QSignalSpy created(model, &QHelpContentModel::contentsCreated);
    if (model->rowCount() == 0) {
        ASSERT_TRUE(created.wait(10000));
    }
    // One top-level item, whose children are the pages walked below.
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex root = model->index(0, 0);
    EXPECT_GE(model->rowCount(root), 12);
    for (int i = 0; i < model->rowCount(root); ++i) {
        const QUrl url = model->contentItemAt(model->index(i, 0, root))->url();
        // Content URLs can carry an #anchor; fileData is asked for the file without it, and more
        // than 500 bytes counts as a page with real content.
        EXPECT_GT(window.Engine().fileData(url.adjusted(QUrl::RemoveFragment)).size(), 500)
            << url.toString().toStdString();
    }
}

TEST_F(HelpWindowTest, IndexFindsKeywords) {
    const QString collection = Collection();
    TfmHelp window(collection, Qch(collection));
    ASSERT_TRUE(window.IsReady()) << window.SetupError().toStdString();
    const QList<QHelpLink> links = window.Engine().documentsForKeyword(QStringLiteral("password"));
    ASSERT_FALSE(links.isEmpty());
    EXPECT_EQ(links.first().url.path(), u"/doc/passwords-backups.html");
    // Keywords of more than one word are in the index too.
    EXPECT_FALSE(window.Engine().documentsForKeyword(QStringLiteral("column configuration")).isEmpty());
}

TEST_F(HelpWindowTest, FullTextSearchFindsAPage) {
    const QString collection = Collection();
    TfmHelp window(collection, Qch(collection));
    ASSERT_TRUE(window.IsReady()) << window.SetupError().toStdString();
    QHelpSearchEngine* search = window.Engine().searchEngine();
    // The window starts indexing by itself; wait until an indexing run has finished.
    QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
    ASSERT_TRUE(indexed.wait(30000));
    QSignalSpy finished(search, &QHelpSearchEngine::searchingFinished);
    search->search(QStringLiteral("debitcredit"));
    // The search may already have finished before wait is reached, so a signal already recorded
    // counts as well.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    ASSERT_GT(search->searchResultCount(), 0);
    bool commandLinePage = false;
    // No rank is checked: any result pointing at the command-line page passes.
    for (const auto& result : search->searchResults(0, search->searchResultCount()))
        commandLinePage |= result.url().path() == u"/doc/command-line.html";
    EXPECT_TRUE(commandLinePage);
}

TEST_F(HelpWindowTest, UserCopyIsRenewedWhenTheManualChanges) {
    // A fixed folder, so the second PrepareUserCollection call meets the copy the first one made.
    const QString cache = QDir(testenv::Home()).filePath(QStringLiteral("help-renew"));
    const QString collection = PrepareUserCollection(QStringLiteral(QUILLFEN_HELP_DIR), cache);
    ASSERT_FALSE(collection.isEmpty());
    QFile stale(Qch(collection));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate)); // an older, different manual
    stale.write("old");
    stale.close();
    // With the copy now differing from the built manual, the same collection path comes back and
    // the copy's size matches the source again.
    EXPECT_EQ(PrepareUserCollection(QStringLiteral(QUILLFEN_HELP_DIR), cache), collection);
    EXPECT_EQ(QFileInfo(Qch(collection)).size(), QFileInfo(QStringLiteral(QUILLFEN_HELP_DIR "/quillfen.qch")).size());
    // A source folder without a manual yields an empty path.
    EXPECT_TRUE(PrepareUserCollection(QDir(testenv::Home()).filePath(QStringLiteral("nothing")), cache).isEmpty());
}

} // namespace
