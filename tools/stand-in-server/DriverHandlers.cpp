// Drivers: who is near, what customers said of one, and where a customer's own
// driver is now.
#include "Gazetteer.h"
#include "OrderServerState.h"

#include <QJsonArray>

QJsonDocument OrderServerState::onDriverLocation(const Request &r)
{
    if (r.form.form == QLatin1String("oneDriver")) {
        const Driver *d = driver(r.value("driverBh"));
        if (!d)
            return result(0);
        QJsonObject o = driverRow(*d, d->lat, d->lon);
        o.insert(QStringLiteral("result"), vint(1));
        return QJsonDocument(o);
    }
    const double lat = r.value("lat").toDouble();
    const double lon = r.value("lon").toDouble();
    const int qty = r.value("qty").toInt();
    populateAround(lat, lon);
    QList<QPair<double, const Driver *>> near;
    for (const Driver &d : m_drivers) {
        const double m = Gazetteer::distanceMetres(lat, lon, d.lat, d.lon);
        if (m <= 2000)
            near.append({m, &d});
    }
    std::sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QJsonArray list;
    for (int i = 0; i < near.size() && i < qty; ++i)
        list.append(driverRow(*near.at(i).second, lat, lon));
    return QJsonDocument(list);
}

QJsonDocument OrderServerState::onDriverEvaluations(const Request &r)
{
    QJsonArray list;
    const Driver *d = driver(r.value("driverBh"));
    if (d && r.value("page").toInt() <= 1) {
        for (const Evaluation &e : d->evaluations)
            list.append(QJsonObject{{QStringLiteral("commentNum"), vint(e.score)},
                                    {QStringLiteral("clientTel"), e.tel},
                                    {QStringLiteral("commentDate"), e.date},
                                    {QStringLiteral("commentContent"), e.content}});
    }
    return QJsonDocument(list);
}

// Only a driver who has taken one of the customer's current orders has a position to
// give; an order still waiting for its driver has none, whatever driverBh asks.
QJsonDocument OrderServerState::onDriverPosition(const Request &r)
{
    const QString bh = r.value("driverBh");
    const Driver *d = driver(bh);
    if (!d)
        return result(0);
    for (const Order &o : m_orders) {
        if (o.tel != r.customer->tel || o.driverBh != bh || !orderIsCurrent(o))
            continue;
        double lat = d->lat, lon = d->lon;
        if (o.phase == OrderPhase::Taken && m_settings.life.arriveMs > 0) {
            // On the way: part of the road from where it was to the customer.
            const double f = qBound(0.0, double(r.now - o.phaseSinceMs) / double(m_settings.life.arriveMs), 1.0);
            lat = o.driverFromLat + (o.lat - o.driverFromLat) * f;
            lon = o.driverFromLon + (o.lon - o.driverFromLon) * f;
        }
        return QJsonDocument(
            QJsonObject{{QStringLiteral("lat"), vfloat(lat, 6)}, {QStringLiteral("lon"), vfloat(lon, 6)}});
    }
    return result(0);
}
