#include "platform/foundation/Json.h"

#include <QJsonParseError>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

bool isBlank(QChar c)
{
    return c.isSpace();
}

// A JSON number that is a whole qint64 (also 1.0), or nothing.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    // toInteger() hands back its default for anything that is not a whole number in
    // range, so two different defaults tell a real value from the fallback.
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    if (a == b)
        return a;
    return std::nullopt;
}

// 2^53: every whole number of at most this magnitude is exact in a double, so no
// parser on the way can have rounded it.
constexpr qint64 kExactWhole = qint64(1) << 53;

// The plain decimal digits of a whole number that is exact, or nothing.
std::optional<QString> exactWholeText(const QJsonValue &v)
{
    const std::optional<qint64> whole = wholeNumber(v);
    if (!whole || *whole > kExactWhole || *whole < -kExactWhole)
        return std::nullopt;
    return QString::number(*whole);
}

// A JSON text as it was sent; a null QString for any other value.
QString sentText(const QJsonValue &v)
{
    if (!v.isString())
        return QString();
    QString s = v.toString();
    if (s.isNull())
        s = QStringLiteral(""); // a present empty text is not an absent one
    return s;
}

} // namespace

std::optional<QJsonDocument> Json::decode(const QByteArray &body)
{
    // The phone's decoder takes a body that starts with a UTF-8 byte-order mark.
    const QByteArray text = body.startsWith("\xEF\xBB\xBF") ? body.mid(3) : body;
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (!doc.isObject() && !doc.isArray())
        return std::nullopt;
    return doc;
}

QString Json::compact(const QJsonDocument &doc)
{
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

QString Json::describe(const std::optional<QJsonDocument> &reply)
{
    return reply ? compact(*reply) : QStringLiteral("(null)");
}

QString Json::text(const QJsonObject &o, const QString &key)
{
    return text(o.value(key));
}

QString Json::text(const QJsonValue &v)
{
    if (v.isDouble()) {
        if (const std::optional<qint64> whole = wholeNumber(v))
            return QString::number(*whole);
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return sentText(v);
}

bool Json::hasText(const QJsonObject &o, const QString &key)
{
    return !text(o, key).isNull();
}

QString Json::identifier(const QJsonObject &o, const QString &key)
{
    return identifier(o.value(key));
}

QString Json::identifier(const QJsonValue &v)
{
    if (v.isDouble())
        return exactWholeText(v).value_or(QString());
    return sentText(v);
}

qint64 Json::integerValue(const QJsonObject &o, const QString &key)
{
    return integerValue(o.value(key));
}

int Json::intValue(const QJsonObject &o, const QString &key)
{
    return intValue(o.value(key));
}

float Json::floatValue(const QJsonObject &o, const QString &key)
{
    const double d = doubleValue(o.value(key));
    // Narrowing a double beyond float's range is undefined; the phone gives infinity.
    if (d > double(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (d < -double(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return float(d);
}

double Json::doubleValue(const QJsonObject &o, const QString &key)
{
    return doubleValue(o.value(key));
}

qint64 Json::integerValue(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double:
        if (auto whole = wholeNumber(v))
            return *whole;
        return toInt64(v.toDouble());
    case QJsonValue::String: return leadingInteger(v.toString());
    case QJsonValue::Bool: return v.toBool() ? 1 : 0;
    default: return 0;
    }
}

int Json::intValue(const QJsonValue &v)
{
    if (v.type() == QJsonValue::Double && !wholeNumber(v))
        return toInt32(v.toDouble());
    const qint64 i = integerValue(v);
    if (i > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (i < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(i);
}

double Json::doubleValue(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double: return v.toDouble();
    case QJsonValue::String: return leadingDouble(v.toString());
    case QJsonValue::Bool: return v.toBool() ? 1.0 : 0.0;
    default: return 0.0;
    }
}

bool Json::equalsIntOrText(const QJsonObject &o, const QString &key, int expected)
{
    return integerValue(o.value(key)) == expected;
}

QJsonArray Json::array(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isArray() ? v.toArray() : QJsonArray();
}

QList<QJsonObject> Json::objects(const QJsonValue &v)
{
    QList<QJsonObject> out;
    for (const QJsonValue &entry : v.toArray()) {
        if (entry.isObject())
            out.append(entry.toObject());
    }
    return out;
}

QList<QJsonObject> Json::objects(const std::optional<QJsonDocument> &reply)
{
    if (!reply || !reply->isArray())
        return {};
    return objects(QJsonValue(reply->array()));
}

QJsonObject Json::object(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isObject() ? v.toObject() : QJsonObject();
}

qint64 Json::toInt64(double v)
{
    if (std::isnan(v))
        return 0;
    // 2^63 is exact as a double; anything at or beyond it cannot be cast.
    if (v >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (v < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

int Json::toInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483649.0)
        return std::numeric_limits<int>::min();
    return int(v);
}

qint64 Json::leadingInteger(const QString &s)
{
    int i = 0;
    const int n = int(s.size());
    while (i < n && isBlank(s.at(i)))
        ++i;
    bool negative = false;
    if (i < n && (s.at(i) == u'+' || s.at(i) == u'-')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    // Accumulate as a negative number so that the minimum fits; clamp on overflow.
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    qint64 acc = 0;
    bool overflow = false;
    for (; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        if (overflow)
            continue;
        if (acc < (min + digit) / 10) {
            overflow = true;
            continue;
        }
        acc = acc * 10 - digit;
    }
    if (overflow)
        return negative ? min : std::numeric_limits<qint64>::max();
    if (negative)
        return acc;
    return acc == min ? std::numeric_limits<qint64>::max() : -acc;
}

double Json::leadingDouble(const QString &s)
{
    int i = 0;
    const int n = int(s.size());
    while (i < n && isBlank(s.at(i)))
        ++i;
    QByteArray number;
    auto isDigit = [&](int k) { return k < n && s.at(k) >= u'0' && s.at(k) <= u'9'; };
    if (i < n && (s.at(i) == u'+' || s.at(i) == u'-'))
        number += char(s.at(i++).unicode());
    int digits = 0;
    while (isDigit(i)) {
        number += char(s.at(i++).unicode());
        ++digits;
    }
    if (i < n && s.at(i) == u'.') {
        number += '.';
        ++i;
        while (isDigit(i)) {
            number += char(s.at(i++).unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only when digits follow it ("3e" reads as 3).
    if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
        int k = i + 1;
        QByteArray exponent = "e";
        if (k < n && (s.at(k) == u'+' || s.at(k) == u'-'))
            exponent += char(s.at(k++).unicode());
        if (isDigit(k)) {
            while (isDigit(k))
                exponent += char(s.at(k++).unicode());
            number += exponent;
        }
    }
    bool ok = false;
    const double d = number.toDouble(&ok);
    if (ok || std::isinf(d))
        return d;
    // Out of range: Qt reports failure; the phone's scanner gives the bound.
    const bool negative = number.startsWith('-');
    const int e = number.indexOf('e');
    const bool tiny = e >= 0 && number.at(e + 1) == '-';
    if (tiny)
        return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}
