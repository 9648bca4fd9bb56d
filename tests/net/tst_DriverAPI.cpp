// The live session's check, and the stored record through DriverAPI.
#include "core/TestFixtures.h"
#include "core/VirtualClockScope.h"
#include "net/DriverAPI.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"

#include <QtTest>

#include <optional>

namespace {
// The instant the virtual clock is pinned to; every sign-in time in the table is an offset back
// from it.
const QDateTime kNow(QDate(2026, 5, 1), QTime(21, 30), Qt::UTC);
// Marks a row with no sign-in time. No real age in the table comes near the smallest qint64.
constexpr qint64 kNoSignIn = std::numeric_limits<qint64>::min();
} // namespace

// The virtual clock lives from initTestCase to cleanupTestCase, so every slot reads kNow.
class TestDriverAPI : public QObject
{
    Q_OBJECT
    std::optional<VirtualClockScope> m_clock;

private slots:
    void initTestCase() { m_clock.emplace(kNow); }
    void cleanupTestCase() { m_clock.reset(); }

    // Four threads race on first access. Each stores the address it got, and all must match the
    // one the main thread sees.
    void oneInstanceAcrossThreads()
    {
        DriverAPI *seen[4] = {};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back(QThread::create([&seen, i] { seen[i] = &DriverAPI::sharedInstance(); }));
        for (auto &t : threads)
            t->start();
        // All threads are joined before seen is read, since each lambda writes its own slot by
        // reference.
        for (auto &t : threads)
            t->wait();
        for (DriverAPI *p : seen)
            QCOMPARE(p, &DriverAPI::sharedInstance());
    }

    // Relies on running before sessionCheck, which stores phone, token and sign-in time on the
    // same shared instance.
    void liveSessionStartsAbsent()
    {
        // Nothing in this test writes the session before this slot.
        const DriverAPI &api = DriverAPI::sharedInstance();
        QVERIFY(api.dClientTel().isNull());
        QVERIFY(api.dProcotol().isNull());
        QVERIFY(api.dClientID().isNull());
        QVERIFY(api.dClientName().isNull());
        QVERIFY(api.dVer().isNull());
        QVERIFY(!api.dSignTime().isValid());
        QVERIFY(!api.dLocation().hasValue());
        // An absent location still reads as latitude 0.
        QCOMPARE(api.dLocation().latitude(), 0.0);
        QVERIFY(api.dLocationStr().isNull());
        QVERIFY(!api.checkClientTelAndProocotol());
    }

    void sessionCheck_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<qint64>("ageMs"); // kNoSignIn: no sign-in time
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("passes");

        const QString tel = TestFixtures::kTel;
        const QString tok = QStringLiteral("9f2c7a");
        // One year in milliseconds is 365 * 24 * 3600 * 1000 = 31,536,000,000, which is already
        // past 32 bits.
        const qint64 year = 365LL * 24 * 3600 * 1000;
        QTest::newRow("no limit, a year old") << 0 << year << tel << tok << true;
        QTest::newRow("no limit, just now") << 0 << 0LL << tel << tok << true;
        // With limit 0 the age is not checked at all, so even a sign-in an hour ahead passes.
        QTest::newRow("no limit, in the future") << 0 << -3600000LL << tel << tok << true;
        QTest::newRow("no sign-in time") << 0 << kNoSignIn << tel << tok << false;
        QTest::newRow("phone of 10") << 0 << 1000LL << QStringLiteral("1380000000") << tok << false;
        QTest::newRow("phone of 12") << 0 << 1000LL << QStringLiteral("138000000001") << tok << false;
        // Only the length of 11 is checked, not whether the characters are digits.
        QTest::newRow("11 characters, not digits") << 0 << 1000LL << QStringLiteral("abcdefghijk") << tok << true;
        QTest::newRow("phone absent") << 0 << 1000LL << QString() << tok << false;
        // An empty token and a null one both fail.
        QTest::newRow("token empty") << 0 << 1000LL << tel << QStringLiteral("") << false;
        QTest::newRow("token absent") << 0 << 1000LL << tel << QString() << false;
        // Age is rounded to whole seconds and must lie in 1..limit. Thus 0.4 s rounds to 0 and
        // fails, 0.5 s rounds to 1 and passes, 60.4 s rounds to 60 and passes, and 60.5 s rounds
        // to 61 and fails.
        QTest::newRow("limit 60, 0.4 s rounds to 0") << 60 << 400LL << tel << tok << false;
        QTest::newRow("limit 60, 0.5 s rounds to 1") << 60 << 500LL << tel << tok << true;
        QTest::newRow("limit 60, 60.4 s") << 60 << 60400LL << tel << tok << true;
        QTest::newRow("limit 60, 60.5 s") << 60 << 60500LL << tel << tok << false;
        QTest::newRow("limit 60, in the future") << 60 << -5000LL << tel << tok << false;
        QTest::newRow("limit 60, fine age, bad phone") << 60 << 30000LL << QStringLiteral("1380000000") << tok << false;
        QTest::newRow("negative limit is no limit") << -1 << year << tel << tok << true;
        // year * 100 is 3,153,600,000,000 ms, about 3.15e9 s, which is past 2,147,483,647. The row
        // must fail rather than wrap to a small age.
        QTest::newRow("limit, age beyond 32 bits") << 60 << year * 100 << tel << tok << false;
    }

    void sessionCheck()
    {
        QFETCH(int, limit);
        QFETCH(qint64, ageMs);
        QFETCH(QString, tel);
        QFETCH(QString, token);
        QFETCH(bool, passes);

        DriverAPI &api = DriverAPI::sharedInstance();
        // Reset on every row because the clock is shared across the whole class.
        m_clock->setNow(kNow);
        api.setDSignTime(ageMs == kNoSignIn ? QDateTime() : kNow.addMSecs(-ageMs));
        api.setDClientTel(tel);
        api.setDProcotol(token);
        QCOMPARE(api.checkClientTelAndProocotolWithLimit(limit), passes);
        // The no-argument check must agree with the limit-0 one on every row.
        if (limit == 0)
            QCOMPARE(api.checkClientTelAndProocotol(), passes);
    }

    void recordThroughTheFacade()
    {
        // Starts with no record file, so the facade's first read is empty.
        Sandbox::removeFile(Persistency::recordFilePath());
        DriverAPI &api = DriverAPI::sharedInstance();
        QVERIFY(!api.getUserInfo().has_value());

        UserInfo info;
        info.setUTel(TestFixtures::kTel);
        info.setUProtocol(QStringLiteral("tok"));
        info.setUSignTime(kNow);
        api.saveUserInfoWithObj(info);

        // Each read is a fresh copy: changing one does nothing to the file.
        std::optional<UserInfo> first = api.getUserInfo();
        QVERIFY(first.has_value());
        // Editing the returned copy must not reach the stored record, which still reads the
        // original phone and time.
        first->setUTel(QStringLiteral("13900000000"));
        QCOMPARE(api.getUserInfo()->uTel(), TestFixtures::kTel);
        QCOMPARE(api.getUserInfo()->uSignTime(), kNow);
    }
};

QTEST_GUILESS_MAIN(TestDriverAPI)
#include "tst_DriverAPI.moc"
