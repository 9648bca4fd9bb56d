// What the order server knows, in memory: customers by phone, SMS codes, tokens,
// drivers around the positions customers ask about, orders moving through their
// life, evaluations, account movements, invitation codes and feedback.
//
// Time is the state's own clock (milliseconds since it was made, plus whatever a
// test has advanced), so that tests can move the order life and code expiry
// without waiting. Timed steps happen lazily: every entry point first catches up
// with the clock. Every public function is thread-safe.
#pragma once

#include "OperationCatalogue.h"
#include "WireQuery.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <random>

enum class OrderPhase { Unknown, Dispatching, Refused, Taken, Arrived, InService, Finished, Cancelled };

// How ints and floats go out: numbers, decimal texts, or the two in turn.
enum class ValueStyle { Alternate, Numbers, Texts };

struct OrderLifeTimings
{
    // Time spent in each phase before the next one comes by itself; 0 = only on demand.
    qint64 dispatchMs = 0; // dispatching -> taken (or refused, when the driver is busy)
    qint64 arriveMs = 0;   // taken -> arrived
    qint64 startMs = 0;    // arrived -> in service
    qint64 finishMs = 0;   // in service -> finished
};

struct OrderServerSettings
{
    quint32 seed = 1;
    OrderLifeTimings life;
    qint64 codeLifetimeMs = 120000;
    qint64 feedbackAnswerMs = 0; // 0 = answered only on demand
    int dailyOrderLimit = 20;
    bool invitationsOpen = true;
    int inviteesPerCode = 5;
    ValueStyle valueStyle = ValueStyle::Alternate;
};

class OrderServerState
{
public:
    explicit OrderServerState(const OrderServerSettings &settings = {});

    // The answer to one accepted order-server request.
    QJsonDocument answer(const OperationForm &form, const WireQuery &query);
    // The version file; baseUrl is "http://host:port/velmarn/".
    QJsonDocument versionFile(const QString &baseUrl);

    void setLogSink(std::function<void(const QString &)> sink);

    // Clock.
    qint64 nowMs() const;
    void advanceTime(qint64 ms);

    // Settings that tests change on the way.
    void setLifeTimings(const OrderLifeTimings &t);
    void setDailyOrderLimit(int n);
    void setInvitationsOpen(bool open);
    void setValueStyle(ValueStyle s);
    void setVersion(int verCode, const QString &verName, const QString &number);

    // Customers.
    QString smsCode(const QString &tel) const; // the last code sent, null when none
    struct Session
    {
        QString token;
        QString clientID;
    };
    Session signIn(const QString &tel); // as a successful login.do, without the SMS
    QString token(const QString &tel) const;
    void setProfile(const QString &tel, const QString &name, const QString &sex);
    QString paymentPassword(const QString &tel) const;
    QString invitationCode(const QString &tel) const;
    bool answerFeedback(const QString &tel, const QString &answer); // the oldest unanswered entry
    // What signed-out customers sent, oldest first.
    QStringList anonymousFeedback() const;

    // Orders.
    QStringList orderIDs(const QString &tel) const; // oldest first
    OrderPhase orderPhase(const QString &orderID) const;
    QString orderDriver(const QString &orderID) const;
    bool advanceOrder(const QString &orderID); // one step along the life
    bool refuseOrder(const QString &orderID);  // dispatching -> refused
    // A long history: count finished orders of tel's, older than any it has, from a few
    // places the customer often starts at, each driven by a driver of the roster near its
    // start (so that drivers, and their photos, come back order after order). At most
    // MaxPastOrders at a time; returns how many were added.
    static constexpr int MaxPastOrders = 10000;
    int addPastOrders(const QString &tel, int count);

    // Drivers.
    bool setDriverBusy(const QString &driverBh, bool busy);

private:
    struct Movement
    {
        QString type;
        qint64 cents;
        QDateTime time;
        qint64 cashAfter;
    };
    struct Feedback
    {
        QString content;
        QString response;
        qint64 createdMs;
    };
    struct Customer
    {
        QString tel, clientID, name, sex, token, password, payCode, inviteCode, activatedBy;
        int invitees = 0;
        QString code;
        qint64 codeSentMs = 0;
        QList<Movement> movements; // oldest first
        QList<Feedback> feedback;  // oldest first
        QDateTime created;

        qint64 cash() const { return movements.isEmpty() ? 0 : movements.last().cashAfter; }
    };
    struct Evaluation
    {
        int score;
        QString tel, date, content;
    };
    struct Driver
    {
        QString bh, name, tel, photoPath;
        double level;
        int years;
        qint64 jobs;
        double lat, lon;
        bool offDuty = false;          // busy without an order of ours
        QList<Evaluation> evaluations; // newest first
    };
    struct Order
    {
        QString id, tel, requestedBh, driverBh, startAddress, endAddress, code, totalPrice;
        QString evaluation, evaluationTime;
        bool oneKey = false, hidden = false;
        OrderPhase phase = OrderPhase::Dispatching;
        qint64 phaseSinceMs = 0;
        qint64 closedMs = 0; // finished or cancelled
        double lat = 0, lon = 0, driverFromLat = 0, driverFromLon = 0;
        QDateTime created, serviceTime;
        int minutesAhead = 0;

        // When the drive began, or when it was ordered while it has not.
        QDateTime begun() const { return serviceTime.isValid() ? serviceTime : created; }
    };

    // One accepted request as its handler sees it; customer is the one the dispatcher
    // has already checked, null for the operations that need no sign-in.
    struct Request
    {
        const OperationForm &form;
        const WireQuery &query;
        qint64 now;
        Customer *customer;

        QString value(const char *key) const { return query.value(QString::fromLatin1(key)); }
    };
    using Handler = QJsonDocument (OrderServerState::*)(const Request &);
    // Who may ask: anyone; the holder of a valid token; the customer whose phone and token
    // match; that customer, or someone who gives neither phone nor token.
    enum class Access { Open, Token, TelAndToken, TelAndTokenOrAnonymous };
    // What a refused request hears; each operation refuses in its client's terms.
    enum class Refusal { ResultZero, ResultMinusOne, TextZero, EmptyList };
    struct Route
    {
        Access access;
        Handler handler;
        Refusal refusal = Refusal::ResultZero;
    };
    static const QHash<QString, Route> &routes();

    QJsonDocument dispatch(const OperationForm &form, const WireQuery &q);
    QJsonDocument refusal(Refusal r);
    QJsonDocument result(qint64 r);

    // Customers and sign-in.
    QJsonDocument onCaptcha(const Request &r);
    QJsonDocument onLogin(const Request &r);
    QJsonDocument onClientInfo(const Request &r);
    QJsonDocument onSaveName(const Request &r);
    QJsonDocument onSaveSex(const Request &r);
    QJsonDocument onSavePassword(const Request &r);
    // Orders.
    QJsonDocument onSubmitOrder(const Request &r);
    QJsonDocument onOrdersStatus(const Request &r);
    QJsonDocument onCancelOrders(const Request &r);
    QJsonDocument onHideOrder(const Request &r);
    QJsonDocument onCurrentOrders(const Request &r);
    QJsonDocument onCurrentOrderCount(const Request &r);
    QJsonDocument onPastOrders(const Request &r);
    QJsonDocument onOrderInfo(const Request &r);
    QJsonDocument onEvaluate(const Request &r);
    // Drivers.
    QJsonDocument onDriverLocation(const Request &r);
    QJsonDocument onDriverEvaluations(const Request &r);
    QJsonDocument onDriverPosition(const Request &r);
    // Account and feedback.
    QJsonDocument onPaymentCode(const Request &r);
    QJsonDocument onAccountInfo(const Request &r);
    QJsonDocument onAccountMovements(const Request &r);
    QJsonDocument onInvitationCode(const Request &r);
    QJsonDocument onCheckInvitationCode(const Request &r);
    QJsonDocument onFeedback(const Request &r);
    QJsonDocument onFeedbackList(const Request &r);
    QJsonDocument onAccepted(const Request &r);
    QJsonDocument onNotOffered(const Request &r);

    Customer *authorised(const QString &tel, const QString &token);
    Customer *byToken(const QString &token);
    Customer &customerFor(const QString &tel);
    void catchUp();
    bool step(Order &o, qint64 at);
    void take(Order &o, qint64 at);
    void finish(Order &o, qint64 at);
    QDateTime wallAt(qint64 ms) const;
    QString nextOrderID();
    Driver *driver(const QString &bh);
    bool isServing(const Driver &d) const;
    bool isFree(const Driver &d) const { return !d.offDuty && !isServing(d); }
    Order *order(const QString &id);
    const Order *order(const QString &id) const { return const_cast<OrderServerState *>(this)->order(id); }
    void populateAround(double lat, double lon);
    void addMovement(Customer &c, const QString &type, qint64 cents, qint64 at);
    bool nextAsText();
    QJsonValue vint(qint64 v);
    QJsonValue vfloat(double v, int decimals);
    QString randomDigits(int n);
    QString randomToken();
    void log(const QString &line) const;
    QJsonObject orderRow(const Order &o);
    QJsonObject driverRow(const Driver &d, double fromLat, double fromLon);
    bool orderIsCurrent(const Order &o) const;

    mutable QRecursiveMutex m_mutex;
    OrderServerSettings m_settings;
    std::mt19937 m_rng;
    QElapsedTimer m_elapsed;
    qint64 m_offsetMs = 0;
    QDateTime m_startWall;
    std::function<void(const QString &)> m_log;
    quint64 m_vary = 0;
    int m_nextOrder = 20001;
    int m_nextClient = 1001;
    int m_verCode = 1;
    QString m_verName, m_verNumber = QStringLiteral("3.15");
    QHash<QString, Customer> m_customers;
    QList<Feedback> m_anonymousFeedback; // oldest first
    std::deque<Driver> m_drivers;        // references stay valid as drivers are added
    QSet<qint64> m_populatedCells;
    QList<Order> m_orders; // oldest first
};
