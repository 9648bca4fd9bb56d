// Requests that once harmed the stand-in itself: any request gets an answer, its log
// keeps secrets out and stays bounded, and its clock survives any advance.
#include "StandInTestCase.h"
#include "WireClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace wire;

static const QString kTel = QStringLiteral("13800000000");
// Short, so that waiting it out costs little; the cases' pauses are twice as long.
static constexpr int kDeadlineMs = 1500;

namespace {

// A raw connection to the stand-in, for clients no HTTP library would be.
int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The stand-in's connections still open in this process (its sockets whose local port
// is the stand-in's), as the stand-in itself finds them.
int openConnections(quint16 port)
{
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &name : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const int fd = name.toInt();
        sockaddr_in local{};
        socklen_t len = sizeof local;
        int listening = 0;
        socklen_t optLen = sizeof listening;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) == 0 && local.sin_family == AF_INET
            && ntohs(local.sin_port) == port && ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) == 0
            && !listening)
            ++n;
    }
    return n;
}

// A request for the huge body of the count operation, on a raw connection.
int askForHugeBody(quint16 port)
{
    const int fd = connectTo(port);
    const QByteArray head = "GET /velmarn/clientMobileService/reservedOrderCount.do?ver=3.150000&clientTel=1"
                            "&protocol=t&agentID=0000000000000000000000000000000A HTTP/1.1\r\nHost: x\r\n\r\n";
    if (fd >= 0 && ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) != ssize_t(head.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads up to `bytes` (or until the server closes); answers how many came.
qint64 readUpTo(int fd, qint64 bytes)
{
    qint64 got = 0;
    static char buf[64 * 1024];
    pollfd p{fd, POLLIN, 0};
    while (got<bytes && ::poll(&p, 1, 20000)> 0) {
        const ssize_t n = ::recv(fd, buf, size_t(std::min<qint64>(sizeof buf, bytes - got)), 0);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

// Whatever arrives until the server closes; nothing when waitMs pass without a byte.
std::optional<QByteArray> readUntilClosed(int fd, int waitMs)
{
    QByteArray got;
    pollfd p{fd, POLLIN, 0};
    char buf[4096];
    while (::poll(&p, 1, waitMs) > 0) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return got;
        got.append(buf, n);
    }
    return std::nullopt;
}

} // namespace

class tst_Robustness : public StandInTestCase
{
    Q_OBJECT

private slots:
    // An order-form booking has no driver yet; asking its driver's position with an
    // empty driverBh must not reach for the missing driver.
    void positionOfAnOrderWithoutDriver()
    {
        const auto s = server->state().signIn(kTel);
        const Got booked = ask(server->port(), "submitOrder.do",
                               {{"ver", kVer},
                                {"clientID", s.clientID},
                                {"clientTel", kTel},
                                {"startAddress", "武林广场"},
                                {"endAddress", ""},
                                {"yuYueTime", "30"},
                                {"driverCount", "1"},
                                {"contactName", ""},
                                {"contactTel", kTel},
                                {"lat", "30.274099"},
                                {"lon", "120.155098"},
                                {"accuracy", "0"},
                                {"protocol", s.token},
                                {"agentID", kAgent}});
        QCOMPARE(booked.json().object().value("result").toVariant().toInt(), 1);
        QCOMPARE(server->state().orderDriver(server->state().orderIDs(kTel).first()), QString());

        const Got where =
            ask(server->port(), "driverPosition.do",
                {{"ver", kVer}, {"clientTel", kTel}, {"protocol", s.token}, {"agentID", kAgent}, {"driverBh", ""}});
        QCOMPARE(where.status, 200);
        QCOMPARE(where.json().object().value("result").toVariant().toInt(), 0);
    }

    void logMasksSecretsButNotTheSmsCode_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("token") << target(
            "reservedOrderCount.do",
            {{"ver", kVer}, {"clientTel", kTel}, {"protocol", "tok3n5ecret"}, {"agentID", kAgent}})
                               << QStringList{"tok3n5ecret", kTel}
                               << QStringList{"protocol=***", "clientTel=*******0000"};
        QTest::newRow("payment password") << target(
            "savePasswordInfo.do",
            {{"ver", kVer}, {"clientTel", kTel}, {"password", "654321"}, {"protocol", "t0k"}, {"agentID", kAgent}})
                                          << QStringList{"654321", "t0k"} << QStringList{"password=***"};
        QTest::newRow("payment notice") << target("aliPayNotice.do",
                                                  {{"ver", kVer},
                                                   {"notify_id", "n0tice"},
                                                   {"sign", "s1gn/=="},
                                                   {"out_trade_no", "o_1"},
                                                   {"trade_status", "1"},
                                                   {"total_fee", "5800"},
                                                   {"protocol", "t0k"}},
                                                  "aliPayService")
                                        << QStringList{"n0tice", "s1gn"}
                                        << QStringList{"notify_id=***&sign=***", "o_1"};
        QTest::newRow("payment check") << target("aliPaycheck.do",
                                                 {{"ver", kVer},
                                                  {"clientTel", kTel},
                                                  {"accountNum", "6222acct"},
                                                  {"amount", "100"},
                                                  {"type", "2"},
                                                  {"protocol", "t0k"}},
                                                 "aliPayService")
                                       << QStringList{"6222acct"} << QStringList{"accountNum=***"};
        QTest::newRow("key") << QByteArray("/geocoder?output=json&location=30.27,120.15&key=GE0KEYSECRET")
                             << QStringList{"GE0KEYSECRET"} << QStringList{"key=***"};
        QTest::newRow("sms code stays") << target("login.do",
                                                  {{"clientTel", kTel}, {"captcha", "4321"}, {"agentID", kAgent}})
                                        << QStringList{kTel} << QStringList{"captcha=4321", "clientTel=*******0000"};
        QTest::newRow("phone number in a feedback text")
            << target("AdviceBack.do", {{"ver", kVer},
                                        {"clientName", "张三"},
                                        {"clientTel", kTel},
                                        {"adviceContent", "请回电 139 1234 5678"},
                                        {"protocol", "t0k"},
                                        {"agentID", kAgent}})
            << QStringList{kTel, "139%201234"} << QStringList{"***%20****%205678"};
    }
    void logMasksSecretsButNotTheSmsCode()
    {
        QFETCH(QByteArray, target);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, shown);
        QVERIFY(get(server->port(), target).status != 0);
        const QString line = server->logLines().last();
        QVERIFY2(line.contains(QStringLiteral("GET ")), qPrintable(line));
        for (const QString &h : hidden)
            QVERIFY2(!line.contains(h), qPrintable(line));
        for (const QString &s : shown)
            QVERIFY2(line.contains(s), qPrintable(line));
    }

    // The local run reads the sign-in code from the log, found by "SMS code" and the
    // number's last four digits.
    void theSmsCodeLineHidesTheNumberNotTheCode()
    {
        QCOMPARE(ask(server->port(), "captcha.do", {{"clientTel", kTel}, {"agentID", kAgent}}).status, 200);
        const QStringList lines = server->logLines().filter(QStringLiteral("SMS code"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(!lines.first().contains(kTel), qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(QStringLiteral("SMS code for *******0000: ") + server->state().smsCode(kTel)),
                 qPrintable(lines.first()));
    }

    void requestLogKeepsOnlyTheLatest()
    {
        server->setRequestLimit(3);
        for (int i = 0; i < 5; ++i)
            get(server->port(), QByteArray("/nothing/") + QByteArray::number(i));
        const QList<StandInRequest> kept = server->requests();
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept.first().path, QString("/nothing/2"));
        QCOMPARE(kept.last().path, QString("/nothing/4"));
    }

    // The clock only moves forward, however far a caller asks it to jump.
    // Clients that send a byte now and then hold a connection each, never the stand-in:
    // others are answered meanwhile, and the slow ones are cut off at the deadline.
    void slowClientsStallNobody()
    {
        server->setRequestDeadline(1500);
        QList<int> slow;
        for (int i = 0; i < 16; ++i) {
            slow << connectTo(server->port());
            QVERIFY(slow.last() >= 0);
        }
        std::atomic<bool> done{false};
        std::thread trickle([&] {
            const QByteArray head = "GET /velmarn/clientMobileService/captcha.do?clientTel=1 HTTP/1.1\r\nX-Slow: ";
            for (int i = 0; !done; ++i) {
                for (int fd : std::as_const(slow))
                    ::send(fd, head.constData() + (i < head.size() ? i : head.size() - 1), 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        const Got answer = get(server->port(), "/velmarn/APPLink/001/IOSclient.json");
        bool everySlowOneCut = true;
        for (int fd : std::as_const(slow))
            everySlowOneCut = everySlowOneCut && readUntilClosed(fd, 10000) == QByteArray();
        done = true;
        trickle.join();
        for (int fd : std::as_const(slow))
            ::close(fd);
        QCOMPARE(answer.status, 200);
        QVERIFY(everySlowOneCut);
    }

    // The deadline counts only the time a client holds a connection without a byte
    // moving: the stand-in's own time to answer never counts, nor does a long answer that
    // the client takes slowly but steadily.
    void onlyIdleConnectionsAreCut()
    {
        server->setRequestDeadline(kDeadlineMs);
        server->setFault("IOSclient.json", Fault::slow(2 * kDeadlineMs));
        const Got slow = get(server->port(), "/velmarn/APPLink/001/IOSclient.json");
        QCOMPARE(slow.status, 200);
        QVERIFY(slow.json().isObject());

        server->setFault("reservedOrderCount.do", Fault::of(FaultMode::HugeBody));
        const int fd = askForHugeBody(server->port());
        QVERIFY(fd >= 0);
        // Twice the deadline at a trickle, then as fast as it comes.
        QElapsedTimer trickle;
        trickle.start();
        while (trickle.elapsed() < 2 * kDeadlineMs) {
            readUpTo(fd, 4096);
            QTest::qSleep(20);
        }
        const qint64 more = readUpTo(fd, 64 * 1024 * 1024);
        ::close(fd);
        QCOMPARE(more, 64 * 1024 * 1024);
    }

    // A client that stops taking the answer holds its connection no longer than the
    // deadline.
    void aReaderThatStopsIsCut()
    {
        server->setRequestDeadline(kDeadlineMs);
        server->setFault("reservedOrderCount.do", Fault::of(FaultMode::HugeBody));
        const int fd = askForHugeBody(server->port());
        QVERIFY(fd >= 0);
        QVERIFY(readUpTo(fd, 1024 * 1024) == 1024 * 1024);
        // Well before httplib's own write time-out would end it.
        QVERIFY(QTest::qWaitFor([&] { return openConnections(server->port()) == 0; }, 4 * kDeadlineMs));
        // What was on its way before the cut still comes, then the end: never the whole body.
        const qint64 rest = readUpTo(fd, FaultModes::HugeBodyBytes);
        ::close(fd);
        QVERIFY2(rest < FaultModes::HugeBodyBytes - 1024 * 1024, qPrintable(QString::number(rest)));
    }

    // An endless answer stops being made once its client hangs up.
    void anEndlessBodyEndsWithItsClient()
    {
        server->setFault("reservedOrderCount.do", Fault::of(FaultMode::EndlessBody));
        const int fd = askForHugeBody(server->port());
        QVERIFY(fd >= 0);
        QCOMPARE(readUpTo(fd, 4 * 1024 * 1024), 4 * 1024 * 1024);
        QCOMPARE(openConnections(server->port()), 1);
        ::close(fd);
        QVERIFY(QTest::qWaitFor([&] { return openConnections(server->port()) == 0; }, 20000));
    }

    // A body is refused before it is read, whatever its size or form.
    void bodiesAreNotRead_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("100 MB announced") << QByteArray(
            "POST /velmarn/clientMobileService/AdviceBack.do HTTP/1.1\r\nHost: x\r\nContent-Length: 104857600\r\n\r\n");
        QTest::newRow("chunked") << QByteArray(
            "POST /velmarn/clientMobileService/AdviceBack.do HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
            "10000\r\n");
        QTest::newRow("unknown route") << QByteArray(
            "PUT /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 104857600\r\n\r\n");
    }
    void bodiesAreNotRead()
    {
        QFETCH(QByteArray, head);
        const int fd = connectTo(server->port());
        QVERIFY(fd >= 0);
        QCOMPARE(::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL), ssize_t(head.size()));
        const QByteArray some(64 * 1024, 'x');
        (void)::send(fd, some.constData(), size_t(some.size()), MSG_NOSIGNAL);
        const QByteArray answer = readUntilClosed(fd, 10000).value_or("(no answer)");
        ::close(fd);
        QVERIFY2(answer.startsWith("HTTP/1.1 405"), answer.left(200).constData());
        QCOMPARE(server->state().orderIDs(kTel).size(), 0);
    }

    void hugeTimeAdvanceIsClamped()
    {
        const qint64 before = server->state().nowMs();
        for (int i = 0; i < 2; ++i) {
            const Got g = get(server->port(), "/__control/time?advance=9223372036854775807");
            QCOMPARE(g.status, 200);
            QVERIFY(g.json().object().value("now").toDouble() >= double(before));
        }
        const qint64 after = server->state().nowMs();
        QVERIFY(after > before);
        server->state().advanceTime(std::numeric_limits<qint64>::max());
        QVERIFY(server->state().nowMs() >= after);
        QCOMPARE(ask(server->port(), "captcha.do", {{"clientTel", kTel}, {"agentID", kAgent}}).status, 200);
    }
};

QTEST_GUILESS_MAIN(tst_Robustness)
#include "tst_Robustness.moc"
