#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.1 server on 127.0.0.1 for the update tests. Each path answers with a fixed route;
// a route can leave out the content length, redirect, or stop sending part-way and hold the
// connection open (a stalled server).
class TTestHttpServer : public QObject {
public:
    struct TRoute {
        TRoute(int status = 200, QByteArray body = {}, bool withLength = true, qsizetype stallAfter = -1,
               QByteArray location = {})
            : status(status), body(std::move(body)), withLength(withLength), stallAfter(stallAfter),
              location(std::move(location)) {}
        int status = 200;
        QByteArray body;
        bool withLength = true;
        qsizetype stallAfter = -1; // bytes of the body sent before the server goes quiet; -1 = all
        QByteArray location;       // a redirect target
    };

    TTestHttpServer() {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                ++FConnections;
                FSockets.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    ++FClosed;
                    socket->deleteLater();
                });
            }
        });
    }

    void Route(const QByteArray& path, TRoute route) { FRoutes.insert(path, std::move(route)); }
    QString Url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const {
        return QStringLiteral("http://%1:%2%3").arg(host).arg(FServer.serverPort()).arg(path);
    }
    int Connections() const { return FConnections; }
    int Closed() const { return FClosed; }
    QList<QByteArray> Requests() const { return FRequests; }

private:
    void Serve(QTcpSocket* socket) {
        QByteArray& buffer = FBuffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffer.clear();
        const QByteArray path = requestLine.size() > 1 ? requestLine.at(1) : QByteArray();
        FRequests.append(path);
        const auto it = FRoutes.constFind(path);
        const TRoute route = it == FRoutes.constEnd() ? TRoute{404, "not found"} : *it;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nConnection: close\r\n";
        if (!route.location.isEmpty())
            head += "Location: " + route.location + "\r\n";
        if (route.withLength)
            head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        socket->write(head + "\r\n");
        if (route.stallAfter >= 0) {
            socket->write(route.body.left(route.stallAfter));
            socket->flush();
            return; // keeps the connection open and says nothing more
        }
        // Two writes, so that the client sees more than one chunk.
        const qsizetype half = route.body.size() / 2;
        socket->write(route.body.left(half));
        socket->flush();
        socket->write(route.body.mid(half));
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    QHash<QByteArray, TRoute> FRoutes;
    QHash<QTcpSocket*, QByteArray> FBuffers;
    QList<QPointer<QTcpSocket>> FSockets;
    QList<QByteArray> FRequests;
    int FConnections = 0;
    int FClosed = 0;
};
