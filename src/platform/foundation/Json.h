// Reading decoded replies by the phone's value rules: integers and floats from a
// number or from the leading number of a text (0 otherwise); a text only from a JSON
// text; null and wrong shapes read as missing, never a crash.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

class Json
{
public:
    // A body whose top level is an object or an array; nothing otherwise.
    static std::optional<QJsonDocument> decode(const QByteArray &body);
    static QString compact(const QJsonDocument &doc); // for log lines

    // A missing key, null, or a value that is not a text gives a null QString.
    static QString text(const QJsonObject &o, const QString &key);
    static bool hasText(const QJsonObject &o, const QString &key);
    // 64-bit integerValue / 32-bit intValue / floatValue / doubleValue of the value.
    static qint64 integerValue(const QJsonObject &o, const QString &key);
    static int intValue(const QJsonObject &o, const QString &key);
    static float floatValue(const QJsonObject &o, const QString &key);
    static double doubleValue(const QJsonObject &o, const QString &key);
    static qint64 integerValue(const QJsonValue &v);
    static int intValue(const QJsonValue &v);
    static double doubleValue(const QJsonValue &v);
    // A value read as either an integer or a text, as the server's "result" is:
    // integerValue(value) == expected, so a missing key counts as 0.
    static bool equalsIntOrText(const QJsonObject &o, const QString &key, int expected);
    static QJsonArray array(const QJsonObject &o, const QString &key);   // empty when not an array
    static QJsonObject object(const QJsonObject &o, const QString &key); // empty when not an object

    // The only way a server float becomes an integer: NaN gives 0, infinities and
    // out-of-range values the nearest bound.
    static qint64 toInt64(double v);
    static int toInt32(double v);

    // The leading number of a text, as the phone's text scanners read it.
    static qint64 leadingInteger(const QString &s);
    static double leadingDouble(const QString &s);
};
