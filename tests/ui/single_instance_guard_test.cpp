/*
 * Checks that a Unix socket lets only one TSingleInstanceGuard on a given path be primary at a
 * time. The first guard whose TryBecomePrimary succeeds stays primary. A later guard's call
 * returns false and sends its argument list to the primary, which reports it through the
 * activationRequested signal; the tests read that signal with QSignalSpy, whose wait runs the
 * event loop. Fixture tests use a socket file in their own temporary folder. Further tests cover
 * the request framing, the default socket path, a socket file left behind with nobody listening,
 * and two starts of the real executable.
 */
#include "test_environment.h"

#include "ui/single_instance_guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

class SingleInstanceGuardTest : public ::testing::Test {
protected:
    // The socket sits in a fresh QTemporaryDir, so each test gets its own path and never meets
    // another test's socket or a running program's.
    QString SocketName() const { return dir.filePath(QStringLiteral("guard.socket")); }
    QTemporaryDir dir;
};

TEST_F(SingleInstanceGuardTest, SecondStartHandsItsCommandLineToTheFirst) {
    TSingleInstanceGuard first(SocketName());
    ASSERT_TRUE(first.TryBecomePrimary({QStringLiteral("quillfen")}));
    EXPECT_TRUE(first.IsPrimary());
    // The spy is attached once first is primary and before second starts, so it catches exactly
    // the hand-over from second.
    QSignalSpy raised(&first, &TSingleInstanceGuard::activationRequested);

    TSingleInstanceGuard second(SocketName());
    // The list holds non-ASCII letters, spaces, an ampersand and an empty item, so a matching list
    // shows the framing keeps each item whole, including the empty one.
    const QStringList secondArgs = {QStringLiteral("quillfen"), QStringLiteral("ärger & spaß"), QStringLiteral("")};
    EXPECT_FALSE(second.TryBecomePrimary(secondArgs));
    EXPECT_FALSE(second.IsPrimary());

    // wait spins the event loop for up to 5 s; the primary only receives the request while events
    // are processed.
    ASSERT_TRUE(raised.wait(5000));
    ASSERT_EQ(raised.count(), 1);
    EXPECT_EQ(raised.at(0).at(0).toStringList(), secondArgs);
}

TEST_F(SingleInstanceGuardTest, EveryLaterStartIsHandedOverAndTheFirstStaysPrimary) {
    TSingleInstanceGuard first(SocketName());
    ASSERT_TRUE(first.TryBecomePrimary({}));
    QSignalSpy raised(&first, &TSingleInstanceGuard::activationRequested);
    for (int i = 0; i < 3; ++i) {
        // Each later guard is destroyed at the end of its iteration, right after its
        // TryBecomePrimary call.
        TSingleInstanceGuard later(SocketName());
        EXPECT_FALSE(later.TryBecomePrimary({QString::number(i)}));
    }
    // Polls in 100 ms steps, at most 50 times (about 5 s), until all three requests have arrived.
    for (int tries = 0; raised.count() < 3 && tries < 50; ++tries)
        raised.wait(100);
    ASSERT_EQ(raised.count(), 3);
    QStringList seen;
    for (const auto& call : raised)
        seen << call.at(0).toStringList();
    // Sorted before comparing, because the test does not rely on the order in which the three
    // requests arrive.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(SingleInstanceGuardTest, AfterTheFirstEndsTheNextStartBecomesPrimary) {
    {
        // first lives only inside this block; once it is destroyed the next guard on the same path
        // can become primary.
        TSingleInstanceGuard first(SocketName());
        ASSERT_TRUE(first.TryBecomePrimary({}));
    }
    TSingleInstanceGuard next(SocketName());
    EXPECT_TRUE(next.TryBecomePrimary({}));
    EXPECT_TRUE(next.IsPrimary());
}

TEST_F(SingleInstanceGuardTest, ASocketLeftByACrashedRunIsReplaced) {
    // A bound socket whose process is gone: the file stays, nobody listens.
    const QByteArray path = QFile::encodeName(SocketName());
    // Makes a stale socket file: bind creates the file, and closing without listen leaves it with
    // no one accepting connections.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address is zero-initialised, so the copied path stays terminated as long as it is shorter
    // than sun_path.
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(SocketName()));

    TSingleInstanceGuard guard(SocketName());
    EXPECT_TRUE(guard.TryBecomePrimary({}));
    EXPECT_TRUE(guard.IsPrimary());

    // After taking over the stale path, the guard still accepts hand-overs like one that started
    // on a clean path.
    QSignalSpy raised(&guard, &TSingleInstanceGuard::activationRequested);
    TSingleInstanceGuard second(SocketName());
    EXPECT_FALSE(second.TryBecomePrimary({QStringLiteral("again")}));
    EXPECT_TRUE(raised.wait(5000));
}

TEST(SingleInstanceRequest, FramingRoundTripsAndRejectsGarbage) {
    const QStringList args = {QStringLiteral("a"), QStringLiteral("b c")};
    const QByteArray framed = TSingleInstanceGuard::EncodeRequest(args);
    QStringList parsed;
    EXPECT_EQ(TSingleInstanceGuard::ParseRequest(framed, parsed), TSingleInstanceGuard::Request::Complete);
    EXPECT_EQ(parsed, args);
    // Dropping the last byte must give Incomplete rather than Invalid, so a reader can wait for
    // the rest of the data.
    EXPECT_EQ(TSingleInstanceGuard::ParseRequest(framed.left(framed.size() - 1), parsed),
              TSingleInstanceGuard::Request::Incomplete);
    // A buffer that is not a framed request must be rejected as Invalid, not held as Incomplete.
    EXPECT_EQ(TSingleInstanceGuard::ParseRequest(QByteArray("\x7f\xff\xff\xff garbage", 12), parsed),
              TSingleInstanceGuard::Request::Invalid);
}

TEST(SingleInstanceRequest, DefaultSocketLivesInTheUsersRuntimeFolder) {
    const QString name = TSingleInstanceGuard::DefaultServerName();
    // The default path must lie under the test's home folder and contain the user's numeric id.
    EXPECT_TRUE(name.startsWith(testenv::Home())) << name.toStdString();
    EXPECT_TRUE(name.contains(QString::number(getuid())));
}

// The real program: a second start ends at once with exit code 0 and leaves the settings file as it
// was, while the first keeps running.
TEST(SingleInstanceProgram, SecondStartOfTheRealProgramExitsZeroWithoutTouchingSettings) {
    const QString exe = QStringLiteral(QUILLFEN_EXE);
    const QString settings = testenv::Home() + QStringLiteral("/.config/Quillfen/quillfen.ini");
    const QString socket = TSingleInstanceGuard::DefaultServerName();

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first run is up once it listens and has written its settings.
    for (int i = 0;
         i < 200 && first.state() == QProcess::Running && !(QFileInfo::exists(socket) && QFileInfo::exists(settings));
         ++i)
        QTest::qWait(50);
    ASSERT_EQ(first.state(), QProcess::Running) << "the first instance ended early";
    ASSERT_TRUE(QFileInfo::exists(socket));
    ASSERT_TRUE(QFileInfo::exists(settings));
    // A further 200 ms pause after both files exist, before the settings file is read for
    // comparison.
    QTest::qWait(200);

    QFile before(settings);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray contentBefore = before.readAll();
    // Both the bytes and the modification time are compared, so a rewrite with identical content
    // would also fail the test.
    const QDateTime modifiedBefore = QFileInfo(settings).lastModified();

    QProcess second;
    second.start(exe, {QStringLiteral("--from-test")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    QFile after(settings);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), contentBefore);
    EXPECT_EQ(QFileInfo(settings).lastModified(), modifiedBefore);
    EXPECT_EQ(first.state(), QProcess::Running);

    // terminate first, then kill if the process has not ended within 5 s.
    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}

} // namespace
