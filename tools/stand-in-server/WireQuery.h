// A query string read the way the order server reads it: pairs split on '&', each
// split at its first '=', the value percent-decoded as UTF-8. A '+' stays a '+'
// (the client escapes a blank as %20), except on the place-search routes, whose
// callers may use form encoding.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class WireQuery
{
public:
    // nullopt when an escape is malformed ("%G1", a lone '%' at the end).
    static std::optional<WireQuery> parse(const QByteArray &raw, bool plusIsBlank = false);
    static std::optional<QByteArray> percentDecode(const QByteArray &in, bool plusIsBlank);

    QStringList keys() const;
    bool has(const QString &key) const;
    // The first value under key; a null QString when the key is absent.
    QString value(const QString &key) const;
    const QList<QPair<QString, QString>> &pairs() const { return m_pairs; }

private:
    QList<QPair<QString, QString>> m_pairs;
};
