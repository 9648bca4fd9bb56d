// The order server as unit tests play it, on the URL session's interceptor (answers
// given on the worker thread). Per operation (the last path segment, "login.do"):
// answers queued for it go out one each, in turn, then its standing answer; with
// neither, the request fails. An operation may answer after a delay, and its next
// request may be held until the test answers it. Every URL is kept.
//
//     RecordingServer server;                              // installed until it goes
//     server.reply("login.do", R"({"result":1})");
//     server.queue("orderList.do", InterceptedReply::respond(page1));
//     server.holdNext("orderList.do");                     // answered with held().answerOldest(...)
//     ... drive the screen ...
//     QCOMPARE(server.lastValue("login.do", "clientTel"), TestFixtures::kTel);
#pragma once

#include "HeldReplies.h"
#include "platform/foundation/UrlSession.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

class RecordingServer
{
public:
    RecordingServer() : m_state(std::make_shared<State>())
    {
        UrlSession::sharedSession().setInterceptorForTesting([s = m_state](const QUrl &url) { return s->answer(url); });
        installed() = m_state.get();
    }
    // Takes the interceptor away only while it is still this server's: a test that
    // replaces its server makes the new one before the old one goes.
    ~RecordingServer()
    {
        if (installed() != m_state.get())
            return;
        UrlSession::sharedSession().setInterceptorForTesting(nullptr);
        installed() = nullptr;
    }
    RecordingServer(const RecordingServer &) = delete;
    RecordingServer &operator=(const RecordingServer &) = delete;

    // The standing answer of the operation; a null body fails every request of it.
    void reply(const QString &operation, const InterceptedReply &r)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->standing.insert(operation, r);
    }
    void reply(const QString &operation, const QByteArray &body)
    {
        reply(operation, body.isNull() ? InterceptedReply::fail() : InterceptedReply::respond(body));
    }
    void reply(const QString &operation, const char *body) { reply(operation, QByteArray(body)); }
    void reply(const QString &operation, const QJsonValue &json) { reply(operation, compact(json)); }
    void fail(const QString &operation) { reply(operation, InterceptedReply::fail()); }
    // One answer for the next request of the operation that finds no earlier one queued.
    void queue(const QString &operation, const InterceptedReply &r)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->queued[operation].append(r);
    }
    // Every answer of the operation, standing or queued, goes out this much later.
    void delay(const QString &operation, int ms)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->delays.insert(operation, ms);
    }
    // The next request of the operation waits in held() until the test answers it.
    void holdNext(const QString &operation)
    {
        QMutexLocker lock(&m_state->mutex);
        ++m_state->holdNext[operation];
    }
    HeldReplies &held() { return m_state->held; }

    QList<QUrl> urls(const QString &operation) const
    {
        QMutexLocker lock(&m_state->mutex);
        QList<QUrl> out;
        for (const QUrl &u : m_state->urls) {
            if (operationOf(u) == operation)
                out.append(u);
        }
        return out;
    }
    int count() const
    {
        QMutexLocker lock(&m_state->mutex);
        return int(m_state->urls.size());
    }
    int count(const QString &operation) const { return int(urls(operation).size()); }
    // One value of the operation's last request, decoded; "" when there was none.
    QString lastValue(const QString &operation, const QString &key) const
    {
        const QList<QUrl> list = urls(operation);
        return list.isEmpty() ? QString() : QUrlQuery(list.last()).queryItemValue(key, QUrl::FullyDecoded);
    }
    void clear()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->urls.clear();
    }

    static QString operationOf(const QUrl &url) { return url.path().section(QLatin1Char('/'), -1); }
    static QByteArray compact(const QJsonValue &json)
    {
        return json.isArray() ? QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact)
                              : QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    }

private:
    struct State;
    static State *&installed()
    {
        static State *current = nullptr;
        return current;
    }

    // Shared with the interceptor, which the worker may still hold a moment after the
    // server is gone.
    struct State
    {
        InterceptedReply answer(const QUrl &url)
        {
            QMutexLocker lock(&mutex);
            urls.append(url);
            const QString op = operationOf(url);
            if (holdNext.value(op) > 0) {
                --holdNext[op];
                return InterceptedReply::redirect(held.rebased(url));
            }
            QList<InterceptedReply> &inTurn = queued[op];
            InterceptedReply r = inTurn.isEmpty() ? standing.value(op, InterceptedReply::fail()) : inTurn.takeFirst();
            if (delays.contains(op))
                r.delayMs = delays.value(op);
            return r;
        }

        QMutex mutex;
        QList<QUrl> urls;
        QHash<QString, InterceptedReply> standing;
        QHash<QString, QList<InterceptedReply>> queued;
        QHash<QString, int> delays;
        QHash<QString, int> holdNext;
        HeldReplies held; // lives on the test's thread; only its port is read from the worker
    };
    std::shared_ptr<State> m_state;
};
