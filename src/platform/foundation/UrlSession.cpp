#include "platform/foundation/UrlSession.h"

#include "platform/foundation/FirstFrameGate.h"
#include "platform/foundation/SystemLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

struct UrlSession::Private
{
    QMutex mutex;
    QThread *thread = nullptr;  // guarded by mutex
    QObject *context = nullptr; // lives on thread; guarded by mutex
    Interceptor interceptor;    // guarded by mutex
    std::atomic<int> requestCount{0};
    std::atomic<int> inFlight{0};
    std::atomic<bool> stopping{false}; // the worker is being stopped: aborts are cancellations

    // Worker thread only.
    QNetworkAccessManager *manager = nullptr;

    QObject *ensureWorker();
    void startOnWorker(const Request &request, Completion completion);
    using Finish = std::function<void(const UrlTransferResult &)>;
    void transfer(const Request &request, Finish finish);
    void answerAsIntercepted(const InterceptedReply &decision, const Request &request, QObject *ctx, Finish finish);
    void sendOnWire(const QUrl &url, const Request &request, Finish finish);
    QNetworkAccessManager *networkManager();
};

namespace {

using Kind = UrlTransferResult::Kind;

// Hands back what the request brought: the body of any HTTP answer, whatever its
// status (the server's JSON error pages are replies like any other); nothing when the
// transfer itself failed. gaveUp: the session's own deadline cut the transfer off;
// tooLarge: the reply's size did.
UrlTransferResult resultOf(QNetworkReply *reply, bool gaveUp, bool tooLarge, bool timerAborts)
{
    UrlTransferResult r;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.httpStatus = status.isValid() ? status.toInt() : 0;
    if (tooLarge) {
        r.kind = Kind::TooLarge;
        return r;
    }
    const QNetworkReply::NetworkError error = reply->error();
    for (const QNetworkReply::RawHeaderPair &header : reply->rawHeaderPairs())
        r.headers.append(header);
    if (error == QNetworkReply::NoError) {
        r.data = reply->readAll();
        return r;
    }
    const bool httpStatusError =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    if (status.isValid() && httpStatusError && !gaveUp) {
        r.kind = Kind::HttpStatus;
        r.data = reply->readAll();
        return r;
    }
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError: r.kind = Kind::Refused; break;
    case QNetworkReply::TimeoutError: r.kind = Kind::TimedOut; break;
    case QNetworkReply::OperationCanceledError:
        // Qt ends an inactive transfer the way it ends an aborted one; while the session
        // runs, only the time-outs abort.
        r.kind = gaveUp || timerAborts ? Kind::TimedOut : Kind::Cancelled;
        break;
    default: r.kind = gaveUp ? Kind::TimedOut : Kind::Failed; break;
    }
    return r;
}

Q_LOGGING_CATEGORY(lcTransfer, "verolt.urlsession")

// A diagnostic of the transport, kept out of the app's own log lines. The query may
// carry a token; the path says enough.
void logFailure(const QUrl &url, const UrlTransferResult &r)
{
    if (r.kind == Kind::Answered)
        return;
    qCInfo(lcTransfer).noquote() << SystemLog::mask(
        QStringLiteral("UrlSession: %1 %2").arg(url.toString(QUrl::RemoveQuery), r.description()));
}

} // namespace

QString UrlTransferResult::description() const
{
    switch (kind) {
    case Kind::Answered: return QStringLiteral("answered");
    case Kind::HttpStatus: return QStringLiteral("HTTP %1").arg(httpStatus);
    case Kind::Refused: return QStringLiteral("refused");
    case Kind::TimedOut: return QStringLiteral("timed out");
    case Kind::Cancelled: return QStringLiteral("cancelled");
    case Kind::TooLarge: return QStringLiteral("too large");
    case Kind::Failed: break;
    }
    return QStringLiteral("failed");
}

QObject *UrlSession::Private::ensureWorker()
{
    QMutexLocker lock(&mutex);
    if (thread)
        return context;
    stopping = false;
    thread = new QThread;
    thread->setObjectName(QStringLiteral("UrlSession"));
    context = new QObject;
    context->moveToThread(thread);
    QObject *ownContext = context;
    // finished is emitted on the worker itself, the last moment its objects can be
    // destroyed on their own thread.
    QObject::connect(
        thread, &QThread::finished, thread,
        [this, ownContext] {
            delete manager;
            manager = nullptr;
            delete ownContext;
        },
        Qt::DirectConnection);
    thread->start();
    // The session lives for the whole process, but its thread must be gone before the
    // application object is.
    qAddPostRoutine(&UrlSession::stopWorkerAtExit);
    return context;
}

namespace {

// The system's proxy (the desktop's settings, or http_proxy and no_proxy) for every
// address but loopback: a customer behind a proxy reaches the real server, while the
// local stand-in and the tests are never sent through one.
class LoopbackBypassingProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive) || address.isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

} // namespace

QNetworkAccessManager *UrlSession::Private::networkManager()
{
    if (!manager) {
        manager = new QNetworkAccessManager;
        manager->setProxyFactory(new LoopbackBypassingProxyFactory);
    }
    return manager;
}

void UrlSession::Private::startOnWorker(const Request &request, Completion completion)
{
    transfer(request, [url = request.url, completion = std::move(completion)](const UrlTransferResult &r) {
        logFailure(url, r);
        completion(r.data);
    });
}

void UrlSession::Private::transfer(const Request &original, Finish unguardedFinish)
{
    ++requestCount;
    ++inFlight;
    Finish finish = [this, unguardedFinish = std::move(unguardedFinish)](const UrlTransferResult &r) {
        --inFlight;
        unguardedFinish(r);
    };
    QUrl url = original.url;
    Interceptor ask;
    QObject *ctx = nullptr;
    {
        QMutexLocker lock(&mutex);
        ask = interceptor;
        ctx = context;
    }
    if (ask) {
        const InterceptedReply decision = ask(url);
        if (decision.kind == InterceptedReply::Kind::Respond || decision.kind == InterceptedReply::Kind::Fail) {
            answerAsIntercepted(decision, original, ctx, std::move(finish));
            return;
        }
        if (decision.kind == InterceptedReply::Kind::Redirect)
            url = decision.redirectTo;
    }
    sendOnWire(url, original, std::move(finish));
}

void UrlSession::Private::answerAsIntercepted(const InterceptedReply &decision, const Request &request, QObject *ctx,
                                              Finish finish)
{
    UrlTransferResult r;
    r.kind = Kind::Failed;
    if (decision.kind == InterceptedReply::Kind::Respond && decision.body.size() > request.maxReplyBytes) {
        r.kind = Kind::TooLarge;
    } else if (decision.kind == InterceptedReply::Kind::Respond) {
        r.kind = Kind::Answered;
        r.data = decision.body;
        r.headers = decision.headers;
    }
    int delay = decision.delayMs;
    // An answer slower than the time-out is a time-out, as on the wire.
    if (request.timeoutMs > 0 && delay >= request.timeoutMs) {
        delay = request.timeoutMs;
        r.kind = Kind::TimedOut;
        r.data.reset();
    }
    if (delay <= 0) {
        finish(r);
    } else {
        QTimer::singleShot(delay, ctx, [finish = std::move(finish), r] { finish(r); });
    }
}

void UrlSession::Private::sendOnWire(const QUrl &url, const Request &original, Finish finish)
{
    const int timeoutMs = original.timeoutMs;
    const qint64 maxBytes = original.maxReplyBytes;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply =
        original.postBody ? networkManager()->post(request, *original.postBody) : networkManager()->get(request);
    auto gaveUp = std::make_shared<bool>(false);
    if (timeoutMs > 0) {
        // The reply owns the timer: a finished reply takes it along.
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, gaveUp] {
            *gaveUp = true;
            reply->abort();
        });
        deadline->start(timeoutMs + DeadlineMarginMs);
    }
    // Whatever the server promises or sends, no more than maxBytes is ever held: the
    // promise is checked with the headers, the bytes as they come.
    auto tooLarge = std::make_shared<bool>(false);
    auto cutOff = [reply, tooLarge] {
        if (*tooLarge || reply->isFinished())
            return;
        *tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, cutOff] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            cutOff();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [maxBytes, cutOff](qint64 received, qint64) {
        if (received > maxBytes)
            cutOff();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, reply, gaveUp, tooLarge, timeoutMs, finish = std::move(finish)] {
                         const bool timerAborts = timeoutMs > 0 && !stopping.load();
                         const UrlTransferResult r = resultOf(reply, *gaveUp, *tooLarge, timerAborts);
                         reply->deleteLater();
                         finish(r);
                     });
}

UrlSession::UrlSession() : d(new Private) {}

UrlSession &UrlSession::sharedSession()
{
    // Never destroyed: completions may still name it while the process winds down.
    static UrlSession *session = new UrlSession;
    return *session;
}

void UrlSession::stopWorkerAtExit()
{
    Private *d = sharedSession().d;
    QThread *thread = nullptr;
    {
        QMutexLocker lock(&d->mutex);
        thread = d->thread;
        d->thread = nullptr;
        d->context = nullptr;
    }
    if (!thread)
        return;
    d->stopping = true;
    thread->quit();
    thread->wait();
    delete thread;
}

void UrlSession::dataTaskWithURL(const QUrl &url, Completion completion, int timeoutMs, qint64 maxReplyBytes)
{
    enqueue(Request{url, std::nullopt, timeoutMs, maxReplyBytes}, std::move(completion));
}

void UrlSession::transferTaskWithURL(const QUrl &url, TransferCompletion completion, int timeoutMs,
                                     qint64 maxReplyBytes)
{
    FirstFrameGate::whenOpen([this, url, completion = std::move(completion), timeoutMs, maxReplyBytes]() mutable {
        if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
            UrlTransferResult r;
            r.kind = Kind::Cancelled;
            completion(r);
            return;
        }
        QMetaObject::invokeMethod(
            d->ensureWorker(),
            [this, url, completion = std::move(completion), timeoutMs, maxReplyBytes] {
                d->transfer(Request{url, std::nullopt, timeoutMs, maxReplyBytes},
                            [url, completion](const UrlTransferResult &r) {
                                logFailure(url, r);
                                completion(r);
                            });
            },
            Qt::QueuedConnection);
    });
}

void UrlSession::enqueue(const Request &request, Completion completion)
{
    if (!completion)
        completion = [](const std::optional<QByteArray> &) {};
    // The worker and the network stack start once the first frame is up (a request's
    // time-out counts from when it starts); a request made later goes at once.
    FirstFrameGate::whenOpen(
        [this, request, completion = std::move(completion)]() mutable { dispatch(request, std::move(completion)); });
}

void UrlSession::dispatch(const Request &request, Completion completion)
{
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        // Nothing can run any more; the request brings no data.
        completion(std::nullopt);
        return;
    }
    QObject *ctx = d->ensureWorker();
    QMetaObject::invokeMethod(
        ctx,
        [this, request, completion = std::move(completion)]() mutable {
            d->startOnWorker(request, std::move(completion));
        },
        Qt::QueuedConnection);
}

std::optional<QByteArray> UrlSession::sendSynchronousRequest(const QUrl &url, int timeoutMs, qint64 maxReplyBytes)
{
    return sendSynchronously(Request{url, std::nullopt, timeoutMs, maxReplyBytes});
}

std::optional<QByteArray> UrlSession::sendSynchronousPost(const QUrl &url, const QByteArray &body, int timeoutMs,
                                                          qint64 maxReplyBytes)
{
    return sendSynchronously(Request{url, body, timeoutMs, maxReplyBytes});
}

std::optional<QByteArray> UrlSession::sendSynchronously(const Request &request)
{
    const int timeoutMs = request.timeoutMs;
    if (isWorkerThread()) {
        // The worker cannot wait for itself: run the request here and spin a loop of
        // its own until it ends. Other work of the worker may run meanwhile, which
        // is harmless off the main thread.
        std::optional<QByteArray> result;
        bool done = false;
        QEventLoop loop;
        d->startOnWorker(request, [&](const std::optional<QByteArray> &data) {
            result = data;
            done = true;
            loop.quit();
        });
        if (!done)
            loop.exec();
        return result;
    }

    // Any other thread, the main one included, just blocks: no event of its own runs
    // until the worker hands over the reply.
    struct Waiter
    {
        std::mutex mutex;
        std::condition_variable ready;
        bool done = false;
        std::optional<QByteArray> result;
    };
    auto waiter = std::make_shared<Waiter>();
    dispatch(request, [waiter](const std::optional<QByteArray> &data) {
        std::lock_guard lock(waiter->mutex);
        waiter->result = data;
        waiter->done = true;
        waiter->ready.notify_all();
    });
    std::unique_lock lock(waiter->mutex);
    if (timeoutMs > 0) {
        // The worker enforces the time-out; the margin only covers a worker that is
        // busy with someone else's completion when this request should have started.
        waiter->ready.wait_for(lock, std::chrono::milliseconds(timeoutMs + 1000), [&] { return waiter->done; });
    } else {
        waiter->ready.wait(lock, [&] { return waiter->done; });
    }
    return waiter->done ? waiter->result : std::nullopt;
}

bool UrlSession::isWorkerThread() const
{
    QMutexLocker lock(&d->mutex);
    return d->thread && QThread::currentThread() == d->thread;
}

void UrlSession::setInterceptorForTesting(Interceptor interceptor)
{
    QMutexLocker lock(&d->mutex);
    d->interceptor = std::move(interceptor);
}

int UrlSession::requestCountForTesting() const
{
    return d->requestCount.load();
}

int UrlSession::transfersInFlightForTesting() const
{
    return d->inFlight.load();
}

void UrlSession::waitForQueuedRequestsForTesting()
{
    if (isWorkerThread())
        return;
    QObject *ctx = nullptr;
    {
        QMutexLocker lock(&d->mutex);
        ctx = d->context;
    }
    if (ctx)
        QMetaObject::invokeMethod(
            ctx, [] {}, Qt::BlockingQueuedConnection);
}
