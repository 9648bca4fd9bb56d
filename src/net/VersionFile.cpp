#include "net/VersionFile.h"

#include "config/Settings.h"
#include "net/HtmlObject.h"
#include "platform/foundation/Json.h"

#include <QJsonObject>
#include <QUrl>

QString VersionFile::url()
{
    return HtmlObject::newGenerateUpdateWithVer(ClientVersion);
}

VersionFile VersionFile::fromReply(const std::optional<QJsonDocument> &reply)
{
    VersionFile file;
    if (!reply || !reply->isObject())
        return file;
    const QJsonObject o = reply->object();
    file.m_verCode = Json::integerValue(o, QStringLiteral("verCode"));
    file.m_verName = Json::text(o, QStringLiteral("verName"));
    file.m_number = Json::floatValue(o, QStringLiteral("number"));
    return file;
}

bool VersionFile::isNewerThan(const QString &installedCode) const
{
    return m_verCode > Json::leadingInteger(installedCode);
}

bool VersionFile::isNewerThanInstalled() const
{
    return isNewerThan(CurrentVersionCode);
}

QString VersionFile::offerTitle() const
{
    return QStringLiteral("新版本: %1").arg(double(m_number), 0, 'f', 2);
}

bool VersionFile::isOpenableUpdateAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    const QUrl u(address, QUrl::StrictMode);
    if (!u.isValid() || u.isRelative() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
