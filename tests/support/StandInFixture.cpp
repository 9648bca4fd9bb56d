#include "StandInFixture.h"

#include "config/Settings.h"
#include "platform/foundation/UrlSession.h"

#include <QSet>
#include <QTest>
#include <QUrl>

namespace {

QString authority(const QUrl &u)
{
    return u.host().toLower() + QLatin1Char(':') + QString::number(u.port(80));
}

} // namespace

StandInFixture::StandInFixture(const OrderServerSettings &settings) : m_server(settings)
{
    if (qEnvironmentVariableIsSet("VEROLT_STANDIN_LOG"))
        m_server.setLogPrinter([](const QString &line) { qInfo("stand-in: %s", qPrintable(line)); });
    // The tests of one process meet the stand-in at one address, as the app meets its one
    // server: each new address would leave the transport one more cached connection to a
    // server that is gone, held until it expires minutes later.
    static quint16 lastPort = 0;
    const QString host = QStringLiteral("127.0.0.1");
    if (!(lastPort && m_server.start(host, lastPort)) && !m_server.start(host, 0)) {
        qWarning("StandInFixture: the stand-in could not start");
        return;
    }
    lastPort = m_server.port();
    const QSet<QString> targets = {authority(QUrl(ServerBaseURL)), authority(QUrl(ImageBaseURL)),
                                   authority(QUrl(GeocoderBaseURL)), authority(QUrl(PlaceSearchBaseURL))};
    const quint16 port = m_server.port();
    UrlSession::sharedSession().setInterceptorForTesting([targets, port](const QUrl &url) {
        if (!targets.contains(authority(url)))
            return InterceptedReply::passThrough();
        QUrl to = url;
        to.setHost(QStringLiteral("127.0.0.1"));
        to.setPort(port);
        return InterceptedReply::redirect(to);
    });
}

StandInFixture::~StandInFixture()
{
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
}

bool StandInFixture::waitForRequests(const QString &operation, int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return m_server.requests(operation).size() >= count; }, timeoutMs);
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
