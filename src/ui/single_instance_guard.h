#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance of the program per user. The first instance listens on a local socket;
// a later start finds it there, hands over its command line (which asks the first one to come to the
// front) and ends. A socket file left behind by a crashed run is recognised and replaced.
class TSingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    // serverName: the socket to use; empty = DefaultServerName().
    explicit TSingleInstanceGuard(QString serverName = QString(), QObject* parent = nullptr);
    ~TSingleInstanceGuard() override;

    // True when this process is the running instance (it now listens for later starts). False when
    // another instance runs: arguments have been handed to it and this process should end.
    bool TryBecomePrimary(const QStringList& arguments);

    bool IsPrimary() const { return FServer != nullptr; }
    const QString& ServerName() const { return FServerName; }

    // The per-user socket: in the user's runtime folder, named after the user.
    static QString DefaultServerName();

    // The framed command line a later start sends.
    enum class Request { Incomplete, Complete, Invalid };
    static QByteArray EncodeRequest(const QStringList& arguments);
    static Request ParseRequest(const QByteArray& framed, QStringList& arguments);

signals:
    // Another start of the program asked this instance to show itself; arguments is its command line.
    void activationRequested(const QStringList& arguments);

private:
    bool SendToRunning(const QStringList& arguments);
    bool Listen();
    void AcceptConnections();

    QString FServerName;
    std::unique_ptr<QLocalServer> FServer;
};
