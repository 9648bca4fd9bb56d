#include "platform/services/MessagingSdk.h"

#include "platform/foundation/SystemLog.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kResponseHost = QStringLiteral("resp");
const QString kSendType = QStringLiteral("send");

struct State
{
    QString appId;
    MessagingSdk::AppReceiver app;
};

State &state()
{
    static State s;
    return s;
}

bool isSchemeText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*$"));
    return re.match(text).hasMatch();
}

} // namespace

bool MessagingSdk::registerApp(const QString &appId)
{
    if (!isSchemeText(appId)) {
        SystemLog::log(QStringLiteral("messaging: refused app id \"%1\"").arg(appId));
        return false;
    }
    state().appId = appId;
    return true;
}

QString MessagingSdk::registeredAppId()
{
    return state().appId;
}

bool MessagingSdk::handleOpenURL(const QString &url, MessagingSdkDelegate *delegate)
{
    const QString appId = state().appId;
    if (appId.isEmpty())
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    // Schemes compare without case, as URL schemes do; anything else is another
    // program's business.
    if (!parsed.isValid() || parsed.scheme().compare(appId, Qt::CaseInsensitive) != 0)
        return false;
    if (parsed.host().compare(kResponseHost, Qt::CaseInsensitive) != 0)
        return false;

    const QUrlQuery query(parsed);
    bool ok = false;
    const int code = query.queryItemValue(QStringLiteral("errcode"), QUrl::FullyDecoded).trimmed().toInt(&ok);
    if (!ok)
        return false;

    MessagingResponse response;
    response.kind = query.queryItemValue(QStringLiteral("type")) == kSendType ? MessagingResponse::Kind::SendMessage
                                                                               : MessagingResponse::Kind::Other;
    response.errCode = code;
    response.errStr = query.queryItemValue(QStringLiteral("errstr"), QUrl::FullyDecoded);
    if (delegate)
        delegate->onResp(response);
    return true;
}

bool MessagingSdk::isAppInstalled()
{
    return bool(state().app);
}

bool MessagingSdk::sendText(const QString &text, MessagingScene scene)
{
    State &s = state();
    if (s.appId.isEmpty() || text.isEmpty())
        return false;
    if (!s.app) {
        SystemLog::log(QStringLiteral("messaging: no messaging app to send to"));
        return false;
    }
    // Copy first: the receiver may unplug itself while it runs.
    const AppReceiver app = s.app;
    return app(text, scene);
}

QString MessagingSdk::responseURL(MessagingResponse::Kind kind, int errCode, const QString &errStr)
{
    QUrl url;
    url.setScheme(state().appId);
    url.setHost(kResponseHost);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"),
                       kind == MessagingResponse::Kind::SendMessage ? kSendType : QStringLiteral("other"));
    query.addQueryItem(QStringLiteral("errcode"), QString::number(errCode));
    if (!errStr.isEmpty())
        query.addQueryItem(QStringLiteral("errstr"), QString::fromLatin1(QUrl::toPercentEncoding(errStr)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void MessagingSdk::setMessagingAppForTesting(AppReceiver app)
{
    state().app = std::move(app);
}

void MessagingSdk::resetForTesting()
{
    state() = State();
}
