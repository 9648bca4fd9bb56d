// Place search and reverse geocoding against the in-process stand-in: pages cut from
// the protocol's single list, error codes, and answers for requesters that are gone.
#include "StandInFixture.h"

#include "platform/foundation/MainQueue.h"
#include "platform/map/Geocoder.h"
#include "platform/map/PoiSearch.h"

#include <QPointer>
#include <QtTest>

namespace {
// Each delegate callback appends one entry to both lists, so pages[i] and codes[i] belong to the
// same answer. The tests wait on codes.size() to count how many answers have arrived so far.
struct Answers : QObject, PoiSearchDelegate
{
    QList<QList<PoiInfo>> pages;
    QList<int> codes;
    void onGetPoiResult(PoiSearch *, const QList<PoiInfo> &places, int code) override
    {
        // Appended in the order the answers arrive, so pages.last() is always the newest answer.
        pages.append(places);
        codes.append(code);
    }
};

// Keeps the input order, so comparing two of these lists also checks that the places came back in
// the same sequence.
QStringList addresses(const QList<PoiInfo> &places)
{
    QStringList out;
    for (const PoiInfo &p : places)
        out << p.address;
    return out;
}
} // namespace

class TestPlaceSearch : public QObject
{
    Q_OBJECT

    // Asks once more with a fresh listener and waits for that answer: everything sent
    // before it has been answered (one worker, one main queue, in order) by then.
    static void drain(PoiSearch &search)
    {
        Answers sentinel;
        search.setDelegate(&sentinel);
        // Page 1 with capacity 1 is the smallest request that still gets an answer back.
        QVERIFY(search.poiSearchInCity(QStringLiteral("杭州市"), QStringLiteral("路"), 1, 1));
        QTRY_COMPARE(sentinel.codes.size(), 1);
        search.setDelegate(nullptr);
    }

private slots:
    void pagesAreCutFromOneList()
    {
        StandInFixture standIn;
        PoiSearch search;
        Answers answers;
        search.setDelegate(&answers);
        QVERIFY(search.poiSearchInCity(QStringLiteral("杭州市"), QStringLiteral("路"), 1, 40));
        QTRY_COMPARE(answers.codes.size(), 1);
        const QList<PoiInfo> all = answers.pages[0];
        // With 35 places, for example, four pages of 10 cover the list, and the last of them is
        // partial.
        QVERIFY(all.size() > 20 && all.size() < 40);
        QCOMPARE(answers.codes[0], int(PoiSearch::NoError));

        QStringList paged;
        for (int page = 1; page <= 4; ++page) {
            QVERIFY(search.poiSearchInCity(QStringLiteral("杭州市"), QStringLiteral("路"), page, 10));
            // The capacity-40 answer came first, so after page p there are p + 1 answers.
            QTRY_COMPARE(answers.codes.size(), page + 1);
            const QList<PoiInfo> got = answers.pages.last();
            // Each page holds 10 places, except the last, which holds the rest. With 35 places,
            // page 4 expects qMin(10, 35 - 30) = 5.
            QCOMPARE(got.size(), qMin(10, int(all.size()) - (page - 1) * 10));
            paged << addresses(got);
        }
        // Joining the pages must give back the full list in order, so paging neither skips nor
        // repeats a place.
        QCOMPARE(paged, addresses(all));
        // The protocol has no page: page 3 of 10 asks for the first 30.
        const QByteArray q = standIn.queries(QStringLiteral("search")).at(3);
        // Index 3 is the fourth query sent: the capacity-40 query first, then pages 1, 2 and 3.
        QVERIFY2(q.contains("limit=30") && q.contains("format=json"), q.constData());
        QVERIFY2(q.contains("city=%E6%9D%AD%E5%B7%9E%E5%B8%82"), q.constData());

        // A place: its address, name and coordinate.
        QVERIFY(search.poiSearchInCity(QStringLiteral("杭州市"), QStringLiteral("杭州东站"), 1, 10));
        // Six answers so far: the full list, four pages, and this one.
        QTRY_COMPARE(answers.codes.size(), 6);
        QCOMPARE(answers.pages.last().size(), 1);
        const PoiInfo station = answers.pages.last().first();
        QCOMPARE(station.name, QStringLiteral("杭州东站"));
        QCOMPARE(station.address, QStringLiteral("杭州市上城区天城路杭州东站"));
        QCOMPARE(station.pt.latitude, 30.2905);
        QCOMPARE(station.pt.longitude, 120.2125);
    }

    // Each row must be refused on the spot, before any request reaches the fixture.
    void whatCannotBeSent_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("capacity");
        QTest::newRow("empty keyword") << QString() << 1 << 10;
        QTest::newRow("blank keyword") << QStringLiteral("  ") << 1 << 10;
        QTest::newRow("no capacity") << QStringLiteral("路") << 1 << 0;
        // Page 6 of 10 would need limit=60. Page 5 (limit=50) is still sent and answers NotFound
        // in errorCodes, so refusal only starts above that.
        QTest::newRow("beyond what the protocol gives") << QStringLiteral("路") << 6 << 10;
    }
    void whatCannotBeSent()
    {
        QFETCH(QString, keyword);
        QFETCH(int, page);
        QFETCH(int, capacity);
        StandInFixture standIn;
        PoiSearch search;
        // The refusal comes back as the return value, with no delegate call.
        QVERIFY(!search.poiSearchInCity(QStringLiteral("杭州市"), keyword, page, capacity));
        // Nothing was sent at all, so the checks happen before any network work.
        QVERIFY(standIn.requests(QStringLiteral("search")).isEmpty());
    }

    void errorCodes_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("code");
        QTest::newRow("not JSON") << int(FaultMode::NotJson) << QStringLiteral("路") << 1 << int(PoiSearch::BadReply);
        QTest::newRow("wrong shape") << int(FaultMode::JsonScalar) << QStringLiteral("路") << 1
                                     << int(PoiSearch::BadReply);
        QTest::newRow("connection dropped")
            << int(FaultMode::Dropped) << QStringLiteral("路") << 1 << int(PoiSearch::NetworkError);
        QTest::newRow("nothing found") << int(FaultMode::None) << QStringLiteral("不存在的地方") << 1
                                       << int(PoiSearch::NotFound);
        // Page 5 of 10 asks for the first 50. The list is shorter than that, so the cut page is
        // empty and the answer is NotFound, not a refusal.
        QTest::newRow("past the last page")
            << int(FaultMode::None) << QStringLiteral("路") << 5 << int(PoiSearch::NotFound);
        QTest::newRow("another city") << int(FaultMode::None) << QStringLiteral("路") << 1 << int(PoiSearch::NotFound);
    }
    void errorCodes()
    {
        QFETCH(int, fault);
        QFETCH(QString, keyword);
        QFETCH(int, page);
        QFETCH(int, code);
        StandInFixture standIn;
        // A row without a fault leaves the fixture answering normally. These rows get NotFound
        // only from what they ask for.
        if (fault != int(FaultMode::None))
            standIn.setFault(QStringLiteral("search"), FaultMode(fault));
        PoiSearch search;
        Answers answers;
        search.setDelegate(&answers);
        // Only the row tagged "another city" searches a city other than the one the other rows
        // use.
        const QString city = QLatin1String(QTest::currentDataTag()) == QLatin1String("another city")
                                 ? QStringLiteral("北京市")
                                 : QStringLiteral("杭州市");
        // A failing search is still accepted. The failure comes back through the delegate, not
        // through the return value.
        QVERIFY(search.poiSearchInCity(city, keyword, page, 10));
        QTRY_COMPARE(answers.codes.size(), 1);
        QCOMPARE(answers.codes[0], code);
        // Every failure answer carries an empty page, whatever the code.
        QVERIFY(answers.pages[0].isEmpty());
    }

    void aLateAnswerForAGoneRequesterChangesNothing()
    {
        StandInFixture standIn;
        PoiSearch search;
        // Created on the heap so that it can be deleted while its request is still being answered.
        auto *gone = new Answers;
        search.setDelegate(gone);
        QVERIFY(search.poiSearchInCity(QStringLiteral("杭州市"), QStringLiteral("路"), 1, 10));
        // Deleted before the answer can arrive, so the answer must find no delegate to call.
        delete gone;
        drain(search); // no crash, and the sentinel heard only its own answer

        // A search taken away from its delegate (the screen went away) is dropped too.
        Answers hidden;
        search.setDelegate(&hidden);
        QVERIFY(search.poiSearchInCity(QStringLiteral("杭州市"), QStringLiteral("路"), 1, 10));
        // The delegate is cleared while the request is in flight. Its later answer must not reach
        // hidden.
        search.setDelegate(nullptr);
        drain(search);
        QVERIFY(hidden.codes.isEmpty());

        // The search object itself gone.
        Answers orphan;
        {
            // Destroyed at the end of this scope, while its request may still be in flight.
            PoiSearch shortLived;
            shortLived.setDelegate(&orphan);
            QVERIFY(shortLived.poiSearchInCity(QStringLiteral("杭州市"), QStringLiteral("路"), 1, 10));
        }
        // Drains through the other search object. This relies on one worker and one main queue in
        // order, so the answer for shortLived would already have landed.
        drain(search);
        QVERIFY(orphan.codes.isEmpty());
    }

    void reverseGeocoding()
    {
        StandInFixture standIn;
        Geocoder geocoder;
        QObject context;
        QList<Placemark> got;
        bool error = true;
        int calls = 0;
        // The completion is tied to context and must run on the main thread. A failing QVERIFY
        // inside the lambda returns only from the lambda, but the failure is still recorded for
        // the test.
        geocoder.reverseGeocodeLocation({30.2590, 120.1480}, &context, [&](const QList<Placemark> &p, bool e) {
            got = p;
            error = e;
            ++calls;
            QVERIFY(MainQueue::isMainThread());
        });
        QTRY_COMPARE(calls, 1);
        QVERIFY(!error);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].locality, QStringLiteral("杭州市"));
        QVERIFY(!got[0].thoroughfare.isEmpty());

        // Far from any place the stand-in knows: an error and no placemark.
        geocoder.reverseGeocodeLocation({0, 0}, &context, [&](const QList<Placemark> &p, bool e) {
            got = p;
            error = e;
            ++calls;
        });
        QTRY_COMPARE(calls, 2);
        QVERIFY(error);
        QVERIFY(got.isEmpty());

        // Its context gone, the completion never runs.
        auto *screen = new QObject;
        bool ran = false;
        geocoder.reverseGeocodeLocation({30.2590, 120.1480}, screen,
                                        [&](const QList<Placemark> &, bool) { ran = true; });
        delete screen;
        // A marker request with a live context. Once its completion has run, the earlier request
        // has been handled too.
        geocoder.reverseGeocodeLocation({30.2590, 120.1480}, &context,
                                        [&](const QList<Placemark> &, bool) { ++calls; });
        QTRY_COMPARE(calls, 3);
        // The first completion never ran, because its context was destroyed.
        QVERIFY(!ran);
    }
};

QTEST_MAIN(TestPlaceSearch)
#include "tst_PlaceSearch.moc"
