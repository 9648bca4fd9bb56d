/*
 * Checks the colour helpers and a few build constants: hex codes turned into colours, the fixed
 * palette colours, blending two colours by a weight, and how the client version and service
 * addresses are formed. Each test calls the static functions directly, so no application object is
 * needed.
 */
#include "config/FlatUI.h"
#include "config/Settings.h"

#include <QtTest>

class TestFlatUI : public QObject
{
    Q_OBJECT
private slots:
    void hexCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("a");
        QTest::newRow("with hash") << "#1E90FF" << 30 << 144 << 255 << 255;
        QTest::newRow("without hash") << "1E90FF" << 30 << 144 << 255 << 255;
        QTest::newRow("three digits") << "F00" << 255 << 0 << 0 << 255;
        QTest::newRow("eight digits") << "FF0000FF" << 255 << 0 << 0 << 255;
        QTest::newRow("alpha half") << "FF000080" << 255 << 0 << 0 << 128;
        // Four digits get no expansion: the expected 0, 0, 255, 255 is what the value 0xFFFF gives
        // when read as RRGGBBAA with leading zeros.
        QTest::newRow("four digits scanned unchanged") << "FFFF" << 0 << 0 << 255 << 255;
        QTest::newRow("lower case") << "e0eeee" << 0xE0 << 0xEE << 0xEE << 255;
    }
    void hexCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(int, a);
        const QColor c = FlatUI::colorFromHexCode(code);
        // Channels are compared on a 0 to 255 scale after rounding, so 0x80 in the alpha row reads
        // back as 128.
        QCOMPARE(qRound(c.redF() * 255), r);
        QCOMPARE(qRound(c.greenF() * 255), g);
        QCOMPARE(qRound(c.blueF() * 255), b);
        QCOMPARE(qRound(c.alphaF() * 255), a);
    }
    void namedColours()
    {
        QCOMPARE(FlatUI::customNavigationBarTintColor().name(), QStringLiteral("#1e90ff"));
        QCOMPARE(FlatUI::customTabbarBarTintColor().name(), QStringLiteral("#1f1f1f"));
        QCOMPARE(FlatUI::customBackgroundColor().name(), QStringLiteral("#e0eeee"));
    }
    void blendWhiteOverBlack()
    {
        // The weight belongs to the foreground: 0.25 of white plus 0.75 of black gives 0.25 in
        // each channel.
        const QColor c =
            FlatUI::blendedColorWithForegroundColor_backgroundColor_percentBlend(Qt::white, Qt::black, 0.25);
        QVERIFY(qAbs(c.redF() - 0.25) < 1e-3);
        QVERIFY(qAbs(c.greenF() - 0.25) < 1e-3);
        QVERIFY(qAbs(c.blueF() - 0.25) < 1e-3);
        QCOMPARE(c.alphaF(), 1.0f);
    }
    void clientVersionPrintsWidened()
    {
        // %f always prints six decimals, so the value cast to double must print as exactly
        // 3.150000.
        QCOMPARE(QString::asprintf("%f", double(ClientVersion)), QStringLiteral("3.150000"));
        QVERIFY(ServerBaseURL.endsWith(QLatin1String("/velmarn/")));
        QVERIFY(!GeocoderBaseURL.endsWith(QLatin1Char('/')));
        QCOMPARE(AgentID.size(), 32);
    }
};

QTEST_APPLESS_MAIN(TestFlatUI)
#include "tst_FlatUI.moc"
