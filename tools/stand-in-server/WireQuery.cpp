/*
 * Splits a URL query string into decoded key/value pairs kept in wire order, including duplicates.
 * `percentDecode` turns each raw key and value into bytes, and any malformed escape makes `parse`
 * fail as a whole. Lookups return the first pair with a matching key.
 */
#include "WireQuery.h"

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A '%' needs two hex digits after it: "%4" at the end or "%zz" gives nullopt. Decoding is one
// pass, so "%2B" stays a '+' even when '+' means a blank.
std::optional<QByteArray> WireQuery::percentDecode(const QByteArray &in, bool plusIsBlank)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '%') {
            if (i + 2 >= in.size())
                return std::nullopt;
            const int hi = hexDigit(in.at(i + 1));
            const int lo = hexDigit(in.at(i + 2));
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.append(char(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    return out;
}

std::optional<WireQuery> WireQuery::parse(const QByteArray &raw, bool plusIsBlank)
{
    WireQuery q;
    if (raw.isEmpty())
        return q;
    // Empty pieces such as the middle of "a=1&&b=2" are skipped. A piece without '=' becomes a key
    // with an empty value.
    for (const QByteArray &piece : raw.split('&')) {
        if (piece.isEmpty())
            continue;
        const qsizetype eq = piece.indexOf('=');
        const QByteArray rawKey = eq < 0 ? piece : piece.left(eq);
        const QByteArray rawValue = eq < 0 ? QByteArray() : piece.mid(eq + 1);
        const auto key = percentDecode(rawKey, plusIsBlank);
        const auto value = percentDecode(rawValue, plusIsBlank);
        if (!key || !value)
            return std::nullopt;
        // Bytes that are not valid UTF-8 are not rejected here; they go to the string conversion
        // as they are.
        q.m_pairs.append({QString::fromUtf8(*key), QString::fromUtf8(*value)});
    }
    return q;
}

QStringList WireQuery::keys() const
{
    QStringList out;
    for (const auto &p : m_pairs)
        out.append(p.first);
    return out;
}

bool WireQuery::has(const QString &key) const
{
    for (const auto &p : m_pairs)
        if (p.first == key)
            return true;
    return false;
}

QString WireQuery::value(const QString &key) const
{
    for (const auto &p : m_pairs)
        if (p.first == key)
            return p.second.isNull() ? QStringLiteral("") : p.second;
    return QString();
}
