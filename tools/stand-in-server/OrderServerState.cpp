/*
 * Keeps the in-memory world that answers the client's .do requests: customers keyed by phone,
 * drivers generated per map cell from a seed, and orders that move through dispatch, arrival,
 * service and finish on a simulated clock that can be pushed forward. Many entry points lock
 * m_mutex and call catchUp first, so orders and feedback reflect the current simulated time before
 * anything is read or changed. answer() looks the operation up in a static route table, which
 * decides what caller identity is required and how a refusal looks, then calls the matching
 * handler. Numbers in replies go through vint and vfloat, which render them as JSON numbers or
 * strings according to the value style.
 */
#include "OrderServerState.h"

#include "Gazetteer.h"
#include "ReplyFormat.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtMath>

using namespace reply;

namespace {

constexpr double kCell = 0.01; // about a kilometre: drivers are made per cell

// Entries are picked by index from each cell's generator, so the moduli 20, 18 and 6 in
// populateAround must match these arrays' sizes.
const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "高", "罗"};
const char *const kGivenNames[] = {"建国", "志强", "伟",   "海涛", "军",   "勇",   "明",   "磊",   "强",
                                   "超",   "斌",   "俊杰", "文博", "晓东", "国华", "建平", "永刚", "德明"};
const char *const kComments[] = {"开车很稳，服务周到",     "准时到达，很专业", "态度很好",
                                 "路线熟悉，很快就到家了", "师傅很有耐心",     "车开得平稳，下次还找他"};

} // namespace

// m_rng starts from the configured seed, so codes, tokens and prices repeat for the same seed and
// the same order of calls.
OrderServerState::OrderServerState(const OrderServerSettings &settings) : m_settings(settings), m_rng(settings.seed)
{
    m_elapsed.start();
    m_startWall = QDateTime::currentDateTime();
}

void OrderServerState::setLogSink(std::function<void(const QString &)> sink)
{
    QMutexLocker lock(&m_mutex);
    m_log = std::move(sink);
}

void OrderServerState::log(const QString &line) const
{
    // Called from code that already holds m_mutex, and does nothing until a sink has been set.
    if (m_log)
        m_log(line);
}

qint64 OrderServerState::nowMs() const
{
    QMutexLocker lock(&m_mutex);
    // Simulated time is the real time since construction plus the offset accumulated by
    // advanceTime.
    return m_elapsed.elapsed() + m_offsetMs;
}

void OrderServerState::advanceTime(qint64 ms)
{
    QMutexLocker lock(&m_mutex);
    // A century at most: far past any order's life, and far from overflowing the clock.
    constexpr qint64 kMaxOffsetMs = 100LL * 366 * 24 * 3600 * 1000;
    // A negative ms counts as zero, so the clock never runs backwards, and the total offset is
    // capped at kMaxOffsetMs however many calls add to it.
    m_offsetMs = qMin(m_offsetMs + qBound<qint64>(0, ms, kMaxOffsetMs), kMaxOffsetMs);
    // Settles every order across the jump, each phase change dated at the moment it fell due.
    catchUp();
}

QDateTime OrderServerState::wallAt(qint64 ms) const
{
    // Turns a simulated millisecond count into wall time, so wallAt(0) is the wall time at
    // construction.
    return m_startWall.addMSecs(ms);
}

void OrderServerState::setLifeTimings(const OrderLifeTimings &t)
{
    QMutexLocker lock(&m_mutex);
    // Orders are settled under the old timings first, so phases that already elapsed are not
    // re-timed by the new values.
    catchUp();
    m_settings.life = t;
}

void OrderServerState::setDailyOrderLimit(int n)
{
    QMutexLocker lock(&m_mutex);
    m_settings.dailyOrderLimit = n;
}

void OrderServerState::setInvitationsOpen(bool open)
{
    QMutexLocker lock(&m_mutex);
    m_settings.invitationsOpen = open;
}

void OrderServerState::setValueStyle(ValueStyle s)
{
    QMutexLocker lock(&m_mutex);
    m_settings.valueStyle = s;
}

void OrderServerState::setVersion(int verCode, const QString &verName, const QString &number)
{
    QMutexLocker lock(&m_mutex);
    m_verCode = verCode;
    m_verName = verName;
    m_verNumber = number;
}

bool OrderServerState::nextAsText()
{
    // m_vary only counts in Alternate style, because of the short-circuit: the first value is a
    // number (0 % 2), the second a string, and so on, so the order of vint and vfloat calls
    // decides which fields become text.
    return m_settings.valueStyle == ValueStyle::Texts
           || (m_settings.valueStyle == ValueStyle::Alternate && (m_vary++ % 2) == 1);
}

QJsonValue OrderServerState::vint(qint64 v)
{
    return nextAsText() ? QJsonValue(QString::number(v)) : QJsonValue(double(v));
}

QJsonValue OrderServerState::vfloat(double v, int decimals)
{
    // For example v = 7.25 and decimals = 1 give scale 10 and round(72.5) / 10 = 7.3 as a number,
    // or "7.25" formatted to one decimal as text.
    const double scale = std::pow(10.0, decimals);
    return nextAsText() ? QJsonValue(QString::number(v, 'f', decimals)) : QJsonValue(std::round(v * scale) / scale);
}

QString OrderServerState::randomDigits(int n)
{
    // Digits come from m_rng, so each call advances the seeded sequence that tokens and prices
    // also use.
    std::uniform_int_distribution<int> digit(0, 9);
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + digit(m_rng));
    return s;
}

QString OrderServerState::randomToken()
{
    // 32 draws of 16 symbols give a 32-character lowercase hex token.
    static const char hex[] = "0123456789abcdef";
    std::uniform_int_distribution<int> d(0, 15);
    QString s;
    for (int i = 0; i < 32; ++i)
        s += QLatin1Char(hex[d(m_rng)]);
    return s;
}

// ---- customers -------------------------------------------------------------

OrderServerState::Customer &OrderServerState::customerFor(const QString &tel)
{
    // Any phone string, empty included, becomes a customer the first time it is seen.
    auto it = m_customers.find(tel);
    if (it != m_customers.end())
        return *it;
    Customer c;
    c.tel = tel;
    c.clientID = QStringLiteral("C%1").arg(m_nextClient++);
    // 32 symbols with I, O, 0 and 1 left out; the distribution's range 0..31 must stay matched to
    // this length.
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::uniform_int_distribution<int> d(0, 31);
    for (int i = 0; i < 6; ++i)
        c.inviteCode += QLatin1Char(letters[d(m_rng)]);
    c.created = wallAt(nowMs());
    // The returned reference points into m_customers, so it must not be held across an insertion
    // of another phone, which can rehash the table.
    it = m_customers.insert(tel, c);
    // Every new customer opens with a 5000-cent credit movement dated at the current simulated
    // time.
    addMovement(*it, QStringLiteral("新用户赠送"), 5000, nowMs());
    return *it;
}

OrderServerState::Customer *OrderServerState::authorised(const QString &tel, const QString &token)
{
    auto it = m_customers.find(tel);
    // An empty stored token never matches, so a customer who has not signed in cannot be
    // authorised.
    if (it == m_customers.end() || it->token.isEmpty() || it->token != token)
        return nullptr;
    return &*it;
}

OrderServerState::Customer *OrderServerState::byToken(const QString &token)
{
    if (token.isEmpty())
        return nullptr;
    // Linear scan; the first customer holding this token is returned.
    for (auto it = m_customers.begin(); it != m_customers.end(); ++it)
        if (it->token == token)
            return &*it;
    return nullptr;
}

void OrderServerState::addMovement(Customer &c, const QString &type, qint64 cents, qint64 at)
{
    // The balance column is c.cash() taken before this movement is appended, plus cents.
    c.movements.append({type, cents, wallAt(at), c.cash() + cents});
}

QString OrderServerState::smsCode(const QString &tel) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_customers.constFind(tel);
    // Gives a null string for an unknown phone or an unset code, without creating a customer.
    return it == m_customers.cend() || it->code.isEmpty() ? QString() : it->code;
}

OrderServerState::Session OrderServerState::signIn(const QString &tel)
{
    QMutexLocker lock(&m_mutex);
    Customer &c = customerFor(tel);
    // Each sign-in issues a fresh token, so the previous one stops matching in authorised and
    // byToken.
    c.token = randomToken();
    return {c.token, c.clientID};
}

QString OrderServerState::token(const QString &tel) const
{
    QMutexLocker lock(&m_mutex);
    // value() yields a default Customer for an unknown phone, so this and the two getters below
    // return empty text and insert nothing.
    return m_customers.value(tel).token;
}

void OrderServerState::setProfile(const QString &tel, const QString &name, const QString &sex)
{
    QMutexLocker lock(&m_mutex);
    // Creates the customer, with its opening credit, if the phone is new.
    Customer &c = customerFor(tel);
    c.name = name;
    c.sex = sex;
}

QString OrderServerState::paymentPassword(const QString &tel) const
{
    QMutexLocker lock(&m_mutex);
    return m_customers.value(tel).password;
}

QString OrderServerState::invitationCode(const QString &tel) const
{
    QMutexLocker lock(&m_mutex);
    return m_customers.value(tel).inviteCode;
}

bool OrderServerState::answerFeedback(const QString &tel, const QString &answer)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_customers.find(tel);
    if (it == m_customers.end())
        return false;
    // Answers only the first unanswered entry in list order; false when the phone is unknown or
    // nothing is waiting.
    for (Feedback &f : it->feedback) {
        if (f.response.isEmpty()) {
            f.response = answer;
            return true;
        }
    }
    return false;
}

QStringList OrderServerState::anonymousFeedback() const
{
    QMutexLocker lock(&m_mutex);
    QStringList contents;
    for (const Feedback &f : m_anonymousFeedback)
        contents.append(f.content);
    return contents;
}

// ---- drivers ---------------------------------------------------------------

OrderServerState::Driver *OrderServerState::driver(const QString &bh)
{
    for (Driver &d : m_drivers)
        if (d.bh == bh)
            return &d;
    return nullptr;
}

void OrderServerState::populateAround(double lat, double lon)
{
    // Non-finite or out-of-range coordinates add no drivers, which also keeps the cell indices
    // below small.
    if (!std::isfinite(lat) || !std::isfinite(lon) || qAbs(lat) > 90 || qAbs(lon) > 180)
        return;
    // For example lat 31.2345 gives floor(3123.45) = 3123, so cells 3122 to 3124 are filled.
    const qint64 ci = qint64(std::floor(lat / kCell));
    const qint64 cj = qint64(std::floor(lon / kCell));
    for (qint64 i = ci - 1; i <= ci + 1; ++i) {
        for (qint64 j = cj - 1; j <= cj + 1; ++j) {
            // Valid longitudes give |j| of at most 18001, far below 100000, so each (i, j) pair
            // gets its own key; i = 3, j = -5 gives 299995.
            const qint64 key = i * 100000 + j;
            // A cell is filled once; later visits add nothing.
            if (m_populatedCells.contains(key))
                continue;
            m_populatedCells.insert(key);
            // Each cell's drivers follow from the seed and the cell alone.
            std::mt19937 cell(m_settings.seed ^ quint32(i * 73856093) ^ quint32(j * 19349663));
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            // One to three drivers per cell. Every attribute below takes the next draw from cell
            // in a fixed order, so adding or reordering a draw changes every generated driver for
            // a given seed.
            const int count = 1 + int(cell() % 3);
            for (int n = 0; n < count; ++n) {
                Driver d;
                // The number follows the count of all drivers so far, so it depends on the order
                // in which cells were filled, unlike the attributes drawn from the cell.
                d.bh = QStringLiteral("D%1").arg(100 + int(m_drivers.size()));
                d.name = QString::fromUtf8(kSurnames[cell() % 20]) + QString::fromUtf8(kGivenNames[cell() % 18]);
                d.tel = QStringLiteral("139-%1-%2")
                            .arg(cell() % 10000, 4, 10, QLatin1Char('0'))
                            .arg(cell() % 10000, 4, 10, QLatin1Char('0'));
                d.photoPath = QStringLiteral("upload/%1.png").arg(d.bh.toLower());
                // Level runs 6.0 to 10.0 in steps of 0.5, years 2 to 19, jobs 20 to 2019.
                d.level = 6.0 + 0.5 * (cell() % 9);
                d.years = 2 + int(cell() % 18);
                d.jobs = 20 + qint64(cell() % 2000);
                // Position lies uniformly inside the cell's square.
                d.lat = (i + unit(cell)) * kCell;
                d.lon = (j + unit(cell)) * kCell;
                // About one driver in four starts off duty.
                d.offDuty = cell() % 4 == 0;
                const int comments = int(cell() % 4);
                for (int k = 0; k < comments; ++k) {
                    Evaluation e;
                    // Scores 6 to 10, dated 1 to 60 days before the construction wall time.
                    e.score = 6 + int(cell() % 5);
                    e.tel = QStringLiteral("13%1").arg(cell() % 1000000000, 9, 10, QLatin1Char('0'));
                    e.date = wallAt(0).addDays(-1 - qint64(cell() % 60)).toString(kDateFormat);
                    e.content = QString::fromUtf8(kComments[cell() % 6]);
                    d.evaluations.append(e);
                }
                m_drivers.push_back(d);
            }
        }
    }
}

bool OrderServerState::setDriverBusy(const QString &driverBh, bool busy)
{
    QMutexLocker lock(&m_mutex);
    Driver *d = driver(driverBh);
    // The busy flag is written to offDuty; the return says whether the driver exists.
    if (d)
        d->offDuty = busy;
    return d;
}

QJsonObject OrderServerState::driverRow(const Driver &d, double fromLat, double fromLon)
{
    QJsonObject o;
    o.insert(QStringLiteral("driverBh"), d.bh);
    o.insert(QStringLiteral("driverName"), d.name);
    // 1 when isFree holds for the driver, otherwise 2.
    o.insert(QStringLiteral("driverStatus"), vint(isFree(d) ? 1 : 2));
    // Each vint and vfloat call takes one alternation step, so the insertion order here fixes
    // which fields are text in Alternate style.
    o.insert(QStringLiteral("driverLevel"), vfloat(d.level, 1));
    o.insert(QStringLiteral("drivingExper"), QStringLiteral("%1年").arg(d.years));
    o.insert(QStringLiteral("daijiaCount"), vint(d.jobs));
    o.insert(QStringLiteral("distance"), distanceText(Gazetteer::distanceMetres(fromLat, fromLon, d.lat, d.lon)));
    o.insert(QStringLiteral("driverTel"), d.tel);
    o.insert(QStringLiteral("driverLat"), vfloat(d.lat, 6));
    o.insert(QStringLiteral("driverLon"), vfloat(d.lon, 6));
    o.insert(QStringLiteral("driverPhotoUrl"), d.photoPath);
    return o;
}

// ---- orders ----------------------------------------------------------------

QString OrderServerState::nextOrderID()
{
    // Ids are the decimal form of a rising counter and are never reused.
    return QString::number(m_nextOrder++);
}

bool OrderServerState::orderIsCurrent(const Order &o) const
{
    // Only Finished and Cancelled end an order here; every other phase counts as current.
    return o.phase != OrderPhase::Finished && o.phase != OrderPhase::Cancelled;
}

// A driver is named on an order only once it has taken it.
bool OrderServerState::isServing(const Driver &d) const
{
    for (const Order &o : m_orders)
        if (o.driverBh == d.bh && orderIsCurrent(o))
            return true;
    return false;
}

OrderServerState::Order *OrderServerState::order(const QString &id)
{
    for (Order &o : m_orders)
        if (o.id == id)
            return &o;
    return nullptr;
}

void OrderServerState::take(Order &o, qint64 at)
{
    Driver *d = nullptr;
    // One-key orders go to the driver the customer named, with no search.
    if (o.oneKey) {
        d = driver(o.requestedBh);
        // Refused at once when that driver is unknown or not free; no retry follows.
        if (!d || !isFree(*d)) {
            o.phase = OrderPhase::Refused;
            o.phaseSinceMs = at;
            log(QStringLiteral("order %1 refused: driver %2 is busy").arg(o.id, o.requestedBh));
            return;
        }
    } else {
        // Fills the cells around the pickup first so there are nearby candidates.
        populateAround(o.lat, o.lon);
        double best = 0;
        for (Driver &c : m_drivers) {
            if (!isFree(c))
                continue;
            const double m = Gazetteer::distanceMetres(o.lat, o.lon, c.lat, c.lon);
            // Nearest free driver wins; on equal distance the one earlier in m_drivers is kept.
            if (!d || m < best) {
                d = &c;
                best = m;
            }
        }
        if (!d)
            return; // stays dispatching until a driver is free
    }
    o.driverBh = d->bh;
    // Records where the driver was when taking the order.
    o.driverFromLat = d->lat;
    o.driverFromLon = d->lon;
    o.phase = OrderPhase::Taken;
    o.phaseSinceMs = at;
    log(QStringLiteral("order %1 taken by driver %2").arg(o.id, d->bh));
}

void OrderServerState::finish(Order &o, qint64 at)
{
    o.phase = OrderPhase::Finished;
    o.phaseSinceMs = at;
    o.closedMs = at;
    // The destination is a random gazetteer entry drawn from m_rng.
    const GazetteerEntry &end = Gazetteer::entries().at(int(m_rng() % Gazetteer::entries().size()));
    o.endAddress = Gazetteer::formattedAddress(end.lat, end.lon);
    // Whole minutes since service began, never below 0, and 0 if service never started.
    const qint64 minutes = o.serviceTime.isValid() ? qMax<qint64>(0, o.serviceTime.secsTo(wallAt(at)) / 60) : 0;
    // For example 25 minutes and a draw of 7 give 3900 + 2500 + 700 = 7100 cents; minutes beyond
    // 200 add nothing more.
    const qint64 cents = 3900 + 100 * qMin<qint64>(minutes, 200) + 100 * qint64(m_rng() % 20);
    o.totalPrice = money(cents);
    if (Driver *d = driver(o.driverBh)) {
        d->jobs += 1;
        // The driver stays at the destination for later distance checks.
        d->lat = end.lat;
        d->lon = end.lon;
    }
    // The fare is debited only when the order's phone belongs to a known customer.
    auto it = m_customers.find(o.tel);
    if (it != m_customers.end())
        addMovement(*it, QStringLiteral("消费"), -cents, at);
    log(QStringLiteral("order %1 finished, %2 yuan").arg(o.id, o.totalPrice));
}

bool OrderServerState::step(Order &o, qint64 at)
{
    switch (o.phase) {
    // Succeeds when the order left Dispatching, whether it became Taken or Refused.
    case OrderPhase::Dispatching: take(o, at); return o.phase != OrderPhase::Dispatching;
    case OrderPhase::Taken:
        o.phase = OrderPhase::Arrived;
        o.phaseSinceMs = at;
        // The four-digit code appears in orderRow from arrival on.
        o.code = randomDigits(4);
        if (Driver *d = driver(o.driverBh)) {
            // The driver moves to the pickup point.
            d->lat = o.lat;
            d->lon = o.lon;
        }
        log(QStringLiteral("order %1: driver arrived, code %2").arg(o.id, o.code));
        return true;
    case OrderPhase::Arrived:
        o.phase = OrderPhase::InService;
        o.phaseSinceMs = at;
        // serviceTime is what finish measures the fare's minutes from.
        o.serviceTime = wallAt(at);
        log(QStringLiteral("order %1 in service").arg(o.id));
        return true;
    case OrderPhase::InService: finish(o, at); return true;
    // Finished, Cancelled, Refused and any other phase never move.
    default: return false;
    }
}

void OrderServerState::catchUp()
{
    // For example dispatchMs 5000 and arriveMs 60000, an order dispatching since 0 and now 70000:
    // it is taken at 5000, arrives at 65000, then waits for startMs.
    const qint64 now = nowMs();
    const OrderLifeTimings &t = m_settings.life;
    for (Order &o : m_orders) {
        for (;;) {
            qint64 span = 0;
            switch (o.phase) {
            case OrderPhase::Dispatching: span = t.dispatchMs; break;
            case OrderPhase::Taken: span = t.arriveMs; break;
            case OrderPhase::Arrived: span = t.startMs; break;
            case OrderPhase::InService: span = t.finishMs; break;
            default: span = 0; break;
            }
            // A span of zero or less turns off automatic progress for that phase.
            if (span <= 0 || now - o.phaseSinceMs < span)
                break;
            // The step is dated at its due time rather than now, so a long jump replays each phase
            // at the moment it would have happened.
            const qint64 at = o.phaseSinceMs + span;
            if (!step(o, at)) {
                o.phaseSinceMs = at; // no driver free yet: try again a span later
                break;
            }
        }
    }
    // A value of zero or less turns off the automatic reply to feedback.
    if (m_settings.feedbackAnswerMs > 0) {
        for (Customer &c : m_customers)
            for (Feedback &f : c.feedback)
                if (f.response.isEmpty() && now - f.createdMs >= m_settings.feedbackAnswerMs)
                    f.response = QStringLiteral("您好，您的意见已转交相关部门，我们会尽快改进，感谢您对Verolt的支持！");
    }
}

QStringList OrderServerState::orderIDs(const QString &tel) const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const Order &o : m_orders)
        if (o.tel == tel)
            out.append(o.id);
    return out;
}

OrderPhase OrderServerState::orderPhase(const QString &orderID) const
{
    QMutexLocker lock(&m_mutex);
    // A read also settles elapsed phases, so the phase returned is current.
    const_cast<OrderServerState *>(this)->catchUp();
    const Order *o = order(orderID);
    return o ? o->phase : OrderPhase::Unknown;
}

QString OrderServerState::orderDriver(const QString &orderID) const
{
    QMutexLocker lock(&m_mutex);
    // Reads the stored driver without settling time first.
    const Order *o = order(orderID);
    return o ? o->driverBh : QString();
}

bool OrderServerState::advanceOrder(const QString &orderID)
{
    QMutexLocker lock(&m_mutex);
    catchUp();
    Order *o = order(orderID);
    // After settling, forces one more step dated now whatever the timings say; false for an
    // unknown id or a phase that does not move.
    return o && step(*o, nowMs());
}

bool OrderServerState::refuseOrder(const QString &orderID)
{
    QMutexLocker lock(&m_mutex);
    catchUp();
    Order *o = order(orderID);
    // Only an order still waiting for a driver can be refused.
    if (!o || o->phase != OrderPhase::Dispatching)
        return false;
    o->phase = OrderPhase::Refused;
    o->phaseSinceMs = nowMs();
    return true;
}

QJsonObject OrderServerState::orderRow(const Order &o)
{
    QJsonObject r;
    r.insert(QStringLiteral("orderID"), o.id);
    r.insert(QStringLiteral("startAddress"), o.startAddress);
    // The booked time is creation time plus minutesAhead minutes.
    r.insert(QStringLiteral("daijiaTime"), o.created.addSecs(60 * o.minutesAhead).toString(kTimeFormat));
    // Taken, Arrived and InService map to 2, 3 and 4; Dispatching and every other phase show 1.
    QString status = QStringLiteral("1");
    switch (o.phase) {
    case OrderPhase::Taken: status = QStringLiteral("2"); break;
    case OrderPhase::Arrived: status = QStringLiteral("3"); break;
    case OrderPhase::InService: status = QStringLiteral("4"); break;
    default: break;
    }
    r.insert(QStringLiteral("driverStatus"), status);
    // Driver fields appear only once a driver is named on the order.
    if (const Driver *d = driver(o.driverBh)) {
        r.insert(QStringLiteral("driverName"), d->name);
        r.insert(QStringLiteral("driverTel"), d->tel);
        r.insert(QStringLiteral("driverBh"), d->bh);
        r.insert(QStringLiteral("driverPhotoUrl"), d->photoPath);
        // Level is cut to a whole number, so 8.5 shows as 8, unlike the one decimal in driverRow.
        r.insert(QStringLiteral("driverLevel"), vint(qint64(d->level)));
        r.insert(QStringLiteral("drivingExper"), QStringLiteral("%1年").arg(d->years));
        r.insert(QStringLiteral("daijiaCount"), vint(d->jobs));
        r.insert(QStringLiteral("distance"), distanceText(Gazetteer::distanceMetres(o.lat, o.lon, d->lat, d->lon)));
        if (!o.code.isEmpty())
            r.insert(QStringLiteral("code"), o.code);
    }
    return r;
}

// ---- answers ---------------------------------------------------------------

QJsonDocument OrderServerState::answer(const OperationForm &form, const WireQuery &query)
{
    QMutexLocker lock(&m_mutex);
    // Settling and the handler run under one lock, so the handler sees a consistent, up-to-date
    // state.
    catchUp();
    return dispatch(form, query);
}

QJsonDocument OrderServerState::versionFile(const QString &baseUrl)
{
    QMutexLocker lock(&m_mutex);
    QJsonObject o;
    o.insert(QStringLiteral("verCode"), vint(m_verCode));
    // A null name falls back to the base URL plus download.html; a name that was set is used as it
    // is.
    o.insert(QStringLiteral("verName"), m_verName.isNull() ? baseUrl + QStringLiteral("download.html") : m_verName);
    o.insert(QStringLiteral("number"), m_verNumber);
    return QJsonDocument(o);
}

// ---- dispatch --------------------------------------------------------------

const QHash<QString, OrderServerState::Route> &OrderServerState::routes()
{
    using S = OrderServerState;
    using enum Access;
    // Built once on first use; each operation name maps to the identity it requires, the handler
    // to call and the shape of its refusal.
    static const QHash<QString, Route> table = {
        // Sign-in, and the two requests a signed-out customer sends.
        {QStringLiteral("captcha.do"), {Open, &S::onCaptcha}},
        {QStringLiteral("login.do"), {Open, &S::onLogin}},
        {QStringLiteral("driverLocation.do"), {Open, &S::onDriverLocation}},
        {QStringLiteral("driverEvaluateList.do"), {Open, &S::onDriverEvaluations}},
        {QStringLiteral("systemClientConfig.do"), {Open, &S::onAccepted}},
        {QStringLiteral("aliPaycheck.do"), {Open, &S::onNotOffered}},
        {QStringLiteral("aliPayNotice.do"), {Open, &S::onNotOffered}},
        // The status poll carries a token but no phone.
        {QStringLiteral("getOrdersStatus.do"), {Token, &S::onOrdersStatus}},
        // clientInfo.do counts 0 as success, so its refusal is another number.
        {QStringLiteral("clientInfo.do"), {TelAndToken, &S::onClientInfo, Refusal::ResultMinusOne}},
        {QStringLiteral("saveNameInfo.do"), {TelAndToken, &S::onSaveName}},
        {QStringLiteral("saveSexInfo.do"), {TelAndToken, &S::onSaveSex}},
        {QStringLiteral("savePasswordInfo.do"), {TelAndToken, &S::onSavePassword}},
        {QStringLiteral("submitOrder.do"), {TelAndToken, &S::onSubmitOrder}},
        {QStringLiteral("cancelOrders.do"), {TelAndToken, &S::onCancelOrders}},
        {QStringLiteral("hiddenOrder.do"), {TelAndToken, &S::onHideOrder}},
        {QStringLiteral("reservedOrderList.do"), {TelAndToken, &S::onCurrentOrders, Refusal::EmptyList}},
        {QStringLiteral("reservedOrderCount.do"), {TelAndToken, &S::onCurrentOrderCount}},
        {QStringLiteral("orderList.do"), {TelAndToken, &S::onPastOrders, Refusal::EmptyList}},
        {QStringLiteral("orderInfo.do"), {TelAndToken, &S::onOrderInfo, Refusal::TextZero}},
        {QStringLiteral("submitEvaluate.do"), {TelAndToken, &S::onEvaluate}},
        {QStringLiteral("driverPosition.do"), {TelAndToken, &S::onDriverPosition}},
        {QStringLiteral("accountQRCode.do"), {TelAndToken, &S::onPaymentCode}},
        {QStringLiteral("accountInfo.do"), {TelAndToken, &S::onAccountInfo}},
        {QStringLiteral("accountInfoDetail.do"), {TelAndToken, &S::onAccountMovements, Refusal::EmptyList}},
        {QStringLiteral("getInvitationCode.do"), {TelAndToken, &S::onInvitationCode}},
        {QStringLiteral("checkInvitationCode.do"), {TelAndToken, &S::onCheckInvitationCode, Refusal::TextZero}},
        // A signed-out customer may still send feedback.
        {QStringLiteral("AdviceBack.do"), {TelAndTokenOrAnonymous, &S::onFeedback}},
        {QStringLiteral("AdviceBackList.do"), {TelAndToken, &S::onFeedbackList, Refusal::EmptyList}},
        {QStringLiteral("getIdentifying.do"), {TelAndToken, &S::onAccepted}},
    };
    return table;
}

QJsonDocument OrderServerState::dispatch(const OperationForm &form, const WireQuery &q)
{
    const auto route = routes().constFind(form.operation);
    // Unknown operations get result 0.
    if (route == routes().cend())
        return result(0);
    Customer *customer = nullptr;
    bool anonymous = false;
    switch (route->access) {
    case Access::Open: break;
    // Only the protocol token is checked; any customer holding it is used.
    case Access::Token: customer = byToken(q.value(QStringLiteral("protocol"))); break;
    case Access::TelAndTokenOrAnonymous:
        // The client writes a text it does not have as "(null)".
        anonymous = [&q] {
            // Anonymous only when clientTel and protocol are both empty or "(null)"; a real value
            // in either one demands full phone-and-token authorisation.
            for (const char *key : {"clientTel", "protocol"}) {
                const QString v = q.value(QString::fromLatin1(key));
                if (!v.isEmpty() && v != QLatin1String("(null)"))
                    return false;
            }
            return true;
        }();
        if (anonymous)
            break;
        [[fallthrough]];
    case Access::TelAndToken:
        customer = authorised(q.value(QStringLiteral("clientTel")), q.value(QStringLiteral("protocol")));
        break;
    }
    // Open routes always pass, and an anonymous sender reaches the handler with a null customer.
    if (route->access != Access::Open && !customer && !anonymous)
        return refusal(route->refusal);
    // The handler gets simulated now and a customer pointer that stays valid only while no
    // customer is inserted.
    return (this->*(route->handler))(Request{form, q, nowMs(), customer});
}

QJsonDocument OrderServerState::result(qint64 r)
{
    // Goes through vint, so under the value style the result can be text such as "1".
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), vint(r)}});
}

QJsonDocument OrderServerState::refusal(Refusal r)
{
    // Each refusal kind picks the reply shape its client expects; ResultZero shares the final
    // result(0).
    switch (r) {
    case Refusal::ResultMinusOne: return result(-1);
    case Refusal::TextZero: return textResult("0");
    case Refusal::EmptyList: return QJsonDocument(QJsonArray());
    case Refusal::ResultZero: break;
    }
    return result(0);
}

QJsonDocument OrderServerState::onAccepted(const Request &)
{
    // Reports success without changing any state.
    return result(1);
}

// The payment service is not offered by the stand-in.
QJsonDocument OrderServerState::onNotOffered(const Request &)
{
    return result(0);
}
