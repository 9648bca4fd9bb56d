// Requests that once harmed the stand-in itself: any request gets an answer, its log
// keeps secrets out and stays bounded, and its clock survives any advance.
#include "StandInTestCase.h"
#include "WireClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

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
                               << QStringList{"tok3n5ecret"} << QStringList{"protocol=***", kTel};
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
                                        << QStringList{} << QStringList{"captcha=4321"};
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
