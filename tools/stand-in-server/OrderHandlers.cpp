// Orders: booking, the status poll, cancelling, the current and past lists, the
// detail and the evaluation.
#include "Gazetteer.h"
#include "OrderServerState.h"
#include "ReplyFormat.h"

#include <QJsonArray>

using namespace reply;

// Books one order for the one-key form, with the driver it names, or driverCount orders (1 to 3)
// for the order form, each a copy of one base order with its own id. Answers result 0 for a
// clientID not the customer's, a count out of range or an unknown driver, and result 2 when
// today's orders plus the new ones would pass the daily limit.
QJsonDocument OrderServerState::onSubmitOrder(const Request &r)
{
    const Customer *c = r.customer;
    if (r.value("clientID") != c->clientID)
        return result(0);
    const bool oneKey = r.form.form == QLatin1String("oneKey");
    const int count = oneKey ? 1 : r.value("driverCount").toInt();
    if (count < 1 || count > 3)
        return result(0);
    if (oneKey && !driver(r.value("driverBh")))
        return result(0);
    // Counts the customer's orders created on today's wall-clock date in any phase, cancelled ones
    // included: with a limit of 5 and 4 already today, a request for two is refused.
    const QDate today = wallAt(r.now).date();
    int todays = 0;
    for (const Order &o : m_orders)
        if (o.tel == c->tel && o.created.date() == today)
            ++todays;
    if (todays + count > m_settings.dailyOrderLimit)
        return result(2);
    Order base;
    base.tel = c->tel;
    base.oneKey = oneKey;
    base.requestedBh = oneKey ? r.value("driverBh") : QString();
    base.lat = r.value("lat").toDouble();
    base.lon = r.value("lon").toDouble();
    base.startAddress = r.value("startAddress");
    // An empty or "(null)" start address is replaced by the gazetteer's address for the position,
    // or by an empty string when the position is over 100 km from the city.
    if (base.startAddress.isEmpty() || base.startAddress == QLatin1String("(null)")) {
        const QString here = Gazetteer::formattedAddress(base.lat, base.lon);
        base.startAddress = here.isNull() ? QStringLiteral("") : here;
    }
    // Minutes ahead are clamped to 0..1440; a one-key order starts now.
    base.minutesAhead = oneKey ? 0 : qBound(0, r.value("yuYueTime").toInt(), 24 * 60);
    base.created = wallAt(r.now);
    base.phaseSinceMs = r.now;
    QJsonArray ids;
    for (int i = 0; i < count; ++i) {
        Order o = base;
        o.id = nextOrderID();
        ids.append(o.id);
        m_orders.append(o);
        log(QStringLiteral("order %1 created for %2%3")
                .arg(o.id, c->tel, oneKey ? QStringLiteral(" with driver ") + o.requestedBh : QString()));
    }
    // Only the one-key form answers with the new ids, as an array; the order form answers result 1
    // alone.
    if (oneKey)
        return QJsonDocument(QJsonObject{{QStringLiteral("result"), vint(1)}, {QStringLiteral("orderID"), ids}});
    return result(1);
}

QJsonDocument OrderServerState::onOrdersStatus(const Request &r)
{
    QStringList statuses;
    // One status per asked id, in the asked order, joined by commas: 0 for an unknown id, another
    // customer's order or one still dispatching, 2 for refused or cancelled, 1 for any other
    // phase. Example: "a,b" with a taken and b cancelled gives "1,2".
    for (const QString &id : splitIDs(r.value("orderIDs"))) {
        QString s = QStringLiteral("0");
        if (const Order *o = order(id); o && o->tel == r.customer->tel) {
            if (o->phase == OrderPhase::Refused || o->phase == OrderPhase::Cancelled)
                s = QStringLiteral("2");
            else if (o->phase != OrderPhase::Dispatching)
                s = QStringLiteral("1");
        }
        statuses.append(s);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), vint(1)},
                                     {QStringLiteral("orderIDsStatus"), statuses.join(QLatin1Char(','))}});
}

QJsonDocument OrderServerState::onCancelOrders(const Request &r)
{
    QStringList statuses;
    for (const QString &id : splitIDs(r.value("orderIDs"))) {
        QString s = QStringLiteral("0");
        if (Order *o = order(id); o && o->tel == r.customer->tel) {
            // Only orders still dispatching or refused are cancelled; a taken or later order stays
            // as it is and reports 1, an already cancelled one reports 2 again.
            if (o->phase == OrderPhase::Dispatching || o->phase == OrderPhase::Refused) {
                o->phase = OrderPhase::Cancelled;
                o->phaseSinceMs = r.now;
                // closedMs is the key the past-order list is sorted on.
                o->closedMs = r.now;
                log(QStringLiteral("order %1 cancelled").arg(o->id));
            }
            s = o->phase == OrderPhase::Cancelled ? QStringLiteral("2") : QStringLiteral("1");
        }
        statuses.append(s);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), vint(2)},
                                     {QStringLiteral("orderIDsStatus"), statuses.join(QLatin1Char(','))}});
}

QJsonDocument OrderServerState::onHideOrder(const Request &r)
{
    Order *o = order(r.value("orderID"));
    // Unknown ids, other customers' orders and orders orderIsCurrent() counts as current all
    // answer 0.
    if (!o || o->tel != r.customer->tel || orderIsCurrent(*o))
        return result(0);
    o->hidden = true;
    return result(1);
}

// Taken orders first, then those still dispatching, newest first within each.
QJsonDocument OrderServerState::onCurrentOrders(const Request &r)
{
    QJsonArray accepted, dispatching;
    // Walking backwards gives newest first, since created orders are appended at the end.
    for (auto it = m_orders.crbegin(); it != m_orders.crend(); ++it) {
        if (it->tel != r.customer->tel || !orderIsCurrent(*it))
            continue;
        const bool taken =
            it->phase == OrderPhase::Taken || it->phase == OrderPhase::Arrived || it->phase == OrderPhase::InService;
        (taken ? accepted : dispatching).append(orderRow(*it));
    }
    for (const QJsonValue &v : dispatching)
        accepted.append(v);
    return QJsonDocument(accepted);
}

QJsonDocument OrderServerState::onCurrentOrderCount(const Request &r)
{
    qint64 n = 0;
    for (const Order &o : m_orders)
        if (o.tel == r.customer->tel && orderIsCurrent(o))
            ++n;
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), vint(1)}, {QStringLiteral("count"), vint(n)}});
}

QJsonDocument OrderServerState::onPastOrders(const Request &r)
{
    QList<const Order *> past;
    for (const Order &o : m_orders)
        if (o.tel == r.customer->tel && !orderIsCurrent(o) && !o.hidden)
            past.append(&o);
    // Latest closedMs first; orders closed at the same moment keep their m_orders order.
    std::stable_sort(past.begin(), past.end(),
                     [](const Order *a, const Order *b) { return a->closedMs > b->closedMs; });
    const int page = qMax(1, r.value("page").toInt());
    QJsonArray list;
    for (int i = (page - 1) * kPageSize; i < past.size() && i < page * kPageSize; ++i) {
        const Order &o = *past.at(i);
        QJsonObject row{{QStringLiteral("orderID"), o.id},
                        {QStringLiteral("startAddress"), o.startAddress},
                        {QStringLiteral("daijiaTime"), o.begun().toString(kTimeFormat)},
                        {QStringLiteral("driverStatus"),
                         o.phase == OrderPhase::Finished ? QStringLiteral("2") : QStringLiteral("0")}};
        // Orders whose driverBh finds no driver lack the driver fields altogether.
        if (const Driver *d = driver(o.driverBh)) {
            row.insert(QStringLiteral("driverName"), d->name);
            row.insert(QStringLiteral("driverPhotoUrl"), d->photoPath);
        }
        list.append(row);
    }
    return QJsonDocument(list);
}

QJsonDocument OrderServerState::onOrderInfo(const Request &r)
{
    const Order *found = order(r.value("orderID"));
    // Unlike the other handlers, failure here answers result as the text "0".
    if (!found || found->tel != r.customer->tel)
        return textResult("0");
    const Order &o = *found;
    const Driver *d = driver(o.driverBh);
    const QString none = QStringLiteral("");
    // Absent values go out as empty strings and the price as "0.00", so every key is present in
    // each answer.
    return QJsonDocument(QJsonObject{
        {QStringLiteral("result"), QStringLiteral("1")},
        {QStringLiteral("orderID"), o.id},
        {QStringLiteral("startAddress"), o.startAddress},
        {QStringLiteral("endAddress"), o.endAddress},
        {QStringLiteral("daijiaTime"), o.begun().toString(kTimeFormat)},
        {QStringLiteral("endTime"), o.phase == OrderPhase::Finished ? wallAt(o.closedMs).toString(kTimeFormat) : none},
        {QStringLiteral("driverName"), d ? d->name : none},
        {QStringLiteral("agentName"), QStringLiteral("Verolt代驾服务有限公司")},
        {QStringLiteral("totalPrice"), o.totalPrice.isNull() ? QStringLiteral("0.00") : o.totalPrice},
        {QStringLiteral("evaluation"), o.evaluation.isNull() ? none : o.evaluation},
        {QStringLiteral("evaluationtime"), o.evaluationTime.isNull() ? none : o.evaluationTime},
    });
}

QJsonDocument OrderServerState::onEvaluate(const Request &r)
{
    Order *o = order(r.value("orderID"));
    // An order is evaluated at most once: only the caller's finished orders with no evaluation
    // time yet; any other answers 0.
    if (!o || o->tel != r.customer->tel || o->phase != OrderPhase::Finished || !o->evaluationTime.isEmpty())
        return result(0);
    o->evaluation = r.value("content");
    o->evaluationTime = wallAt(r.now).toString(kTimeFormat);
    // Prepended so the driver's list runs newest first; the score is clamped to 0..10.
    if (Driver *d = driver(o->driverBh))
        d->evaluations.prepend({qBound(0, r.value("score").toInt(), 10), r.customer->tel,
                                wallAt(r.now).toString(kDateFormat), o->evaluation});
    log(QStringLiteral("order %1 evaluated").arg(o->id));
    return result(1);
}

// Invents count finished orders (capped at MaxPastOrders) for the customer of tel, all older than
// the orders they already have, and returns how many were added.
int OrderServerState::addPastOrders(const QString &tel, int count)
{
    QMutexLocker lock(&m_mutex);
    count = qBound(0, count, MaxPastOrders);
    if (count == 0)
        return 0;
    Customer &c = customerFor(tel);
    const QList<GazetteerEntry> &places = Gazetteer::entries();
    constexpr int kHaunts = 5;
    QList<const GazetteerEntry *> haunts;
    // Five random places, possibly repeated, become the customer's usual start points;
    // populateAround() runs for each before any drivers near them are collected.
    for (int i = 0; i < kHaunts; ++i) {
        haunts.append(&places.at(int(m_rng() % places.size())));
        populateAround(haunts.last()->lat, haunts.last()->lon);
    }
    // The drivers within 2 km of each place, once the roster around them is made.
    QList<QList<const Driver *>> nearHaunt(kHaunts);
    for (int h = 0; h < kHaunts; ++h)
        for (const Driver &d : m_drivers)
            if (Gazetteer::distanceMetres(haunts.at(h)->lat, haunts.at(h)->lon, d.lat, d.lon) <= 2000)
                nearHaunt[h].append(&d);
    // The history ends before the earliest phase or close time among the customer's existing
    // orders, or before now when there are none.
    qint64 before = nowMs();
    for (const Order &o : m_orders)
        if (o.tel == c.tel)
            before = qMin(before, qMin(o.phaseSinceMs, o.closedMs));
    // About one drive every nine hours, the newest an hour before what is there.
    constexpr qint64 kHour = 3600 * 1000;
    QList<Order> history;
    for (int i = 0; i < count; ++i) {
        const int haunt = int(m_rng() % kHaunts);
        const GazetteerEntry &from = *haunts.at(haunt);
        const QList<const Driver *> &near = nearHaunt.at(haunt);
        const GazetteerEntry &to = places.at(int(m_rng() % places.size()));
        // Order i closes (count − i) × 9 hours before that point, less a random part of an hour:
        // with count 3 the orders close about 27, 18 and 9 hours earlier, oldest first.
        const qint64 closed = before - qint64(count - i) * 9 * kHour - qint64(m_rng() % kHour);
        Order o;
        o.id = nextOrderID();
        o.tel = c.tel;
        o.lat = from.lat;
        o.lon = from.lon;
        o.startAddress = Gazetteer::formattedAddress(from.lat, from.lon);
        o.endAddress = Gazetteer::formattedAddress(to.lat, to.lon);
        // A start place with no driver within 2 km leaves the order without a driverBh.
        o.driverBh = near.isEmpty() ? QString() : near.at(int(m_rng() % near.size()))->bh;
        o.phase = OrderPhase::Finished;
        o.phaseSinceMs = o.closedMs = closed;
        o.created = wallAt(closed - kHour);
        o.serviceTime = wallAt(closed - 40 * 60 * 1000);
        // 3900 plus 100 times 0..59, so 3900 to 9800 in steps of 100, before money() formats it.
        o.totalPrice = money(3900 + 100 * qint64(m_rng() % 60));
        history.append(o);
    }
    // The invented orders are older than all existing ones, so placing them in front keeps
    // m_orders oldest first.
    m_orders = history + m_orders; // oldest first
    log(QStringLiteral("%1 past orders added for %2").arg(count).arg(c.tel));
    return count;
}
