// The four tab roots as the shell makes them: each with its tab item and the
// notification observers it registers when it is made, gone again when it goes.
#include "UiTestDriver.h"
#include "core/LogCapture.h"
#include "core/TestFixtures.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "ordering/MapViewController.h"
#include "ordering/SubmitOrderViewController.h"
#include "orders/OrderViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "service/MoreViewController.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace {
using Maker = std::function<ViewController *()>;

// Every notification any tab root is expected to register for, plus names that no root should
// register for; counting all of them catches an observer added under the wrong name.
const QStringList kObserved = {kMapPageGoOrderPageNotification, kUpdateUserLocationNotification,
                               kLoginSuccessNotification,       kLoginOrNotNotification,
                               kAddressToOrderNotification,     kDriverCenterBackNotification,
                               kDownloadCodeImgNotification};

// Takes a snapshot of how many observers the default centre holds for each watched name, so a test
// compares before and after rather than absolute counts, which other live objects may affect.
QMap<QString, int> observerCounts()
{
    QMap<QString, int> counts;
    for (const QString &name : kObserved)
        counts[name] = NotificationCenter::defaultCenter().observerCount(name);
    return counts;
}
} // namespace

// Registers the factory type so it can be a column of the data table.
Q_DECLARE_METATYPE(Maker)

class TestTabRoots : public QObject
{
    Q_OBJECT

private slots:
    void eachRootCarriesItsTabItemAndObservers_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QString>("tabTitle");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("observes");
        // The map root sets no navigation title, so its row expects a null string; the test maps
        // an empty title to null to match.
        QTest::newRow("map") << Maker([] { return new MapViewController(); }) << "地图" << 1 << QString()
                             << QStringList{kMapPageGoOrderPageNotification};
        QTest::newRow("order form") << Maker([] { return new SubmitOrderViewController(); }) << "下单" << 2 << "下单"
                                    << QStringList{kUpdateUserLocationNotification};
        QTest::newRow("orders") << Maker([] { return new OrderViewController(); }) << "订单" << 3 << "订单"
                                << QStringList{kLoginSuccessNotification, kLoginOrNotNotification};
        QTest::newRow("more") << Maker([] { return new MoreViewController(); }) << "更多" << 4 << "更多"
                              << QStringList{};
    }
    void eachRootCarriesItsTabItemAndObservers()
    {
        QFETCH(Maker, make);
        QFETCH(QString, tabTitle);
        QFETCH(int, tag);
        QFETCH(QString, title);
        QFETCH(QStringList, observes);

        const QMap<QString, int> before = observerCounts();
        std::unique_ptr<ViewController> root(make());
        QCOMPARE(root->tabBarItem()->title(), tabTitle);
        QCOMPARE(root->tabBarItem()->tag(), tag);
        QCOMPARE(root->title().isEmpty() ? QString() : root->title(), title);
        // Fitted into the tab's 30 x 30 box.
        const QSizeF size = root->tabBarItem()->image().size();
        QVERIFY(!root->tabBarItem()->image().isNull());
        QVERIFY(size.width() <= 30 && size.height() <= 30);
        // Fitting keeps the aspect ratio: the longer side is exactly 30 and the shorter one at
        // most 30, so a 60 x 40 picture would become 30 x 20.
        QVERIFY(qFuzzyCompare(qMax(size.width(), size.height()), 30.0));

        // Each listed name gains exactly one observer and every other watched name keeps its
        // count; a name listed twice would expect two.
        QMap<QString, int> expected = before;
        for (const QString &name : observes)
            ++expected[name];
        // This check and the unloaded check run before view() is called below, because asking for
        // the view loads it.
        QCOMPARE(observerCounts(), expected);
        // Made with the view still unloaded: the content waits until the tab shows.
        QVERIFY(!root->isViewLoaded());

        // Each tab's screen shows on the palette's background; its content has its own tests.
        QCOMPARE(root->view()->backgroundColor(), FlatUI::customBackgroundColor());

        // Destruction must take away every observer the constructor added, returning each count to
        // the snapshot.
        root.reset();
        QCOMPARE(observerCounts(), before);
    }

    // Only the text "1" as the notification object counts as dispatched and selects the third tab,
    // index 2; another text, no object or the integer 1 leave the first tab selected.
    void dispatchedBookingSwitchesToTheOrdersTab_data()
    {
        QTest::addColumn<QVariant>("object");
        QTest::addColumn<int>("selected");
        QTest::newRow("dispatched") << QVariant(QStringLiteral("1")) << 2;
        QTest::newRow("not dispatched") << QVariant(QStringLiteral("2")) << 0;
        QTest::newRow("no object") << QVariant() << 0;
        QTest::newRow("the number one, not the text") << QVariant(1) << 0;
    }
    void dispatchedBookingSwitchesToTheOrdersTab()
    {
        QFETCH(QVariant, object);
        QFETCH(int, selected);
        // The tab controller is built with all four roots, each in a navigation controller, so the
        // map root's observer has tabs to switch.
        auto tabs = std::make_unique<TabBarController>();
        auto *map = new MapViewController();
        tabs->setViewControllers(
            {new NavigationController(map), new NavigationController(new SubmitOrderViewController()),
             new NavigationController(new OrderViewController()), new NavigationController(new MoreViewController())});
        LogCapture log;
        NotificationCenter::defaultCenter().postNotificationName(kMapPageGoOrderPageNotification, object);
        const QStringList lines = log.lines();
        QCOMPARE(tabs->selectedIndex(), selected);
        // Every row, switching or not, expects exactly one log line from the map root, so the
        // observer runs once per post whatever the object.
        QCOMPARE(lines.filter(QStringLiteral("***MapViewController get countdownview message:")).size(), 1);
    }

    void orderFormFollowsTheResolvedAddress()
    {
        // The phone number is set only while the form is built and cleared right after, so the
        // form must copy it at construction.
        DriverAPI::sharedInstance().setDClientTel(TestFixtures::kTel);
        SubmitOrderViewController form;
        DriverAPI::sharedInstance().setDClientTel(QString());
        QCOMPARE(form.sContaxtTel(), TestFixtures::kTel);
        QVERIFY(form.sBeginAddr().isEmpty());
        // The address arrives in the notification's user info under "address"; the form takes it
        // even though its view was never loaded.
        NotificationCenter::defaultCenter().postNotificationName(
            kUpdateUserLocationNotification, QVariant(), {{QStringLiteral("address"), QStringLiteral("人民路1号")}});
        QCOMPARE(form.sBeginAddr(), QStringLiteral("人民路1号"));
        QVERIFY(!form.isViewLoaded());
    }
};

VEROLT_UI_TEST_MAIN(TestTabRoots)
#include "tst_TabRoots.moc"
