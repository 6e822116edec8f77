/*
 * Gives each test process a throwaway home and points HOME and the XDG folders there. It also
 * fixes the application name and the locale, so paths and formats match across machines. The
 * folder lookups prefer a non-empty environment override over a path under the build's source
 * tree.
 */
#include "test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace testenv {

namespace {
// Kept until the process ends so every path derived from it stays valid; QTemporaryDir deletes the
// folder when it is destroyed.
std::unique_ptr<QTemporaryDir> g_home;
}

void Prepare() {
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillfen-test-XXXXXX"));
    const QByteArray home = QFile::encodeName(g_home->path());
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", QByteArray(home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", QByteArray(home + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", QByteArray(home + "/.cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", QByteArray(home + "/.runtime").constData(), 1);
    // Restricted to the owner below, because Qt's QStandardPaths checks the runtime folder's
    // permissions.
    QDir(g_home->path()).mkpath(QStringLiteral(".runtime"));
    // The trash lives under the data folder; without it moving a file to the trash fails.
    QDir(g_home->path()).mkpath(QStringLiteral(".local/share"));
    QFile::setPermissions(g_home->path() + QStringLiteral("/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Documents live under the temporary home unless a user-dirs file says otherwise; none exists there.
    unsetenv("XDG_DOCUMENTS_DIR");
    QCoreApplication::setApplicationName(QStringLiteral("Quillfen"));
    // An empty organization name keeps settings and data paths directly under the application
    // name.
    QCoreApplication::setOrganizationName(QString());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Empty until Prepare has run.
QString Home() { return g_home ? g_home->path() : QString(); }

QString SharedDir() {
    const QByteArray fromEnvironment = qgetenv("QUILLFEN_SHARED_DIR");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    // QUILLFEN_SOURCE_DIR is a string literal fixed at build time, joined to the suffix by literal
    // concatenation.
    return QDir::cleanPath(QStringLiteral(QUILLFEN_SOURCE_DIR "/../shared"));
}

QString TestDataDir() {
    const QByteArray fromEnvironment = qgetenv("QUILLFEN_TEST_DATA");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    return QStringLiteral(QUILLFEN_SOURCE_DIR "/tests/data");
}

} // namespace testenv
