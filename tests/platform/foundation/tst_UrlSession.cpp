/*
 * Drives UrlSession::sharedSession() against a LoopbackHttpServer whose routes can answer, close,
 * hang, trickle or stream without end, and checks what each completion receives. Completions of
 * dataTaskWithURL run on the session's worker thread, so the tests poll the atomic counters in an
 * Outcome with QTRY_* macros. drainWorker then pushes one more request through the worker, so that
 * a duplicate completion would already have shown up. Synchronous requests, the test interceptor,
 * FirstFrameGate holding, per-request size limits and proxy use are covered as well. cleanup()
 * resets the gate, the interceptor and the server's routes after every test, since all of them are
 * shared.
 */
#include "core/ClosedPort.h"
#include "core/LoopbackHttpServer.h"
#include "core/MessageCapture.h"
#include "platform/foundation/FirstFrameGate.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UrlSession.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using Route = LoopbackHttpServer::Route;
using Result = std::optional<QByteArray>;
// Lets Route and Result be columns of QTest data tables.
Q_DECLARE_METATYPE(Route)
Q_DECLARE_METATYPE(Result)

namespace {

// The transport's diagnostics (its own logging category) for the length of a scope.
class TransferLog : public MessageCapture
{
public:
    // Captures only messages in the session's own category, so the reason lines can be matched
    // exactly.
    TransferLog() : MessageCapture("verolt.urlsession") {}
};

// What a completion saw: how often it ran, with what, and where.
struct Outcome
{
    // Counters are atomic because the worker writes them while the main thread polls them.
    std::atomic<int> calls{0};
    std::atomic<bool> onMainThread{false};
    std::atomic<bool> onWorker{false};
    // Written before calls is incremented, so once a reader sees calls reach 1 it reads the
    // finished value.
    Result data;
};

UrlSession::Completion recorder(const std::shared_ptr<Outcome> &outcome)
{
    // The lambda holds the shared_ptr by value, so the Outcome stays alive even if a completion
    // arrives after the test function has returned.
    return [outcome](const Result &data) {
        outcome->data = data;
        outcome->onMainThread = MainQueue::isMainThread();
        outcome->onWorker = UrlSession::sharedSession().isWorkerThread();
        ++outcome->calls;
    };
}

} // namespace

class TestUrlSession : public QObject
{
    Q_OBJECT
private:
    // Created in initTestCase and deleted in cleanupTestCase; every test shares it.
    LoopbackHttpServer *m_server = nullptr;
    UrlSession &session() { return UrlSession::sharedSession(); }
    // Runs a request through the worker and waits for it: whatever the worker had queued
    // before it has run by then.
    void drainWorker()
    {
        auto done = std::make_shared<Outcome>();
        // The worker handles requests in turn, so this completion comes after anything queued
        // before it.
        session().dataTaskWithURL(m_server->url("/drain"), recorder(done), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(done->calls.load(), 1, 10000);
    }

private slots:
    void initTestCase()
    {
        // A proxy in the environment must not catch loopback traffic.
        qputenv("http_proxy", "http://127.0.0.1:9");
        // Both spellings of the variable are set; if either were used for loopback traffic,
        // requests would go to port 9 and fail.
        qputenv("HTTP_PROXY", "http://127.0.0.1:9");
        m_server = new LoopbackHttpServer;
    }
    void cleanupTestCase() { delete m_server; }
    void cleanup()
    {
        // Reopens the gate so that a hold left by a failed test cannot stall the later tests.
        FirstFrameGate::open();
        session().setInterceptorForTesting(nullptr);
        m_server->clearRoutes();
        m_server->clearRequests();
    }

    void replies_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<Result>("expected");
        QTest::addColumn<QString>("logged"); // the failure the session logs, empty for none
        // Time-out in milliseconds for rows that are not about time-outs.
        const int normal = 5000;
        // Route fields as used here: body, status, content type, then a delay in milliseconds and
        // an action; a 3000 delay against a 300 ms time-out is the "slower" row.
        QTest::newRow("object") << Route{R"({"result":1})", 200} << normal << Result(R"({"result":1})") << QString("");
        QTest::newRow("array") << Route{"[1,2]", 200} << normal << Result("[1,2]") << QString("");
        QTest::newRow("not JSON") << Route{"<html>oops</html>", 200, "text/html"} << normal
                                  << Result("<html>oops</html>") << QString("");
        QTest::newRow("scalar JSON") << Route{"5", 200} << normal << Result("5") << QString("");
        // A non-2xx status still hands the body over, but the failure is logged as "HTTP 500".
        QTest::newRow("500 with JSON body")
            << Route{R"({"result":0})", 500} << normal << Result(R"({"result":0})") << QString("HTTP 500");
        QTest::newRow("404 without body")
            << Route{"", 404, ""} << normal << Result(QByteArray("")) << QString("HTTP 404");
        QTest::newRow("200 without body") << Route{"", 200, ""} << normal << Result(QByteArray("")) << QString("");
        // The connection closes with no answer: the completion gets nullopt and the log says
        // "failed".
        QTest::newRow("closed without answer")
            << Route{"", 200, "", 0, Route::Action::Close} << normal << Result() << QString("failed");
        // Never silent long enough for the inactivity timer: the overall deadline ends it.
        QTest::newRow("trickling past its time-out")
            << Route{QByteArray(200, ' '), 200, "application/json", 40, Route::Action::Trickle} << 300 << Result()
            << QString("timed out");
        QTest::newRow("time-out") << Route{"", 200, "", 0, Route::Action::Hang} << 300 << Result()
                                  << QString("timed out");
        QTest::newRow("answer slower than time-out")
            << Route{"[]", 200, "application/json", 3000} << 300 << Result() << QString("timed out");
        // Past the size limit a reply is cut off, whether its length says so or its bytes do.
        QTest::newRow("longer than the limit") << Route{QByteArray(UrlSession::MaxJsonReplyBytes + 1, ' '), 200}
                                               << normal << Result() << QString("too large");
        QTest::newRow("error page longer than the limit")
            << Route{QByteArray(UrlSession::MaxJsonReplyBytes + 1, ' '), 500} << normal << Result()
            << QString("too large");
        QTest::newRow("endless") << Route{"", 200, "application/json", 0, Route::Action::Endless} << normal << Result()
                                 << QString("too large");
        // Exactly MaxJsonReplyBytes is still accepted: the limit is inclusive.
        QTest::newRow("as long as the limit") << Route{QByteArray(UrlSession::MaxJsonReplyBytes, ' '), 200} << normal
                                              << Result(QByteArray(UrlSession::MaxJsonReplyBytes, ' ')) << QString("");
    }
    void replies()
    {
        QFETCH(Route, route);
        QFETCH(int, timeoutMs);
        QFETCH(Result, expected);
        QFETCH(QString, logged);
        TransferLog log;
        m_server->setRoute("/r", route);
        auto outcome = std::make_shared<Outcome>();
        QElapsedTimer took;
        took.start();
        session().dataTaskWithURL(m_server->url("/r?x=1"), recorder(outcome), timeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls.load(), 1, 10000);
        // Checks that a time-out ends the request early, e.g. a 300 ms limit does not wait out a
        // 3000 ms answer.
        QVERIFY(took.elapsed() < 5000);
        drainWorker(); // a second call would be queued before the drain's own
        QCOMPARE(outcome->calls.load(), 1);
        // Failure lines end with the path, a space and the reason, so "/r " selects this request's
        // lines.
        const QStringList failures = log.lines().filter(QStringLiteral("/r "));
        if (logged.isEmpty()) {
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        } else {
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().endsWith(QStringLiteral("/r ") + logged), qPrintable(failures.first()));
            QVERIFY(!failures.first().contains(QStringLiteral("x=1"))); // queries may carry tokens
        }
        QCOMPARE(outcome->data, expected);
        // The completion ran on the worker and not on the main thread.
        QVERIFY(outcome->onWorker);
        QVERIFY(!outcome->onMainThread);
        // Qt sends a GET once more when the connection closes before any answer.
        QVERIFY(m_server->requestCount("/r") >= 1);
    }

    void refusedConnection()
    {
        TransferLog log;
        auto outcome = std::make_shared<Outcome>();
        session().dataTaskWithURL(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedLoopbackPort())),
                                  recorder(outcome));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls.load(), 1, 10000);
        drainWorker();
        QCOMPARE(outcome->calls.load(), 1);
        QCOMPARE(outcome->data, Result());
        QCOMPARE(log.lines().filter(QStringLiteral("/x refused")).size(), 1);
        QVERIFY(!outcome->onMainThread);
    }

    void invalidUrl()
    {
        auto outcome = std::make_shared<Outcome>();
        // Even an unusable URL gets exactly one completion, with nullopt.
        session().dataTaskWithURL(QUrl(QStringLiteral("no scheme at all")), recorder(outcome));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls.load(), 1, 10000);
        QCOMPARE(outcome->data, Result());
    }

    // Made before the first frame, a request goes once the frame is up; synchronous ones
    // (which the caller waits for) never wait.
    void requestMadeBeforeTheFirstFrameGoesWhenItIsUp()
    {
        m_server->setRoute("/early", "[]");
        auto outcome = std::make_shared<Outcome>();
        FirstFrameGate::hold();
        // While the gate is held this asynchronous request waits; its 300 ms time-out does not
        // start counting yet.
        session().dataTaskWithURL(m_server->url("/early"), recorder(outcome), 300);
        // The synchronous request goes out at once, which is why the server has seen exactly one
        // request below.
        QVERIFY(session().sendSynchronousRequest(m_server->url("/early"), 5000).has_value());
        QTest::qWait(500); // longer than its time-out: that counts from when it goes
        QCOMPARE(outcome->calls.load(), 0);
        QCOMPARE(m_server->requestCount("/early"), 1);
        // Opening the gate sends the held request, which now completes normally and makes the
        // server count 2.
        FirstFrameGate::open();
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls.load(), 1, 10000);
        QCOMPARE(outcome->data, Result("[]"));
        QCOMPARE(m_server->requestCount("/early"), 2);
    }

    void everyRequestGoesToTheServer()
    {
        m_server->setRoute("/same", "[]");
        for (int i = 0; i < 2; ++i) {
            auto outcome = std::make_shared<Outcome>();
            session().dataTaskWithURL(m_server->url("/same"), recorder(outcome));
            QTRY_COMPARE_WITH_TIMEOUT(outcome->calls.load(), 1, 10000);
        }
        // The session keeps no cache: two identical GETs both reach the server.
        QCOMPARE(m_server->requestCount("/same"), 2);
        const LoopbackHttpServer::Request request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/same"));
        QCOMPARE(request.body, QByteArray());
    }

    void synchronousRequestBlocksWithoutANestedLoop()
    {
        m_server->setRoute("/hang", Route{"", 200, "", 0, Route::Action::Hang});
        bool queuedRan = false;
        // Queued on the main thread before the blocking call; if the wait spun the event loop it
        // would run too early.
        MainQueue::async([&] { queuedRan = true; });
        const Result data = session().sendSynchronousRequest(m_server->url("/hang"), 400);
        QCOMPARE(data, Result());
        QVERIFY2(!queuedRan, "the main thread ran its event loop while it waited");
        // It runs once QTRY_VERIFY spins the loop after the call has returned.
        QTRY_VERIFY(queuedRan);
    }

    void synchronousRequestHandsTheBody()
    {
        m_server->setRoute("/code", R"({"code":"A1"})");
        QCOMPARE(session().sendSynchronousRequest(m_server->url("/code"), 3000), Result(R"({"code":"A1"})"));
        // A refused synchronous request returns nullopt instead of blocking or throwing.
        QCOMPARE(session().sendSynchronousRequest(
                     QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedLoopbackPort())), 3000),
                 Result());
    }

    void synchronousRequestFromTheWorkerItself()
    {
        m_server->setRoute("/list", "[]");
        m_server->setRoute("/photo", "PNG", 200);
        std::atomic<bool> done{false};
        Result inner;
        session().dataTaskWithURL(m_server->url("/list"), [&](const Result &) {
            // A synchronous request made from a completion, i.e. on the worker itself, must finish
            // rather than wait on its own thread.
            inner = session().sendSynchronousRequest(m_server->url("/photo"), 3000);
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
        QCOMPARE(inner, Result("PNG"));
    }

    void synchronousRequestFromAnotherThread()
    {
        m_server->setRoute("/t", "ok");
        Result result;
        // From a plain std::thread the call also blocks and returns the body.
        std::thread other([&] { result = session().sendSynchronousRequest(m_server->url("/t"), 3000); });
        other.join();
        QCOMPARE(result, Result("ok"));
    }

    void synchronousPost()
    {
        m_server->setRoute("/post.do", "busy", 500);
        // A POST with status 500 still returns the body; the query stays in the target and the
        // body is sent as given.
        QCOMPARE(session().sendSynchronousPost(m_server->url("/post.do?a=1"), "content=1", 3000), Result("busy"));
        QCOMPARE(m_server->requests().size(), 1);
        const LoopbackHttpServer::Request request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/post.do?a=1"));
        QCOMPARE(request.body, QByteArray("content=1"));

        // Like every request, a POST asks the interceptor first.
        session().setInterceptorForTesting([](const QUrl &) { return InterceptedReply::respond("{}"); });
        QCOMPARE(session().sendSynchronousPost(m_server->url("/post.do"), "x", 3000), Result("{}"));
        // The interceptor answered, so the server still counts one request.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void interceptorAnswers_data()
    {
        QTest::addColumn<int>("kind"); // 0 respond, 1 respond late, 2 fail, 3 too late for the time-out
        QTest::addColumn<Result>("expected");
        QTest::newRow("respond") << 0 << Result("{}");
        QTest::newRow("respond after a delay") << 1 << Result("{}");
        QTest::newRow("fail") << 2 << Result();
        QTest::newRow("slower than the time-out") << 3 << Result();
    }
    void interceptorAnswers()
    {
        QFETCH(int, kind);
        QFETCH(Result, expected);
        std::atomic<int> asked{0};
        std::atomic<bool> askedOnWorker{true};
        // Starts true and stays true only if every call so far ran on the worker.
        session().setInterceptorForTesting([&](const QUrl &) {
            ++asked;
            askedOnWorker = askedOnWorker && session().isWorkerThread();
            switch (kind) {
            case 0: return InterceptedReply::respond("{}");
            // A 100 ms delay fits inside the 300 ms time-out, while the default case's 5000 ms
            // does not and yields nullopt.
            case 1: return InterceptedReply::respond("{}", 100);
            // A failure after 20 ms gives the completion nullopt.
            case 2: return InterceptedReply::fail(20);
            default: return InterceptedReply::respond("{}", 5000);
            }
        });
        auto outcome = std::make_shared<Outcome>();
        session().dataTaskWithURL(m_server->url("/never"), recorder(outcome), 300);
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls.load(), 1, 10000);
        QCOMPARE(outcome->data, expected);
        QVERIFY(outcome->onWorker);
        QCOMPARE(asked.load(), 1);
        QVERIFY(askedOnWorker);
        // An intercepted request never reaches the network.
        QCOMPARE(m_server->requestCount(), 0);

        // The synchronous form is intercepted the same way.
        QCOMPARE(session().sendSynchronousRequest(m_server->url("/never"), 300), expected);
        QCOMPARE(asked.load(), 2);
    }

    // The limit is the request's own: a photo has another than a JSON reply, and the
    // synchronous form keeps it too.
    void sizeLimitIsPerRequest()
    {
        m_server->setRoute("/endless", Route{"", 200, "image/png", 0, Route::Action::Endless});
        m_server->setRoute("/photo", QByteArray(4096, 'p'));
        QCOMPARE(session().sendSynchronousRequest(m_server->url("/endless"), 5000), Result());
        // The third argument is the size limit: 4096 bytes pass with a limit of 4096 and fail with
        // 4095.
        QCOMPARE(session().sendSynchronousRequest(m_server->url("/photo"), 5000, 4096), Result(QByteArray(4096, 'p')));
        QCOMPARE(session().sendSynchronousRequest(m_server->url("/photo"), 5000, 4095), Result());
        auto outcome = std::make_shared<Outcome>();
        // The asynchronous form takes the same limit as its fourth argument: 100 bytes against a
        // 4096-byte reply gives nullopt.
        session().dataTaskWithURL(m_server->url("/photo"), recorder(outcome), 5000, 100);
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls.load(), 1, 10000);
        QCOMPARE(outcome->data, Result());
        session().setInterceptorForTesting(
            [](const QUrl &) { return InterceptedReply::respond(QByteArray(101, 'x')); });
        QCOMPARE(session().sendSynchronousRequest(m_server->url("/photo"), 5000, 100), Result());
    }

    // Any other address goes through the system's proxy (here the environment's).
    void otherAddressesGoThroughTheSystemsProxy()
    {
        const QByteArray saved = qgetenv("http_proxy");
        // The server poses as the proxy; an empty no_proxy leaves no exception for the outside
        // host.
        qputenv("http_proxy", m_server->url("/").toString().toUtf8());
        qputenv("no_proxy", "");
        m_server->setDefaultRoute(Route{"{}", 200});
        const Result data = session().sendSynchronousRequest(QUrl("http://order.example.com/velmarn/a.do?x=1"), 5000);
        // Restored before the checks so that a failing comparison does not leave the proxy set for
        // later tests.
        qputenv("http_proxy", saved);
        m_server->setDefaultRoute(Route{QByteArray(), 404, "text/plain"});
        QCOMPARE(data, Result("{}"));
        QCOMPARE(m_server->requestCount(), 1);
        // A proxy receives the absolute URL as the request target, query included.
        QCOMPARE(m_server->requests().first().target, QByteArray("http://order.example.com/velmarn/a.do?x=1"));
    }

    void interceptorRedirectsToTheServer()
    {
        m_server->setRoute("/velmarn/clientMobileService/login.do", R"({"result":1})");
        session().setInterceptorForTesting(
            [&](const QUrl &url) { return InterceptedReply::redirect(m_server->rebased(url)); });
        const int before = session().requestCountForTesting();
        auto outcome = std::make_shared<Outcome>();
        session().dataTaskWithURL(
            QUrl("http://127.0.0.1:8765/velmarn/clientMobileService/login.do?clientTel=1&captcha=2"),
            recorder(outcome));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls.load(), 1, 10000);
        QCOMPARE(outcome->data, Result(R"({"result":1})"));
        QCOMPARE(m_server->requests().value(0).target,
                 QByteArray("/velmarn/clientMobileService/login.do?clientTel=1&captcha=2"));
        // The redirected request counts once, not once for the original and once for the redirect.
        QCOMPARE(session().requestCountForTesting(), before + 1);
    }

    void manyConcurrentRequestsEachCompleteOnce()
    {
        m_server->setRoute("/n", "[]");
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < 20; ++i) {
            outcomes.push_back(std::make_shared<Outcome>());
            // Twenty requests are queued before any completes, each with its own Outcome.
            session().dataTaskWithURL(m_server->url(QStringLiteral("/n?i=%1").arg(i)), recorder(outcomes.back()));
        }
        for (const auto &o : outcomes)
            QTRY_COMPARE_WITH_TIMEOUT(o->calls.load(), 1, 10000);
        drainWorker();
        for (const auto &o : outcomes) {
            QCOMPARE(o->calls.load(), 1);
            QCOMPARE(o->data, Result("[]"));
        }
    }

    // Last: requests still under way when the application object goes must not keep
    // the process from ending cleanly (the worker stops from QCoreApplication's
    // destructor).
    void requestsStillRunningAtExit()
    {
        m_server->setRoute("/forever", Route{"", 200, "", 0, Route::Action::Hang});
        std::atomic<bool> asked{false};
        session().setInterceptorForTesting([&](const QUrl &url) {
            asked = true;
            // /late is held for 60 s by the interceptor and /forever hangs on the server, so both
            // are still pending when the test returns.
            return url.path() == "/late" ? InterceptedReply::respond("{}", 60000) : InterceptedReply::passThrough();
        });
        // A null completion is accepted; the request runs with no one to notify.
        session().dataTaskWithURL(m_server->url("/late"), nullptr);
        session().dataTaskWithURL(m_server->url("/forever"), nullptr);
        // /forever reached the server, so the worker was busy with it when the test ended.
        QVERIFY(m_server->waitForRequestCount(1));
        QVERIFY(asked);
    }
};

QTEST_GUILESS_MAIN(TestUrlSession)
#include "tst_UrlSession.moc"
