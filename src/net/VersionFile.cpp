#include "net/VersionFile.h"

#include "config/Settings.h"
#include "net/HtmlObject.h"
#include "platform/foundation/Json.h"

#include <QJsonObject>
#include <QUrl>

#include <limits>

namespace {

constexpr double kLargestShownNumber = 99999.99;

} // namespace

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
    // A code the integer reader had to clamp (1e300, twenty digits) is no build anyone
    // made, and an offer for it could never be satisfied: it reads as missing.
    const qint64 code = Json::integerValue(o, QStringLiteral("verCode"));
    const bool clamped = code == std::numeric_limits<qint64>::max() || code == std::numeric_limits<qint64>::min();
    file.m_verCode = clamped ? 0 : code;
    file.m_verName = Json::text(o, QStringLiteral("verName"));
    // Likewise a shown number that is infinite, negative or longer than the title has
    // room for ("新版本: inf"): missing, so 0.
    const double number = Json::doubleValue(o, QStringLiteral("number"));
    file.m_number = number >= 0.0 && number <= kLargestShownNumber ? float(number) : 0.0f;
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
