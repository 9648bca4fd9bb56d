// What the stand-in serves besides the order operations: the version file, the
// operator's pages, driver photos, the reverse geocoder, the place search and the
// city lookup. Every answer says no-store, but a photo, which may be kept a week.
#include "StandInTestCase.h"
#include "WireClient.h"

#include "stand-in-server/DriverPortrait.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace wire;

class tst_OtherRoutes : public StandInTestCase
{
    Q_OBJECT

private slots:
    // The same path is fetched before and after `setVersion`, so the answer is built from the
    // state at each request, not fixed at start-up.
    void versionFile()
    {
        Got got = get(server->port(), "/velmarn/APPLink/001/IOSclient.json");
        QCOMPARE(got.cacheControl, QByteArray("no-store"));
        QJsonObject v = got.json().object();
        QCOMPARE(v.value("verCode").toVariant().toInt(), 1); // nothing newer by default
        QVERIFY(v.value("verName").toString().startsWith("http://127.0.0.1:"));
        // Only `verCode` and `number` are read back afterwards; the download address passed here
        // is not checked.
        server->state().setVersion(2, "http://127.0.0.1/velmarn/download.html", "3.20");
        v = get(server->port(), "/velmarn/APPLink/001/IOSclient.json").json().object();
        QCOMPARE(v.value("verCode").toVariant().toInt(), 2);
        QCOMPARE(v.value("number"), QJsonValue("3.20"));
        // Only the file name's casing differs from the working path, so a 404 shows that route
        // matching is case-sensitive.
        QCOMPARE(get(server->port(), "/velmarn/APPLink/001/iosclient.json").status, 404); // exact casing
    }

    // Each row names one page in the same directory; `pages()` fetches it and runs identical
    // checks on every row.
    void pages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("about") << "about.html";
        QTest::newRow("price") << "price.html";
        QTest::newRow("protocol") << "protocol.html";
        QTest::newRow("share") << "md.html";
    }
    void pages()
    {
        QFETCH(QString, name);
        const Got got = get(server->port(), "/velmarn/html/kaplun/" + name.toLatin1());
        QCOMPARE(got.status, 200);
        QVERIFY(got.contentType.startsWith("text/html"));
        QCOMPARE(got.cacheControl, QByteArray("no-store"));
        const QString html = QString::fromUtf8(got.body);
        QVERIFY(html.contains("<html"));
        QVERIFY(html.contains("Verolt"));
        QVERIFY(html.contains(QChar(0x4EE3))); // written in Chinese
    }

    // Driver names with `.png` or `.jpg` and a percent-escaped name all yield a portrait. A
    // missing path and the bundle's default file name do not.
    void photos_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("image");
        QTest::newRow("handed out") << QByteArray("/upload/d100.png") << true;
        QTest::newRow("jpg name") << QByteArray("/upload/d7.jpg") << true;
        QTest::newRow("escaped blank and Chinese") << QByteArray("/upload/%E5%8F%B8%E6%9C%BA%20a.png") << true;
        QTest::newRow("absent path") << QByteArray("/(null)") << false;
        QTest::newRow("the bundle's default") << QByteArray("/upload/driver_default.png") << false;
    }
    void photos()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, image);
        const Got got = get(server->port(), path);
        // A failed photo request must not return a 200 status, and its body must not decode as an
        // image.
        QCOMPARE(got.status == 200, image);
        QCOMPARE(!QImage::fromData(got.body).isNull(), image);
        // 604800 is 7 × 24 × 3600 seconds. Failed photo requests fall back to no-store like every
        // other answer.
        QCOMPARE(got.cacheControl, image ? QByteArray("max-age=604800") : QByteArray("no-store"));
        if (image)
            QCOMPARE(QImage::fromData(got.body).size(), QSize(DriverPortrait::Size, DriverPortrait::Size));
    }

    // Portraits are generated per driver: two drivers get different bytes, and two fetches for one
    // driver get identical bytes.
    void portraitsDifferByDriver()
    {
        QVERIFY(get(server->port(), "/upload/d100.png").body != get(server->port(), "/upload/d101.png").body);
        QCOMPARE(get(server->port(), "/upload/d100.png").body, get(server->port(), "/upload/d100.png").body);
    }

    // Queries are given whole because the parameter order matters: the same three parameters
    // reordered give INVALID_REQUEST. An empty `contains` means no address is expected at all.
    void reverseGeocoder_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("contains");
        QTest::newRow("Wensan Road") << QByteArray("output=json&location=30.278299,120.140503&key=K") << "OK"
                                     << "浙江省杭州市西湖区文三路";
        QTest::newRow("Wulin Square") << QByteArray("output=json&location=30.274500,120.164001&key=K") << "OK"
                                      << "浙江省杭州市拱墅区体育场路";
        QTest::newRow("far away") << QByteArray("output=json&location=0.000000,0.000000&key=K") << "ZERO_RESULTS"
                                  << "";
        QTest::newRow("no key") << QByteArray("output=json&location=30.278299,120.140503&key=") << "INVALID_KEY"
                                << "";
        QTest::newRow("keys out of order")
            << QByteArray("location=30.278299,120.140503&output=json&key=K") << "INVALID_REQUEST"
            << "";
        QTest::newRow("not a position") << QByteArray("output=json&location=abc&key=K") << "ZERO_RESULTS"
                                        << "";
    }
    void reverseGeocoder()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, status);
        QFETCH(QString, contains);
        const QJsonObject o = get(server->port(), "/geocoder?" + query).json().object();
        QCOMPARE(o.value("status").toString(), status);
        const QJsonValue address = o.value("result").toObject().value("formatted_address");
        // No address must be present at all, which is stricter than an empty string.
        if (contains.isEmpty()) {
            QVERIFY(address.isUndefined());
        } else {
            QVERIFY(address.toString().startsWith(contains));
            QVERIFY(address.toString().endsWith(QStringLiteral("号")));
        }
    }

    void placeSearch_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("street by name") << QByteArray(
            "q=%E6%96%87%E4%B8%89&city=%E6%9D%AD%E5%B7%9E&page=1&limit=10&format=json")
                                        << QStringList{"文三路", "文三数码城"};
        QTest::newRow("second page is empty")
            << QByteArray("q=%E6%96%87%E4%B8%89&city=%E6%9D%AD%E5%B7%9E%E5%B8%82&page=2&limit=10&format=json")
            << QStringList{};
        // Paging is 1-based: with limit=1, page 2 skips (2 − 1) × 1 = 1 match and returns the
        // second one. A Latin city name is accepted here too.
        QTest::newRow("paged by the limit")
            << QByteArray("q=%E6%96%87%E4%B8%89&city=Hangzhou&page=2&limit=1&format=json") << QStringList{"文三数码城"};
        QTest::newRow("another city") << QByteArray(
            "q=%E6%96%87%E4%B8%89&city=%E5%8C%97%E4%BA%AC&page=1&limit=10&format=json")
                                      << QStringList{};
        QTest::newRow("nothing asked") << QByteArray("q=&city=%E6%9D%AD%E5%B7%9E&page=1&limit=10&format=json")
                                       << QStringList{};
        // An empty city still finds the station.
        QTest::newRow("a station") << QByteArray("q=%E4%B8%9C%E7%AB%99&city=&page=1&limit=10&format=json")
                                   << QStringList{"杭州东站"};
    }
    void placeSearch()
    {
        QFETCH(QByteArray, query);
        QFETCH(QStringList, names);
        const QJsonArray list = get(server->port(), "/search?" + query).json().array();
        QStringList got;
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            got << o.value("name").toString();
            // Every hit, whatever the query, reports the same city and lies near 30.27, 120.15.
            QCOMPARE(o.value("address").toObject().value("city"), QJsonValue("杭州市"));
            QVERIFY(qAbs(o.value("lat").toString().toDouble() - 30.27) < 0.1);
            QVERIFY(qAbs(o.value("lon").toString().toDouble() - 120.15) < 0.15);
        }
        // `QStringList` equality is element by element, so an extra, missing or reordered hit
        // fails.
        QCOMPARE(got, names);
    }

    // A point inside the covered area yields a city. A point outside it yields an object with
    // `error` and without `address`, rather than a non-200 status.
    void cityLookup()
    {
        QJsonObject o = get(server->port(), "/reverse?lat=30.2741&lon=120.1551&format=json").json().object();
        QCOMPARE(o.value("address").toObject().value("city"), QJsonValue("杭州市"));
        o = get(server->port(), "/reverse?lat=39.9&lon=116.4&format=json").json().object();
        QVERIFY(o.contains("error"));
        QVERIFY(!o.contains("address"));
    }
};

// The test needs no GUI application object. The `.moc` include is required because a `Q_OBJECT`
// class is defined in this source file.
QTEST_GUILESS_MAIN(tst_OtherRoutes)
#include "tst_OtherRoutes.moc"
