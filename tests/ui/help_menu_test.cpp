// The Help menu's windows: the about box, the update question and the "Auto Update" dialog (driven
// against a local HTTP server), and the help topic paths.

#include "../update/test_http_server.h"
#include "../update/update_test_support.h"
#include "app/utilities.h"
#include "app/version.h"
#include "help/help_topics.h"
#include "modal_driver.h"
#include "test_environment.h"
#include "ui/help_launcher.h"
#include "ui/main/about_box.h"
#include "ui/update/update_dialogs.h"
#include "ui/widgets/web_link.h"
#include "update/self_updater.h"
#include "update/update_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every address the program asked to open during a test, in order.
QStringList g_opened;
bool RecordUrl(const QString& url) {
    g_opened.append(url);
    return true;
}

class HelpMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_opened.clear();
        // Links clicked during a test are recorded in g_opened; TearDown clears the opener again.
        SetUrlOpener(&RecordUrl);
    }
    void TearDown() override { SetUrlOpener(nullptr); }
};

// Sends enter and leave events directly, so no real pointer has to move; the point (2,2) lies
// inside the widget.
void Hover(QWidget* w, bool enter) {
    if (enter) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

TEST_F(HelpMenuTest, AboutBoxShowsTheProjectVersionAndTheSite) {
    TfmAbout box(QStringLiteral("https://www.quillfen.org"));
    EXPECT_EQ(box.windowTitle(), u"About");
    ASSERT_EQ(box.pcAbout->count(), 2);
    EXPECT_EQ(box.pcAbout->tabText(0), u"Info");
    EXPECT_EQ(box.pcAbout->tabText(1), u"Thanks");
    EXPECT_EQ(box.laProduct->text(), u"Quillfen");
    EXPECT_EQ(box.laVersion->text(), u"Version " + QuillfenVersion());
    EXPECT_EQ(box.laProductLink->text(), u"https://www.quillfen.org");
    // The tooltip holds the address that is opened, with the running version added as a query.
    EXPECT_EQ(box.laProductLink->toolTip(), u"https://www.quillfen.org/fromapp?version=" + QuillfenVersion());
    EXPECT_FALSE(box.laIconMaker->text().isEmpty());
    EXPECT_FALSE(box.laToolbarIconMaker->text().isEmpty());
}

TEST_F(HelpMenuTest, WebLinkUnderlinesOnHoverAndOpensItsHint) {
    TfmAbout box(QStringLiteral("https://www.quillfen.org"));
    box.show();
    TWebLink* link = box.laProductLink;
    EXPECT_FALSE(link->IsUnderlined());
    Hover(link, true);
    EXPECT_TRUE(link->IsUnderlined());
    Hover(link, false);
    EXPECT_FALSE(link->IsUnderlined());
    // A click opens the hint address, not the shown text.
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(g_opened, QStringList{u"https://www.quillfen.org/fromapp?version=" + QuillfenVersion()});

    TWebLink plain(QStringLiteral("https://example.org/text"));
    plain.show();
    QTest::mouseClick(&plain, Qt::LeftButton);
    EXPECT_EQ(g_opened.last(), u"https://example.org/text"); // no hint: the text is the address
}

TEST(VersionOptionTest, TheProgramPrintsTheProjectVersionWithoutADisplay) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    // With DISPLAY removed the xcb platform cannot connect, so the process could not exit normally
    // if it opened a window.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // would fail if a window were opened
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUILLFEN_EXE), {QStringLiteral("--version")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    // The output must be exactly one line, the program name and version, with nothing else written
    // to standard output.
    EXPECT_EQ(program.readAllStandardOutput(), "quillfen " QUILLFEN_VERSION "\n");
}

TEST(HelpTopicTest, PathsWithAndWithoutSlashOpenTheSameTopic) {
    // A leading slash is optional: both forms give the same help address.
    EXPECT_EQ(help::TopicUrl(QStringLiteral("/import.html")), help::TopicUrl(QStringLiteral("import.html")));
    EXPECT_EQ(help::TopicUrl(QStringLiteral("/import.html")).toString(), u"qthelp://org.quillfen.help/doc/import.html");
    // An empty topic opens the index page.
    EXPECT_EQ(help::TopicUrl(QString()).toString(), u"qthelp://org.quillfen.help/doc/index.html");
    // The command adds the leading slash, keeps the anchor and ends with a newline, ready to write
    // to the viewer's input.
    EXPECT_EQ(help::ShowCommand(QStringLiteral("import.html#csv")), "show /import.html#csv\n");
    // An empty topic gives "show " with a trailing space and no slash.
    EXPECT_EQ(help::ShowCommand(QString()), "show \n");
}

// The launcher starts the help window at the topic and sends later topics to the running one.
TEST(HelpLauncherTest, StartsTheViewerOnceAndSendsLaterTopics) {
    const QDir home(testenv::Home());
    const QString log = home.filePath(QStringLiteral("viewer.log"));
    const QString viewer = home.filePath(QStringLiteral("fake-help-viewer"));
    QFile script(viewer);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The fake viewer logs its arguments once at start, then appends each line it reads from its
    // input to the same log.
    script.write(
        ("#!/bin/sh\necho \"start $*\" >> '" + log + "'\nwhile read line; do echo \"$line\" >> '" + log + "'; done\n")
            .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto logText = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    {
        THelpLauncher launcher(viewer);
        ASSERT_TRUE(launcher.DisplayTopic(QStringLiteral("import.html")));
        // The first topic starts the viewer with the topic as its argument, already given a
        // leading slash.
        QTRY_COMPARE_WITH_TIMEOUT(logText(), QStringLiteral("start /import.html\n"), 10000);
        ASSERT_TRUE(launcher.DisplayTopic(QStringLiteral("/budget-files.html")));
        // Later topics, the empty one included, are written to the running viewer's input instead
        // of starting a new one.
        ASSERT_TRUE(launcher.DisplayTopic(QString()));
        // The empty topic's "show " appears as "show" because the shell's read drops the trailing
        // space.
        QTRY_COMPARE_WITH_TIMEOUT(logText(), QStringLiteral("start /import.html\nshow /budget-files.html\nshow\n"),
                                  10000);
    }
    // A viewer that does not exist cannot be started, so the topic is not displayed.
    EXPECT_FALSE(THelpLauncher(home.filePath(QStringLiteral("missing"))).DisplayTopic(QString()));
}

// ---- the update question ------------------------------------------------------------------------------

struct QuestionCase {
    const char* button; // "btCheck", "btClose", "escape" or "frame"
    // Whether CheckForUpdate should return true for this way of closing the dialog.
    bool result;
    // Whether the box states set by the script should end up in the settings.
    bool stored;
};

class UpdateQuestionTest : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(UpdateQuestionTest, ButtonsStoreTheBoxesTheFrameDoesNot) {
    const QuestionCase c = GetParam();
    // DoChecks starts true and DoQuietly false; the script flips both, so a stored answer reads
    // false and true.
    TUpdateSettings settings{true, false};
    WhenModal(QStringLiteral("fmUpdateCheck"), [c](QWidget* w) {
        auto* d = static_cast<TfmUpdateCheck*>(w);
        d->ckDoChecks->setChecked(false);
        d->ckDoQuietly->setChecked(true);
        const QString how = QString::fromLatin1(c.button);
        if (how == u"escape")
            QTest::keyClick(d, Qt::Key_Escape);
        else if (how == u"frame")
            d->close();
        else
            Child<QPushButton>(d, how)->click();
    });
    // Only btCheck returns true; the other ways of closing return false.
    EXPECT_EQ(TfmUpdateCheck::CheckForUpdate(settings, nullptr), c.result);
    EXPECT_EQ(settings.DoChecks, !c.stored);
    EXPECT_EQ(settings.DoQuietly, c.stored);
}

// Both buttons and Escape store the boxes; closing the window frame leaves the settings as they
// were.
INSTANTIATE_TEST_SUITE_P(Table, UpdateQuestionTest,
                         ::testing::Values(QuestionCase{"btCheck", true, true}, QuestionCase{"btClose", false, true},
                                           QuestionCase{"escape", false, true}, QuestionCase{"frame", false, false}));

// ---- the update dialog against a local server -----------------------------------------------------------

class SelfUpdateDialogTest : public HelpMenuTest {
protected:
    TTestHttpServer server;
    TTestReleaseKey key;
    // 12 bytes repeated 20000 times gives 240,000 bytes.
    QByteArray payload = QByteArray("new program\n").repeated(20000);

    // The version file describes payload, while the server sends served; passing changed bytes
    // makes the check of the download fail.
    std::unique_ptr<TSelfUpdater> CheckedUpdater(const QByteArray& served, qsizetype stallAfter = -1) {
        const QString url = server.Url(QStringLiteral("/downloads/quillfen"));
        server.Route("/quillfen.ver", {200, VersionFileFor(key, QStringLiteral("2.0.1"), url, payload,
                                                           QStringLiteral("Faster import"))});
        server.Route("/downloads/quillfen", {200, served, true, stallAfter});
        TSelfUpdater::TRequest r;
        r.Version = QStringLiteral("1.9.3.1");
        r.VersionURL = QUrl(server.Url(QStringLiteral("/quillfen.ver")));
        r.SetupName = QStringLiteral("quillfen_temp");
        r.DownloadFolder = QDir(testenv::Home()).filePath(QStringLiteral("dialog-download"));
        r.PublicKey = key.publicKey;
        r.AllowPlainHttp = true;
        auto u = std::make_unique<TSelfUpdater>(r);
        QSignalSpy checked(u.get(), &TSelfUpdater::checked);
        u->CheckVersion();
        EXPECT_TRUE(checked.wait(10000));
        EXPECT_EQ(u->CheckOutcome(), TSelfUpdater::Check::Newer);
        return u;
    }
};

TEST_F(SelfUpdateDialogTest, ShowsTheNewVersionAndInstallsTheVerifiedFile) {
    auto u = CheckedUpdater(payload);
    QString installed;
    TfmSelfUpdate dialog(*u, true, QStringLiteral("https://www.quillfen.org/download"), [&](const QString& file) {
        installed = file;
        return true;
    });
    EXPECT_EQ(dialog.windowTitle(), u"Auto Update");
    EXPECT_EQ(dialog.laNewVersion->text(), u"New version 2.0.1 is available!");
    EXPECT_EQ(dialog.meDescription->toPlainText(), u"Faster import");
    EXPECT_EQ(dialog.btUpdateNow->text(), u"Update Now");
    // The progress bar stays hidden until a download starts.
    EXPECT_TRUE(dialog.pbDownload->isHidden());
    dialog.show();
    dialog.btUpdateNow->click();
    // The button is disabled as soon as the download starts, so a second click cannot start
    // another.
    EXPECT_FALSE(dialog.btUpdateNow->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(int(dialog.Result()), int(TfmSelfUpdate::soConfirmed), 10000);
    // The install callback receives the file that was downloaded and checked.
    EXPECT_EQ(installed, u->DownloadedFile());
    EXPECT_EQ(dialog.pbDownload->value(), 100);
}

TEST_F(SelfUpdateDialogTest, LaterDuringTheDownloadStopsItAndDeletesThePartialFile) {
    // The server stops after half the payload, 120,000 bytes, so the download is still running
    // when Later is pressed.
    auto u = CheckedUpdater(payload, payload.size() / 2);
    bool installCalled = false;
    TfmSelfUpdate dialog(*u, true, QStringLiteral("https://www.quillfen.org/download"), [&](const QString&) {
        installCalled = true;
        return true;
    });
    dialog.show();
    QSignalSpy progress(u.get(), &TSelfUpdater::progress);
    dialog.btUpdateNow->click();
    // At least one progress signal arrives before Later is clicked.
    ASSERT_TRUE(progress.wait(10000));
    EXPECT_TRUE(dialog.pbDownload->isVisible());
    EXPECT_LT(dialog.pbDownload->value(), 100);
    dialog.btLater->click();
    // Done before control returns to the event loop.
    EXPECT_EQ(dialog.Result(), TfmSelfUpdate::soLater);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(u->IsDownloading());
    EXPECT_FALSE(QFile::exists(u->DownloadedFile()));
    EXPECT_FALSE(installCalled);
}

// The download is checked correctly, but the install callback reports that the new version could
// not start.
TEST_F(SelfUpdateDialogTest, ANewVersionThatCannotStartIsAFailureWithItsReason) {
    auto u = CheckedUpdater(payload);
    TfmSelfUpdate dialog(*u, true, QStringLiteral("https://www.quillfen.org/download"),
                         [](const QString&) { return false; });
    dialog.show();
    dialog.btUpdateNow->click();
    QTRY_COMPARE_WITH_TIMEOUT(int(dialog.Result()), int(TfmSelfUpdate::soFailed), 10000);
    EXPECT_TRUE(dialog.FailureText().contains(QStringLiteral("could not be started")));
}

TEST_F(SelfUpdateDialogTest, TamperedDownloadFailsWithItsReason) {
    QByteArray tampered = payload;
    // One byte is changed and the length stays the same, so only the content check can catch it.
    tampered[100] = '#';
    auto u = CheckedUpdater(tampered);
    bool installCalled = false;
    TfmSelfUpdate dialog(*u, true, QStringLiteral("https://www.quillfen.org/download"), [&](const QString&) {
        installCalled = true;
        return true;
    });
    dialog.show();
    dialog.btUpdateNow->click();
    QTRY_COMPARE_WITH_TIMEOUT(int(dialog.Result()), int(TfmSelfUpdate::soFailed), 10000);
    EXPECT_EQ(dialog.FailureText(), update::texts::WrongHash());
    EXPECT_FALSE(installCalled);
    // The rejected file is removed and never handed to the install callback.
    EXPECT_FALSE(QFile::exists(u->DownloadedFile()));
}

// With false for self-installing, the dialog only points to the download page.
TEST_F(SelfUpdateDialogTest, PackagedInstallOffersTheDownloadPageAndDownloadsNothing) {
    auto u = CheckedUpdater(payload);
    TfmSelfUpdate dialog(*u, false, QStringLiteral("https://www.quillfen.org/download"), [](const QString&) {
        ADD_FAILURE() << "nothing may be installed";
        return false;
    });
    EXPECT_EQ(dialog.btUpdateNow->text(), u"Open Download Page");
    dialog.show();
    dialog.btUpdateNow->click();
    // The page is opened through the URL opener, so it is recorded in g_opened.
    EXPECT_EQ(g_opened, QStringList{QStringLiteral("https://www.quillfen.org/download")});
    EXPECT_EQ(dialog.Result(), TfmSelfUpdate::soLater);
    // The server never got a request for the program file.
    EXPECT_FALSE(server.Requests().contains("/downloads/quillfen"));
}

} // namespace
