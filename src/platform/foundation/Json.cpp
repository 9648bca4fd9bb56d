#include "platform/foundation/Json.h"

#include "platform/foundation/SystemLog.h"

#include <QCborValue>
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

// ---- A reply for the log

// A reply's log text is its compact JSON, but only as much of it as a log line shows:
// the text stops at the budget, the values past it are only measured, and the rest of a
// long value is never escaped. Measuring stops too after a bounded number of values, so
// a reply of millions of tiny values costs no more than one that is cut early.
class Description
{
public:
    static constexpr qsizetype kBudget = SystemLog::MaxLineLength - 512; // room for the line's own words
    static constexpr qint64 kMeasuredValues = 1 << 16;

    void document(const QJsonDocument &doc)
    {
        if (doc.isObject())
            object(doc.object());
        else if (doc.isArray())
            array(doc.array());
    }

    QString text() const { return m_cut ? m_out + SystemLog::cutMarker(m_leftOut, m_stopped) : m_out; }

private:
    void value(const QJsonValue &v)
    {
        if (m_cut && ++m_measured > kMeasuredValues)
            m_stopped = true;
        if (m_stopped)
            return;
        switch (v.type()) {
        case QJsonValue::Object: object(v.toObject()); break;
        case QJsonValue::Array: array(v.toArray()); break;
        case QJsonValue::String: string(v.toString()); break;
        case QJsonValue::Bool: put(v.toBool() ? u"true" : u"false"); break;
        case QJsonValue::Double: put(number(v)); break;
        default: put(u"null"); break;
        }
    }

    void object(const QJsonObject &o)
    {
        put(u"{");
        for (auto it = o.constBegin(); it != o.constEnd() && !m_stopped; ++it) {
            if (it != o.constBegin())
                put(u",");
            string(it.key());
            put(u":");
            value(it.value());
        }
        put(u"}");
    }

    void array(const QJsonArray &a)
    {
        put(u"[");
        for (qsizetype i = 0; i < a.size() && !m_stopped; ++i) {
            if (i > 0)
                put(u",");
            value(a.at(i));
        }
        put(u"]");
    }

    // As the JSON writer puts it: whole numbers in their digits, others in their
    // shortest exact form, what JSON cannot carry as null.
    static QString number(const QJsonValue &v)
    {
        const QCborValue c = QCborValue::fromJsonValue(v);
        if (c.isInteger())
            return QString::number(c.toInteger());
        const double d = v.toDouble();
        return std::isfinite(d) ? QString::number(d, 'g', QLocale::FloatingPointShortest) : QStringLiteral("null");
    }

    // A piece that is shown whole or not at all.
    void put(QStringView piece)
    {
        if (!m_cut && m_out.size() + piece.size() <= kBudget) {
            m_out += piece;
            return;
        }
        m_cut = true;
        m_leftOut += SystemLog::utf8Length(piece);
    }

    // A text, shown up to the budget; where it is cut, it is closed so that the mask
    // reads the shown part as the whole value (a secret is masked, the marker stays).
    void string(const QString &s)
    {
        if (m_cut || m_out.size() + 2 > kBudget) {
            m_cut = true;
            m_leftOut += escapedLength(s) + 2;
            return;
        }
        m_out += u'"';
        const qsizetype start = m_out.size();
        qsizetype i = 0;
        while (i < s.size()) {
            const qsizetype next = i + (isPair(s, i) ? 2 : 1);
            const QString piece = escaped(QStringView(s).mid(i, next - i));
            if (m_out.size() + piece.size() + 1 > kBudget)
                break;
            m_out += piece;
            i = next;
        }
        if (i < s.size()) {
            // Cut where no phone number or secret shows its first part.
            const qsizetype cut = SystemLog::safeCut(s, i);
            if (cut < i) {
                m_out.truncate(start);
                for (qsizetype k = 0; k < cut; k += isPair(s, k) ? 2 : 1)
                    m_out += escaped(QStringView(s).mid(k, isPair(s, k) ? 2 : 1));
            }
            m_cut = true;
            m_leftOut += escapedLength(QStringView(s).mid(cut)) + 1;
        }
        m_out += u'"';
    }

    static bool isPair(QStringView s, qsizetype i)
    {
        return s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
    }

    // One character (or surrogate pair) escaped as the JSON writer escapes it.
    static QString escaped(QStringView c)
    {
        const char16_t u = c.at(0).unicode();
        switch (u) {
        case u'"': return QStringLiteral("\\\"");
        case u'\\': return QStringLiteral("\\\\");
        case u'\b': return QStringLiteral("\\b");
        case u'\f': return QStringLiteral("\\f");
        case u'\n': return QStringLiteral("\\n");
        case u'\r': return QStringLiteral("\\r");
        case u'\t': return QStringLiteral("\\t");
        default: break;
        }
        if (u < 0x20 || (c.size() == 1 && QChar::isSurrogate(u)))
            return QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        return c.toString();
    }

    // The UTF-8 length of a text as the JSON writer escapes it, without its quotes.
    static qint64 escapedLength(QStringView s)
    {
        qint64 bytes = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t u = s.at(i).unicode();
            if (u == u'"' || u == u'\\' || u == u'\b' || u == u'\f' || u == u'\n' || u == u'\r' || u == u'\t') {
                bytes += 2;
            } else if (u < 0x20) {
                bytes += 6;
            } else if (u < 0x80) {
                bytes += 1;
            } else if (u < 0x800) {
                bytes += 2;
            } else if (isPair(s, i)) {
                bytes += 4;
                ++i;
            } else {
                bytes += QChar::isSurrogate(u) ? 6 : 3;
            }
        }
        return bytes;
    }

    QString m_out;
    bool m_cut = false;     // the budget is spent: values are measured, not written
    bool m_stopped = false; // the measuring too
    qint64 m_leftOut = 0;   // UTF-8 bytes measured past the cut
    qint64 m_measured = 0;
};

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
    if (!reply)
        return QStringLiteral("(null)");
    Description d;
    d.document(*reply);
    return d.text();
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
