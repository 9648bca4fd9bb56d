/*
 * Keeps the registered app id and a plugged-in receiver in one function-local static State shared
 * by every static method. registerApp stores the id after a hand-written scheme check, and
 * sendText passes the text to the receiver. responseURL writes the answer URL and handleOpenURL
 * reads it; both use the id as scheme, the host "resp" and the query items type, errcode and
 * errstr. resetForTesting replaces the whole State, dropping id and receiver together.
 */
#include "platform/services/MessagingSdk.h"

#include "platform/foundation/SystemLog.h"
#include "platform/services/ServicesLog.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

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
    // Created on first use, so the state is ready whenever the first call comes.
    static State s;
    return s;
}

// A letter, then letters, digits, "+", "." or "-" (a URL scheme). Checked by hand: the
// app registers at start, where compiling a pattern would cost more than the check.
bool isSchemeText(const QString &text)
{
    const auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (text.isEmpty() || !isAsciiLetter(text.front()))
        return false;
    // Example: "app1.x-y" passes; "1app" fails at its first character and "ap p" at the space.
    return std::all_of(text.begin() + 1, text.end(), [&](QChar c) {
        return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'.' || c == u'-';
    });
}

} // namespace

bool MessagingSdk::registerApp(const QString &appId)
{
    if (!isSchemeText(appId)) {
        SystemLog::log(lcServices(), QStringLiteral("messaging: refused app id \"%1\"").arg(appId));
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
    // Parsed strictly; a URL that fails to parse is refused by the check below.
    const QUrl parsed(url, QUrl::StrictMode);
    // Schemes compare without case, as URL schemes do; anything else is another
    // program's business.
    if (!parsed.isValid() || parsed.scheme().compare(appId, Qt::CaseInsensitive) != 0)
        return false;
    if (parsed.host().compare(kResponseHost, Qt::CaseInsensitive) != 0)
        return false;

    const QUrlQuery query(parsed);
    bool ok = false;
    // errcode is required. A missing value reads as an empty string and, like "x", leaves ok
    // false, so the URL is refused; " -2 " is trimmed and read as -2.
    const int code = query.queryItemValue(QStringLiteral("errcode"), QUrl::FullyDecoded).trimmed().toInt(&ok);
    if (!ok)
        return false;

    MessagingResponse response;
    // Only the exact lower-case "send" counts as a send answer; any other type, or none, becomes
    // Other.
    response.kind = query.queryItemValue(QStringLiteral("type")) == kSendType ? MessagingResponse::Kind::SendMessage
                                                                              : MessagingResponse::Kind::Other;
    response.errCode = code;
    response.errStr = query.queryItemValue(QStringLiteral("errstr"), QUrl::FullyDecoded);
    // With a null delegate a well-formed answer still counts as handled.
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
        SystemLog::log(lcServices(), QStringLiteral("messaging: no messaging app to send to"));
        return false;
    }
    // Copy first: the receiver may unplug itself while it runs.
    const AppReceiver app = s.app;
    return app(text, scene);
}

QString MessagingSdk::responseURL(MessagingResponse::Kind kind, int errCode, const QString &errStr)
{
    QUrl url;
    // With no id registered the scheme is empty; handleOpenURL refuses every URL in that state
    // anyway.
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
    // An empty function unplugs the receiver; isAppInstalled then answers false.
    state().app = std::move(app);
}

void MessagingSdk::resetForTesting()
{
    state() = State();
}
