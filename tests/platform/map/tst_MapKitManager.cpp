// The map kit starts only with a key of 24 letters or digits.
#include "platform/map/MapKitManager.h"

#include <QtTest>

class TestMapKitManager : public QObject
{
    Q_OBJECT

private slots:
    // A key is accepted only at exactly 24 characters, all ASCII letters or digits. The full-width
    // digit row and the other-script row are still 24 characters long, so only the character check
    // can refuse them.
    void startChecksTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("started");
        QTest::newRow("24 letters and digits") << QStringLiteral("LOCALSTANDINMAPKEY000000") << true;
        QTest::newRow("mixed case") << QStringLiteral("aB3dE5gH7jK9mN1pQ3sT5vW7") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("23 characters") << QStringLiteral("LOCALSTANDINMAPKEY00000") << false;
        QTest::newRow("25 characters") << QStringLiteral("LOCALSTANDINMAPKEY0000000") << false;
        QTest::newRow("dash") << QStringLiteral("LOCALSTANDIN-MAPKEY00000") << false;
        QTest::newRow("blank") << QStringLiteral("LOCALSTANDIN MAPKEY00000") << false;
        QTest::newRow("full-width digit") << QStringLiteral("LOCALSTANDINMAPKEY00000０") << false;
        QTest::newRow("letters of another script") << QStringLiteral("LOCALSTANDINMAPKEY0000地图") << false;
    }
    void startChecksTheKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, started);
        MapKitManager manager;
        // start reports whether the key was accepted, and isStarted must agree with it.
        QCOMPARE(manager.start(key, nullptr), started);
        QCOMPARE(manager.isStarted(), started);
    }

    void aRefusedKeyLeavesAnEarlierStart()
    {
        struct Delegate : MapKitGeneralDelegate
        {
        } delegate;
        MapKitManager manager;
        QVERIFY(manager.start(QStringLiteral("LOCALSTANDINMAPKEY000000"), &delegate));
        QCOMPARE(manager.generalDelegate(), static_cast<MapKitGeneralDelegate *>(&delegate));
        // A refused key passed with a null delegate must leave both the earlier start and its
        // delegate in place.
        QVERIFY(!manager.start(QStringLiteral("bad"), nullptr));
        QVERIFY(manager.isStarted());
        QCOMPARE(manager.generalDelegate(), static_cast<MapKitGeneralDelegate *>(&delegate));
    }
};

// No application object is made, because these checks need no event loop.
QTEST_APPLESS_MAIN(TestMapKitManager)
#include "tst_MapKitManager.moc"
