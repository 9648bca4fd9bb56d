// The order server as unit tests play it: one canned answer per operation (the last
// path segment, "login.do"), every URL kept. It answers through the URL session's
// interceptor, on the worker thread; an operation without an answer fails, and so does
// one whose canned body is null (no reply at all).
//
//     auto server = RecordingServer::install();
//     server->reply("login.do", R"({"result":1})");
//     ... drive the screen ...
//     QCOMPARE(server->urls("login.do").size(), 1);
//     UrlSession::sharedSession().setInterceptorForTesting(nullptr); // at the end
#pragma once

#include "platform/foundation/UrlSession.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QUrl>

#include <memory>

class RecordingServer
{
public:
    // A new server, answering every request of the URL session from now on.
    static std::shared_ptr<RecordingServer> install()
    {
        auto server = std::make_shared<RecordingServer>();
        UrlSession::sharedSession().setInterceptorForTesting([server](const QUrl &url) { return server->answer(url); });
        return server;
    }

    InterceptedReply answer(const QUrl &url)
    {
        QMutexLocker lock(&m_mutex);
        m_urls.append(url);
        return m_replies.value(url.path().section(QLatin1Char('/'), -1), InterceptedReply::fail());
    }
    void reply(const QString &operation, const InterceptedReply &r)
    {
        QMutexLocker lock(&m_mutex);
        m_replies.insert(operation, r);
    }
    void reply(const QString &operation, const QByteArray &body)
    {
        reply(operation, body.isNull() ? InterceptedReply::fail() : InterceptedReply::respond(body));
    }
    QList<QUrl> urls(const QString &operation) const
    {
        QMutexLocker lock(&m_mutex);
        QList<QUrl> out;
        for (const QUrl &u : m_urls) {
            if (u.path().endsWith(QLatin1Char('/') + operation))
                out.append(u);
        }
        return out;
    }
    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_urls.size();
    }

private:
    mutable QMutex m_mutex;
    QList<QUrl> m_urls;
    QHash<QString, InterceptedReply> m_replies;
};
