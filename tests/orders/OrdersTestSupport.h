// What the order screens' tests share: a scripted order server on the URL session's
// interceptor, the live session of a signed-in customer, and waiting for replies.
#pragma once

#include "config/FlatUI.h"
#include "core/TestImages.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UrlSession.h"
#include "platform/ui/Appearance.h"
#include "UiTestDriver.h"

#include <QBuffer>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <vector>

namespace orderstest {

const QString kTel = QStringLiteral("13800000000");
const QString kToken = QStringLiteral("tok5e1");

// Replies that go out when the test says so. A held request travels to a loopback
// server on the test's own thread and waits there, while the URL session's worker goes
// on with other requests: replies then arrive in whatever order the test gives them.
class HeldReplies
{
public:
    HeldReplies()
    {
        m_server.listen(QHostAddress::LocalHost);
        m_port = m_server.serverPort();
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                m_requests.push_back({socket, request});
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [socket, request] { request->append(socket->readAll()); });
            }
        });
    }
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
        for (const Held &h : m_requests)
            n += (!h.answered && h.request->contains("\r\n\r\n")) ? 1 : 0;
        return n;
    }
    // Answers the oldest request still waiting.
    void answerOldest(const QByteArray &body)
    {
        for (Held &h : m_requests) {
            if (h.answered || !h.request->contains("\r\n\r\n"))
                continue;
            h.answered = true;
            h.socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            h.socket->disconnectFromHost();
            return;
        }
        QFAIL("no held request to answer");
    }

private:
    struct Held
    {
        QTcpSocket *socket;
        std::shared_ptr<QByteArray> request;
        bool answered = false;
    };
    QTcpServer m_server;
    quint16 m_port = 0; // read from the worker
    std::vector<Held> m_requests;
};

// Answers per operation (the last line of the path): queued answers first, one each,
// then the standing answer; no answer at all fails the request. Every URL is kept.
class ScriptedServer
{
public:
    InterceptedReply answer(const QUrl &url)
    {
        QMutexLocker lock(&m_mutex);
        m_urls.append(url);
        const QString op = operationOf(url);
        if (m_holdNext.value(op) > 0) {
            --m_holdNext[op];
            return InterceptedReply::redirect(m_held.rebased(url));
        }
        QList<InterceptedReply> &queue = m_queued[op];
        if (!queue.isEmpty())
            return queue.takeFirst();
        return m_standing.value(op, InterceptedReply::fail());
    }
    void reply(const QString &operation, const QByteArray &body)
    {
        QMutexLocker lock(&m_mutex);
        m_standing.insert(operation, InterceptedReply::respond(body));
    }
    void reply(const QString &operation, const QJsonValue &json)
    {
        reply(operation, json.isArray() ? QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact)
                                        : QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    }
    void fail(const QString &operation)
    {
        QMutexLocker lock(&m_mutex);
        m_standing.insert(operation, InterceptedReply::fail());
    }
    // The next request of the operation waits in held() until the test answers it.
    void holdNext(const QString &operation)
    {
        QMutexLocker lock(&m_mutex);
        ++m_holdNext[operation];
    }
    HeldReplies &held() { return m_held; }
    void queue(const QString &operation, const InterceptedReply &r)
    {
        QMutexLocker lock(&m_mutex);
        m_queued[operation].append(r);
    }
    QList<QUrl> urls(const QString &operation) const
    {
        QMutexLocker lock(&m_mutex);
        QList<QUrl> out;
        for (const QUrl &u : m_urls) {
            if (operationOf(u) == operation)
                out.append(u);
        }
        return out;
    }
    int count(const QString &operation) const { return int(urls(operation).size()); }
    QString lastValue(const QString &operation, const QString &key) const
    {
        const QList<QUrl> list = urls(operation);
        return list.isEmpty() ? QString() : QUrlQuery(list.last()).queryItemValue(key, QUrl::FullyDecoded);
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_urls.clear();
    }
    static QString operationOf(const QUrl &url) { return url.path().section(QLatin1Char('/'), -1); }

private:
    mutable QMutex m_mutex;
    QList<QUrl> m_urls;
    QHash<QString, InterceptedReply> m_standing;
    QHash<QString, QList<InterceptedReply>> m_queued;
    QHash<QString, int> m_holdNext;
    HeldReplies m_held; // lives on the test's thread; only its port is read from the worker
};

// Installs a scripted server for the life of the scope.
class ScriptedServerScope
{
public:
    ScriptedServerScope() : server(std::make_shared<ScriptedServer>())
    {
        std::shared_ptr<ScriptedServer> s = server;
        UrlSession::sharedSession().setInterceptorForTesting([s](const QUrl &url) { return s->answer(url); });
    }
    ~ScriptedServerScope() { UrlSession::sharedSession().setInterceptorForTesting(nullptr); }
    std::shared_ptr<ScriptedServer> server;
};

// The bars coloured as the application colours them, so that pictures show what the
// customer sees (white bar items on the blue bar).
inline void useAppBarColours()
{
    Appearance::navigationBar().setBarTintColor(FlatUI::customNavigationBarTintColor());
    Appearance::tabBar().setBarTintColor(FlatUI::customTabbarBarTintColor());
}

inline void signInLive(const QString &tel = kTel, const QString &token = kToken)
{
    DriverAPI &api = DriverAPI::sharedInstance();
    api.setDClientTel(tel);
    api.setDProcotol(token);
    api.setDSignTime(Clock::now().addSecs(-60));
    RunTimeShare::sharedInstance().setLoginInOrOut(true);
}

inline void signOutLive()
{
    DriverAPI &api = DriverAPI::sharedInstance();
    api.setDClientTel(QString());
    api.setDProcotol(QString());
    api.setDSignTime(QDateTime());
    RunTimeShare::sharedInstance().setLoginInOrOut(false);
}

// Every request sent so far has reached the server, and every answer given at once has
// been applied on the main thread (held ones excepted): what did not happen by now was
// never going to.
inline void settleRequests()
{
    for (int round = 0; round < 3; ++round) {
        UrlSession::sharedSession().waitForQueuedRequestsForTesting();
        UiTestDriver::waitForMainQueue();
    }
}

// Spins until cond holds, then lets what the worker was doing at that moment reach the
// main thread: a reply logged on the worker has then been applied too.
template <typename Cond> bool waitFor(Cond cond, int timeoutMs = 5000)
{
    const bool ok = QTest::qWaitFor([&] { return cond(); }, timeoutMs);
    settleRequests();
    return ok;
}

inline int linesStartingWith(const LogCapture &log, const QString &prefix)
{
    int n = 0;
    for (const QString &line : log.lines())
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

inline QByteArray pngOf(const QColor &colour, int size = 40)
{
    return TestImages::png(colour, QSize(size, size));
}

} // namespace orderstest
