// Reading decoded replies, one reader for each shape a screen reads. A server may send
// any value as a JSON number or as a text, so every reader takes both: integers and
// floats from a number or from the leading number of a text (0 otherwise), texts and
// identifiers from a text or from a number; null and wrong shapes read as missing,
// never a crash.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

class Json
{
public:
    // A body whose top level is an object or an array; nothing otherwise.
    static std::optional<QJsonDocument> decode(const QByteArray &body);
    static QString compact(const QJsonDocument &doc); // for log lines

    // For log lines: the reply in compact JSON, or "(null)" when there was none. A long
    // reply is written up to a few KiB and ends "… (+N bytes)"; the rest is not formatted.
    static QString describe(const std::optional<QJsonDocument> &reply);

    // A text as sent; a number as its decimal text: a whole number of 64 bits in plain
    // digits (2 and 2.0 both read "2"), any other in its shortest exact form ("4.5",
    // "1e+20"). A missing key, null, true, false, a list or an object gives a null
    // QString.
    static QString text(const QJsonObject &o, const QString &key);
    static QString text(const QJsonValue &v);
    // Whether text() finds a text there (a text or a number).
    static bool hasText(const QJsonObject &o, const QString &key);
    // A value the phone keeps to send back or to match (order, client and driver numbers,
    // tokens, codes): a text as sent; a number only when it is whole and at most 2^53 in
    // magnitude, where a double holds every integer exactly, in plain digits. Any other
    // number (20001.7, 1e20) was rounded somewhere or is no identifier: it reads as
    // missing, like null and the other shapes, rather than as an id the server never sent.
    static QString identifier(const QJsonObject &o, const QString &key);
    static QString identifier(const QJsonValue &v);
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
    // The object entries of a list in their order; an entry that is no object carries
    // nothing and is skipped; a value that is no list (or no reply) gives none.
    static QList<QJsonObject> objects(const QJsonValue &v);
    static QList<QJsonObject> objects(const std::optional<QJsonDocument> &reply);

    // The only way a server float becomes an integer: NaN gives 0, infinities and
    // out-of-range values the nearest bound.
    static qint64 toInt64(double v);
    static int toInt32(double v);

    // The leading number of a text, as the phone's text scanners read it.
    static qint64 leadingInteger(const QString &s);
    static double leadingDouble(const QString &s);
};
