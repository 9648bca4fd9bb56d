// How the order server writes the values its answers share: times, money, distances,
// and the text result codes that the client compares as texts.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtMath>

namespace reply {

inline const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline constexpr int kPageSize = 10;

inline QString money(qint64 cents)
{
    return QString::asprintf("%s%lld.%02lld", cents < 0 ? "-" : "", qAbs(cents) / 100, qAbs(cents) % 100);
}

inline QString distanceText(double metres)
{
    if (metres < 1000)
        return QStringLiteral("%1米").arg(qRound(metres));
    return QStringLiteral("%1公里").arg(metres / 1000.0, 0, 'f', 1);
}

inline bool isPhone(const QString &tel)
{
    static const QRegularExpression re(QStringLiteral("^1[0-9]{10}$"));
    return re.match(tel).hasMatch();
}

inline QStringList splitIDs(const QString &ids)
{
    return ids.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

inline QJsonDocument textResult(const char *code)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), QString::fromLatin1(code)}});
}

} // namespace reply
