/*
 * Each URL is logged through the system log's mask, then handed either to the test recorder, when
 * one is set, or to the desktop after a scheme check. The desktop sees tel: and sms: numbers
 * rewritten as paths, other URLs as given. One mutex guards the recorder.
 */
#include "platform/foundation/UrlOpener.h"

#include "platform/foundation/FoundationLog.h"
#include "platform/foundation/SystemLog.h"

#include <QDesktopServices>
#include <QMutex>
#include <QUrl>

namespace {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

std::function<bool(const QString &)> &recorder()
{
    static std::function<bool(const QString &)> r;
    return r;
}

QString schemeOf(const QString &url)
{
    const qsizetype colon = url.indexOf(u':');
    // A missing colon, or one at position 0, gives an empty scheme, which canOpenURL rejects; "
    // TEL:123" gives "tel".
    return colon > 0 ? url.left(colon).trimmed().toLower() : QString();
}

} // namespace

bool UrlOpener::canOpenURL(const QString &url)
{
    static const QStringList schemes = {
        QStringLiteral("tel"),
        QStringLiteral("sms"),
        QStringLiteral("http"),
        QStringLiteral("https"),
        // The settings application, under the phone's two spellings.
        QStringLiteral("prefs"),
        QStringLiteral("app-settings"),
    };
    return schemes.contains(schemeOf(url));
}

bool UrlOpener::openURL(const QString &url)
{
    SystemLog::log(lcFoundation(), QStringLiteral("openURL: %1").arg(url));
    std::function<bool(const QString &)> record;
    {
        // Copied under the lock and called after it is released, so a recorder may itself call
        // setRecorderForTesting without deadlocking.
        QMutexLocker lock(&mutex());
        record = recorder();
    }
    // A recorder receives every URL, even one whose scheme canOpenURL would refuse.
    if (record)
        return record(url);
    if (!canOpenURL(url))
        return false;
    const QUrl desktop = desktopUrl(url);
    if (!desktop.isValid())
        return false;
    return QDesktopServices::openUrl(desktop);
}

QUrl UrlOpener::desktopUrl(const QString &url)
{
    const QString scheme = schemeOf(url);
    if (scheme != QLatin1String("tel") && scheme != QLatin1String("sms"))
        return QUrl(url);
    QString number = url.mid(url.indexOf(u':') + 1).trimmed();
    while (number.startsWith(u'/'))
        number.remove(0, 1);
    QUrl desktop;
    desktop.setScheme(scheme);
    // Decoded: whatever the number holds is escaped, never taken as a query or fragment.
    desktop.setPath(number, QUrl::DecodedMode);
    return desktop;
}

void UrlOpener::setRecorderForTesting(std::function<bool(const QString &)> r)
{
    QMutexLocker lock(&mutex());
    recorder() = std::move(r);
}
