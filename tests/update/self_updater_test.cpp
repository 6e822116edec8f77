/*
 * Drives TSelfUpdater against a local HTTP server and a test release key. A check fetches the
 * version file, verifies its signature with the public key and compares versions, reporting
 * through the checked signal and CheckOutcome. Only after a Newer result does Proceed download the
 * announced file, emitting progress percentages and finally downloaded(bool). The cases cover
 * version ordering, missing, stalled and unsigned version files, the address and redirect rules,
 * hash mismatches, cancelling, and a symbolic link placed at the download path.
 */
#include "test_environment.h"
#include "test_http_server.h"
#include "update/self_updater.h"
#include "update/update_texts.h"
#include "update_test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Upper bound on each signal wait. The stall tests give the updater 300 ms, far below this, so the
// updater gives up before the test does.
constexpr int kWaitMs = 10000;

// Each test gets a fresh fixture, so routes, recorded requests and connection counts never carry
// over between tests.
class SelfUpdaterTest : public ::testing::Test {
protected:
    TTestHttpServer server;
    TTestReleaseKey key;
    // 28 bytes repeated 4000 times is 112000 bytes. The stall and cancel tests cut it at a third
    // or a half.
    QByteArray payload = QByteArray("#!/bin/sh\necho new program\n").repeated(4000); // ~100 kB
    QString folder = QDir(testenv::Home()).filePath(QStringLiteral("update-download"));

    std::unique_ptr<TSelfUpdater> Updater(const QString& current = QStringLiteral("1.9.3.1"), int timeoutMs = 15000) {
        TSelfUpdater::TRequest r;
        r.Version = current;
        r.VersionURL = QUrl(server.Url(QStringLiteral("/quillfen.ver")));
        r.SetupURL = QUrl(server.Url(QStringLiteral("/downloads/quillfen")));
        r.SetupName = QStringLiteral("quillfen_temp");
        r.DownloadFolder = folder;
        r.PublicKey = key.publicKey;
        r.AllowPlainHttp = true; // the test server speaks plain HTTP on 127.0.0.1
        r.TimeoutMs = timeoutMs;
        return std::make_unique<TSelfUpdater>(r);
    }

    // Serves a signed version file for version announcing payload at path.
    void Announce(const QString& version, const QByteArray& body,
                  const QString& path = QStringLiteral("/downloads/quillfen")) {
        // The download address is built from path, so a test can announce one route and decide
        // separately what that route serves.
        server.Route("/quillfen.ver", {200, VersionFileFor(key, version, server.Url(path), body)});
    }

    static TSelfUpdater::Check Check(TSelfUpdater& u) {
        QSignalSpy spy(&u, &TSelfUpdater::checked);
        u.CheckVersion();
        // If checked was already emitted inside CheckVersion, wait() would miss it, so a count of
        // one is accepted before waiting.
        EXPECT_TRUE(spy.count() == 1 || spy.wait(kWaitMs));
        return u.CheckOutcome();
    }

    // Downloads after a check that must find something newer; returns downloaded()'s value.
    static bool Download(TSelfUpdater& u, QList<int>* percents = nullptr) {
        EXPECT_EQ(Check(u), TSelfUpdater::Check::Newer);
        QSignalSpy done(&u, &TSelfUpdater::downloaded);
        QSignalSpy progress(&u, &TSelfUpdater::progress);
        // Same pattern as Check: downloaded may already have fired before the wait starts.
        u.Proceed();
        EXPECT_TRUE(done.count() == 1 || done.wait(kWaitMs));
        if (percents)
            for (const auto& args : progress)
                percents->append(args.at(0).toInt());
        // False both when the signal never arrived and when it carried false.
        return !done.isEmpty() && done.first().at(0).toBool();
    }
};

struct CheckCase {
    const char* name;
    const char* served; // the version the site announces; nullptr = no version line
    const char* current;
    TSelfUpdater::Check expected;
};

class VersionCheckTest : public SelfUpdaterTest, public ::testing::WithParamInterface<CheckCase> {};

// The no_version_line row serves a file holding only a description, which the updater reports as
// UpToDate rather than as an error.
TEST_P(VersionCheckTest, ComparesTheAnnouncedVersion) {
    const CheckCase& c = GetParam();
    if (c.served)
        Announce(QString::fromLatin1(c.served), payload);
    else
        server.Route("/quillfen.ver", {200, "description=nothing here\n"});
    auto u = Updater(QString::fromLatin1(c.current));
    EXPECT_EQ(Check(*u), c.expected);
    if (c.expected == TSelfUpdater::Check::Newer) {
        EXPECT_EQ(u->NewVersion(), QString::fromLatin1(c.served));
    }
}

// Versions compare part by part as numbers, so 1.10 is newer than 1.9 in both four-part and
// two-part form. An older announcement counts as UpToDate, not as an outcome of its own. Each
// test's name comes from the row's name field.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionCheckTest,
    ::testing::Values(CheckCase{"same", "1.9.3.1", "1.9.3.1", TSelfUpdater::Check::UpToDate},
                      CheckCase{"newer", "1.9.3.2", "1.9.3.1", TSelfUpdater::Check::Newer},
                      CheckCase{"older", "1.9.2.9", "1.9.3.1", TSelfUpdater::Check::UpToDate},
                      CheckCase{"ten_after_nine", "1.10.0.0", "1.9.3.1", TSelfUpdater::Check::Newer},
                      CheckCase{"short_ten_after_nine", "1.10", "1.9", TSelfUpdater::Check::Newer},
                      CheckCase{"no_version_line", nullptr, "1.9.3.1", TSelfUpdater::Check::UpToDate}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelfUpdaterTest, MissingVersionFileIsNotAvailable) {
    auto u = Updater(); // nothing routed: 404
    // The server answers an unrouted path with 404, which the check reports as NotAvailable with
    // the NotAvailable text.
    EXPECT_EQ(Check(*u), TSelfUpdater::Check::NotAvailable);
    EXPECT_EQ(u->ErrorText(), update::texts::NotAvailable());
}

TEST_F(SelfUpdaterTest, StalledVersionFileIsGivenUpAfterTheTimeout) {
    // The route sends the header and 3 body bytes, then holds the connection open. With a 300 ms
    // timeout the check gives up as NotAvailable instead of acting on the announced 9.0.
    server.Route("/quillfen.ver", {200, "version=9.0\n", true, 3});
    auto u = Updater(QStringLiteral("1.0"), 300);
    EXPECT_EQ(Check(*u), TSelfUpdater::Check::NotAvailable);
}

TEST_F(SelfUpdaterTest, BadOrMissingSignatureIsRefusedBeforeAnyDownload) {
    const QString url = server.Url(QStringLiteral("/downloads/quillfen"));
    const QString sha = Sha256Hex(payload);
    const TTestReleaseKey stranger;
    // The three files differ only in their signature: absent, made with another key, or made with
    // the right key over version 1.99 instead of the announced 2.0.
    const QByteArray files[] = {
        ("version=2.0\nurl=" + url + "\nsha256=" + sha + "\n").toUtf8(), // no signature
        ("version=2.0\nurl=" + url + "\nsha256=" + sha +
         "\nsignature=" + stranger.Sign(QStringLiteral("2.0"), url, sha))
            .toUtf8(), // another key
        ("version=2.0\nurl=" + url + "\nsha256=" + sha + "\nsignature=" + key.Sign(QStringLiteral("1.99"), url, sha))
            .toUtf8(), // signed for another version
    };
    for (const QByteArray& file : files) {
        server.Route("/quillfen.ver", {200, file});
        server.Route("/downloads/quillfen", {200, payload});
        auto u = Updater();
        EXPECT_EQ(Check(*u), TSelfUpdater::Check::Refused) << file.constData();
        EXPECT_EQ(u->ErrorText(), update::texts::NotSigned());
    }
    // The download route is served in every round, yet no request for it may be recorded. This
    // shows each refusal happens at the check stage.
    EXPECT_FALSE(server.Requests().contains("/downloads/quillfen"));
}

TEST_F(SelfUpdaterTest, PlainHttpIsRefusedUnlessAllowed) {
    Announce(QStringLiteral("2.0"), payload);
    TSelfUpdater::TRequest r;
    r.Version = QStringLiteral("1.0");
    r.VersionURL = QUrl(server.Url(QStringLiteral("/quillfen.ver")));
    r.PublicKey = key.publicKey;
    TSelfUpdater u(r); // AllowPlainHttp stays false
    EXPECT_EQ(Check(u), TSelfUpdater::Check::Refused);
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(SelfUpdaterTest, VerifiedDownloadIsKept) {
    Announce(QStringLiteral("2.0"), payload);
    server.Route("/downloads/quillfen", {200, payload});
    auto u = Updater();
    QList<int> percents;
    ASSERT_TRUE(Download(*u, &percents)) << u->ErrorText().toStdString();
    QFile file(u->DownloadedFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), payload);
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    // The percentages must end at 100 and never go down.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

TEST_F(SelfUpdaterTest, WithoutContentLengthProgressIsFullFromTheFirstChunk) {
    Announce(QStringLiteral("2.0"), payload);
    // With withLength false, no Content-Length header is sent. With no known total, every progress
    // report is 100.
    server.Route("/downloads/quillfen", {200, payload, false});
    auto u = Updater();
    QList<int> percents;
    ASSERT_TRUE(Download(*u, &percents)) << u->ErrorText().toStdString();
    ASSERT_FALSE(percents.isEmpty());
    for (const int p : percents)
        EXPECT_EQ(p, 100);
}

TEST_F(SelfUpdaterTest, TamperedDownloadIsDeleted) {
    Announce(QStringLiteral("2.0"), payload);
    QByteArray tampered = payload;
    // A single changed byte makes the SHA-256 differ from the signed hash. The file is downloaded,
    // then rejected with WrongHash and deleted.
    tampered[10] = 'X';
    server.Route("/downloads/quillfen", {200, tampered});
    auto u = Updater();
    EXPECT_FALSE(Download(*u));
    EXPECT_EQ(u->ErrorText(), update::texts::WrongHash());
    // DownloadedFile still names the path after a failure, which lets the test check that nothing
    // is left there.
    EXPECT_FALSE(QFile::exists(u->DownloadedFile()));
}

TEST_F(SelfUpdaterTest, DownloadErrorDeletesThePartialFile) {
    Announce(QStringLiteral("2.0"), payload); // the download address answers 404
    auto u = Updater();
    EXPECT_FALSE(Download(*u));
    // Only a non-empty error is required; the exact text for a 404 download is not pinned.
    EXPECT_FALSE(u->ErrorText().isEmpty());
    EXPECT_FALSE(QFile::exists(u->DownloadedFile()));
}

TEST_F(SelfUpdaterTest, RedirectToAnotherHostIsRefused) {
    // "localhost" is another host name than 127.0.0.1, even though the same server answers.
    Announce(QStringLiteral("2.0"), payload);
    const QString elsewhere = server.Url(QStringLiteral("/evil"), QStringLiteral("localhost"));
    // The 302 points at the same port under the host name localhost. Because no /evil request may
    // be recorded, the refusal must happen before the redirect is followed.
    server.Route("/downloads/quillfen", {302, {}, true, -1, elsewhere.toUtf8()});
    server.Route("/evil", {200, payload});
    auto u = Updater();
    EXPECT_FALSE(Download(*u));
    EXPECT_EQ(u->ErrorText(), update::texts::RedirectRefused(elsewhere));
    EXPECT_FALSE(QFile::exists(u->DownloadedFile()));
    EXPECT_FALSE(server.Requests().contains("/evil"));
}

TEST_F(SelfUpdaterTest, RedirectOnTheSameHostIsFollowed) {
    Announce(QStringLiteral("2.0"), payload);
    // Same host and port with another path: the redirect is followed and the payload from the new
    // path verifies.
    server.Route("/downloads/quillfen", {302, {}, true, -1, server.Url(QStringLiteral("/mirror/q")).toUtf8()});
    server.Route("/mirror/q", {200, payload});
    auto u = Updater();
    EXPECT_TRUE(Download(*u)) << u->ErrorText().toStdString();
}

TEST_F(SelfUpdaterTest, StalledDownloadIsGivenUpAndDeleted) {
    Announce(QStringLiteral("2.0"), payload);
    // A third of the body is sent, then nothing more. The 300 ms timeout turns that into Stalled
    // and removes the partial file.
    server.Route("/downloads/quillfen", {200, payload, true, payload.size() / 3});
    auto u = Updater(QStringLiteral("1.0"), 300);
    EXPECT_FALSE(Download(*u));
    EXPECT_EQ(u->ErrorText(), update::texts::Stalled());
    EXPECT_FALSE(QFile::exists(u->DownloadedFile()));
}

TEST_F(SelfUpdaterTest, CancelHalfWayStopsAtOnceAndDeletes) {
    Announce(QStringLiteral("2.0"), payload);
    // The server sends half the body and holds the connection, so the first progress value is
    // below 100 while IsDownloading is still true.
    server.Route("/downloads/quillfen", {200, payload, true, payload.size() / 2});
    auto u = Updater();
    ASSERT_EQ(Check(*u), TSelfUpdater::Check::Newer);
    QSignalSpy progress(u.get(), &TSelfUpdater::progress);
    QSignalSpy done(u.get(), &TSelfUpdater::downloaded);
    u->Proceed();
    ASSERT_TRUE(progress.wait(kWaitMs));
    ASSERT_TRUE(u->IsDownloading());
    EXPECT_LT(progress.last().at(0).toInt(), 100);
    // Cancel takes effect immediately: the checks after it run without returning to the event
    // loop.
    u->Cancel();
    // Before the event loop runs again: the transfer is over and the file gone.
    EXPECT_FALSE(u->IsDownloading());
    EXPECT_FALSE(QFile::exists(u->DownloadedFile()));
    // Waits until the server has seen every connection closed, which shows the cancelled transfer
    // was dropped. downloaded must never have been emitted.
    QTRY_COMPARE_WITH_TIMEOUT(server.Closed(), server.Connections(), kWaitMs);
    EXPECT_TRUE(done.isEmpty());
}

TEST_F(SelfUpdaterTest, AFileInTheWayIsReplacedNotFollowed) {
    Announce(QStringLiteral("2.0"), payload);
    server.Route("/downloads/quillfen", {200, payload});
    auto u = Updater();
    QDir().mkpath(folder);
    const QString victim = QDir(testenv::Home()).filePath(QStringLiteral("victim.txt"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep me");
    v.close();
    QFile::remove(u->DownloadedFile());
    // A link to a file outside the folder now sits at the download path. A successful download
    // must replace the link itself, so the linked file keeps "keep me".
    ASSERT_TRUE(QFile::link(victim, u->DownloadedFile()));
    ASSERT_TRUE(Download(*u)) << u->ErrorText().toStdString();
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "keep me");
}

} // namespace
