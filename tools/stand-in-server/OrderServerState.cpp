#include "OrderServerState.h"

#include "Gazetteer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtMath>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
constexpr int kPageSize = 10;
constexpr double kCell = 0.01; // about a kilometre: drivers are made per cell

const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "高", "罗"};
const char *const kGivenNames[] = {"建国", "志强", "伟", "海涛", "军", "勇", "明", "磊", "强", "超",
                                   "斌", "俊杰", "文博", "晓东", "国华", "建平", "永刚", "德明"};
const char *const kComments[] = {"开车很稳，服务周到", "准时到达，很专业", "态度很好", "路线熟悉，很快就到家了",
                                 "师傅很有耐心", "车开得平稳，下次还找他"};

QString money(qint64 cents)
{
    return QString::asprintf("%s%lld.%02lld", cents < 0 ? "-" : "", qAbs(cents) / 100, qAbs(cents) % 100);
}

QString distanceText(double metres)
{
    if (metres < 1000)
        return QStringLiteral("%1米").arg(qRound(metres));
    return QStringLiteral("%1公里").arg(metres / 1000.0, 0, 'f', 1);
}

bool isPhone(const QString &tel)
{
    static const QRegularExpression re(QStringLiteral("^1[0-9]{10}$"));
    return re.match(tel).hasMatch();
}

QStringList splitIDs(const QString &ids)
{
    return ids.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// The result codes that the client compares as texts.
QJsonDocument textResult(const char *code)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), QString::fromLatin1(code)}});
}

} // namespace

OrderServerState::OrderServerState(const OrderServerSettings &settings)
    : m_settings(settings), m_rng(settings.seed)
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
    if (m_log)
        m_log(line);
}

qint64 OrderServerState::nowMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_elapsed.elapsed() + m_offsetMs;
}

void OrderServerState::advanceTime(qint64 ms)
{
    QMutexLocker lock(&m_mutex);
    m_offsetMs += qMax<qint64>(ms, 0);
    catchUp();
}

QDateTime OrderServerState::wallAt(qint64 ms) const
{
    return m_startWall.addMSecs(ms);
}

void OrderServerState::setLifeTimings(const OrderLifeTimings &t)
{
    QMutexLocker lock(&m_mutex);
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
    return m_settings.valueStyle == ValueStyle::Texts
           || (m_settings.valueStyle == ValueStyle::Alternate && (m_vary++ % 2) == 1);
}

QJsonValue OrderServerState::vint(qint64 v)
{
    return nextAsText() ? QJsonValue(QString::number(v)) : QJsonValue(double(v));
}

QJsonValue OrderServerState::vfloat(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return nextAsText() ? QJsonValue(QString::number(v, 'f', decimals)) : QJsonValue(std::round(v * scale) / scale);
}

QString OrderServerState::randomDigits(int n)
{
    std::uniform_int_distribution<int> digit(0, 9);
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + digit(m_rng));
    return s;
}

QString OrderServerState::randomToken()
{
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
    auto it = m_customers.find(tel);
    if (it != m_customers.end())
        return *it;
    Customer c;
    c.tel = tel;
    c.clientID = QStringLiteral("C%1").arg(m_nextClient++);
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::uniform_int_distribution<int> d(0, 31);
    for (int i = 0; i < 6; ++i)
        c.inviteCode += QLatin1Char(letters[d(m_rng)]);
    c.created = wallAt(nowMs());
    it = m_customers.insert(tel, c);
    addMovement(*it, QStringLiteral("新用户赠送"), 5000, nowMs());
    return *it;
}

OrderServerState::Customer *OrderServerState::authorised(const QString &tel, const QString &token)
{
    auto it = m_customers.find(tel);
    if (it == m_customers.end() || it->token.isEmpty() || it->token != token)
        return nullptr;
    return &*it;
}

OrderServerState::Customer *OrderServerState::byToken(const QString &token)
{
    if (token.isEmpty())
        return nullptr;
    for (auto it = m_customers.begin(); it != m_customers.end(); ++it)
        if (it->token == token)
            return &*it;
    return nullptr;
}

void OrderServerState::addMovement(Customer &c, const QString &type, qint64 cents, qint64 at)
{
    c.movements.append({type, cents, wallAt(at), c.cash() + cents});
}

QString OrderServerState::smsCode(const QString &tel) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_customers.constFind(tel);
    return it == m_customers.cend() || it->code.isEmpty() ? QString() : it->code;
}

OrderServerState::Session OrderServerState::signIn(const QString &tel)
{
    QMutexLocker lock(&m_mutex);
    Customer &c = customerFor(tel);
    c.token = randomToken();
    return {c.token, c.clientID};
}

QString OrderServerState::token(const QString &tel) const
{
    QMutexLocker lock(&m_mutex);
    return m_customers.value(tel).token;
}

void OrderServerState::setProfile(const QString &tel, const QString &name, const QString &sex)
{
    QMutexLocker lock(&m_mutex);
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
    for (Feedback &f : it->feedback) {
        if (f.response.isEmpty()) {
            f.response = answer;
            return true;
        }
    }
    return false;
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
    if (!std::isfinite(lat) || !std::isfinite(lon) || qAbs(lat) > 90 || qAbs(lon) > 180)
        return;
    const qint64 ci = qint64(std::floor(lat / kCell));
    const qint64 cj = qint64(std::floor(lon / kCell));
    for (qint64 i = ci - 1; i <= ci + 1; ++i) {
        for (qint64 j = cj - 1; j <= cj + 1; ++j) {
            const qint64 key = i * 100000 + j;
            if (m_populatedCells.contains(key))
                continue;
            m_populatedCells.insert(key);
            // Each cell's drivers follow from the seed and the cell alone.
            std::mt19937 cell(m_settings.seed ^ quint32(i * 73856093) ^ quint32(j * 19349663));
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            const int count = 1 + int(cell() % 3);
            for (int n = 0; n < count; ++n) {
                Driver d;
                d.bh = QStringLiteral("D%1").arg(100 + int(m_drivers.size()));
                d.name = QString::fromUtf8(kSurnames[cell() % 20]) + QString::fromUtf8(kGivenNames[cell() % 18]);
                d.tel = QStringLiteral("139-%1-%2").arg(cell() % 10000, 4, 10, QLatin1Char('0')).arg(cell() % 10000, 4, 10, QLatin1Char('0'));
                d.photoPath = QStringLiteral("upload/%1.png").arg(d.bh.toLower());
                d.level = 6.0 + 0.5 * (cell() % 9);
                d.years = 2 + int(cell() % 18);
                d.jobs = 20 + qint64(cell() % 2000);
                d.lat = (i + unit(cell)) * kCell;
                d.lon = (j + unit(cell)) * kCell;
                d.offDuty = cell() % 4 == 0;
                const int comments = int(cell() % 4);
                for (int k = 0; k < comments; ++k) {
                    Evaluation e;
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
    if (d)
        d->offDuty = busy;
    return d;
}

QJsonObject OrderServerState::driverRow(const Driver &d, double fromLat, double fromLon)
{
    QJsonObject o;
    o.insert(QStringLiteral("driverBh"), d.bh);
    o.insert(QStringLiteral("driverName"), d.name);
    o.insert(QStringLiteral("driverStatus"), vint(isFree(d) ? 1 : 2));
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
    return QString::number(m_nextOrder++);
}

bool OrderServerState::orderIsCurrent(const Order &o) const
{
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
    if (o.oneKey) {
        d = driver(o.requestedBh);
        if (!d || !isFree(*d)) {
            o.phase = OrderPhase::Refused;
            o.phaseSinceMs = at;
            log(QStringLiteral("order %1 refused: driver %2 is busy").arg(o.id, o.requestedBh));
            return;
        }
    } else {
        populateAround(o.lat, o.lon);
        double best = 0;
        for (Driver &c : m_drivers) {
            if (!isFree(c))
                continue;
            const double m = Gazetteer::distanceMetres(o.lat, o.lon, c.lat, c.lon);
            if (!d || m < best) {
                d = &c;
                best = m;
            }
        }
        if (!d)
            return; // stays dispatching until a driver is free
    }
    o.driverBh = d->bh;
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
    const GazetteerEntry &end = Gazetteer::entries().at(int(m_rng() % Gazetteer::entries().size()));
    o.endAddress = Gazetteer::formattedAddress(end.lat, end.lon);
    const qint64 minutes = o.serviceTime.isValid() ? qMax<qint64>(0, o.serviceTime.secsTo(wallAt(at)) / 60) : 0;
    const qint64 cents = 3900 + 100 * qMin<qint64>(minutes, 200) + 100 * qint64(m_rng() % 20);
    o.totalPrice = money(cents);
    if (Driver *d = driver(o.driverBh)) {
        d->jobs += 1;
        d->lat = end.lat;
        d->lon = end.lon;
    }
    auto it = m_customers.find(o.tel);
    if (it != m_customers.end())
        addMovement(*it, QStringLiteral("消费"), -cents, at);
    log(QStringLiteral("order %1 finished, %2 yuan").arg(o.id, o.totalPrice));
}

bool OrderServerState::step(Order &o, qint64 at)
{
    switch (o.phase) {
    case OrderPhase::Dispatching:
        take(o, at);
        return o.phase != OrderPhase::Dispatching;
    case OrderPhase::Taken:
        o.phase = OrderPhase::Arrived;
        o.phaseSinceMs = at;
        o.code = randomDigits(4);
        if (Driver *d = driver(o.driverBh)) {
            d->lat = o.lat;
            d->lon = o.lon;
        }
        log(QStringLiteral("order %1: driver arrived, code %2").arg(o.id, o.code));
        return true;
    case OrderPhase::Arrived:
        o.phase = OrderPhase::InService;
        o.phaseSinceMs = at;
        o.serviceTime = wallAt(at);
        log(QStringLiteral("order %1 in service").arg(o.id));
        return true;
    case OrderPhase::InService:
        finish(o, at);
        return true;
    default:
        return false;
    }
}

void OrderServerState::catchUp()
{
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
            if (span <= 0 || now - o.phaseSinceMs < span)
                break;
            const qint64 at = o.phaseSinceMs + span;
            if (!step(o, at)) {
                o.phaseSinceMs = at; // no driver free yet: try again a span later
                break;
            }
        }
    }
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
    const_cast<OrderServerState *>(this)->catchUp();
    const Order *o = order(orderID);
    return o ? o->phase : OrderPhase::Unknown;
}

QString OrderServerState::orderDriver(const QString &orderID) const
{
    QMutexLocker lock(&m_mutex);
    const Order *o = order(orderID);
    return o ? o->driverBh : QString();
}

bool OrderServerState::advanceOrder(const QString &orderID)
{
    QMutexLocker lock(&m_mutex);
    catchUp();
    Order *o = order(orderID);
    return o && step(*o, nowMs());
}

bool OrderServerState::refuseOrder(const QString &orderID)
{
    QMutexLocker lock(&m_mutex);
    catchUp();
    Order *o = order(orderID);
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
    r.insert(QStringLiteral("daijiaTime"), o.created.addSecs(60 * o.minutesAhead).toString(kTimeFormat));
    QString status = QStringLiteral("1");
    switch (o.phase) {
    case OrderPhase::Taken: status = QStringLiteral("2"); break;
    case OrderPhase::Arrived: status = QStringLiteral("3"); break;
    case OrderPhase::InService: status = QStringLiteral("4"); break;
    default: break;
    }
    r.insert(QStringLiteral("driverStatus"), status);
    if (const Driver *d = driver(o.driverBh)) {
        r.insert(QStringLiteral("driverName"), d->name);
        r.insert(QStringLiteral("driverTel"), d->tel);
        r.insert(QStringLiteral("driverBh"), d->bh);
        r.insert(QStringLiteral("driverPhotoUrl"), d->photoPath);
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
    catchUp();
    return answerLocked(form, query);
}

QJsonDocument OrderServerState::versionFile(const QString &baseUrl)
{
    QMutexLocker lock(&m_mutex);
    QJsonObject o;
    o.insert(QStringLiteral("verCode"), vint(m_verCode));
    o.insert(QStringLiteral("verName"), m_verName.isNull() ? baseUrl + QStringLiteral("download.html") : m_verName);
    o.insert(QStringLiteral("number"), m_verNumber);
    return QJsonDocument(o);
}

QJsonDocument OrderServerState::answerLocked(const OperationForm &form, const WireQuery &q)
{
    using O = QJsonObject;
    using A = QJsonArray;
    const QString op = form.operation;
    const QString tel = q.value(QStringLiteral("clientTel"));
    const QString token = q.value(QStringLiteral("protocol"));
    const qint64 now = nowMs();
    auto result = [this](qint64 r) { return QJsonDocument(O{{QStringLiteral("result"), vint(r)}}); };

    if (op == QLatin1String("captcha.do")) {
        if (!isPhone(tel))
            return textResult("0");
        Customer &c = customerFor(tel);
        c.code = randomDigits(4);
        c.codeSentMs = now;
        log(QStringLiteral("SMS code for %1: %2 (valid %3 s)").arg(tel, c.code).arg(m_settings.codeLifetimeMs / 1000));
        return textResult("1");
    }
    if (op == QLatin1String("login.do")) {
        auto it = m_customers.find(tel);
        if (it == m_customers.end() || it->code.isEmpty())
            return result(4);
        if (now - it->codeSentMs > m_settings.codeLifetimeMs)
            return result(3);
        if (q.value(QStringLiteral("captcha")) != it->code)
            return result(4);
        it->code.clear();
        it->token = randomToken();
        O o{{QStringLiteral("result"), vint(1)},
            {QStringLiteral("clientID"), it->clientID},
            {QStringLiteral("protocol"), it->token},
            {QStringLiteral("ver"), QStringLiteral("3.15")}};
        if (!it->name.isNull())
            o.insert(QStringLiteral("name"), it->name);
        if (!it->sex.isNull())
            o.insert(QStringLiteral("sex"), it->sex);
        log(QStringLiteral("%1 signed in").arg(tel));
        return QJsonDocument(o);
    }

    // The two requests a signed-out customer sends are answered without a token.
    if (op == QLatin1String("driverLocation.do")) {
        if (form.form == QLatin1String("oneDriver")) {
            const Driver *d = driver(q.value(QStringLiteral("driverBh")));
            if (!d)
                return result(0);
            O o = driverRow(*d, d->lat, d->lon);
            o.insert(QStringLiteral("result"), vint(1));
            return QJsonDocument(o);
        }
        const double lat = q.value(QStringLiteral("lat")).toDouble();
        const double lon = q.value(QStringLiteral("lon")).toDouble();
        const int qty = q.value(QStringLiteral("qty")).toInt();
        populateAround(lat, lon);
        QList<QPair<double, const Driver *>> near;
        for (const Driver &d : m_drivers) {
            const double m = Gazetteer::distanceMetres(lat, lon, d.lat, d.lon);
            if (m <= 2000)
                near.append({m, &d});
        }
        std::sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        A list;
        for (int i = 0; i < near.size() && i < qty; ++i)
            list.append(driverRow(*near.at(i).second, lat, lon));
        return QJsonDocument(list);
    }
    if (op == QLatin1String("driverEvaluateList.do")) {
        A list;
        const Driver *d = driver(q.value(QStringLiteral("driverBh")));
        if (d && q.value(QStringLiteral("page")).toInt() <= 1) {
            for (const Evaluation &e : d->evaluations)
                list.append(O{{QStringLiteral("commentNum"), vint(e.score)},
                              {QStringLiteral("clientTel"), e.tel},
                              {QStringLiteral("commentDate"), e.date},
                              {QStringLiteral("commentContent"), e.content}});
        }
        return QJsonDocument(list);
    }
    if (op == QLatin1String("getOrdersStatus.do")) {
        Customer *c = byToken(token);
        if (!c)
            return result(0);
        QStringList statuses;
        for (const QString &id : splitIDs(q.value(QStringLiteral("orderIDs")))) {
            QString s = QStringLiteral("0");
            if (const Order *o = order(id); o && o->tel == c->tel) {
                if (o->phase == OrderPhase::Refused || o->phase == OrderPhase::Cancelled)
                    s = QStringLiteral("2");
                else if (o->phase != OrderPhase::Dispatching)
                    s = QStringLiteral("1");
            }
            statuses.append(s);
        }
        return QJsonDocument(O{{QStringLiteral("result"), vint(1)},
                               {QStringLiteral("orderIDsStatus"), statuses.join(QLatin1Char(','))}});
    }
    if (form.service == QLatin1String("aliPayService"))
        return result(0);
    if (op == QLatin1String("systemClientConfig.do"))
        return result(1);

    const bool listReply = op == QLatin1String("reservedOrderList.do") || op == QLatin1String("orderList.do")
                           || op == QLatin1String("accountInfoDetail.do") || op == QLatin1String("AdviceBackList.do");
    Customer *c = authorised(tel, token);
    if (!c) {
        if (listReply)
            return QJsonDocument(A());
        if (op == QLatin1String("checkInvitationCode.do") || op == QLatin1String("orderInfo.do"))
            return textResult("0");
        // clientInfo.do counts 0 as success, so its refusal is another number.
        return result(op == QLatin1String("clientInfo.do") ? -1 : 0);
    }

    if (op == QLatin1String("accountQRCode.do")) {
        c->payCode = QStringLiteral("VRLT%1%2").arg(c->tel, randomDigits(8));
        return QJsonDocument(O{{QStringLiteral("result"), vint(1)}, {QStringLiteral("dimensionalCode"), c->payCode}});
    }
    if (op == QLatin1String("clientInfo.do")) {
        return QJsonDocument(O{{QStringLiteral("result"), vint(0)},
                               {QStringLiteral("name"), c->name.isNull() ? QStringLiteral("") : c->name},
                               {QStringLiteral("sex"), vint(c->sex == QStringLiteral("女") ? 0 : 1)},
                               {QStringLiteral("clientID"), c->clientID}});
    }
    if (op == QLatin1String("saveNameInfo.do")) {
        const QString name = q.value(QStringLiteral("name"));
        if (name.isEmpty())
            return result(0);
        c->name = name;
        return result(1);
    }
    if (op == QLatin1String("saveSexInfo.do")) {
        const QString sex = q.value(QStringLiteral("sex"));
        if (sex != QStringLiteral("男") && sex != QStringLiteral("女"))
            return result(0);
        c->sex = sex;
        return result(1);
    }
    if (op == QLatin1String("savePasswordInfo.do")) {
        static const QRegularExpression six(QStringLiteral("^[0-9]{6}$"));
        const QString pw = q.value(QStringLiteral("password"));
        if (!six.match(pw).hasMatch())
            return result(0);
        c->password = pw;
        return result(1);
    }
    if (op == QLatin1String("submitOrder.do")) {
        if (q.value(QStringLiteral("clientID")) != c->clientID)
            return result(0);
        const bool oneKey = form.form == QLatin1String("oneKey");
        const int count = oneKey ? 1 : q.value(QStringLiteral("driverCount")).toInt();
        if (count < 1 || count > 3)
            return result(0);
        if (oneKey && !driver(q.value(QStringLiteral("driverBh"))))
            return result(0);
        const QDate today = wallAt(now).date();
        int todays = 0;
        for (const Order &o : m_orders)
            if (o.tel == c->tel && o.created.date() == today)
                ++todays;
        if (todays + count > m_settings.dailyOrderLimit)
            return result(2);
        Order base;
        base.tel = c->tel;
        base.oneKey = oneKey;
        base.requestedBh = oneKey ? q.value(QStringLiteral("driverBh")) : QString();
        base.lat = q.value(QStringLiteral("lat")).toDouble();
        base.lon = q.value(QStringLiteral("lon")).toDouble();
        base.startAddress = q.value(QStringLiteral("startAddress"));
        if (base.startAddress.isEmpty() || base.startAddress == QLatin1String("(null)")) {
            const QString here = Gazetteer::formattedAddress(base.lat, base.lon);
            base.startAddress = here.isNull() ? QStringLiteral("") : here;
        }
        base.minutesAhead = oneKey ? 0 : qBound(0, q.value(QStringLiteral("yuYueTime")).toInt(), 24 * 60);
        base.created = wallAt(now);
        base.phaseSinceMs = now;
        A ids;
        for (int i = 0; i < count; ++i) {
            Order o = base;
            o.id = nextOrderID();
            ids.append(o.id);
            m_orders.append(o);
            log(QStringLiteral("order %1 created for %2%3").arg(o.id, c->tel, oneKey ? QStringLiteral(" with driver ") + o.requestedBh : QString()));
        }
        if (oneKey)
            return QJsonDocument(O{{QStringLiteral("result"), vint(1)}, {QStringLiteral("orderID"), ids}});
        return result(1);
    }
    if (op == QLatin1String("cancelOrders.do")) {
        QStringList statuses;
        for (const QString &id : splitIDs(q.value(QStringLiteral("orderIDs")))) {
            QString s = QStringLiteral("0");
            if (Order *o = order(id); o && o->tel == c->tel) {
                if (o->phase == OrderPhase::Dispatching || o->phase == OrderPhase::Refused) {
                    o->phase = OrderPhase::Cancelled;
                    o->phaseSinceMs = now;
                    o->closedMs = now;
                    log(QStringLiteral("order %1 cancelled").arg(o->id));
                }
                s = o->phase == OrderPhase::Cancelled ? QStringLiteral("2") : QStringLiteral("1");
            }
            statuses.append(s);
        }
        return QJsonDocument(O{{QStringLiteral("result"), vint(2)},
                               {QStringLiteral("orderIDsStatus"), statuses.join(QLatin1Char(','))}});
    }
    if (op == QLatin1String("hiddenOrder.do")) {
        Order *o = order(q.value(QStringLiteral("orderID")));
        if (!o || o->tel != c->tel || orderIsCurrent(*o))
            return result(0);
        o->hidden = true;
        return result(1);
    }
    if (op == QLatin1String("reservedOrderList.do")) {
        A accepted, dispatching;
        for (auto it = m_orders.crbegin(); it != m_orders.crend(); ++it) {
            if (it->tel != c->tel || !orderIsCurrent(*it))
                continue;
            const bool taken = it->phase == OrderPhase::Taken || it->phase == OrderPhase::Arrived
                               || it->phase == OrderPhase::InService;
            (taken ? accepted : dispatching).append(orderRow(*it));
        }
        for (const QJsonValue &v : dispatching)
            accepted.append(v);
        return QJsonDocument(accepted);
    }
    if (op == QLatin1String("reservedOrderCount.do")) {
        qint64 n = 0;
        for (const Order &o : m_orders)
            if (o.tel == c->tel && orderIsCurrent(o))
                ++n;
        return QJsonDocument(O{{QStringLiteral("result"), vint(1)}, {QStringLiteral("count"), vint(n)}});
    }
    if (op == QLatin1String("driverPosition.do")) {
        const QString bh = q.value(QStringLiteral("driverBh"));
        for (const Order &o : m_orders) {
            if (o.tel != c->tel || o.driverBh != bh || !orderIsCurrent(o))
                continue;
            const Driver *d = driver(bh);
            double lat = d->lat, lon = d->lon;
            if (o.phase == OrderPhase::Taken && m_settings.life.arriveMs > 0) {
                // On the way: part of the road from where it was to the customer.
                const double f = qBound(0.0, double(now - o.phaseSinceMs) / double(m_settings.life.arriveMs), 1.0);
                lat = o.driverFromLat + (o.lat - o.driverFromLat) * f;
                lon = o.driverFromLon + (o.lon - o.driverFromLon) * f;
            }
            return QJsonDocument(O{{QStringLiteral("lat"), vfloat(lat, 6)}, {QStringLiteral("lon"), vfloat(lon, 6)}});
        }
        return result(0);
    }
    if (op == QLatin1String("orderList.do")) {
        QList<const Order *> past;
        for (const Order &o : m_orders)
            if (o.tel == c->tel && !orderIsCurrent(o) && !o.hidden)
                past.append(&o);
        std::stable_sort(past.begin(), past.end(), [](const Order *a, const Order *b) { return a->closedMs > b->closedMs; });
        const int page = qMax(1, q.value(QStringLiteral("page")).toInt());
        A list;
        for (int i = (page - 1) * kPageSize; i < past.size() && i < page * kPageSize; ++i) {
            const Order &o = *past.at(i);
            O r{{QStringLiteral("orderID"), o.id},
                {QStringLiteral("startAddress"), o.startAddress},
                {QStringLiteral("daijiaTime"), o.begun().toString(kTimeFormat)},
                {QStringLiteral("driverStatus"), o.phase == OrderPhase::Finished ? QStringLiteral("2") : QStringLiteral("0")}};
            if (const Driver *d = driver(o.driverBh)) {
                r.insert(QStringLiteral("driverName"), d->name);
                r.insert(QStringLiteral("driverPhotoUrl"), d->photoPath);
            }
            list.append(r);
        }
        return QJsonDocument(list);
    }
    if (op == QLatin1String("accountInfoDetail.do")) {
        const int page = qMax(1, q.value(QStringLiteral("page")).toInt());
        A list;
        const int n = int(c->movements.size());
        for (int i = (page - 1) * kPageSize; i < n && i < page * kPageSize; ++i) {
            const Movement &m = c->movements.at(n - 1 - i);
            list.append(O{{QStringLiteral("type"), m.type},
                          {QStringLiteral("amount"), money(m.cents)},
                          {QStringLiteral("time"), m.time.toString(kTimeFormat)},
                          {QStringLiteral("cash"), money(m.cashAfter)}});
        }
        return QJsonDocument(list);
    }
    if (op == QLatin1String("submitEvaluate.do")) {
        Order *o = order(q.value(QStringLiteral("orderID")));
        if (!o || o->tel != c->tel || o->phase != OrderPhase::Finished || !o->evaluationTime.isEmpty())
            return result(0);
        o->evaluation = q.value(QStringLiteral("content"));
        o->evaluationTime = wallAt(now).toString(kTimeFormat);
        if (Driver *d = driver(o->driverBh))
            d->evaluations.prepend({qBound(0, q.value(QStringLiteral("score")).toInt(), 10), c->tel,
                                    wallAt(now).toString(kDateFormat), o->evaluation});
        log(QStringLiteral("order %1 evaluated").arg(o->id));
        return result(1);
    }
    if (op == QLatin1String("orderInfo.do")) {
        if (const Order *found = order(q.value(QStringLiteral("orderID"))); found && found->tel == c->tel) {
            const Order &o = *found;
            const Driver *d = driver(o.driverBh);
            return QJsonDocument(O{
                {QStringLiteral("result"), QStringLiteral("1")},
                {QStringLiteral("orderID"), o.id},
                {QStringLiteral("startAddress"), o.startAddress},
                {QStringLiteral("endAddress"), o.endAddress},
                {QStringLiteral("daijiaTime"), o.begun().toString(kTimeFormat)},
                {QStringLiteral("endTime"), o.phase == OrderPhase::Finished ? wallAt(o.closedMs).toString(kTimeFormat) : QStringLiteral("")},
                {QStringLiteral("driverName"), d ? d->name : QStringLiteral("")},
                {QStringLiteral("agentName"), QStringLiteral("Verolt代驾服务有限公司")},
                {QStringLiteral("totalPrice"), o.totalPrice.isNull() ? QStringLiteral("0.00") : o.totalPrice},
                {QStringLiteral("evaluation"), o.evaluation.isNull() ? QStringLiteral("") : o.evaluation},
                {QStringLiteral("evaluationtime"), o.evaluationTime.isNull() ? QStringLiteral("") : o.evaluationTime},
            });
        }
        return textResult("0");
    }
    if (op == QLatin1String("getInvitationCode.do")) {
        if (!m_settings.invitationsOpen)
            return result(0);
        return QJsonDocument(O{{QStringLiteral("result"), vint(1)},
                               {QStringLiteral("code"), c->inviteCode},
                               {QStringLiteral("invitemoney"), vint(10)}});
    }
    if (op == QLatin1String("checkInvitationCode.do")) {
        const QString code = q.value(QStringLiteral("invitationCode")).trimmed().toUpper();
        if (!m_settings.invitationsOpen)
            return textResult("11");
        if (!c->activatedBy.isEmpty())
            return textResult("12");
        if (code == c->inviteCode)
            return textResult("14");
        Customer *owner = nullptr;
        for (Customer &o : m_customers)
            if (o.inviteCode == code)
                owner = &o;
        if (!owner)
            return textResult("15");
        if (owner->invitees >= m_settings.inviteesPerCode)
            return textResult("13");
        owner->invitees += 1;
        c->activatedBy = owner->tel;
        addMovement(*c, QStringLiteral("邀请奖励"), 1000, now);
        addMovement(*owner, QStringLiteral("邀请奖励"), 1000, now);
        return textResult("1");
    }
    if (op == QLatin1String("AdviceBack.do")) {
        const QString content = q.value(QStringLiteral("adviceContent"));
        if (content.isEmpty())
            return result(0);
        c->feedback.append({content, QString(), now});
        return result(1);
    }
    if (op == QLatin1String("AdviceBackList.do")) {
        A list;
        for (auto it = c->feedback.crbegin(); it != c->feedback.crend(); ++it)
            list.append(O{{QStringLiteral("content"), it->content},
                          {QStringLiteral("createdate"), wallAt(it->createdMs).toString(kTimeFormat)},
                          {QStringLiteral("response"), it->response.isNull() ? QStringLiteral("") : it->response},
                          {QStringLiteral("status"), it->response.isEmpty() ? QStringLiteral("已提交") : QStringLiteral("已处理")}});
        return QJsonDocument(list);
    }
    if (op == QLatin1String("accountInfo.do")) {
        return QJsonDocument(O{{QStringLiteral("result"), vint(1)},
                               {QStringLiteral("fakaTime"), c->created.toString(kDateFormat)},
                               {QStringLiteral("cash"), money(c->cash())}});
    }
    if (op == QLatin1String("getIdentifying.do"))
        return result(1);
    return result(0);
}
