/*
 * Runs a small HTTP/1.1 server for tests on a thread of its own and lets the test thread configure
 * and inspect it. The server thread's event loop accepts sockets and gives each a Connection,
 * which parses one request, records it in Shared and then answers, delays, trickles, floods, hangs
 * or holds it by its route. Shared is owned jointly by the server object, its thread and every
 * Connection, and one mutex guards all of it across both threads. Held requests are answered from
 * the test thread by posting a write to an object that lives on the server thread.
 */
#include "core/LoopbackHttpServer.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

// A request on hold; its socket is touched on the server thread only.
struct HeldRequest
{
    // Goes null once the socket is deleted after the client disconnects, so a late answer finds
    // nothing to write to.
    QPointer<QTcpSocket> socket;
    // Set by the test thread when it picks this request; with closedByClient it keeps the request
    // out of heldCount and answerOldestHeld.
    bool answered = false;
    bool closedByClient = false;
};

struct LoopbackHttpServer::Shared
{
    mutable QMutex mutex;
    QHash<QByteArray, Route> routes;
    // A path without a route gets 404, text/plain and an empty body at once.
    Route defaultRoute{QByteArray(), 404, "text/plain", 0, Route::Action::Answer};
    QList<Request> requests;
    QList<std::shared_ptr<HeldRequest>> held;
    // answerOldestHeld posts its writes here; while this is null it fails instead of posting.
    QObject *serverThreadContext = nullptr; // lives on the server thread while it runs

    // Returns a copy taken under the lock, so the caller acts on a snapshot even if the test
    // changes routes meanwhile.
    Route routeFor(const QByteArray &path) const
    {
        QMutexLocker lock(&mutex);
        return routes.value(path, defaultRoute);
    }
};

namespace {

// A status missing from the list still gets a phrase: 418 gives "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Lives on the server thread: accepts connections, reads one request from each and
// answers it by its route.
class Connection : public QObject
{
public:
    // Parented to the socket, so it is deleted with it when the socket's deleteLater runs after
    // disconnect.
    Connection(QTcpSocket *socket, std::shared_ptr<LoopbackHttpServer::Shared> shared)
        : QObject(socket), m_socket(socket), m_shared(std::move(shared))
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void onReadyRead()
    {
        // One request per connection: any later bytes are read and dropped.
        if (m_handled) {
            m_socket->readAll();
            return;
        }
        m_buffer += m_socket->readAll();
        // Chunks pile up in m_buffer until the blank line that ends the headers has arrived.
        const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        LoopbackHttpServer::Request request;
        // Splitting on '\n' and trimming each line also drops the '\r'.
        const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Skips lines with no colon or a colon first, which have no header name.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            // The last Content-Length wins; a value that is not a number reads as 0, so no body is
            // awaited.
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        const qsizetype bodyStart = headerEnd + 4;
        // With headerEnd 40 the body starts at 44; a 50-byte buffer holds 6 body bytes, fewer than
        // a length of 10, so the request waits for more.
        if (m_buffer.size() - bodyStart < contentLength)
            return; // the body is still on its way
        request.body = m_buffer.mid(bodyStart, contentLength);
        m_handled = true;

        {
            QMutexLocker lock(&m_shared->mutex);
            // Recorded before the route is looked up, so requests on Hang, Close and Hold routes
            // are counted too.
            m_shared->requests.append(request);
        }
        const LoopbackHttpServer::Route route = m_shared->routeFor(request.path());
        // Nothing is written and the socket stays open until the client closes it or the server
        // thread ends.
        if (route.action == LoopbackHttpServer::Route::Action::Hang)
            return;
        if (route.action == LoopbackHttpServer::Route::Action::Hold) {
            hold();
            return;
        }
        if (route.action == LoopbackHttpServer::Route::Action::Trickle)
            trickle(route);
        else if (route.action == LoopbackHttpServer::Route::Action::Endless)
            flood(route);
        else if (route.delayMs > 0)
            QTimer::singleShot(route.delayMs, this, [this, route] { answer(route); });
        else
            answer(route);
    }

    void hold()
    {
        auto held = std::make_shared<HeldRequest>();
        held->socket = m_socket;
        // The shared_ptr in the lambda and the one in Shared keep the record alive after this
        // Connection is gone.
        connect(m_socket, &QTcpSocket::disconnected, this, [held, shared = m_shared] {
            QMutexLocker lock(&shared->mutex);
            held->closedByClient = true;
        });
        QMutexLocker lock(&m_shared->mutex);
        m_shared->held.append(held);
    }

public:
    // Public so answerOldestHeld builds the same status line and headers; flood passes false to
    // leave out Content-Length.
    static QByteArray head(const LoopbackHttpServer::Route &route, bool withLength = true)
    {
        QByteArray response =
            "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reasonPhrase(route.status) + "\r\n";
        if (!route.contentType.isEmpty())
            response += "Content-Type: " + route.contentType + "\r\n";
        if (withLength)
            response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n";
        return response;
    }

private:
    void answer(const LoopbackHttpServer::Route &route)
    {
        // Close reaches here too and writes nothing before the disconnect.
        if (route.action == LoopbackHttpServer::Route::Action::Answer)
            m_socket->write(head(route) + route.body);
        m_socket->disconnectFromHost();
    }

    // Never idle long enough for an inactivity time-out, never done before the body is.
    void trickle(const LoopbackHttpServer::Route &route)
    {
        // Content-Length covers the whole body. With body "[]" and delayMs 0 the 1 ms ticks send
        // '[', then ']', and a third tick disconnects.
        m_socket->write(head(route));
        auto *timer = new QTimer(this);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, this, [this, timer, sent, body = route.body] {
            if (*sent >= body.size()) {
                timer->stop();
                m_socket->disconnectFromHost();
                return;
            }
            m_socket->write(body.mid((*sent)++, 1));
        });
        // A delay of 0 becomes 1 ms rather than a zero-interval timer.
        timer->start(qMax(1, route.delayMs));
    }

    // No length, no end: the body repeats as fast as the client takes it, until it goes.
    void flood(const LoopbackHttpServer::Route &route)
    {
        m_socket->write(head(route, false));
        // An empty body is replaced by 64 KiB of spaces.
        const QByteArray chunk = route.body.isEmpty() ? QByteArray(64 * 1024, ' ') : route.body;
        auto more = [this, chunk] {
            // Keeps at most about four chunks queued; each bytesWritten tops the queue up, and it
            // stops once the socket is no longer connected.
            while (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() < 4 * chunk.size())
                m_socket->write(chunk);
        };
        connect(m_socket, &QTcpSocket::bytesWritten, this, more);
        more();
    }

    QTcpSocket *m_socket;
    std::shared_ptr<LoopbackHttpServer::Shared> m_shared;
    QByteArray m_buffer;
    bool m_handled = false;
};

} // namespace

class LoopbackHttpServer::Thread : public QThread
{
public:
    explicit Thread(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    // Blocks until run has tried to listen; 0 means listen failed.
    quint16 startListening()
    {
        QMutexLocker lock(&m_startMutex);
        // start() is called under m_startMutex, which run must take to set m_started, and wait
        // releases it, so the wake cannot be lost.
        start();
        while (!m_started)
            m_startedCondition.wait(&m_startMutex);
        return m_port;
    }

protected:
    void run() override
    {
        QObject context;
        QTcpServer server;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            // Drains every pending socket; each is a child of the server, which the clean-up below
            // relies on.
            while (QTcpSocket *socket = server.nextPendingConnection())
                new Connection(socket, m_shared);
        });
        const bool listening = server.listen(QHostAddress::LocalHost, 0);
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->serverThreadContext = &context;
        }
        {
            QMutexLocker lock(&m_startMutex);
            m_port = listening ? server.serverPort() : 0;
            m_started = true;
            m_startedCondition.wakeAll();
        }
        // If listen failed there is no event loop, and the constructor stops the program on port
        // 0.
        if (listening)
            exec();
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->serverThreadContext = nullptr;
        }
        // Deleting a socket also deletes the Connection parented to it, on the thread that owns
        // both.
        server.close();
        // Connections still open (hanging routes) go with their sockets, on this thread.
        for (QTcpSocket *socket : server.findChildren<QTcpSocket *>())
            delete socket;
    }

private:
    std::shared_ptr<Shared> m_shared;
    QMutex m_startMutex;
    QWaitCondition m_startedCondition;
    bool m_started = false;
    quint16 m_port = 0;
};

// "/a.do?x=1" gives "/a.do".
QByteArray LoopbackHttpServer::Request::path() const
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QUrl LoopbackHttpServer::Request::url() const
{
    // Carries no port; it is meant for reading the query only.
    return QUrl::fromEncoded("http://127.0.0.1" + target);
}

LoopbackHttpServer::LoopbackHttpServer() : m_shared(std::make_shared<Shared>()), m_thread(new Thread(m_shared))
{
    m_port = m_thread->startListening();
    if (m_port == 0)
        qFatal("LoopbackHttpServer: cannot listen on 127.0.0.1");
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // quit ends exec in run, wait lets run finish its clean-up, and only then is the thread object
    // deleted.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

quint16 LoopbackHttpServer::port() const
{
    return m_port;
}

QUrl LoopbackHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(m_port) + pathAndQuery.toUtf8());
}

QUrl LoopbackHttpServer::rebased(const QUrl &original) const
{
    // Scheme, host and port change; path and query stay as they were.
    QUrl url = original;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    return url;
}

void LoopbackHttpServer::setRoute(const QString &path, const Route &route)
{
    QMutexLocker lock(&m_shared->mutex);
    // Keys are compared with the raw path of the request line, so a path with escapes must be
    // given in its percent-encoded form.
    m_shared->routes.insert(path.toUtf8(), route);
}

void LoopbackHttpServer::setRoute(const QString &path, const QByteArray &body, int status)
{
    // Other fields keep their defaults: JSON content type, no delay, Action::Answer.
    Route route;
    route.body = body;
    route.status = status;
    setRoute(path, route);
}

void LoopbackHttpServer::setDefaultRoute(const Route &route)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->defaultRoute = route;
}

void LoopbackHttpServer::clearRoutes()
{
    QMutexLocker lock(&m_shared->mutex);
    // The default route stays as it is.
    m_shared->routes.clear();
}

int LoopbackHttpServer::requestCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    return int(m_shared->requests.size());
}

int LoopbackHttpServer::requestCount(const QString &path) const
{
    const QByteArray p = path.toUtf8();
    QMutexLocker lock(&m_shared->mutex);
    int n = 0;
    for (const Request &r : std::as_const(m_shared->requests))
        n += r.path() == p ? 1 : 0;
    return n;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}

void LoopbackHttpServer::clearRequests()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->requests.clear();
}

bool LoopbackHttpServer::waitForRequestCount(int count, int timeoutMs) const
{
    // Polls while running the caller's event loop, returning true as soon as the count is reached.
    return QTest::qWaitFor([&] { return requestCount() >= count; }, timeoutMs);
}

int LoopbackHttpServer::heldCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    int n = 0;
    for (const std::shared_ptr<HeldRequest> &h : std::as_const(m_shared->held))
        n += (!h->answered && !h->closedByClient) ? 1 : 0;
    return n;
}

bool LoopbackHttpServer::answerOldestHeld(const QByteArray &body, int timeoutMs)
{
    std::shared_ptr<HeldRequest> held;
    QObject *context = nullptr;
    {
        QMutexLocker lock(&m_shared->mutex);
        // Oldest means first appended, in the order the server thread finished parsing the
        // requests.
        for (const std::shared_ptr<HeldRequest> &h : std::as_const(m_shared->held)) {
            if (!h->answered && !h->closedByClient) {
                held = h;
                // Marked under the lock before the write is posted, so a second call picks the
                // next request.
                held->answered = true;
                break;
            }
        }
        context = m_shared->serverThreadContext;
    }
    // Also fails when the server thread is not running its loop.
    if (!held || !context) {
        QTest::qFail("no held request to answer", __FILE__, __LINE__);
        return false;
    }
    Route route;
    // The other fields keep their defaults: 200 with the JSON content type.
    route.body = body;
    // The client closes once it has the whole answer: the server does not close first.
    QMetaObject::invokeMethod(
        context,
        [held, answer = Connection::head(route) + body] {
            // The client may have closed after the request was picked.
            if (held->socket)
                held->socket->write(answer);
        },
        Qt::QueuedConnection);
    // Only the server thread's disconnected handler sets closedByClient, so true means the client
    // read its answer and closed.
    return QTest::qWaitFor(
        [&] {
            QMutexLocker lock(&m_shared->mutex);
            return held->closedByClient;
        },
        timeoutMs);
}
