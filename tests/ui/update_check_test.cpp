// The main window's update check: when it runs, which dialog comes first, what it writes and what it
// reports, against a local HTTP server configured as the product site.

#include "../update/test_http_server.h"
#include "../update/update_test_support.h"
#include "app/utilities.h"
#include "app/version.h"
#include "main_window_fixture.h"
#include "ui/update/update_dialogs.h"
#include "update/update_settings.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

namespace {

// Day numbers count days from kDayZero. "lastupdate" is stored as such a number in decimal text,
// and TodayNumber gives the value the check writes for today.
const QDate kDayZero(1899, 12, 30);

// server plays the product site and key signs the version file it serves. Store() is the data
// module's settings store, which the check reads and writes.
class UpdateCheckTest : public MainWindowTest {
protected:
    TTestHttpServer server;
    TTestReleaseKey key;

    TSettingsStore& Store() { return *dm->Storage(); }
    qint64 TodayNumber() const { return kDayZero.daysTo(QDate::currentDate()); }

    // The product site is the test server (plain HTTP is accepted because the user configured it),
    // announcing version with the test key.
    void ServeVersion(const QString& version) {
        // The site key is set to the server's root URL, so the check asks this server for
        // /quillfen.ver.
        Store().WriteString(update::kSiteKey, server.Url(QString()));
        // Stores the matching public key, base64-encoded, under kPublicKeyKey so the check can
        // verify the file built with key.
        Store().WriteString(update::kPublicKeyKey, QString::fromLatin1(key.publicKey.toBase64()));
        // The announced download address is /d on the same server.
        server.Route("/quillfen.ver", {200, VersionFileFor(key, version, server.Url(QStringLiteral("/d")), "x")});
    }
};

// Example with today as day 45000: a lastupdate of 44970 (30 days ago) causes no connection at
// all. A lastupdate of 44969 (31 days) runs the check, requests only the version file, shows
// nothing because the versions match, and writes 45000.
TEST_F(UpdateCheckTest, SilentChecksAreNotRepeatedWithinThirtyDays) {
    ServeVersion(QuillfenVersion());
    Store().WriteBoolean(QStringLiteral("checkupdatesquietly"), true);
    Store().WriteString(QStringLiteral("lastupdate"), QString::number(TodayNumber() - 30));
    window->CheckForUpdate(true, true);
    EXPECT_EQ(server.Connections(), 0);
    Store().WriteString(QStringLiteral("lastupdate"), QString::number(TodayNumber() - 31));
    window->CheckForUpdate(true, true); // due: quietly, without the question, and without a report
    EXPECT_EQ(server.Requests(), QList<QByteArray>{"/quillfen.ver"});
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(Store().ReadString(QStringLiteral("lastupdate")), QString::number(TodayNumber()));
}

// Even though the check is due, it makes no connection and writes no day unless
// "checkupdatesquietly" is set.
TEST_F(UpdateCheckTest, SilentAtStartWithoutQuietChecksDoesNothing) {
    ServeVersion(QuillfenVersion());
    window->CheckForUpdate(true, true); // no "lastupdate": due, but quiet checking is off
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_FALSE(Store().ValueExists(QStringLiteral("lastupdate")));
}

// The non-silent check first shows fmUpdateCheck. Closing it stores the "do quietly" choice and
// today's number without contacting the server.
TEST_F(UpdateCheckTest, ClosingTheQuestionStoresTheChoiceAndTheDay) {
    ServeVersion(QuillfenVersion());
    WhenModal(QStringLiteral("fmUpdateCheck"), [](QWidget* w) {
        auto* d = static_cast<TfmUpdateCheck*>(w);
        d->ckDoQuietly->setChecked(true);
        d->btClose->click();
    });
    window->CheckForUpdate(false, false);
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_TRUE(Store().ReadBoolean(QStringLiteral("checkupdatesquietly")));
    EXPECT_EQ(Store().ReadString(QStringLiteral("lastupdate")), QString::number(TodayNumber()));
}

// name becomes the instance name in test output; message is the only prompt text expected.
struct ReportCase {
    const char* name;
    const char* served; // nullptr: the site has no version file
    const char* message;
};

class UpdateReportTest : public UpdateCheckTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(UpdateReportTest, TheMenuCommandReportsItsResult) {
    const ReportCase& c = GetParam();
    // With no version file, "0" is served first only so that the site and key get configured; the
    // route is then replaced with a 404.
    ServeVersion(c.served ? QString::fromLatin1(c.served) : QStringLiteral("0"));
    if (!c.served)
        server.Route("/quillfen.ver", {404, "gone"});
    WhenModal(QStringLiteral("fmUpdateCheck"), [](QWidget* w) { static_cast<TfmUpdateCheck*>(w)->btCheck->click(); });
    window->CheckForUpdate(false, false);
    // Every case, including the failing one, reports exactly one message and records today as the
    // last check.
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first(), QString::fromUtf8(c.message));
    EXPECT_EQ(Store().ReadString(QStringLiteral("lastupdate")), QString::number(TodayNumber()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateReportTest,
    ::testing::Values(ReportCase{"same_version", QUILLFEN_VERSION, "The application is up to date"},
                      ReportCase{"older_version", "0.0.1", "The application is up to date"},
                      ReportCase{"no_version_file", nullptr, "Updates are not available at this moment"}),
    [](const auto& info) { return std::string(info.param.name); });

// 999.0 is newer than the running version, so fmSelfUpdate offers it. Pressing Later closes it
// without any further message.
TEST_F(UpdateCheckTest, ANewerVersionIsOfferedInTheUpdateDialog) {
    ServeVersion(QStringLiteral("999.0"));
    WhenModal(QStringLiteral("fmUpdateCheck"), [](QWidget* w) { static_cast<TfmUpdateCheck*>(w)->btCheck->click(); });
    QString offered;
    WhenModal(QStringLiteral("fmSelfUpdate"), [&offered](QWidget* w) {
        auto* d = static_cast<TfmSelfUpdate*>(w);
        offered = d->laNewVersion->text();
        d->btLater->click();
    });
    window->CheckForUpdate(false, false);
    EXPECT_EQ(offered, u"New version 999.0 is available!");
    EXPECT_TRUE(prompt.messages.isEmpty()); // "Later" is not reported
}

} // namespace

namespace {

// RecordUrl is a plain function without captures, so the list it fills lives at namespace scope;
// it is cleared at the start of the test that uses it.
QStringList g_urls;
bool RecordUrl(const QString& url) {
    g_urls.append(url);
    // Returning true reports the URL as opened.
    return true;
}

class HelpMenuCommandsTest : public MainWindowTest {};

// Each of the five help actions must exist and be enabled, and Documentation must be bound to F1.
TEST_F(HelpMenuCommandsTest, EveryHelpCommandIsOffered) {
    for (const char* name : {"mnOnlineHelp", "mnDocumentation", "mnSubmitBug", "mnCheckForUpdates", "mnAbout"}) {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(action->isEnabled()) << name;
    }
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("mnDocumentation"))->shortcut(), QKeySequence(Qt::Key_F1));
}

// The first two links are built while no site key is stored, giving the quillfen.org addresses.
// After kSiteKey is written, the btOnlineHelp button builds its link from the configured address
// instead. The recorder is removed before the comparison.
TEST_F(HelpMenuCommandsTest, SiteLinksUseTheConfiguredAddress) {
    g_urls.clear();
    SetUrlOpener(&RecordUrl);
    window->findChild<QAction*>(QStringLiteral("mnOnlineHelp"))->trigger();
    window->findChild<QAction*>(QStringLiteral("mnSubmitBug"))->trigger();
    dm->Storage()->WriteString(update::kSiteKey, QStringLiteral("https://mirror.example/"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btOnlineHelp")), Qt::LeftButton);
    SetUrlOpener(nullptr);
    EXPECT_EQ(g_urls, (QStringList{u"https://www.quillfen.org/gettips?version=" + QuillfenVersion(),
                                   QStringLiteral("https://www.quillfen.org/feedback"),
                                   u"https://mirror.example/gettips?version=" + QuillfenVersion()}));
}

// The About box shows "Version " followed by the running version; clicking OK closes it so
// trigger() can return.
TEST_F(HelpMenuCommandsTest, AboutShowsTheBox) {
    QString version;
    WhenModal(QStringLiteral("fmAbout"), [&version](QWidget* w) {
        version = Child<QLabel>(w, QStringLiteral("laVersion"))->text();
        Child<QPushButton>(w, QStringLiteral("btOK"))->click();
    });
    window->findChild<QAction*>(QStringLiteral("mnAbout"))->trigger();
    EXPECT_EQ(version, u"Version " + QuillfenVersion());
}

} // namespace
