// The stand-in for the operator's order server: cpp-httplib on a thread of its own,
// bound to loopback only, answering from OrderServerState. Besides the order
// server's operations it serves the version file, the operator's pages, driver
// photos, the reverse geocoder, a place search and a city lookup, and it can be told
// to answer any one operation badly. Every request goes into a log tests can read.
//
// Operation names (for the request log and for faults): the order server's
// "login.do", "submitOrder.do", ...; "IOSclient.json" (version file); the page's
// file name ("about.html"); "geocoder", "search", "reverse"; "photo" for any driver
// photo (a fault may also name one photo's path, "upload/d100.png"); "__control";
// "unknown" for anything else.
#pragma once

#include "FaultModes.h"
#include "OrderServerState.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct StandInRequest
{
    QString operation;
    QString path;        // as it came, still escaped
    QByteArray rawQuery; // everything after '?', still escaped
    int status = 0;      // HTTP status answered (0 when the connection was dropped)
    QString rejection;   // why the request was refused (unknown operation, key order, ...)
    QString fault;       // the fault served, if any
};

class StandInServer
{
public:
    static constexpr quint16 DefaultPort = 8765;

    explicit StandInServer(const OrderServerSettings &settings = {});
    ~StandInServer();
    StandInServer(const StandInServer &) = delete;
    StandInServer &operator=(const StandInServer &) = delete;

    // Only 127.0.0.1, ::1 and localhost are accepted.
    static bool isLoopbackHost(const QString &host);
    // Port 0 picks a free one. False when the host is not loopback or the port cannot be bound.
    bool start(const QString &host = QStringLiteral("127.0.0.1"), quint16 port = 0);
    void stop();
    bool isRunning() const;
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    OrderServerState &state();
    const OrderServerState &state() const;

    // Faults: the one set for an operation applies to its following answers.
    void setFault(const QString &operation, const Fault &fault);
    void clearFault(const QString &operation);
    void clearFaults();

    // Tests: the operation's answers wait, once their request is in, until released (or
    // the stand-in stops), then go out as they would have (faults included): the order
    // of answers and time-outs is tested this way, never by timing. A null operation
    // releases every one.
    void holdAnswers(const QString &operation);
    void releaseAnswers(const QString &operation = QString());
    int heldAnswers(const QString &operation) const; // requests waiting now

    // Slow clients must not stall the stand-in for everyone: connections are served by
    // a pool larger than any test opens at once, a request not read whole by its deadline
    // is cut off (what it sent no longer counts), and so is an answer when no byte of it
    // has moved for the deadline. The time the stand-in takes to make an answer (a slow
    // fault's wait) never counts against the client.
    static constexpr int WorkerCount = 64;
    static constexpr int DefaultRequestDeadlineMs = 10000;
    // The stand-in answers GETs only; a body is never read, and none larger than this.
    static constexpr size_t MaxPayloadBytes = 64 * 1024;
    void setRequestDeadline(int ms);

    // The request log keeps the latest requests only, so that a long local run does
    // not grow without bound.
    static constexpr int DefaultRequestLimit = 10000;
    void setRequestLimit(int n);
    QList<StandInRequest> requests() const;
    QList<StandInRequest> requests(const QString &operation) const;
    void clearRequests();

    // Log lines: requests, SMS codes, order steps. Kept, and also handed to the printer.
    QStringList logLines() const;
    void setLogPrinter(std::function<void(const QString &)> printer);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
