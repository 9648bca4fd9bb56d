// Replies that go out when the test says so. A held request travels to a loopback
// server on the test's own thread and waits there, while the URL session's worker goes
// on with other requests: replies then arrive in whatever order the test gives them.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

class HeldReplies
{
public:
    HeldReplies()
    {
        m_server.listen(QHostAddress::LocalHost);
        m_port = m_server.serverPort();
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto held = std::make_shared<Held>();
                held->socket = socket;
                m_requests.push_back(held);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [held] { held->request.append(held->socket->readAll()); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [held] { held->closedByClient = true; });
            }
        });
    }
    HeldReplies(const HeldReplies &) = delete;
    HeldReplies &operator=(const HeldReplies &) = delete;

    // The same path and query on the loopback server.
    QUrl rebased(const QUrl &url) const
    {
        QUrl out(url);
        out.setScheme(QStringLiteral("http"));
        out.setHost(QStringLiteral("127.0.0.1"));
        out.setPort(m_port);
        return out;
    }
    // Requests whose head has come in and that have no answer yet.
    int waiting() const
    {
        int n = 0;
        for (const auto &h : m_requests)
            n += (!h->answered && h->hasHead()) ? 1 : 0;
        return n;
    }
    // Answers the oldest request still waiting and, when it was there, spins until the
    // client has read the whole answer and closed its end: by then the reply has been
    // handed on to the URL session's worker.
    bool answerOldest(const QByteArray &body, int timeoutMs = 5000)
    {
        for (const auto &h : m_requests) {
            if (h->answered || !h->hasHead())
                continue;
            h->answered = true;
            h->socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            return QTest::qWaitFor([h] { return h->closedByClient; }, timeoutMs);
        }
        QTest::qFail("no held request to answer", __FILE__, __LINE__);
        return false;
    }

private:
    struct Held
    {
        QTcpSocket *socket = nullptr;
        QByteArray request;
        bool answered = false;
        bool closedByClient = false;
        bool hasHead() const { return request.contains("\r\n\r\n"); }
    };
    QTcpServer m_server;
    quint16 m_port = 0; // read from the worker
    std::vector<std::shared_ptr<Held>> m_requests;
};
