/*
 * Tests the update settings and version-file helpers: storing the check options in a settings
 * store, choosing the product site and whether plain HTTP is allowed, which addresses may be
 * fetched, and which release public key is used. It also covers parsing version files and
 * verifying their signatures. The last test runs scripts/sign-release.sh with openssl and checks
 * that the program accepts the file it writes.
 */
#include "app/settings_store.h"
#include "test_environment.h"
#include "update/update_settings.h"
#include "update/version_file.h"
#include "update_test_support.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Removes any file left by an earlier run, so each test starts from the defaults.
TSettingsStore FreshStore(const char* name) {
    const QString file = QDir(testenv::Home()).filePath(QString::fromLatin1(name));
    QFile::remove(file);
    return TSettingsStore(file);
}

TEST(UpdateSettingsTest, DefaultsAndRoundTrip) {
    TSettingsStore store = FreshStore("upd1.ini");
    // An empty store gives checks on and quiet mode off.
    TUpdateSettings s = update::ReadUpdateSettings(store);
    EXPECT_TRUE(s.DoChecks);
    EXPECT_FALSE(s.DoQuietly);
    // The braced pair is DoChecks then DoQuietly, as the reads below confirm. Reading back through
    // a new store on the same file shows the values reached the file and not just memory.
    update::WriteUpdateSettings(store, {false, true});
    s = update::ReadUpdateSettings(TSettingsStore(store.FileName()));
    EXPECT_FALSE(s.DoChecks);
    EXPECT_TRUE(s.DoQuietly);
    // Booleans are stored as the text TRUE.
    EXPECT_EQ(TSettingsStore(store.FileName()).ReadString(QStringLiteral("checkupdatesquietly")), u"TRUE");
}

TEST(UpdateSettingsTest, SiteIsHttpsByDefaultAndPlainHttpOnlyWhenConfigured) {
    TSettingsStore store = FreshStore("upd2.ini");
    EXPECT_EQ(update::ProductSite(store), update::kDefaultProductSite);
    EXPECT_TRUE(update::ProductSite(store).startsWith(u"https://"));
    EXPECT_FALSE(update::PlainHttpAllowed(store));
    // Writing an http site changes ProductSite, with its trailing slash dropped, and turns on
    // PlainHttpAllowed. With the https default, plain HTTP stays off.
    store.WriteString(update::kSiteKey, QStringLiteral("http://mirror.example/"));
    EXPECT_EQ(update::ProductSite(store), u"http://mirror.example");
    EXPECT_TRUE(update::PlainHttpAllowed(store));
}

TEST(UpdateSettingsTest, AddressPolicy) {
    struct Row {
        const char* url;
        bool allowHttp;
        bool expected;
    };
    // HTTPS is allowed, plain HTTP only with allowHttp, and other schemes or an address without a
    // host are refused even with allowHttp.
    const Row rows[] = {{"https://www.quillfen.org/quillfen.ver", false, true},
                        {"http://www.quillfen.org/quillfen.ver", false, false},
                        {"http://www.quillfen.org/quillfen.ver", true, true},
                        {"ftp://www.quillfen.org/x", true, false},
                        {"file:///tmp/x", true, false},
                        {"https:///nohost", true, false}};
    for (const Row& r : rows)
        EXPECT_EQ(update::AddressAllowed(QUrl(QString::fromLatin1(r.url)), r.allowHttp), r.expected) << r.url;
}

TEST(UpdateSettingsTest, PublicKeyIsBuiltInAndCanBeReplaced) {
    TSettingsStore store = FreshStore("upd3.ini");
    // With nothing configured, the built-in key is returned, 32 bytes long.
    EXPECT_EQ(update::ReleasePublicKey(store).size(), 32);
    const TTestReleaseKey key;
    // The setting holds the key as base64. Text that is not valid base64 yields an empty key, not
    // the built-in one.
    store.WriteString(update::kPublicKeyKey, QString::fromLatin1(key.publicKey.toBase64()));
    EXPECT_EQ(update::ReleasePublicKey(store), key.publicKey);
    store.WriteString(update::kPublicKeyKey, QStringLiteral("not base64!"));
    EXPECT_TRUE(update::ReleasePublicKey(store).isEmpty());
}

TEST(VersionFileTest, ReadsTheNamedLinesAndIgnoresOthers) {
    // Spaces around the equals sign and CRLF line ends are accepted. Comment lines and unknown
    // keys such as other are skipped, and the sha256 value comes back lowercased.
    const auto f = update::ParseVersionFile("# comment\r\nversion = 1.9.4.0\r\ndescription=Faster import\n"
                                            "other=1\nsha256=ABCDEF\nurl=https://x/y\nsignature=c2ln\n");
    EXPECT_EQ(f.version, u"1.9.4.0");
    EXPECT_EQ(f.description, u"Faster import");
    EXPECT_EQ(f.sha256, u"abcdef");
    EXPECT_EQ(f.url, u"https://x/y");
    EXPECT_EQ(f.signature, u"c2ln");
    // A file without a version line leaves version empty.
    EXPECT_TRUE(update::ParseVersionFile("description=no version\n").version.isEmpty());
}

TEST(VersionFileTest, SignatureBindsVersionAddressAndHash) {
    const TTestReleaseKey key, other;
    const QString sha = Sha256Hex("program");
    const QString url = QStringLiteral("https://www.quillfen.org/downloads/q");
    const QString sig = key.Sign(QStringLiteral("2.0"), url, sha);
    // The signature covers version, address and hash together, so changing any one of them, or
    // using another key, fails. Hash case is ignored, so an uppercased hash still verifies. An
    // empty or non-base64 signature and an empty key also fail.
    EXPECT_TRUE(update::VerifyVersionSignature(QStringLiteral("2.0"), url, sha, sig, key.publicKey));
    EXPECT_TRUE(update::VerifyVersionSignature(QStringLiteral("2.0"), url, sha.toUpper(), sig, key.publicKey));
    EXPECT_FALSE(update::VerifyVersionSignature(QStringLiteral("2.1"), url, sha, sig, key.publicKey));
    EXPECT_FALSE(update::VerifyVersionSignature(QStringLiteral("2.0"), url + u'x', sha, sig, key.publicKey));
    EXPECT_FALSE(update::VerifyVersionSignature(QStringLiteral("2.0"), url, Sha256Hex("other"), sig, key.publicKey));
    EXPECT_FALSE(update::VerifyVersionSignature(QStringLiteral("2.0"), url, sha, sig, other.publicKey));
    EXPECT_FALSE(update::VerifyVersionSignature(QStringLiteral("2.0"), url, sha, QString(), key.publicKey));
    EXPECT_FALSE(update::VerifyVersionSignature(QStringLiteral("2.0"), url, sha, QStringLiteral("!!"), key.publicKey));
    EXPECT_FALSE(update::VerifyVersionSignature(QStringLiteral("2.0"), url, sha, sig, QByteArray()));
}

} // namespace

namespace {

// scripts/sign-release.sh signs with openssl; what it writes must pass the program's own check.
TEST(SignReleaseScriptTest, ItsVersionFileVerifies) {
    // The test is skipped, not failed, where openssl is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    const QDir home(testenv::Home());
    const QString key = home.filePath(QStringLiteral("release.pem"));
    const QString program = home.filePath(QStringLiteral("release.bin"));
    QFile p(program);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(QByteArray("new program ").repeated(100));
    p.close();
    // Generates a fresh Ed25519 private key in PEM form for this run.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                                            QStringLiteral("ed25519"), QStringLiteral("-out"), key}),
              0);
    // QUILLFEN_SOURCE_DIR must be a string-literal macro, since it is pasted in front of the
    // script path at compile time.
    const QString script = QStringLiteral(QUILLFEN_SOURCE_DIR "/scripts/sign-release.sh");
    // Runs the script with bash and returns its standard output. A nonzero exit or a run past 30 s
    // fails the test, showing the script's error output.
    auto run = [&](const QStringList& args) {
        QProcess proc;
        proc.start(QStringLiteral("bash"), QStringList{script} + args);
        EXPECT_TRUE(proc.waitForFinished(30000));
        EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().constData();
        return proc.readAllStandardOutput();
    };
    // With --public-key the script prints the public key in base64. It is decoded into the raw
    // bytes VerifyVersionSignature takes.
    const auto publicKey = QByteArray::fromBase64(run({QStringLiteral("--public-key"), key}).trimmed());
    const QString url = QStringLiteral("https://www.quillfen.org/downloads/quillfen-x86_64.AppImage");
    const auto file =
        update::ParseVersionFile(run({key, QStringLiteral("2.0.1"), url, program, QStringLiteral("Faster import")}));
    EXPECT_EQ(file.version, u"2.0.1");
    EXPECT_EQ(file.description, u"Faster import");
    EXPECT_EQ(file.sha256, Sha256Hex(QByteArray("new program ").repeated(100)));
    EXPECT_TRUE(update::VerifyVersionSignature(file.version, file.url, file.sha256, file.signature, publicKey));
    // The same signature must fail for another version, so it is bound to 2.0.1 and not merely
    // well formed.
    EXPECT_FALSE(
        update::VerifyVersionSignature(QStringLiteral("2.0.2"), file.url, file.sha256, file.signature, publicKey));
}

} // namespace
