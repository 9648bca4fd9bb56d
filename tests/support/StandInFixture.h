// The stand-in order server for one test.
//
// Construction starts the stand-in in-process on a free loopback port and makes the
// URL session send every request addressed to the client's compiled-in server
// (ServerBaseURL, ImageBaseURL, GeocoderBaseURL, PlaceSearchBaseURL) to it instead;
// destruction stops it and removes the interception. One fixture at a time.
//
//     StandInFixture standIn;
//     auto session = standIn.signIn("13800000000");      // token and client id, no SMS
//     ... drive the screen ...
//     QVERIFY(standIn.waitForRequests("reservedOrderList.do"));
//     QCOMPARE(standIn.queries("reservedOrderList.do").last(), QByteArray("ver=3.150000&..."));
//     standIn.setFault("login.do", FaultMode::NotJson);  // every later login.do answer
//     standIn.holdAnswers("login.do");                   // answered once released
//
// The order life runs only on demand unless the settings give timings; drive it with
// advanceOrder() (dispatching -> taken -> arrived -> in service -> finished).
// server() and state() reach everything else (version file, drivers, feedback answers,
// the stand-in's clock, the request log with its rejections). Set VEROLT_STANDIN_LOG=1
// to see the stand-in's log (requests, SMS codes, order steps) in the test's output.
#pragma once

#include "stand-in-server/StandInServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class StandInFixture
{
public:
    explicit StandInFixture(const OrderServerSettings &settings = {});
    ~StandInFixture();
    StandInFixture(const StandInFixture &) = delete;
    StandInFixture &operator=(const StandInFixture &) = delete;

    bool isRunning() const;
    quint16 port() const;
    StandInServer &server();
    OrderServerState &state();

    // What went over the wire, oldest first; all of it, or one operation's.
    QList<StandInRequest> requests(const QString &operation = QString()) const;
    QList<QByteArray> queries(const QString &operation) const; // raw, still escaped
    void clearRequests();
    // Spins the event loop until count requests of the operation have been answered.
    bool waitForRequests(const QString &operation, int count = 1, int timeoutMs = 5000) const;
    // Requests the client has started whose path ends in `operation` ("login.do"), counted
    // as the URL session starts them, answered or not (clearRequests() forgets them too).
    int startedRequests(const QString &operation) const;

    // Answers held at the stand-in: they wait, once the request is in, until released.
    void holdAnswers(const QString &operation);
    void releaseAnswers(const QString &operation = QString()); // null: every one
    bool waitForHeldAnswers(const QString &operation, int count = 1, int timeoutMs = 5000) const;

    // Customers.
    QString smsCode(const QString &tel) const; // the last code sent to tel
    OrderServerState::Session signIn(const QString &tel);

    // Bad answers for one operation, until cleared (see FaultModes.h for the modes).
    void setFault(const QString &operation, FaultMode mode, int delayMs = 0);
    void setReply(const QString &operation, int status, const QByteArray &body); // an exact answer
    void clearFaults();

    // The order life.
    bool advanceOrder(const QString &orderID);
    bool refuseOrder(const QString &orderID);
    OrderPhase orderPhase(const QString &orderID) const;

private:
    StandInServer m_server;
    struct Started;
    std::shared_ptr<Started> m_started; // shared with the interceptor, which runs on the worker
};
