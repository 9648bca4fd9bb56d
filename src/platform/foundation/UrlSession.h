// The shared URL session: requests on one worker thread, completions on that thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

// What a test's interceptor decides for one request.
struct InterceptedReply
{
    enum class Kind { PassThrough, Respond, Fail, Redirect };
    Kind kind = Kind::PassThrough;
    QByteArray body;                                  // Respond
    QUrl redirectTo;                                  // Redirect: the request goes there instead
    int delayMs = 0;                                  // Respond / Fail: answer after this long (real time)
    QList<std::pair<QByteArray, QByteArray>> headers; // Respond: the response's headers

    static InterceptedReply passThrough() { return {}; }
    static InterceptedReply respond(const QByteArray &b, int delay = 0) { return {Kind::Respond, b, {}, delay, {}}; }
    static InterceptedReply fail(int delay = 0) { return {Kind::Fail, {}, {}, delay, {}}; }
    static InterceptedReply redirect(const QUrl &u) { return {Kind::Redirect, {}, u, 0, {}}; }
};

// How one transfer ended. Completions see only the data (nullopt: no reply); the
// session logs the rest so that a failure says what failed.
struct UrlTransferResult
{
    enum class Kind {
        Answered,   // a 2xx, 3xx or any answer Qt took as success
        HttpStatus, // the server answered with an error status; its body is still the data
        Refused,    // nothing listens there, or the host is not found
        TimedOut,   // silent past the time-out, or not done by the overall deadline
        Cancelled,  // the session itself gave up (shutting down)
        TooLarge,   // the reply was longer than the request allows; the rest was never read
        Failed,     // anything else: a dropped connection, a bad URL, TLS, a test's failure
    };
    Kind kind = Kind::Answered;
    int httpStatus = 0; // when the server answered
    std::optional<QByteArray> data;
    QList<std::pair<QByteArray, QByteArray>> headers; // the response's, when there was one

    // "refused", "timed out", "HTTP 500", ...
    QString description() const;
};

class UrlSession
{
public:
    // nullopt: the request brought no data (refused, timed out, cancelled). An HTTP
    // answer hands its body whatever its status, empty when it had none.
    using Completion = std::function<void(const std::optional<QByteArray> &data)>;
    using Interceptor = std::function<InterceptedReply(const QUrl &url)>;

    static constexpr int DefaultTimeoutMs = 60000;
    // The time-out is an inactivity timer; a request that keeps trickling is still cut
    // off this long after its time-out from its start.
    static constexpr int DeadlineMarginMs = 500;
    // A reply is read only up to a size: a longer one (by its Content-Length, or by the
    // bytes as they come) is cut off at once and the request brings no reply. JSON
    // replies of ours are a few kilobytes; a photo a few hundred.
    static constexpr qint64 MaxJsonReplyBytes = 8 * 1024 * 1024;
    static constexpr qint64 MaxImageReplyBytes = 4 * 1024 * 1024;

    static UrlSession &sharedSession();

    // Returns at once; the completion runs exactly once, on the worker thread. A
    // completion that waits for other requests chains their completions or uses
    // sendSynchronousRequest; blocking the worker any other way stalls the session.
    void dataTaskWithURL(const QUrl &url, Completion completion, int timeoutMs = DefaultTimeoutMs,
                         qint64 maxReplyBytes = MaxJsonReplyBytes);
    // The same, handing the whole result (status and response headers) for callers that
    // keep what they fetch by the server's cache rules.
    using TransferCompletion = std::function<void(const UrlTransferResult &result)>;
    void transferTaskWithURL(const QUrl &url, TransferCompletion completion, int timeoutMs = DefaultTimeoutMs,
                             qint64 maxReplyBytes = MaxJsonReplyBytes);
    // Blocks the calling thread until the reply or the time-out, without running a
    // nested event loop on the main thread. Safe from the worker thread too.
    [[nodiscard]] std::optional<QByteArray> sendSynchronousRequest(const QUrl &url, int timeoutMs,
                                                                   qint64 maxReplyBytes = MaxJsonReplyBytes);
    // The same as a POST of body; no content type is set.
    [[nodiscard]] std::optional<QByteArray> sendSynchronousPost(const QUrl &url, const QByteArray &body, int timeoutMs,
                                                                qint64 maxReplyBytes = MaxJsonReplyBytes);

    bool isWorkerThread() const;

    // Tests: every request, POSTs included, asks the interceptor first (from the worker thread).
    void setInterceptorForTesting(Interceptor interceptor);
    // Tests: how many requests the worker has started (intercepted ones included).
    int requestCountForTesting() const;
    // Tests: how many transfers have started and not yet ended (intercepted ones included).
    int transfersInFlightForTesting() const;
    // Tests, not from the worker: returns once the worker has started every request
    // queued before the call (an intercepted answer without delay has then completed).
    void waitForQueuedRequestsForTesting();

private:
    UrlSession();
    // Stops the worker from QCoreApplication's destructor; a later request starts it again.
    static void stopWorkerAtExit();
    // A body (even an empty one) makes the request a POST.
    struct Request
    {
        QUrl url;
        std::optional<QByteArray> postBody;
        int timeoutMs = DefaultTimeoutMs;
        qint64 maxReplyBytes = MaxJsonReplyBytes;
    };
    std::optional<QByteArray> sendSynchronously(const Request &request);
    // Hands the request to the worker once the first frame is up (see FirstFrameGate).
    void enqueue(const Request &request, Completion completion);
    // Hands it over now: a caller that blocks for the reply cannot wait for a frame.
    void dispatch(const Request &request, Completion completion);
    struct Private;
    Private *d;
};
