// The signed-in flag with its mirror in user defaults, the first-run mark and the
// main rectangle.
#include "config/Settings.h"
#include "core/SandboxScope.h"
#include "core/TestFixtures.h"
#include "core/VirtualClockScope.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <QSettings>
#include <QtTest>

#include <cerrno>

#include <optional>

namespace {
// Checks RunTimeShare's sign-in answer, its first-run mark and its main rectangle. Signing in
// needs both the in-memory flag and a live session on DriverAPI: a phone, a protocol token and a
// sign time. A failed check turns the flag off only in memory, while setLoginInOrOut also writes
// it to UserDefaults. The single instance is built once, in initTestCase, while the defaults
// cannot be read. Its state then carries from slot to slot in declaration order, so each slot
// starts from what the one before it left.
const QDateTime kNow(QDate(2026, 5, 1), QTime(21, 30), Qt::UTC);

// Writes the three fields the sign-in check reads onto the shared DriverAPI. An empty phone and
// token with an invalid QDateTime give the record that sign-out leaves.
void setLiveSession(const QString &tel, const QString &token, const QDateTime &signTime)
{
    DriverAPI &api = DriverAPI::sharedInstance();
    api.setDClientTel(tel);
    api.setDProcotol(token);
    api.setDSignTime(signTime);
}

void setValidLiveSession()
{
    // Uses the phone from the fixtures, a non-empty token and a sign time one hour before the
    // virtual now.
    setLiveSession(TestFixtures::kTel, QStringLiteral("tok"), kNow.addSecs(-3600));
}
} // namespace

// m_clock is optional so that the clock scope can start in initTestCase and end in
// cleanupTestCase, spanning every slot.
class TestRunTimeShare : public QObject
{
    Q_OBJECT
    std::optional<VirtualClockScope> m_clock;

private slots:
    void initTestCase()
    {
        // Pins "now" at kNow, so every sign-time age in ageLimit is exact.
        m_clock.emplace(kNow);
        // What the last run left behind; read when the one instance is made, which here
        // is while the defaults cannot be read.
        UserDefaults::standardUserDefaults().resetForTesting();
        // Writes true straight into the INI preferences file in the sandbox, so the value is on
        // disk but not in the just-reset in-memory defaults.
        QSettings(Sandbox::libraryDirectory() + "Preferences/verolt.ini", QSettings::IniFormat)
            .setValue(kIsLoginInKey, true);
        // Every sandbox read fails with EMFILE while the first sharedInstance call builds the
        // instance. Removing the hook right after lets all later reads succeed.
        Sandbox::setReadErrorForTesting([](const QString &) { return EMFILE; });
        RunTimeShare::sharedInstance();
        Sandbox::setReadErrorForTesting(nullptr);
    }
    void cleanupTestCase() { m_clock.reset(); }

    // A flag that could not be read at the start is not "signed out": it is read again.
    void flagUnreadableAtTheStartIsReadAgain()
    {
        setValidLiveSession();
        // This passes only because the flag, unreadable at construction, is read again once the
        // stored true can be seen.
        QVERIFY(RunTimeShare::sharedInstance().isLoginIn());
        // Leaves an emptied session, which the next slot starts from.
        setLiveSession(QString(), QString(), QDateTime());
    }

    // Before the map tab restores the session, the stored flag alone is not enough.
    void storedFlagWithEmptyLiveSessionFailsAndClearsInMemoryOnly()
    {
        RunTimeShare &share = RunTimeShare::sharedInstance();
        QVERIFY(!share.isLoginIn());
        // The failed check wrote nothing: the stored flag is still true.
        QVERIFY(UserDefaults::standardUserDefaults().boolForKey(kIsLoginInKey));

        // The flag is now off in memory: a restored session alone does not sign in...
        setValidLiveSession();
        QVERIFY(!share.isLoginIn());
        // ...until the restore sets the flag again.
        share.setLoginInOrOut(true);
        QVERIFY(share.isLoginIn());
    }

    // Each row breaks one part of an otherwise valid session: a phone of ten or of twelve digits,
    // an empty token, or all three fields emptied.
    void failedCheckTurnsTheFlagOffInMemory_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("hasSignTime");
        QTest::newRow("phone of 10") << QStringLiteral("1380000000") << QStringLiteral("tok") << true;
        QTest::newRow("phone of 12") << QStringLiteral("138000000001") << QStringLiteral("tok") << true;
        QTest::newRow("empty token") << TestFixtures::kTel << QStringLiteral("") << true;
        QTest::newRow("record emptied by sign-out") << QStringLiteral("") << QStringLiteral("") << false;
    }

    void failedCheckTurnsTheFlagOffInMemory()
    {
        QFETCH(QString, tel);
        QFETCH(QString, token);
        QFETCH(bool, hasSignTime);
        RunTimeShare &share = RunTimeShare::sharedInstance();
        // Turned on first, so the row's broken session is the only reason the check fails.
        share.setLoginInOrOut(true);
        setLiveSession(tel, token, hasSignTime ? kNow.addSecs(-10) : QDateTime());
        QVERIFY(!share.isLoginIn());
        QVERIFY(UserDefaults::standardUserDefaults().boolForKey(kIsLoginInKey));

        // A valid session still fails here, because the failed check left the in-memory flag off.
        setValidLiveSession();
        QVERIFY(!share.isLoginIn());
    }

    void flagOffNeverSignsIn()
    {
        RunTimeShare &share = RunTimeShare::sharedInstance();
        setValidLiveSession();
        // Unlike a failed check, signing out stores false in the defaults.
        share.setLoginInOrOut(false);
        QVERIFY(!share.isLoginIn());
        QCOMPARE(UserDefaults::standardUserDefaults().objectForKey(kIsLoginInKey).toBool(), false);
        // The key holds a stored false rather than being removed; hasValueForKey tells these two
        // cases apart.
        QVERIFY(UserDefaults::standardUserDefaults().hasValueForKey(kIsLoginInKey));
    }

    // limit is in seconds, with 0 meaning no limit. ageMs is how long before kNow the session was
    // signed. With a limit of 3600, the rows put one edge between 400 and 500 ms and the other
    // between 3,600,400 and 3,600,500 ms. A sign time in the future fails.
    void ageLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("no limit, old") << 0 << 10LL * 24 * 3600 * 1000 << true;
        QTest::newRow("limit, too fresh") << 3600 << 400LL << false;
        QTest::newRow("limit, within") << 3600 << 500LL << true;
        QTest::newRow("limit, at the edge") << 3600 << 3600400LL << true;
        QTest::newRow("limit, too old") << 3600 << 3600500LL << false;
        QTest::newRow("limit, future") << 3600 << -1000LL << false;
    }

    void ageLimit()
    {
        QFETCH(int, limit);
        QFETCH(qint64, ageMs);
        QFETCH(bool, signedIn);
        RunTimeShare &share = RunTimeShare::sharedInstance();
        share.setLoginInOrOut(true);
        setLiveSession(TestFixtures::kTel, QStringLiteral("tok"), kNow.addMSecs(-ageMs));
        QCOMPARE(share.isLoginInWithLimit(limit), signedIn);
    }

    void firstRunEndsWithAnyStoredValue_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    // Any stored value ends the first run, false included, so the check looks at whether a value
    // is present and not at what it is.
    void firstRunEndsWithAnyStoredValue()
    {
        QFETCH(bool, stored);
        // Removing the key makes it a first run again.
        UserDefaults::standardUserDefaults().removeObjectForKey(kFirstTimeRunKey);
        RunTimeShare &share = RunTimeShare::sharedInstance();
        QVERIFY(share.isFirstTimeRun());
        share.setFirstTimeRun(stored);
        QVERIFY(!share.isFirstTimeRun());
    }

    // Defaults that cannot be read are no first run: the guide would come back.
    void unreadableDefaultsAreNoFirstRun()
    {
        // A fresh sandbox holds no defaults, so once reads work again the answer is a first run.
        SandboxScope fresh;
        Sandbox::setReadErrorForTesting([](const QString &) { return EIO; });
        const bool firstRunWhileUnreadable = RunTimeShare::sharedInstance().isFirstTimeRun();
        Sandbox::setReadErrorForTesting(nullptr);
        QVERIFY(!firstRunWhileUnreadable);
        QVERIFY(RunTimeShare::sharedInstance().isFirstTimeRun());
    }

    void mainRectIsKept()
    {
        RunTimeShare::sharedInstance().setMainRect(QRectF(0, 0, 320, 568));
        QCOMPARE(RunTimeShare::sharedInstance().getMainRect(), QRectF(0, 0, 320, 568));
    }
};

QTEST_GUILESS_MAIN(TestRunTimeShare)
#include "tst_RunTimeShare.moc"
