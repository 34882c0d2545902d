#pragma once
// A tiny HTTP responder on 127.0.0.1 for the download tests: each path answers with a fixed
// status, headers and body; a "stalling" answer sends part of its body and then waits, so that a
// transfer can be stopped in the middle. Requests are recorded as they arrive. It runs on the
// test's thread, served by the event loop that the transfer itself runs.
#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class LocalHttpServer {
public:
    struct Answer {
        QByteArray statusLine; // "200 OK"
        QByteArray headers;    // extra header lines, each ending in CR LF
        QByteArray body;
        qsizetype stallAfter = -1; // send only this many body bytes, then keep the connection open
    };

    LocalHttpServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    bool listening() const { return m_server.isListening(); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void answer(const QByteArray& path, Answer a) { m_answers.insert(path, std::move(a)); }

    // The head of every request received, in order ("GET /x HTTP/1.1\r\nHost: ...").
    QList<QByteArray> requests;

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(&m_server);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->startsWith('\x16')) { // a TLS handshake: this server speaks plain HTTP only
                    socket->abort();
                    return;
                }
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = buffer->left(end);
                buffer->clear();
                requests.append(head);
                respond(socket, head.split(' ').value(1));
            });
        }
    }

    void respond(QTcpSocket* socket, const QByteArray& path) {
        const Answer a = m_answers.value(path, Answer{"404 Not Found", {}, "brak", -1});
        QByteArray out = "HTTP/1.1 " + a.statusLine + "\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                         "\r\nContent-Type: application/octet-stream\r\n" + a.headers;
        if (a.stallAfter < 0)
            out += "Connection: close\r\n";
        out += "\r\n";
        out += a.stallAfter < 0 ? a.body : a.body.left(a.stallAfter);
        socket->write(out);
        if (a.stallAfter < 0)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
};
