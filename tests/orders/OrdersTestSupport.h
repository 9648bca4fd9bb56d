// What the order screens' tests share: a scripted order server on the URL session's
// interceptor, the live session of a signed-in customer, and waiting for replies.
#pragma once

#include "config/FlatUI.h"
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
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

namespace orderstest {

const QString kTel = QStringLiteral("13800000000");
const QString kToken = QStringLiteral("tok5e1");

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

// Spins until cond holds (replies hop from the URL session's worker to the main queue).
template <typename Cond> bool waitFor(Cond cond, int timeoutMs = 5000)
{
    const bool ok = QTest::qWaitFor([&] { return cond(); }, timeoutMs);
    UiTestDriver::waitForMainQueue();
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
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace orderstest
