// A real HTTP/1.1 server on 127.0.0.1 for transport tests.
//
// It listens on an ephemeral port from construction to destruction and runs on a
// thread of its own, so a test's main thread may block in a synchronous request
// while the server answers. Every answer closes its connection.
//
//   LoopbackHttpServer server;
//   server.setRoute("/velmarn/clientMobileService/login.do", R"({"result":1})");
//   server.setRoute("/slow", {.body = "[]", .delayMs = 300});
//   server.setRoute("/dead", {.action = LoopbackHttpServer::Route::Action::Close});
//   UrlSession::sharedSession().setInterceptorForTesting(
//       [&](const QUrl &u) { return InterceptedReply::redirect(server.rebased(u)); });
//   ... server.requestCount("/velmarn/clientMobileService/login.do") ...
//   server.setDefaultRoute({.action = LoopbackHttpServer::Route::Action::Hold});
//   ... server.answerOldestHeld(R"({"result":1})") ...
//
// Paths are matched as sent (percent-encoded, without the query). A path without a
// route gets the default route: 404 with an empty body unless setDefaultRoute says else.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class LoopbackHttpServer
{
public:
    struct Route
    {
        enum class Action {
            Answer,  // status, content type and body after delayMs
            Close,   // close the connection after delayMs without a byte of answer
            Hang,    // keep the connection open and never answer (the client times out)
            Trickle, // the headers, then one byte of the body every delayMs
            Endless, // headers without a length, then the body (or blanks) again and again
            Hold,    // wait for answerOldestHeld(): answers then go out in the order the test gives
        };
        QByteArray body;
        int status = 200;
        QByteArray contentType = "application/json;charset=UTF-8";
        int delayMs = 0;
        Action action = Action::Answer;
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent, e.g. "/a.do?x=1"
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray path() const;
        QUrl url() const; // http://127.0.0.1/<target>, for reading the query with QUrlQuery
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    quint16 port() const;
    // http://127.0.0.1:<port> followed by pathAndQuery.
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;
    // The same path and query on this server: what a test's interceptor redirects to.
    QUrl rebased(const QUrl &original) const;

    void setRoute(const QString &path, const Route &route);
    void setRoute(const QString &path, const QByteArray &body, int status = 200);
    void setDefaultRoute(const Route &route);
    void clearRoutes();

    // Requests received so far, in order of arrival.
    int requestCount() const;
    int requestCount(const QString &path) const;
    QList<Request> requests() const;
    void clearRequests();

    // Waits (running the caller's event loop) until at least count requests came in.
    bool waitForRequestCount(int count, int timeoutMs = 5000) const;

    // Held requests (Action::Hold) still waiting for their answer.
    int heldCount() const;
    // Answers the oldest held request with 200 and body, then waits (running the
    // caller's event loop) until the client has read it all and closed its end: by then
    // the answer has been handed on. False (and the test fails) when none is held.
    bool answerOldestHeld(const QByteArray &body, int timeoutMs = 5000);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    class Thread;
    Thread *m_thread = nullptr;
    quint16 m_port = 0;
};
