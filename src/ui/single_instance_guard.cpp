#include "ui/single_instance_guard.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

#include <memory>

namespace {

// How long a start waits for the running instance; it answers from its event loop, which may be
// busy for a moment with a long command.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 2000;
constexpr int kLockTimeoutMs = 5000;
// Guards against a stray peer sending an endless stream.
constexpr qint64 kMaxRequestBytes = 1 << 20;

} // namespace

QByteArray TSingleInstanceGuard::EncodeRequest(const QStringList& arguments) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << arguments;
    QByteArray framed;
    QDataStream frame(&framed, QIODevice::WriteOnly);
    frame.setVersion(QDataStream::Qt_6_0);
    frame << payload;
    return framed;
}

TSingleInstanceGuard::Request TSingleInstanceGuard::ParseRequest(const QByteArray& framed, QStringList& arguments) {
    // The frame is QDataStream's QByteArray: a 32-bit big-endian length, then the bytes.
    if (framed.size() < 4)
        return Request::Incomplete;
    QDataStream frame(framed);
    frame.setVersion(QDataStream::Qt_6_0);
    quint32 length = 0;
    frame >> length;
    if (length == 0xFFFFFFFFu || length > kMaxRequestBytes)
        return Request::Invalid;
    if (framed.size() - 4 < static_cast<qsizetype>(length))
        return Request::Incomplete;
    QDataStream in(framed.mid(4, length));
    in.setVersion(QDataStream::Qt_6_0);
    in >> arguments;
    return in.status() == QDataStream::Ok ? Request::Complete : Request::Invalid;
}

TSingleInstanceGuard::TSingleInstanceGuard(QString serverName, QObject* parent)
    : QObject(parent), FServerName(serverName.isEmpty() ? DefaultServerName() : std::move(serverName)) {
}

TSingleInstanceGuard::~TSingleInstanceGuard() {
    if (FServer)
        FServer->close();
}

QString TSingleInstanceGuard::DefaultServerName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/quillfen-%1.socket").arg(getuid());
}

bool TSingleInstanceGuard::TryBecomePrimary(const QStringList& arguments) {
    if (FServer)
        return true;
    // Two starts at the same moment must not both decide they are first, and the second must not
    // mistake the first one's fresh socket for a stale one. QLockFile clears locks of dead processes.
    QLockFile lock(FServerName + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    // When the lock cannot be had (a start hanging on it), go on unguarded rather than not start.
    lock.tryLock(kLockTimeoutMs);
    if (SendToRunning(arguments))
        return false;
    return Listen();
}

bool TSingleInstanceGuard::SendToRunning(const QStringList& arguments) {
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(EncodeRequest(arguments));
    socket.flush();
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kWriteTimeoutMs))
            return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteTimeoutMs);
    return true;
}

bool TSingleInstanceGuard::Listen() {
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(FServerName)) {
        // Nobody answered on the socket, so its file is left over from a run that crashed.
        if (server->serverError() != QAbstractSocket::AddressInUseError)
            return true; // no guard possible here; running twice beats not running at all
        QLocalServer::removeServer(FServerName);
        if (!server->listen(FServerName))
            return true;
    }
    FServer = std::move(server);
    connect(FServer.get(), &QLocalServer::newConnection, this, &TSingleInstanceGuard::AcceptConnections);
    return true;
}

void TSingleInstanceGuard::AcceptConnections() {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        auto handled = std::make_shared<bool>(false);
        // The request is complete once its length prefix is satisfied, or at the latest when the
        // peer hangs up; a start whose command line did not arrive whole still wants the window shown.
        auto finish = [this, socket, buffer, handled](bool peerGone) {
            if (*handled)
                return;
            buffer->append(socket->readAll());
            QStringList arguments;
            const Request state = ParseRequest(*buffer, arguments);
            if (state == Request::Incomplete && !peerGone && buffer->size() <= kMaxRequestBytes)
                return;
            *handled = true;
            socket->abort();
            socket->deleteLater();
            emit activationRequested(state == Request::Complete ? arguments : QStringList());
        };
        connect(socket, &QLocalSocket::readyRead, this, [finish] { finish(false); });
        connect(socket, &QLocalSocket::disconnected, this, [finish] { finish(true); });
        if (socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState)
            finish(socket->state() != QLocalSocket::ConnectedState);
    }
}
