#include "StandInServer.h"

#include "DriverPortrait.h"
#include "Gazetteer.h"
#include "LogMask.h"
#include "OperationCatalogue.h"
#include "TileRenderer.h"
#include "WireQuery.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

// Paths are compared after percent-decoding; kPagesPrefix lies under kOrderServerPrefix, so
// route() tests the version file and the pages before the general order-server prefix.
const QString kOrderServerPrefix = QStringLiteral("/velmarn/");
const QString kPagesPrefix = QStringLiteral("/velmarn/html/kaplun/");
const QString kVersionPath = QStringLiteral("/velmarn/APPLink/001/IOSclient.json");

// What handle() writes; dropped wins over generatedBytes, which wins over body, in that order.
struct Answer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    // Set only by jsonAnswer; the WrongShape, WrongTypes and HugeValues faults reparse and rewrite
    // the body only when it is set, so pages, photos and text refusals pass through them
    // unchanged.
    bool json = false;
    bool dropped = false;
    qint64 generatedBytes = 0; // a body of blanks made as it is sent; -1: without end
};

// Compact JSON with the default JSON content type; json is set, so shape faults may rewrite it.
Answer jsonAnswer(const QJsonDocument &doc, int status = 200)
{
    Answer a;
    a.status = status;
    a.body = doc.toJson(QJsonDocument::Compact);
    a.json = true;
    return a;
}

// json stays false, so the shape-changing faults leave this body as it is.
Answer textAnswer(int status, const QString &text, const QByteArray &type = "text/plain; charset=utf-8")
{
    Answer a;
    a.status = status;
    a.body = text.toUtf8();
    a.contentType = type;
    return a;
}

Answer notFoundPage()
{
    return textAnswer(404, QStringLiteral("<html><body>404 Not Found</body></html>"), "text/html; charset=utf-8");
}

// Where a request goes. The answer is made only when called: after a slow fault's
// wait, so that the operation takes effect once and its answer shows the state as it
// is when it goes out.
struct Route
{
    QString operation = QStringLiteral("unknown");
    QStringList faultKeys;
    QString rejection; // why the request is refused; its answer is then the refusal
    std::function<Answer()> answer;
};

// Keeps the operation and fault keys already put on r, so the request is still logged under its
// operation; handle() skips held waits and faults when rejection is non-empty, so the refusal
// always goes out unchanged.
Route refused(Route r, const QString &why, const Answer &refusal)
{
    r.rejection = why;
    r.answer = [refusal] { return refusal; };
    return r;
}

// The answer is made here, at routing time; only the version file and the order-server operations
// build theirs lazily, through the state, when handle() calls them.
Route answered(Route r, const Answer &a)
{
    r.answer = [a] { return a; };
    return r;
}

// Names used in control replies; Unknown and any value not listed come out as "unknown".
QString phaseName(OrderPhase p)
{
    switch (p) {
    case OrderPhase::Dispatching: return QStringLiteral("dispatching");
    case OrderPhase::Refused: return QStringLiteral("refused");
    case OrderPhase::Taken: return QStringLiteral("taken");
    case OrderPhase::Arrived: return QStringLiteral("arrived");
    case OrderPhase::InService: return QStringLiteral("in-service");
    case OrderPhase::Finished: return QStringLiteral("finished");
    case OrderPhase::Cancelled: return QStringLiteral("cancelled");
    default: return QStringLiteral("unknown");
    }
}

bool isLoopbackPeer(const std::string &addr)
{
    return addr == "127.0.0.1" || addr == "::1" || addr == "::ffff:127.0.0.1" || addr.rfind("127.", 0) == 0;
}

} // namespace

// Members group by lock: mutex guards faults, requests, logLines and printer; stopMutex guards
// stopping, held and heldNow, with stopCondition waking their waiters; exchangeMutex guards
// exchanges; requestDeadlineMs is atomic so the watchdog reads it without a lock.
struct StandInServer::Private
{
    explicit Private(const OrderServerSettings &s) : state(s) {}

    OrderServerState state;
    httplib::Server http;
    std::thread thread;
    QString host;
    // The port actually bound (the chosen one when start() got 0); forEachConnection matches
    // sockets' local port against it.
    quint16 port = 0;
    bool running = false;

    mutable QMutex mutex; // faults, request log, log lines
    QHash<QString, Fault> faults;
    QList<StandInRequest> requests; // the latest requestLimit
    // Trimmed from the front on every append and in setRequestLimit, so only the newest
    // requestLimit records stay.
    int requestLimit = StandInServer::DefaultRequestLimit;
    QStringList logLines;
    std::function<void(const QString &)> printer;

    std::mutex stopMutex;
    std::condition_variable stopCondition;
    bool stopping = false;
    QSet<QString> held;          // guarded by stopMutex
    QHash<QString, int> heldNow; // requests waiting, by operation; guarded by stopMutex

    // Read on each watchdog pass, for both its pause and its cut decisions; httplib's write
    // time-out is set once from the default in the constructor and does not follow later changes.
    std::atomic<int> requestDeadlineMs{StandInServer::DefaultRequestDeadlineMs};
    std::thread watchdog;
    void watchConnections();
    void forEachConnection(const std::function<void(int fd, const std::string &peer)> &visit) const;
    static std::string peerOf(int fd);

    // Requests read whole, by their connection's peer ("address port"), until the
    // watchdog finds their connection gone.
    struct Exchange
    {
        bool answering = false;                      // the answer is being made (a slow fault's wait too)
        std::chrono::steady_clock::time_point since; // the request came, or its answer was made
    };
    std::mutex exchangeMutex;
    std::map<std::string, Exchange> exchanges;

    static std::string peerKey(const std::string &address, int port) { return address + ' ' + std::to_string(port); }
    // Called from the pre-routing handler once the request is in whole; with one request per
    // connection, it replaces any earlier entry of the peer.
    void requestArrived(const httplib::Request &req)
    {
        std::lock_guard<std::mutex> lock(exchangeMutex);
        exchanges[peerKey(req.remote_addr, req.remote_port)] = {false, std::chrono::steady_clock::now()};
    }
    // The time restarts at both ends, so once the answer is made the watchdog's deadline counts
    // from that moment rather than from the request's arrival.
    void setAnswering(const httplib::Request &req, bool answering)
    {
        std::lock_guard<std::mutex> lock(exchangeMutex);
        exchanges[peerKey(req.remote_addr, req.remote_port)] = {answering, std::chrono::steady_clock::now()};
    }
    // Returns a copy, so the watchdog decides and cuts sockets without holding exchangeMutex.
    std::optional<Exchange> exchangeOf(const std::string &peer)
    {
        std::lock_guard<std::mutex> lock(exchangeMutex);
        const auto it = exchanges.find(peer);
        return it == exchanges.end() ? std::nullopt : std::optional<Exchange>(it->second);
    }

    // Every line goes through the mask, whoever writes it: the log is read by people
    // running the stand-in, and it hides what the app's log hides.
    void log(const QString &line)
    {
        const QString stamped =
            QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + LogMask::mask(line);
        std::function<void(const QString &)> p;
        {
            QMutexLocker lock(&mutex);
            // Dropping half the cap at once means the front is trimmed once every 10000 lines, not
            // on every append.
            if (logLines.size() > 20000)
                logLines.remove(0, 10000);
            logLines.append(stamped);
            // The printer is copied under the lock and called after it is released, so a printer
            // that reads logLines() or logs again does not wait on mutex it already holds.
            p = printer;
        }
        if (p)
            p(stamped);
    }

    // Setting mode None removes the entry, so it does the same as clearFault.
    void setFault(const QString &operation, const Fault &fault)
    {
        QMutexLocker lock(&mutex);
        if (fault.mode == FaultMode::None)
            faults.remove(operation);
        else
            faults.insert(operation, fault);
    }

    // Keys are tried in order and the first with a fault wins, so for photos the fault on the
    // exact path beats the one on "photo". A positive remaining counts uses down: times=2 gives
    // two faulted answers, the second erasing the entry; 0 or negative never reaches the erase and
    // so lasts until cleared.
    std::optional<Fault> takeFault(const QStringList &keys)
    {
        QMutexLocker lock(&mutex);
        for (const QString &k : keys) {
            auto it = faults.find(k);
            if (it == faults.end())
                continue;
            Fault f = *it;
            if (it->remaining > 0 && --it->remaining == 0)
                faults.erase(it);
            return f;
        }
        return std::nullopt;
    }

    // Polled by the body generators, so endless and huge bodies end as soon as stop() begins.
    bool isStopping()
    {
        std::lock_guard<std::mutex> lock(stopMutex);
        return stopping;
    }

    // Only the first held key is waited on: releasing that key, or stopping, ends the wait even if
    // a later key of the same request is still held.
    void waitWhileHeld(const QStringList &keys)
    {
        std::unique_lock<std::mutex> lock(stopMutex);
        const auto key =
            std::find_if(keys.cbegin(), keys.cend(), [this](const QString &k) { return held.contains(k); });
        if (key == keys.cend())
            return;
        // heldNow counts the waiters per key, which heldAnswers() reports, so a test can see a
        // request parked before releasing it; wait() gives up stopMutex meanwhile.
        ++heldNow[*key];
        stopCondition.wait(lock, [&] { return stopping || !held.contains(*key); });
        --heldNow[*key];
    }

    // Waits, but lets stop() cut the wait short.
    void sleepMs(int ms)
    {
        // The predicate is checked first, so once stopping is set the call returns at once.
        std::unique_lock<std::mutex> lock(stopMutex);
        stopCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    void handle(const httplib::Request &req, httplib::Response &res);
    Route route(const QString &path, const QByteArray &rawQuery, const QString &hostHeader);
    Answer control(const QString &verb, const QByteArray &rawQuery);
};

StandInServer::StandInServer(const OrderServerSettings &settings) : d(std::make_unique<Private>(settings))
{
    // The state's own log lines go through Private::log, so they are masked and stamped like
    // request lines.
    d->state.setLogSink([this](const QString &line) { d->log(line); });
    // Address reuse for quick restarts, but never port sharing: a second stand-in on
    // a taken port must fail, not quietly split the requests with the first.
    d->http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<void *>(&yes), sizeof(yes));
    });
    // One request per connection: a connection the client keeps open would hold
    // stop() for the whole keep-alive time-out, at the end of every test.
    d->http.set_keep_alive_max_count(1);
    // A fixed pool of WorkerCount threads; every held, slow or streaming answer occupies one
    // worker for its whole wait.
    d->http.new_task_queue = [] { return new httplib::ThreadPool(WorkerCount); };
    d->http.set_payload_max_length(MaxPayloadBytes);
    // The watchdog judges whether a connection is idle; httplib's own time-out (5 s)
    // would cut an answer that the client takes with a pause shorter than the deadline.
    d->http.set_write_timeout(DefaultRequestDeadlineMs / 1000, 0);
    // Decided before httplib reads a body: nothing the stand-in serves takes one, so no
    // body is ever read (a 100 MB upload costs a refusal, not 100 MB). Every request
    // passes here once it is in whole, which the watchdog needs to know.
    d->http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        // Recorded before the method check, so refused methods are known to the watchdog as
        // requests in whole too.
        d->requestArrived(req);
        // GET and HEAD go on to routing; any other method gets the 405 set below without its body
        // being read.
        if (req.method == "GET" || req.method == "HEAD")
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = 405;
        res.set_header("Allow", "GET");
        res.set_content("the stand-in answers GET only\n", "text/plain; charset=utf-8");
        d->log(QStringLiteral("%1 %2 -> 405 REJECTED: method")
                   .arg(QString::fromStdString(req.method), QString::fromStdString(req.target)));
        return httplib::Server::HandlerResponse::Handled;
    });
    // The catch-all pattern sends every path to handle(); answering brackets it so a held or slow
    // answer is not counted against the client by the watchdog.
    d->http.Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
        d->setAnswering(req, true);
        d->handle(req, res);
        d->setAnswering(req, false);
    });
}

StandInServer::~StandInServer()
{
    stop();
}

bool StandInServer::isLoopbackHost(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}

// Returns false when already running, for a non-loopback host, or when binding fails; port 0 lets
// httplib choose a free port, which port() and baseUrl() then report.
bool StandInServer::start(const QString &host, quint16 port)
{
    if (d->running || !isLoopbackHost(host))
        return false;
    const std::string bindHost = host == QLatin1String("localhost") ? "127.0.0.1" : host.toStdString();
    int bound = -1;
    if (port == 0) {
        bound = d->http.bind_to_any_port(bindHost);
    } else if (d->http.bind_to_port(bindHost, port)) {
        bound = port;
    }
    if (bound <= 0)
        return false;
    {
        // Cleared so that the waits, the watchdog and the body generators, which all test this
        // flag, work again after an earlier stop().
        std::lock_guard<std::mutex> lock(d->stopMutex);
        d->stopping = false;
    }
    d->host = QString::fromStdString(bindHost);
    d->port = quint16(bound);
    d->running = true;
    // The accept loop and the watchdog each get their own thread; both are joined in stop().
    d->thread = std::thread([this] { d->http.listen_after_bind(); });
    d->watchdog = std::thread([this] { d->watchConnections(); });
    // httplib's stop() does nothing until the accept loop runs; a stop() right after
    // start() would otherwise leave the loop waiting for ever.
    for (int i = 0; i < 5000 && !d->http.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d->log(QStringLiteral("listening on %1").arg(baseUrl()));
    return true;
}

// The order matters: stopping is set and waiters woken first so held, sleeping and streaming
// workers return; then httplib stops accepting; then every accepted socket is shut; only then are
// the threads joined. The watchdog sees stopping at its next wait.
void StandInServer::stop()
{
    if (!d->running)
        return;
    {
        std::lock_guard<std::mutex> lock(d->stopMutex);
        d->stopping = true;
    }
    d->stopCondition.notify_all();
    d->http.stop();
    // Workers waiting on a client that neither sends nor reads would hold the stop for
    // httplib's time-outs.
    d->forEachConnection([](int fd, const std::string &) { ::shutdown(fd, SHUT_RDWR); });
    if (d->thread.joinable())
        d->thread.join();
    if (d->watchdog.joinable())
        d->watchdog.join();
    // Cleared only after both joins, so a second stop() returns at once and a concurrent start()
    // is refused until then.
    d->running = false;
}

bool StandInServer::isRunning() const
{
    return d->running;
}

quint16 StandInServer::port() const
{
    return d->port;
}

QString StandInServer::baseUrl() const
{
    const QString h = d->host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(d->host) : d->host;
    return QStringLiteral("http://%1:%2").arg(h).arg(d->port);
}

OrderServerState &StandInServer::state()
{
    return d->state;
}

const OrderServerState &StandInServer::state() const
{
    return d->state;
}

void StandInServer::setFault(const QString &operation, const Fault &fault)
{
    d->setFault(operation, fault);
}

void StandInServer::clearFault(const QString &operation)
{
    QMutexLocker lock(&d->mutex);
    d->faults.remove(operation);
}

void StandInServer::clearFaults()
{
    QMutexLocker lock(&d->mutex);
    d->faults.clear();
}

// Only requests that reach waitWhileHeld after this call wait; one already past that check goes
// out as usual.
void StandInServer::holdAnswers(const QString &operation)
{
    std::lock_guard<std::mutex> lock(d->stopMutex);
    d->held.insert(operation);
}

// A null operation releases every held key; an empty but non-null string removes only the "" key.
void StandInServer::releaseAnswers(const QString &operation)
{
    {
        std::lock_guard<std::mutex> lock(d->stopMutex);
        if (operation.isNull())
            d->held.clear();
        else
            d->held.remove(operation);
    }
    d->stopCondition.notify_all();
}

// Requests waiting on this key right now; 0 for an operation that was never held.
int StandInServer::heldAnswers(const QString &operation) const
{
    std::lock_guard<std::mutex> lock(d->stopMutex);
    return d->heldNow.value(operation);
}

QList<StandInRequest> StandInServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

QList<StandInRequest> StandInServer::requests(const QString &operation) const
{
    QMutexLocker lock(&d->mutex);
    QList<StandInRequest> out;
    for (const StandInRequest &r : d->requests)
        if (r.operation == operation)
            out.append(r);
    return out;
}

// At least 1 ms; the watchdog picks the new value up on its next pass.
void StandInServer::setRequestDeadline(int ms)
{
    d->requestDeadlineMs = qMax(1, ms);
}

// Takes effect at once: surplus records are dropped from the oldest end.
void StandInServer::setRequestLimit(int n)
{
    QMutexLocker lock(&d->mutex);
    d->requestLimit = qMax(1, n);
    if (d->requests.size() > d->requestLimit)
        d->requests.remove(0, d->requests.size() - d->requestLimit);
}

void StandInServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->requests.clear();
}

QStringList StandInServer::logLines() const
{
    QMutexLocker lock(&d->mutex);
    return d->logLines;
}

void StandInServer::setLogPrinter(std::function<void(const QString &)> printer)
{
    QMutexLocker lock(&d->mutex);
    d->printer = std::move(printer);
}

// ---- slow clients ------------------------------------------------------------

// The stand-in's accepted connections among the process's sockets: local port ours,
// not the listener.
void StandInServer::Private::forEachConnection(const std::function<void(int, const std::string &)> &visit) const
{
    // Lists the process's open descriptors through /proc/self/fd; when that cannot be opened
    // nothing is visited, so neither the watchdog nor stop() cuts anything.
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips names that are not plain numbers ("." and "..") and the descriptor of the
        // directory listing itself.
        if (*end != '\0' || fd == ::dirfd(dir))
            continue;
        struct stat st;
        sockaddr_storage local{};
        socklen_t len = sizeof local;
        int listening = 0;
        socklen_t optLen = sizeof listening;
        // Only sockets that can be named and are not listening go on; the listener also has our
        // local port and would otherwise be taken for a connection.
        if (::fstat(int(fd), &st) != 0 || !S_ISSOCK(st.st_mode)
            || ::getsockname(int(fd), reinterpret_cast<sockaddr *>(&local), &len) != 0
            || ::getsockopt(int(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) != 0 || listening)
            continue;
        quint16 localPort = 0;
        if (local.ss_family == AF_INET)
            localPort = ntohs(reinterpret_cast<const sockaddr_in &>(local).sin_port);
        else if (local.ss_family == AF_INET6)
            localPort = ntohs(reinterpret_cast<const sockaddr_in6 &>(local).sin6_port);
        if (localPort != port)
            continue;
        // A socket whose peer can no longer be named (already gone) is not visited.
        const std::string peer = peerOf(int(fd));
        if (!peer.empty())
            visit(int(fd), peer);
    }
    ::closedir(dir);
}

// As httplib names a request's peer: numeric address and port.
std::string StandInServer::Private::peerOf(int fd)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    // Numeric host and port only, with no name lookup, matching httplib's remote_addr and
    // remote_port; empty when the peer is gone.
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0
        || ::getnameinfo(reinterpret_cast<sockaddr *>(&addr), len, host, sizeof host, service, sizeof service,
                         NI_NUMERICHOST | NI_NUMERICSERV)
               != 0)
        return std::string();
    return peerKey(host, std::atoi(service));
}

// How long since the kernel last sent or received data on the connection (a day when
// it cannot tell: then only the time since the answer was made counts).
static std::chrono::milliseconds quietFor(int fd)
{
    tcp_info info{};
    socklen_t len = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0)
        return std::chrono::hours(24);
    // TCP_INFO reports milliseconds since the last data each way; the smaller one is the time
    // since any byte moved.
    return std::chrono::milliseconds(std::min(info.tcpi_last_data_sent, info.tcpi_last_data_recv));
}

// httplib's time-out counts per read, so a client sending a byte a second holds its
// worker for ever. The watchdog judges each connection by what it waits for:
// - a request still arriving must be in whole by the deadline, else its reading side
//   is shut and the request ends;
// - while the stand-in makes the answer (a slow fault's wait) the client holds nothing;
// - once the answer goes out, the connection is cut only when no byte has moved either
//   way for the deadline: a long answer taken slowly but steadily goes out whole.
void StandInServer::Private::watchConnections()
{
    using SteadyClock = std::chrono::steady_clock;
    // What the watchdog knows of each descriptor between passes: the peer it belonged to, when it
    // was first seen with that peer, and whether it has been cut, so no socket is shut twice.
    struct Seen
    {
        std::string peer;
        SteadyClock::time_point since;
        bool cut = false;
    };
    std::map<int, Seen> seen;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(stopMutex);
            // A quarter of the deadline, kept between 10 and 250 ms: a 30000 ms deadline checks
            // every 250 ms, a 20 ms one every 10 ms.
            const int pause = std::clamp(requestDeadlineMs.load() / 4, 10, 250);
            if (stopCondition.wait_for(lock, std::chrono::milliseconds(pause), [this] { return stopping; }))
                return;
        }
        const auto now = SteadyClock::now();
        const auto deadline = std::chrono::milliseconds(requestDeadlineMs.load());
        std::map<int, Seen> current;
        std::set<std::string> peers;
        forEachConnection([&](int fd, const std::string &peer) {
            peers.insert(peer);
            const auto it = seen.find(fd);
            // A descriptor number reused by a new connection has another peer, so its timer starts
            // again instead of inheriting the old one.
            Seen s = it != seen.end() && it->second.peer == peer ? it->second : Seen{peer, now, false};
            const std::optional<Exchange> exchange = exchangeOf(peer);
            // No exchange means the request is not yet in whole; after the deadline only the
            // reading side is shut, which ends httplib's read. peerOf is asked again so a
            // descriptor closed and reused during the pass is not cut by mistake.
            if (!s.cut && !exchange && now - s.since > deadline && peerOf(fd) == peer) {
                ::shutdown(fd, SHUT_RD);
                s.cut = true;
            } else if (!s.cut && exchange && !exchange->answering
                       && std::min<SteadyClock::duration>(quietFor(fd), now - exchange->since) > deadline
                       && peerOf(fd) == peer) {
                ::shutdown(fd, SHUT_RDWR);
                s.cut = true;
            }
            // Cut sockets stay recorded, keeping cut set, until their descriptor disappears.
            current.emplace(fd, s);
        });
        seen.swap(current);
        // Requests of connections gone; one that came in during the scan is kept.
        std::lock_guard<std::mutex> lock(exchangeMutex);
        // Entries whose peer had no socket in this scan are dropped, unless still answering or
        // stamped at or after the pass's start, as a request that arrived during the scan is.
        for (auto it = exchanges.begin(); it != exchanges.end();) {
            if (!it->second.answering && it->second.since < now && !peers.count(it->first))
                it = exchanges.erase(it);
            else
                ++it;
        }
    }
}

// ---- one request -----------------------------------------------------------

void StandInServer::Private::handle(const httplib::Request &req, httplib::Response &res)
{
    // The query is split off at the first '?' and kept raw; only the path is decoded. A path that
    // fails to decode becomes empty and ends in route()'s "no such path" 404.
    const QByteArray target = QByteArray::fromStdString(req.target);
    const qsizetype q = target.indexOf('?');
    const QByteArray rawPath = q < 0 ? target : target.left(q);
    const QByteArray rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
    const auto decodedPath = WireQuery::percentDecode(rawPath, false);
    const QString path = decodedPath ? QString::fromUtf8(*decodedPath) : QString();

    StandInRequest record;
    record.path = QString::fromUtf8(rawPath);
    record.rawQuery = rawQuery;

    Answer answer;
    // Control is recognised on the decoded path; mid(11) skips "/__control/", so
    // "/__control/fault" gives the verb "fault". Control requests are never held or faulted.
    if (path.startsWith(QLatin1String("/__control/"))) {
        record.operation = QStringLiteral("__control");
        if (!isLoopbackPeer(req.remote_addr)) {
            answer = textAnswer(403, QStringLiteral("control is for loopback callers only\n"));
            record.rejection = QStringLiteral("control from %1").arg(QString::fromStdString(req.remote_addr));
        } else {
            answer = control(path.mid(11), rawQuery);
        }
    } else {
        const Route r = route(path, rawQuery, QString::fromStdString(req.get_header_value("Host")));
        record.operation = r.operation;
        record.rejection = r.rejection;
        // Refused routes skip both the hold and the faults, so their answer always goes out as
        // built.
        if (r.rejection.isEmpty())
            waitWhileHeld(r.faultKeys);
        // The fault is taken after the hold, so a fault limited to one use is spent by the request
        // that actually goes out after release.
        const auto fault = r.rejection.isEmpty() ? takeFault(r.faultKeys) : std::nullopt;
        if (fault && fault->mode == FaultMode::Slow)
            sleepMs(fault->delayMs);
        // Made even when a fault replaces it below, so the operation still takes effect in the
        // state while the client sees a broken reply.
        answer = r.answer();
        if (fault) {
            record.fault = FaultModes::name(fault->mode);
            switch (fault->mode) {
            case FaultMode::NoBody: answer = textAnswer(200, QString(), "application/json; charset=utf-8"); break;
            case FaultMode::Dropped: answer.dropped = true; break;
            case FaultMode::NotJson:
                answer = textAnswer(200, QStringLiteral("<html><body><h1>服务器维护中</h1></body></html>"),
                                    "text/html; charset=utf-8");
                break;
            case FaultMode::JsonScalar:
                answer = textAnswer(200, QStringLiteral("1"), "application/json; charset=utf-8");
                break;
            case FaultMode::WrongShape:
            case FaultMode::WrongTypes:
            case FaultMode::HugeValues:
                // Only JSON answers are reparsed and rewritten; other bodies pass these three
                // modes unchanged.
                if (answer.json) {
                    const QJsonDocument normal = QJsonDocument::fromJson(answer.body);
                    answer.body = FaultModes::transform(fault->mode, normal).toJson(QJsonDocument::Compact);
                }
                break;
            // Keeps the normal body and type, changing only the status.
            case FaultMode::Http500: answer.status = 500; break;
            case FaultMode::HugeBody:
                answer = textAnswer(200, QString(), "application/json; charset=utf-8");
                answer.generatedBytes = FaultModes::HugeBodyBytes;
                break;
            case FaultMode::EndlessBody:
                answer = textAnswer(200, QString(), "application/json; charset=utf-8");
                answer.generatedBytes = -1;
                break;
            // Status and raw body come from the fault as set through the control query.
            case FaultMode::Custom:
                answer = textAnswer(fault->status, QString(), "application/json; charset=utf-8");
                answer.body = fault->body;
                break;
            case FaultMode::Slow:
            case FaultMode::None: break;
            }
        }
    }

    // Photos and tiles change seldom and may be kept a week, as a photo server's are;
    // the order server's answers never.
    const bool keepable = answer.status == 200 && record.fault.isEmpty()
                          && (record.operation == QLatin1String("photo") || record.operation == QLatin1String("tiles"));
    res.set_header("Cache-Control", keepable ? "max-age=604800" : "no-store");
    // Logged with status 0 while the client still receives a 200 header.
    if (answer.dropped) {
        record.status = 0;
        res.status = 200;
        // The headers promise a body that never comes: the client sees the connection close.
        res.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink &) { return false; });
    } else if (answer.generatedBytes != 0) {
        // Made as it goes, never held: the stand-in must not need what it tests the client against.
        record.status = answer.status;
        res.status = answer.status;
        // One 64 KiB buffer of blanks is shared by every call of the provider, so memory stays
        // fixed however long the body.
        const auto blanks = std::make_shared<std::string>(64 * 1024, ' ');
        // Fixed length: each call writes at most 64 KiB, and httplib calls again until the
        // declared length has gone out, unless stop() begins or the client goes.
        if (answer.generatedBytes > 0) {
            res.set_content_provider(size_t(answer.generatedBytes), answer.contentType.toStdString(),
                                     [this, blanks](size_t, size_t length, httplib::DataSink &sink) {
                                         return !isStopping()
                                                && sink.write(blanks->data(), std::min(length, blanks->size()));
                                     });
        } else {
            // Chunked with no end: each call writes 64 KiB until the client leaves or stop()
            // begins.
            res.set_chunked_content_provider(answer.contentType.toStdString(),
                                             [this, blanks](size_t, httplib::DataSink &sink) {
                                                 return !isStopping() && sink.write(blanks->data(), blanks->size());
                                             });
        }
    } else {
        record.status = answer.status;
        res.status = answer.status;
        res.set_content(answer.body.toStdString(), answer.contentType.toStdString());
    }
    {
        // Control and refused requests are recorded too, under their operation and rejection.
        QMutexLocker lock(&mutex);
        requests.append(record);
        if (requests.size() > requestLimit)
            requests.remove(0, requests.size() - requestLimit);
    }
    // One pass of arg(): the target's own %XX escapes must not be taken for markers.
    QString line = QStringLiteral("GET %1 -> %2 %3")
                       .arg(QString::fromUtf8(target), QString::number(record.status), record.operation);
    if (!record.fault.isEmpty())
        line += QStringLiteral(" [fault %1]").arg(record.fault);
    if (!record.rejection.isEmpty())
        line += QStringLiteral(" REJECTED: %1").arg(record.rejection);
    log(line);
}

Route StandInServer::Private::route(const QString &path, const QByteArray &rawQuery, const QString &hostHeader)
{
    Route r;
    if (path == kVersionPath) {
        r.operation = QStringLiteral("IOSclient.json");
        r.faultKeys = {r.operation};
        const QString base = QStringLiteral("http://%1/velmarn/")
                                 .arg(hostHeader.isEmpty() ? QStringLiteral("127.0.0.1:%1").arg(port) : hostHeader);
        r.answer = [this, base] { return jsonAnswer(state.versionFile(base)); };
        return r;
    }
    if (path.startsWith(kPagesPrefix)) {
        const QString name = path.mid(kPagesPrefix.size());
        r.operation = name;
        r.faultKeys = {name};
        static const QStringList pages = {QStringLiteral("about.html"), QStringLiteral("price.html"),
                                          QStringLiteral("protocol.html"), QStringLiteral("md.html")};
        // Pages come from Qt resources and only the four listed names are served; the name doubles
        // as operation and fault key.
        QFile f(QStringLiteral(":/standin/html/") + name);
        if (!pages.contains(name) || !f.open(QIODevice::ReadOnly))
            return refused(r, QStringLiteral("no such page"), notFoundPage());
        Answer a;
        a.body = f.readAll();
        a.contentType = "text/html; charset=utf-8";
        return answered(r, a);
    }
    if (path.startsWith(kOrderServerPrefix)) {
        const QString rest = path.mid(kOrderServerPrefix.size());
        // The first segment is the service and all the rest the operation, so "svc/a/b" gives
        // service "svc" and operation "a/b".
        const QString service = rest.section(QLatin1Char('/'), 0, 0);
        const QString op = rest.section(QLatin1Char('/'), 1);
        if (!OperationCatalogue::knowsOperation(service, op))
            return refused(r, QStringLiteral("unknown operation %1").arg(rest), notFoundPage());
        r.operation = op;
        // The fault key is the operation alone, so operations of the same name under different
        // services share holds and faults.
        r.faultKeys = {op};
        const auto query = WireQuery::parse(rawQuery);
        if (!query)
            return refused(r, QStringLiteral("malformed escape in the query"),
                           textAnswer(400, QStringLiteral("bad request: malformed escape\n")));
        const OperationCatalogue::Match m = OperationCatalogue::match(service, op, *query);
        if (!m.form)
            return refused(r, m.error, textAnswer(400, QStringLiteral("bad request: %1\n").arg(m.error)));
        // The form pointer and a copy of the query are captured; state.answer runs only when
        // handle() calls this, after any hold or slow wait.
        r.answer = [this, form = m.form, q = *query] { return jsonAnswer(state.answer(*form, q)); };
        return r;
    }
    if (path == QLatin1String("/geocoder")) {
        r.operation = QStringLiteral("geocoder");
        r.faultKeys = {r.operation};
        const auto query = WireQuery::parse(rawQuery);
        // keys() must equal that list exactly, so any missing or extra key refuses the request
        // with INVALID_REQUEST.
        if (!query || query->keys() != QStringList{"output", "location", "key"}
            || query->value(QStringLiteral("output")) != QLatin1String("json"))
            return refused(r, QStringLiteral("geocoder wants output, location, key"),
                           jsonAnswer(QJsonDocument(QJsonObject{{"status", "INVALID_REQUEST"}})));
        // An empty key is answered, not refused, so this reply can still be held or faulted.
        if (query->value(QStringLiteral("key")).isEmpty())
            return answered(r, jsonAnswer(QJsonDocument(QJsonObject{{"status", "INVALID_KEY"}})));
        const QStringList ll = query->value(QStringLiteral("location")).split(QLatin1Char(','));
        bool okLat = false, okLon = false;
        const double lat = ll.value(0).toDouble(&okLat), lon = ll.value(1).toDouble(&okLon);
        // "31.2,121.4" gives lat 31.2 and lon 121.4; three parts, a non-number, or no address from
        // the gazetteer all yield ZERO_RESULTS.
        const QString address = ll.size() == 2 && okLat && okLon ? Gazetteer::formattedAddress(lat, lon) : QString();
        if (address.isNull())
            return answered(r, jsonAnswer(QJsonDocument(QJsonObject{{"status", "ZERO_RESULTS"}})));
        return answered(r, jsonAnswer(QJsonDocument(QJsonObject{
                               {"status", "OK"},
                               {"result", QJsonObject{{"formatted_address", address},
                                                      {"location", QJsonObject{{"lat", lat}, {"lng", lon}}}}}})));
    }
    if (path == QLatin1String("/search") || path == QLatin1String("/reverse")) {
        r.operation = path.mid(1);
        r.faultKeys = {r.operation};
        // These follow the public place-search service, which reads form encoding.
        const auto query = WireQuery::parse(rawQuery, true);
        if (!query)
            return refused(r, QStringLiteral("malformed escape in the query"),
                           textAnswer(400, QStringLiteral("bad request\n")));
        if (r.operation == QLatin1String("search")) {
            // Bounded to 1..50 with 10 when absent: limit=0 or a non-number gives 1, limit=500
            // gives 50.
            const int limit =
                query->has(QStringLiteral("limit")) ? qBound(1, query->value(QStringLiteral("limit")).toInt(), 50) : 10;
            return answered(r, jsonAnswer(QJsonDocument(Gazetteer::search(
                                   query->value(QStringLiteral("q")), query->value(QStringLiteral("city")),
                                   query->value(QStringLiteral("page")).toInt(), limit))));
        }
        bool okLat = false, okLon = false;
        const double lat = query->value(QStringLiteral("lat")).toDouble(&okLat);
        const double lon = query->value(QStringLiteral("lon")).toDouble(&okLon);
        // Unreadable coordinates are answered with a 400 JSON error rather than refused, so faults
        // still apply to it.
        if (!okLat || !okLon)
            return answered(r, jsonAnswer(QJsonDocument(QJsonObject{{"error", "Unable to geocode"}}), 400));
        return answered(r, jsonAnswer(QJsonDocument(Gazetteer::reverse(lat, lon))));
    }
    // Map tiles, before the photos, which also end in ".png".
    if (path.startsWith(QLatin1String("/tiles/"))) {
        r.operation = QStringLiteral("tiles");
        r.faultKeys = {r.operation};
        int z = 0, x = 0, y = 0;
        const auto png = TileRenderer::parsePath(path, &z, &x, &y) ? TileRenderer::png(z, x, y) : std::nullopt;
        if (!png)
            return refused(r, QStringLiteral("no such tile"), textAnswer(404, QStringLiteral("not found\n")));
        Answer a;
        a.body = *png;
        a.contentType = "image/png";
        return answered(r, a);
    }
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg"))
        || lower.endsWith(QLatin1String(".jpeg"))) {
        r.operation = QStringLiteral("photo");
        const QString relative = path.mid(1);
        // The path-specific key comes first, so takeFault prefers a fault set on one photo over
        // one set on "photo".
        r.faultKeys = {relative, r.operation};
        // Any default-photo name is always refused with 404, whatever its directory.
        if (relative.contains(QLatin1String("driver_default.")))
            return refused(r, QStringLiteral("no such photo"), textAnswer(404, QStringLiteral("not found\n")));
        Answer a;
        a.body = DriverPortrait::pngForPath(relative);
        a.contentType = "image/png";
        return answered(r, a);
    }
    return refused(r, QStringLiteral("no such path"), notFoundPage());
}

Answer StandInServer::Private::control(const QString &verb, const QByteArray &rawQuery)
{
    // Every verb reads its query with form encoding; a malformed escape refuses the whole call.
    const auto parsed = WireQuery::parse(rawQuery, true);
    if (!parsed)
        return textAnswer(400, QStringLiteral("malformed query\n"));
    const WireQuery &q = *parsed;
    auto ok = [](const QJsonObject &o) { return jsonAnswer(QJsonDocument(o)); };

    if (verb == QLatin1String("fault")) {
        const QString op = q.value(QStringLiteral("op"));
        const FaultMode mode = FaultModes::fromName(q.value(QStringLiteral("mode")));
        // Unknown mode names map to None, so only the literal "none" may ask for None, which
        // removes the operation's fault.
        if (op.isEmpty() || (mode == FaultMode::None && q.value(QStringLiteral("mode")) != QLatin1String("none")))
            return textAnswer(
                400,
                QStringLiteral("fault needs op= and mode= (%1)\n").arg(FaultModes::names().join(QStringLiteral(", "))));
        Fault f = Fault::of(mode);
        // Defaults: a 15000 ms delay, unlimited uses (-1) and status 200; a missing body is empty.
        f.delayMs = q.has(QStringLiteral("ms")) ? q.value(QStringLiteral("ms")).toInt() : 15000;
        f.remaining = q.has(QStringLiteral("times")) ? q.value(QStringLiteral("times")).toInt() : -1;
        f.status = q.has(QStringLiteral("status")) ? q.value(QStringLiteral("status")).toInt() : 200;
        f.body = q.value(QStringLiteral("body")).toUtf8();
        setFault(op, f);
        return ok({{"op", op}, {"mode", FaultModes::name(mode)}});
    }
    if (verb == QLatin1String("clear-faults")) {
        QMutexLocker lock(&mutex);
        faults.clear();
        return ok({{"result", "1"}});
    }
    if (verb == QLatin1String("sms")) {
        const QString tel = q.value(QStringLiteral("tel"));
        const QString code = state.smsCode(tel);
        // A phone with no code sent gets JSON null rather than an empty string.
        return ok({{"tel", tel}, {"code", code.isNull() ? QJsonValue() : QJsonValue(code)}});
    }
    if (verb == QLatin1String("sign-in")) {
        const auto s = state.signIn(q.value(QStringLiteral("tel")));
        return ok({{"protocol", s.token}, {"clientID", s.clientID}});
    }
    if (verb == QLatin1String("advance") || verb == QLatin1String("refuse")) {
        const QString id = q.value(QStringLiteral("order"));
        const bool done = verb == QLatin1String("advance") ? state.advanceOrder(id) : state.refuseOrder(id);
        // The phase is read after the change, so a refused advance still reports where the order
        // stands.
        return ok({{"order", id}, {"changed", done}, {"phase", phaseName(state.orderPhase(id))}});
    }
    if (verb == QLatin1String("orders")) {
        QJsonArray list;
        for (const QString &id : state.orderIDs(q.value(QStringLiteral("tel"))))
            list.append(QJsonObject{
                {"order", id}, {"phase", phaseName(state.orderPhase(id))}, {"driverBh", state.orderDriver(id)}});
        return jsonAnswer(QJsonDocument(list));
    }
    if (verb == QLatin1String("history")) {
        bool counted = false;
        const int count = q.value(QStringLiteral("count")).toInt(&counted);
        const QString tel = q.value(QStringLiteral("tel"));
        // count must be a number from 1 to MaxPastOrders and tel non-empty, else 400 with the
        // range.
        if (tel.isEmpty() || !counted || count < 1 || count > OrderServerState::MaxPastOrders)
            return textAnswer(
                400, QStringLiteral("history needs tel= and count= (1 to %1)\n").arg(OrderServerState::MaxPastOrders));
        return ok({{"tel", tel}, {"added", state.addPastOrders(tel, count)}});
    }
    if (verb == QLatin1String("answer-feedback")) {
        const bool done = state.answerFeedback(q.value(QStringLiteral("tel")), q.value(QStringLiteral("text")));
        return ok({{"changed", done}});
    }
    if (verb == QLatin1String("time")) {
        // A missing advance reads as 0, so a bare "time" call only reports the clock; now goes out
        // as a double because JSON numbers are doubles.
        state.advanceTime(q.value(QStringLiteral("advance")).toLongLong());
        return ok({{"now", double(state.nowMs())}});
    }
    if (verb == QLatin1String("requests")) {
        QJsonArray list;
        // The lock is held while the list is built, so the records cannot change mid-copy.
        QMutexLocker lock(&mutex);
        for (const StandInRequest &r : requests)
            list.append(QJsonObject{{"operation", r.operation},
                                    {"path", r.path},
                                    {"query", QString::fromUtf8(r.rawQuery)},
                                    {"status", r.status},
                                    {"rejection", r.rejection},
                                    {"fault", r.fault}});
        return jsonAnswer(QJsonDocument(list));
    }
    // Unknown verbs get 404 with the list of known ones.
    return textAnswer(404, QStringLiteral("control verbs: fault, clear-faults, sms, sign-in, advance, refuse, orders, "
                                          "history, answer-feedback, time, requests\n"));
}
