/*
 * Maps fault modes to and from their names through one table, and rewrites a normal JSON answer
 * into the spoiled forms of the WrongShape, WrongTypes and HugeValues modes. The rewriting is
 * recursive: mapObject and mapArray rebuild containers and pass every leaf to mapValue, which
 * changes it by mode. Other modes come back from transform unchanged.
 */
#include "FaultModes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

struct NameOf
{
    FaultMode mode;
    const char *name;
};

// The only list of names: names() returns them in this order, and name() and fromName() scan it
// linearly, falling back to "none" and None for anything absent.
const NameOf kNames[] = {
    {FaultMode::None, "none"},
    {FaultMode::Slow, "slow"},
    {FaultMode::NoBody, "no-body"},
    {FaultMode::Dropped, "dropped"},
    {FaultMode::NotJson, "not-json"},
    {FaultMode::JsonScalar, "json-scalar"},
    {FaultMode::WrongShape, "wrong-shape"},
    {FaultMode::WrongTypes, "wrong-types"},
    {FaultMode::Http500, "http-500"},
    {FaultMode::HugeValues, "huge-values"},
    {FaultMode::HugeBody, "huge-body"},
    {FaultMode::EndlessBody, "endless-body"},
    {FaultMode::Custom, "custom"},
};

// Accepts only an optional minus, digits and an optional dot with digits after it, so "12" and
// "-3.50" qualify while "1e3", "+4", ".5" and "" do not; *out is written only on success.
bool readsAsNumber(const QString &s, double *out)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!re.match(s).hasMatch())
        return false;
    *out = s.toDouble();
    return true;
}

QJsonValue mapValue(FaultMode m, const QJsonValue &v);

QJsonObject mapObject(FaultMode m, const QJsonObject &o)
{
    QJsonObject out;
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), mapValue(m, it.value()));
    return out;
}

QJsonArray mapArray(FaultMode m, const QJsonArray &a)
{
    QJsonArray out;
    for (const QJsonValue &v : a)
        out.append(mapValue(m, v));
    return out;
}

QJsonValue mapValue(FaultMode m, const QJsonValue &v)
{
    if (v.isObject())
        return mapObject(m, v.toObject());
    if (v.isArray())
        return mapArray(m, v.toArray());
    double n = 0;
    if (m == FaultMode::WrongTypes) {
        if (v.isString())
            return readsAsNumber(v.toString(), &n) ? QJsonValue(n) : QJsonValue(QJsonValue::Null);
        if (v.isDouble())
            return true;
        return v;
    }
    // HugeValues
    if (v.isDouble())
        return 1e30;
    if (v.isString()) {
        if (readsAsNumber(v.toString(), &n))
            return QStringLiteral("99999999999");
        // An empty text is seeded with one three-byte character, because doubling an empty string
        // never grows it and the loop would not end. Doubling stops at the first length of at
        // least 4096 UTF-8 bytes: a three-byte text goes 3, 6, ... 3072, then 6144.
        QString s = v.toString().isEmpty() ? QStringLiteral("长") : v.toString();
        while (s.toUtf8().size() < 4096)
            s += s;
        return s;
    }
    return v;
}

} // namespace

QString FaultModes::name(FaultMode m)
{
    for (const NameOf &n : kNames)
        if (n.mode == m)
            return QString::fromLatin1(n.name);
    return QStringLiteral("none");
}

QStringList FaultModes::names()
{
    QStringList out;
    for (const NameOf &n : kNames)
        out.append(QString::fromLatin1(n.name));
    return out;
}

FaultMode FaultModes::fromName(const QString &name)
{
    for (const NameOf &n : kNames)
        if (name == QLatin1String(n.name))
            return n.mode;
    return FaultMode::None;
}

QJsonDocument FaultModes::transform(FaultMode m, const QJsonDocument &normal)
{
    switch (m) {
    // Swaps only the top-level kind; the normal answer's contents are dropped.
    case FaultMode::WrongShape:
        if (normal.isArray())
            return QJsonDocument(QJsonObject{{QStringLiteral("result"), 0}});
        return QJsonDocument(QJsonArray());
    case FaultMode::WrongTypes:
    case FaultMode::HugeValues:
        if (normal.isArray())
            return QJsonDocument(mapArray(m, normal.array()));
        return QJsonDocument(mapObject(m, normal.object()));
    default: return normal;
    }
}
