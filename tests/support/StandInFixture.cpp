#include "StandInFixture.h"

#include "config/Settings.h"
#include "platform/foundation/UrlSession.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QUrl>

namespace {

QString authority(const QUrl &u)
{
    return u.host().toLower() + QLatin1Char(':') + QString::number(u.port(80));
}

} // namespace

// Per-operation start counts. They are written by the interceptor and read by the test, so every
// access takes the mutex.
struct StandInFixture::Started
{
    mutable QMutex mutex;
    QHash<QString, int> byOperation;
};

StandInFixture::StandInFixture(const OrderServerSettings &settings)
    : m_server(settings), m_started(std::make_shared<Started>())
{
    // Only whether the variable is set is checked; its value is not read.
    if (qEnvironmentVariableIsSet("VEROLT_STANDIN_LOG"))
        m_server.setLogPrinter([](const QString &line) { qInfo("stand-in: %s", qPrintable(line)); });
    // The tests of one process meet the stand-in at one address, as the app meets its one
    // server: each new address would leave the transport one more cached connection to a
    // server that is gone, held until it expires minutes later.
    static quint16 lastPort = 0;
    const QString host = QStringLiteral("127.0.0.1");
    // First tries the port the last fixture in this process used (none while lastPort is 0), then
    // any free port. If both fail, the constructor returns without installing an interceptor, and
    // isRunning() is false.
    if (!(lastPort && m_server.start(host, lastPort)) && !m_server.start(host, 0)) {
        qWarning("StandInFixture: the stand-in could not start");
        return;
    }
    lastPort = m_server.port();
    // Computed once and captured by value, so the interceptor reads nothing from the fixture.
    const QSet<QString> targets = {authority(QUrl(ServerBaseURL)), authority(QUrl(ImageBaseURL)),
                                   authority(QUrl(GeocoderBaseURL)), authority(QUrl(PlaceSearchBaseURL))};
    const quint16 port = m_server.port();
    // Captures the shared count struct rather than this, so the interceptor holds its own
    // reference to it.
    UrlSession::sharedSession().setInterceptorForTesting([targets, port, started = m_started](const QUrl &url) {
        if (!targets.contains(authority(url)))
            return InterceptedReply::passThrough();
        {
            QMutexLocker lock(&started->mutex);
            // Counted before redirecting, by the path's last segment: "/api/login.do" counts under
            // "login.do".
            ++started->byOperation[url.path().section(QLatin1Char('/'), -1)];
        }
        QUrl to = url;
        to.setHost(QStringLiteral("127.0.0.1"));
        to.setPort(port);
        return InterceptedReply::redirect(to);
    });
}

StandInFixture::~StandInFixture()
{
    // The interceptor is removed before the server stops, so no new request is sent to a stopping
    // server.
    UrlSession::sharedSession().setInterceptorForTesting(nullptr);
    m_server.stop();
}

bool StandInFixture::isRunning() const
{
    return m_server.isRunning();
}

quint16 StandInFixture::port() const
{
    return m_server.port();
}

StandInServer &StandInFixture::server()
{
    return m_server;
}

OrderServerState &StandInFixture::state()
{
    return m_server.state();
}

QList<StandInRequest> StandInFixture::requests(const QString &operation) const
{
    // A null operation means every request; an empty but non-null string is passed on as a name.
    return operation.isNull() ? m_server.requests() : m_server.requests(operation);
}

QList<QByteArray> StandInFixture::queries(const QString &operation) const
{
    QList<QByteArray> out;
    for (const StandInRequest &r : m_server.requests(operation))
        out.append(r.rawQuery);
    return out;
}

void StandInFixture::clearRequests()
{
    m_server.clearRequests();
    // The lock is needed because the interceptor may be counting at this moment.
    QMutexLocker lock(&m_started->mutex);
    m_started->byOperation.clear();
}

bool StandInFixture::waitForRequests(const QString &operation, int count, int timeoutMs) const
{
    // qWaitFor spins the event loop, so replies are handled while waiting; false after timeoutMs.
    // This counts the server's log, not the interceptor's start counts.
    return QTest::qWaitFor([&] { return m_server.requests(operation).size() >= count; }, timeoutMs);
}

int StandInFixture::startedRequests(const QString &operation) const
{
    QMutexLocker lock(&m_started->mutex);
    // value() gives 0 for an operation never started.
    return m_started->byOperation.value(operation);
}

void StandInFixture::holdAnswers(const QString &operation)
{
    m_server.holdAnswers(operation);
}

void StandInFixture::releaseAnswers(const QString &operation)
{
    m_server.releaseAnswers(operation);
}

bool StandInFixture::waitForHeldAnswers(const QString &operation, int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return m_server.heldAnswers(operation) >= count; }, timeoutMs);
}

QString StandInFixture::smsCode(const QString &tel) const
{
    return m_server.state().smsCode(tel);
}

OrderServerState::Session StandInFixture::signIn(const QString &tel)
{
    return m_server.state().signIn(tel);
}

void StandInFixture::setFault(const QString &operation, FaultMode mode, int delayMs)
{
    // The mode's default fault, with the delay set on top.
    Fault f = Fault::of(mode);
    f.delayMs = delayMs;
    m_server.setFault(operation, f);
}

void StandInFixture::setReply(const QString &operation, int status, const QByteArray &body)
{
    m_server.setFault(operation, Fault::custom(status, body));
}

void StandInFixture::clearFaults()
{
    m_server.clearFaults();
}

bool StandInFixture::advanceOrder(const QString &orderID)
{
    return m_server.state().advanceOrder(orderID);
}

bool StandInFixture::refuseOrder(const QString &orderID)
{
    return m_server.state().refuseOrder(orderID);
}

OrderPhase StandInFixture::orderPhase(const QString &orderID) const
{
    return m_server.state().orderPhase(orderID);
}
