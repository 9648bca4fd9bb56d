// A customer's whole day with the real application object against the in-process
// stand-in, on the virtual clock: the first start, the map, sign-in, a booking followed
// to its end and evaluated, a second booking from the form that is cancelled, the user
// centre, the More tab's pages, and sign-out, after which the old token is never heard.
#include "MemoryCensus.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "core/LogCapture.h"
#include "core/MessageCapture.h"

#include "QRCodeScan.h"
#include "account/AmountViewController.h"
#include "account/CodeViewController.h"
#include "account/NameViewController.h"
#include "account/PasswordViewController.h"
#include "account/SexViewController.h"
#include "account/UserCenterViewController.h"
#include "app/AppDelegate.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "ordering/AddressViewController.h"
#include "ordering/CountdownView.h"
#include "ordering/CountdownViewController.h"
#include "ordering/CustomMapView.h"
#include "ordering/DriverCenterViewController.h"
#include "ordering/MapViewController.h"
#include "ordering/SubmitOrderViewController.h"
#include "orders/CustomCurrentView.h"
#include "orders/CustomListView.h"
#include "orders/EvaluateViewController.h"
#include "orders/ListDetailViewController.h"
#include "orders/LocationViewController.h"
#include "orders/OrderViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/map/LocationService.h"
#include "platform/map/MapView.h"
#include "platform/map/PositionSource.h"
#include "platform/services/MessagingSdk.h"
#include "platform/services/PeoplePickerNavigationController.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"
#include "service/AboutViewController.h"
#include "service/AssistView.h"
#include "service/AssistViewController.h"
#include "service/GuideViewController.h"
#include "service/InvitationViewController.h"
#include "service/MoreViewController.h"
#include "service/OpinionViewController.h"
#include "ui/DriverAnnotation.h"
#include "ui/DriverAnnotationView.h"
#include "ui/LoginView.h"
#include "ui/ProtocolViewController.h"
#include "ui/UIPlaceHolderTextView.h"

#include <QPointer>
#include <QUrl>
#include <QtTest>
#include <memory>

namespace {

const QString kTel = QStringLiteral("13812345678");
// The first position fix that mapWithPins pushes into the fake position source; the map's driver
// query starts only after a fix arrives.
const CLLocationCoordinate2D kWestLake{30.2590, 120.1480};

// Takes section before row, the reverse of the IndexPath factory's argument order, so that calls
// read like (section, row).
IndexPath path(int section, int row)
{
    return IndexPath::indexPathForRow_inSection(row, section);
}

// A logged line with its escapes undone, full-width digits read as digits and what may
// split a number taken out, so that a number shows whole however it was written.
QString digitsApart(const QString &line)
{
    // Example: "138%201234%205678" decodes to "138 1234 5678", and the blanks are dropped to give
    // "13812345678"; "１３８－１２３４－５６７８" maps each full-width digit through digitValue and drops each
    // full-width dash, giving the same result.
    QString out;
    // Percent-decoding comes first, so an escaped blank or an escaped full-width dash is also
    // dropped. A '+' stays a '+' through decoding and is then removed by the filter below.
    for (QChar c : QUrl::fromPercentEncoding(line.toUtf8())) {
        if (c.isDigit())
            out += QChar(u'0' + c.digitValue());
        else if (!QStringView(u" +-.\u3000\uFF0B\uFF0D\uFF0E\u00A0").contains(c))
            out += c;
    }
    // Every other character is kept, so words around a number stay in the string. A number split
    // by anything outside the filtered set is still not joined.
    return out;
}

} // namespace

// Runs one long test that needs a fresh TestWorld, log capture and position-source hook from init,
// and that tears them down in cleanup. The private helpers hold the steps of the day; each step
// starts from the tab, orders and sign-in state that the step before it left behind.
class TestCustomerDay : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> m_world;
    // Points into m_world. It is valid from init until cleanup resets m_world.
    StandInFixture *m_standIn = nullptr;
    // Points into m_world, like m_standIn, and has the same lifetime.
    VirtualClockScope *m_clock = nullptr;
    // Created in init before the app exists, so it sees every line the app logs during the day.
    // The signing-out checks scan all of these lines.
    std::unique_ptr<LogCapture> m_log;
    // Holds printed messages, which the final phone-number scan checks alongside the log.
    std::unique_ptr<MessageCapture> m_printed;
    // Destroyed in cleanup only after the application's delegate pointer has been cleared.
    std::unique_ptr<AppDelegate> m_app;
    // Set by the factory installed in init when the location service creates its source. QPointer
    // turns it null if that source is destroyed, which mapWithPins checks before pushing a fix.
    QPointer<FakePositionSource> m_source;

    // The tab controller belongs to the app, so this is only usable after firstStartGuideAndTerms
    // has created m_app.
    TabBarController *tabs() const { return m_app->aTabbarcontroller(); }
    // By their use here, tab 0 holds the guide and then the map, tab 1 the order form, tab 2 the
    // orders, and tab 3 the More pages. Tab 1 is the tab the helpers switch to when they need to
    // leave the orders tab.
    NavigationController *stack(int index) const
    {
        // This returns null if the tab's controller is not a navigation controller.
        return qobject_cast<NavigationController *>(tabs()->viewControllers().at(index));
    }
    int answered(const QString &op) const { return int(m_standIn->requests(op).size()); }
    // QStringList::filter matches substrings, case-sensitively, so this counts every captured line
    // that contains the text anywhere.
    int logged(const QString &text) const { return int(m_log->lines().filter(text).size()); }

    // Spins until cond holds; replies hop from the URL session's worker to the main queue.
    template <typename Cond>
    static bool waitFor(Cond cond, int timeoutMs = 5000)
    {
        // qWaitFor keeps the event loop running between checks. It returns false on timeout, and
        // callers either wrap it in QVERIFY or treat false as a failed step.
        const bool ok = QTest::qWaitFor(
            [&] {
                // Draining first lets a reply that has already been queued to the main queue
                // update the UI before the condition reads it.
                UiTestDriver::waitForMainQueue();
                return cond();
            },
            timeoutMs);
        // This final drain also runs the main-queue work queued by the reply that made the
        // condition true, so the caller sees its full effect.
        UiTestDriver::waitForMainQueue();
        return ok;
    }

    // One picture per step; what the window shows then must be what a full render draws.
    void snapshot(const QString &name) { capture(tabs(), name); }
    // Capture names get the "day-" prefix. The check after each capture fails the test when the
    // on-screen pixels differ from a full render of the same view.
    void capture(ViewController *shown, const QString &name)
    {
        ScreenCapture::capture(shown, QStringLiteral("day-") + name);
        UiTestDriver::failIfShownDiffersFromRender();
    }

    // Seconds on the virtual clock, letting each order-status poll's answer land.
    void advanceSeconds(int seconds)
    {
        // The clock moves one second at a time rather than all at once, so each poll that falls
        // due is answered before the next second passes.
        for (int i = 0; i < seconds; ++i) {
            // Clock::advance takes milliseconds here: 1000 means one second.
            Clock::advance(1000);
            // The count of logged status answers must catch up with the count of logged status
            // checks. This means no poll is still in flight when the next second starts.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return logged(QStringLiteral("订单状态 dic = ")) == logged(QStringLiteral("检测订单状态 url = "));
                },
                5000));
            UiTestDriver::waitForMainQueue();
        }
    }

    // A free driver's pin and a point of it that no other card covers.
    DriverAnnotationView *freePin(MapViewController *map, QPointF *visiblePoint)
    {
        // The pin must belong to a driver whose status counts as free and must be visible on
        // screen. Other pins are skipped.
        for (DriverAnnotation *a : map->mMView()->cAnnotations()) {
            auto *v = dynamic_cast<DriverAnnotationView *>(map->mMView()->cMapView()->viewForAnnotation(a));
            if (!v || !DriverAnnotationView::isFree(a->dDriverInfo().dDriverStatus()) || !v->isVisibleOnScreen())
                continue;
            // Probes a grid relative to the pin's top-left: x at 4, 12, …, 116 and y at 4, 12, …,
            // 44. That is 15 × 6 = 90 points per pin, tried column by column.
            for (double x = 4; x < 120; x += 8) {
                for (double y = 4; y < 48; y += 8) {
                    // The map draws its pins: the point must reach the map and find this pin there.
                    MapView *mapView = map->mMView()->cMapView();
                    // The grid offset is added to the pin's frame, which the map hit-test and
                    // mapToGlobal use as map coordinates.
                    const QPointF inMap = v->frame().topLeft() + QPointF(x, y);
                    // Both conditions must hold. A card or other widget on top makes widgetAt
                    // return something else, and an overlapping pin makes annotationViewAt return
                    // a different view.
                    if (QApplication::widgetAt(mapView->mapToGlobal(inMap.toPoint())) == mapView
                        && mapView->annotationViewAt(inMap) == v) {
                        *visiblePoint = QPointF(x, y);
                        // visiblePoint is the offset within the pin, not the map point, because
                        // UiTestDriver::tap(pin, point) takes coordinates local to the pin.
                        return v;
                    }
                }
            }
        }
        // Returns null when no free pin has an uncovered point. signInAndBookOneKey then gives up
        // with an empty id.
        return nullptr;
    }

    // Takes the panel that the booking key brought up, fills it the way a customer would, and
    // returns once the session reports the user as signed in. A QVERIFY failure here returns only
    // from this helper.
    void signInOnPanel(LoginView *panel)
    {
        QVERIFY(panel);
        // The phone field is filled before the code is requested.
        UiTestDriver::typeText(panel->lPhoneField(), kTel);
        QVERIFY(UiTestDriver::tap(panel->lCodeBtn()));
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("captcha.do")));
        const QString code = m_standIn->smsCode(kTel);
        // Any code length other than four fails here, before it is typed.
        QCOMPARE(code.size(), 4);
        // Lets the captcha reply's main-queue work finish before the code field is filled.
        UiTestDriver::waitForMainQueue();
        UiTestDriver::typeText(panel->lCodeField(), code);
        QVERIFY(UiTestDriver::tap(panel->loginBtn()));
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("login.do")));
        // Seeing login.do is not enough; the app must also have handled the reply and marked the
        // session signed in.
        QVERIFY(waitFor([] { return RunTimeShare::sharedInstance().isLoginIn(); }));
    }

    // Leaves the orders tab and comes back, which asks for the current orders afresh.
    void reopenOrders()
    {
        // A count taken before the tab switch, so that only a fetch made after it can satisfy the
        // wait below.
        const int before = logged(QStringLiteral("当前订单数据 arr = "));
        // Leaves the orders tab for the form tab; returning to tab 2 then triggers the fetch.
        QVERIFY(UiTestDriver::tapTab(tabs(), 1));
        QVERIFY(UiTestDriver::tapTab(tabs(), 2));
        UiTestDriver::settle();
        QVERIFY(waitFor([&] { return logged(QStringLiteral("当前订单数据 arr = ")) > before; }));
    }

    // Uses the root of the orders stack rather than its top, so this still returns the orders
    // screen while a location, evaluation or detail page is pushed over it.
    OrderViewController *orders() const
    {
        // first() assumes the orders stack is never empty.
        return qobject_cast<OrderViewController *>(stack(2)->viewControllers().first());
    }
    // The table gives only cells it has loaded, so this is null for a row that does not exist or
    // is not loaded.
    TableViewCell *currentCell(int section, int row) const
    {
        // Section 0 of the current-orders table holds the active order. Section 1 holds orders
        // still being dispatched, which cancelTheFormsOrder reads.
        return orders()->oCurrentOrderView()->cTableView()->cellForRowAtIndexPath(path(section, row));
    }
    // Reads the status label inside a current-order cell, found by its tag.
    QString statusShown(int section, int row) const
    {
        // When no cell exists, this returns the "<no cell>" marker, so a QCOMPARE reports a
        // readable mismatch rather than dereferencing null.
        TableViewCell *c = currentCell(section, row);
        return c ? static_cast<Label *>(c->viewWithTag(CustomCurrentView::StatusTag))->text()
                 : QStringLiteral("<no cell>");
    }
    // Reads row `row` of section 0 in the history table of the orders screen.
    TableViewCell *historyCell(int row) const
    {
        return orders()->oListOrderView()->cTableView()->cellForRowAtIndexPath(path(0, row));
    }

    // ---- the steps of the day ----

    void firstStartGuideAndTerms()
    {
        // The delegate is created per test. cleanup clears it from the application before
        // destroying it.
        m_app = std::make_unique<AppDelegate>();
        Application::sharedApplication().setDelegate(m_app.get());
        // On the very first run, launching shows the guide on top of the map stack.
        Application::sharedApplication().finishLaunching();
        UiTestDriver::settle();
        NavigationController *mapNav = stack(0);
        auto *guide = qobject_cast<GuideViewController *>(mapNav->topViewController());
        QVERIFY(guide);
        // The guide hides the tab bar, and accepting the terms must bring it back, as checked
        // below.
        QVERIFY(tabs()->isTabBarHidden());
        snapshot(QStringLiteral("01-guide"));
        // Four right-to-left drags from x 290 to x 30 page through the guide. After the last page,
        // the guide presents the terms modally in their own navigation controller.
        for (int page = 0; page < 4; ++page) {
            UiTestDriver::drag(QPointF(290, 300), QPointF(30, 300));
            UiTestDriver::settle();
        }
        auto *termsNav = qobject_cast<NavigationController *>(guide->presentedViewController());
        QVERIFY(termsNav);
        QVERIFY(qobject_cast<ProtocolViewController *>(termsNav->topViewController()));
        // Captures the presented terms screen instead of the tab controller, which the terms
        // screen covers.
        capture(termsNav, QStringLiteral("02-terms"));
        // The button is found by its title, and tap returns false if no button with that title is
        // found.
        QVERIFY(UiTestDriver::tap(UiTestDriver::findButton(QStringLiteral("接受"))));
        // A settle of 2 gives the dismissal and the guide's removal time to finish before the
        // state checks below.
        UiTestDriver::settle(2);
        // Accepting clears the first-run flag, so a later launch would skip the guide.
        QVERIFY(!RunTimeShare::sharedInstance().isFirstTimeRun());
        QVERIFY(!tabs()->isTabBarHidden());
        QVERIFY(qobject_cast<MapViewController *>(mapNav->topViewController()));
    }

    void mapWithPins()
    {
        // The map stack's top is the map itself once the guide has gone.
        auto *map = qobject_cast<MapViewController *>(stack(0)->topViewController());
        QVERIFY(map && map->mMView());
        // m_source is set only if the map's location service asked the factory installed in init
        // for a source.
        QVERIFY(m_source);
        // With no fix, the map sends no driver query. This push is what starts driverLocation.do.
        m_source->pushFix(kWestLake);
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("driverLocation.do")));
        // Up to 10 s, until pins exist and the driver API has a location string. Both are needed
        // by the booking that follows.
        QVERIFY(waitFor(
            [&] {
                return !map->mMView()->cAnnotations().isEmpty()
                       && !DriverAPI::sharedInstance().dLocationStr().isEmpty();
            },
            10000));
        UiTestDriver::settle(1);
        snapshot(QStringLiteral("03-map"));
    }

    // Returns the order's id.
    QString signInAndBookOneKey()
    {
        // Each failure in this method returns an empty QString instead of using QVERIFY, because
        // QVERIFY returns from the method and needs a void return type; aCustomersDay turns an
        // empty id into a failure.
        auto *map = qobject_cast<MapViewController *>(stack(0)->topViewController());
        QPointF point;
        DriverAnnotationView *pin = freePin(map, &point);
        if (!pin)
            return QString();
        // Taps at the uncovered point found by freePin, in the pin's own coordinates, which pushes
        // the driver's page on the map stack.
        UiTestDriver::tap(pin, point);
        UiTestDriver::settle(1);
        auto *page = qobject_cast<DriverCenterViewController *>(stack(0)->topViewController());
        if (!page)
            return QString();
        snapshot(QStringLiteral("04-driver"));

        // Signed out: the booking key brings the sign-in panel first.
        UiTestDriver::tap(page->oneKeyButton());
        // The panel exists only while the customer is signed out, so this step depends on no
        // earlier sign-in.
        signInOnPanel(page->dLoginView());
        // The panel must go away before the booking key is tapped again, or that tap lands on the
        // panel.
        if (!waitFor([&] { return !page->dLoginView(); }))
            return QString();

        // Once signed in, the same key asks for confirmation. Button 1 confirms and leads to
        // submitOrder.do.
        UiTestDriver::tap(page->oneKeyButton());
        AlertView *confirm = UiTestDriver::topAlert();
        if (!confirm || !UiTestDriver::tapAlertButton(confirm, 1))
            return QString();
        if (!m_standIn->waitForRequests(QStringLiteral("submitOrder.do")))
            return QString();
        CountdownViewController *countdown = nullptr;
        // Re-reads the presented controller on every check, because the countdown is presented
        // inside its own navigation controller some time after the reply arrives.
        waitFor([&] {
            auto *nav = qobject_cast<NavigationController *>(page->presentedViewController());
            countdown = nav ? qobject_cast<CountdownViewController *>(nav->topViewController()) : nullptr;
            return countdown != nullptr;
        });
        if (!countdown)
            return QString();
        UiTestDriver::settle(1);
        const QStringList ids = m_standIn->state().orderIDs(kTel);
        if (ids.size() != 1 || countdown->cOrderId() != ids.first())
            return QString();
        snapshot(QStringLiteral("05-countdown"));

        // The stand-in dispatches before the first poll, which hears it.
        const int untilFirstPoll = int(countdown->cCountdownView()->cTimerInteger() - 55);
        advanceSeconds(untilFirstPoll - 1);
        m_standIn->advanceOrder(ids.first());
        advanceSeconds(1);
        // The dispatch alert appears only when a poll's reply reports the new phase. This wait can
        // fail if the poll fell on a different second.
        if (!waitFor([] { return UiTestDriver::topAlert() != nullptr; }))
            return QString();
        AlertView *dispatched = UiTestDriver::topAlert();
        if (dispatched->title() != QStringLiteral("温馨提醒：您的订单已成功派发司机！"))
            return QString();
        snapshot(QStringLiteral("06-dispatched"));
        // Button 0 dismisses the alert. After this, followTheOrderToItsEnd expects the orders tab
        // (index 2) to be selected.
        UiTestDriver::tapAlertButton(dispatched, 0);
        UiTestDriver::settle(1);
        return ids.first();
    }

    void followTheOrderToItsEnd(const QString &id)
    {
        // Checks the tab selected by dismissing the dispatch alert in signInAndBookOneKey, so this
        // step depends on that one.
        QCOMPARE(tabs()->selectedIndex(), 2);
        NavigationController *nav = stack(2);
        QVERIFY(orders());
        reopenOrders();
        // The status shown for the first phase after dispatch carries no code. Later phases append
        // the order's verification code.
        QCOMPARE(statusShown(0, 0), QStringLiteral("来途中 "));
        snapshot(QStringLiteral("07-on-the-way"));

        // Where the driver is, then back.
        QVERIFY(UiTestDriver::tap(currentCell(0, 0)->viewWithTag(CustomCurrentView::LocationTag)));
        UiTestDriver::settle();
        auto *where = qobject_cast<LocationViewController *>(nav->topViewController());
        QVERIFY(where);
        QVERIFY(waitFor([&] { return !where->cAnnotations().isEmpty(); }));
        // Exactly one driverPosition.do over the whole day. The position screen asks once rather
        // than polling while open.
        QCOMPARE(answered(QStringLiteral("driverPosition.do")), 1);
        snapshot(QStringLiteral("08-driver-position"));
        // Goes back through the screen's custom back view, the same path goBack prefers.
        QVERIFY(UiTestDriver::tap(where->navigationItem()->leftBarButtonItem()->customView()));
        UiTestDriver::settle();
        QCOMPARE(nav->topViewController(), orders());

        QVERIFY(m_standIn->advanceOrder(id));
        reopenOrders();
        const QString code =
            orders()->oCurrentOrderView()->cCurrentOrderArr().value(0).value(QStringLiteral("code")).toString();
        QVERIFY(!code.isEmpty());
        QCOMPARE(statusShown(0, 0), QStringLiteral("已就位 [订单验证码:%1]").arg(code));

        QVERIFY(m_standIn->advanceOrder(id));
        reopenOrders();
        QCOMPARE(statusShown(0, 0), QStringLiteral("服务中 [订单验证码:%1]").arg(code));
        snapshot(QStringLiteral("09-in-service"));

        // After the last phase, the order leaves the current list, and the table shows its empty
        // text in row (0, 0).
        QVERIFY(m_standIn->advanceOrder(id));
        reopenOrders();
        QCOMPARE(statusShown(0, 0), QStringLiteral("暂无订单"));
        QCOMPARE(m_standIn->orderPhase(id), OrderPhase::Finished);
    }

    void evaluateAndReadTheDetail(const QString &id)
    {
        NavigationController *nav = stack(2);
        // Segment 1 is the history list. Tapping at the segment's centre goes through the same
        // hit-testing a finger would.
        SegmentedControl *segments = orders()->oSegmentedControl();
        QVERIFY(UiTestDriver::tap(segments, segments->rectForSegmentAtIndex(1).center()));
        // Only the order finished above is in history. The cancelled order from the form does not
        // exist yet.
        QVERIFY(waitFor([&] { return orders()->oListOrderView()->cListOrderArr().size() == 1; }));
        // The evaluate view inside the history cell, found by its tag, pushes the evaluation
        // screen.
        QVERIFY(UiTestDriver::tap(historyCell(0)->viewWithTag(CustomListView::EvaluateTag)));
        UiTestDriver::settle();
        auto *evaluate = qobject_cast<EvaluateViewController *>(nav->topViewController());
        QVERIFY(evaluate);
        // Sets the rating directly instead of by touch. The value 9 is passed through unchanged.
        evaluate->ratingView()->displayRating(9);
        UiTestDriver::typeText(evaluate->placeHolderView(), QStringLiteral("开得很稳"));
        snapshot(QStringLiteral("10-evaluate"));
        QVERIFY(UiTestDriver::tapBarButtonItem(evaluate->navigationItem()->rightBarButtonItem()));
        QVERIFY(waitFor([&] { return nav->topViewController() == orders(); }));
        UiTestDriver::settle();
        // Exactly one evaluation is sent, so this also catches a second submit from the same tap.
        QCOMPARE(answered(QStringLiteral("submitEvaluate.do")), 1);

        // Tapping the history row itself, instead of its evaluate view, opens the order's detail.
        QVERIFY(UiTestDriver::tapRow(orders()->oListOrderView()->cTableView(), path(0, 0)));
        UiTestDriver::settle();
        auto *detail = qobject_cast<ListDetailViewController *>(nav->topViewController());
        QVERIFY(detail);
        // Waits for the detail's eight rows in section 0, which appear once the detail has loaded.
        // Row 0 there shows the order id.
        QVERIFY(waitFor([&] { return detail->lTableView()->numberOfRowsInSection(0) == 8; }));
        QCOMPARE(detail->lTableView()->cellForRowAtIndexPath(path(0, 0))->detailTextLabel()->text(), id);
        auto *evaluation = detail->lTableView()->cellForRowAtIndexPath(path(1, 1));
        QVERIFY(evaluation);
        QCOMPARE(static_cast<Label *>(evaluation->viewWithTag(ListDetailViewController::EvaluationTag))->text(),
                 QStringLiteral("开得很稳"));
        snapshot(QStringLiteral("11-detail"));
        QVERIFY(UiTestDriver::tap(detail->navigationItem()->leftBarButtonItem()->customView()));
        UiTestDriver::settle();
        QCOMPARE(nav->topViewController(), orders());
    }

    // Back through the screen's own back item, as every pushed screen here has one.
    void goBack(NavigationController *nav)
    {
        // The top is remembered so the check at the end can prove that a screen was actually
        // popped.
        ViewController *top = nav->topViewController();
        BarButtonItem *item = top->navigationItem()->leftBarButtonItem();
        // Screens with a custom back view are left through it. Otherwise, the navigation
        // controller's own back is used.
        if (item && item->customView())
            QVERIFY(UiTestDriver::tap(item->customView()));
        else
            QVERIFY(UiTestDriver::tapBack(nav));
        UiTestDriver::settle();
        QVERIFY(nav->topViewController() != top);
    }

    // Types a keyword into the place search and waits for the stand-in's places.
    void searchPlaces(AddressViewController *search, const QString &keyword)
    {
        // Waits until the screen has a city name before typing.
        QVERIFY(waitFor([&] { return !search->aCityName().isEmpty(); }));
        UiTestDriver::typeText(search->aSearchBar(), keyword);
        UiTestDriver::pressReturn(search->aSearchBar());
        QVERIFY(waitFor(
            [&] { return !search->aHistoryOrContact() && search->aTableView()->numberOfRowsInSection(0) > 1; }));
        UiTestDriver::settle();
    }

    // Returns the order's id.
    QString bookFromTheForm()
    {
        // Tab 1 holds the order form. The form screen reached here is also the one tapRow(0, 0)
        // sends to the place search.
        if (!UiTestDriver::tapTab(tabs(), 1))
            return QString();
        UiTestDriver::settle();
        auto *form = qobject_cast<SubmitOrderViewController *>(stack(1)->topViewController());
        if (!form)
            return QString();

        // The start address from the place search.
        UiTestDriver::tapRow(form->sTableView(), path(0, 0));
        UiTestDriver::settle();
        auto *search = qobject_cast<AddressViewController *>(stack(1)->topViewController());
        if (!search)
            return QString();
        searchPlaces(search, QStringLiteral("西湖"));
        // searchPlaces reports failure through QVERIFY, which only returns from that helper. This
        // check stops the booking instead of going on with an empty search.
        if (QTest::currentTestFailed())
            return QString();
        // The text of the first result is remembered so the submitted query can be compared with
        // it later.
        const QString place = search->aTableView()->cellForRowAtIndexPath(path(0, 0))->textLabel()->text();
        capture(stack(1), QStringLiteral("12-address-search"));
        UiTestDriver::tapRow(search->aTableView(), path(0, 0));
        UiTestDriver::settle();
        // Picking a result should pop back to the form. An empty remembered place also counts as
        // failure, since comparing it later would prove nothing.
        if (stack(1)->topViewController() != form || place.isEmpty())
            return QString();

        // The contact from the address book: 张伟's mobile number.
        UiTestDriver::tap(form->sTableView()->cellForRowAtIndexPath(path(0, 1)), QPointF(285, 22));
        UiTestDriver::settle();
        auto *picker = qobject_cast<PeoplePickerNavigationController *>(form->presentedViewController());
        if (!picker)
            return QString();
        capture(picker, QStringLiteral("13-contacts"));
        // If the fixture contact appears more than once, the last match wins. If it is missing,
        // zhang stays -1 and the booking stops.
        int zhang = -1;
        for (int i = 0; i < picker->people().size(); ++i) {
            if (picker->people().at(i).name == QStringLiteral("张伟"))
                zhang = i;
        }
        if (zhang < 0)
            return QString();
        UiTestDriver::tapRow(picker->peopleTable(), path(0, zhang));
        UiTestDriver::settle();
        // The picker fills the contact field with the contact's mobile number, which the submitted
        // query must carry too.
        if (form->sContactField()->text() != QStringLiteral("13800138000"))
            return QString();
        snapshot(QStringLiteral("14-form"));

        UiTestDriver::tap(form->submitButton());
        AlertView *confirm = UiTestDriver::topAlert();
        // The confirmation must be the form's own. Its button 1 confirms, as it does for the
        // one-key booking.
        if (!confirm || confirm->title() != QStringLiteral("确定下单?"))
            return QString();
        UiTestDriver::tapAlertButton(confirm, 1);
        // The count of 2 includes the one-key booking's submitOrder.do. The wait also requires the
        // form to have finished submitting and shown its report alert.
        if (!m_standIn->waitForRequests(QStringLiteral("submitOrder.do"), 2)
            || !waitFor([&] { return !form->isSubmitting() && UiTestDriver::topAlert(); }))
            return QString();
        AlertView *report = UiTestDriver::topAlert();
        if (report->title() != QStringLiteral("温馨提醒：您的订单已发送成功！"))
            return QString();
        // Decodes the last submitOrder.do query. startAddress is compared fully decoded, because
        // non-ASCII place names travel percent-escaped.
        const QUrlQuery sent(QString::fromLatin1(m_standIn->queries(QStringLiteral("submitOrder.do")).last()));
        if (sent.queryItemValue(QStringLiteral("startAddress"), QUrl::FullyDecoded) != place
            || sent.queryItemValue(QStringLiteral("contactTel")) != QStringLiteral("13800138000"))
            return QString();
        UiTestDriver::tapAlertButton(report, 0);
        UiTestDriver::settle();
        const QStringList ids = m_standIn->state().orderIDs(kTel);
        return ids.size() == 2 ? ids.last() : QString();
    }

    void cancelTheFormsOrder(const QString &id)
    {
        // Dismissing the form's report lands on the orders tab, and cancelTheFormsOrder starts
        // from there.
        QCOMPARE(tabs()->selectedIndex(), 2);
        // The tab still shows the history the customer left it on.
        SegmentedControl *segments = orders()->oSegmentedControl();
        // Switches back to the current list before reopening, because evaluateAndReadTheDetail
        // left the history segment selected.
        QVERIFY(UiTestDriver::tap(segments, segments->rectForSegmentAtIndex(0).center()));
        reopenOrders();
        // Section 1 holds orders still being dispatched. The form's order has had no advanceOrder,
        // so it waits there.
        QCOMPARE(statusShown(1, 0), QStringLiteral("派发中"));
        snapshot(QStringLiteral("15-dispatching"));
        QVERIFY(UiTestDriver::tap(currentCell(1, 0)->viewWithTag(CustomCurrentView::CancelTag)));
        // Button 1 confirms the cancellation. The single-button alert that follows is the result.
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 1));
        QVERIFY(waitFor([&] { return UiTestDriver::topAlert() && UiTestDriver::topAlert()->numberOfButtons() == 1; }));
        QCOMPARE(UiTestDriver::topAlert()->title(), QStringLiteral("温馨提醒：当前订单已成功取消。"));
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 0));
        QVERIFY(waitFor([&] { return orders()->oCurrentOrderView()->cDistributionArr().isEmpty(); }));
        QCOMPARE(m_standIn->orderPhase(id), OrderPhase::Cancelled);
        snapshot(QStringLiteral("15-cancelled"));
    }

    // Uses the root of the More stack, like orders(), so it stays valid while a page is pushed
    // over it.
    MoreViewController *more() const { return qobject_cast<MoreViewController *>(stack(3)->viewControllers().first()); }
    void openMoreRow(const QString &title)
    {
        // indexOf gives -1 for a title the menu does not list. The QVERIFY2 then names the missing
        // title.
        const int row = int(more()->mArray().indexOf(title));
        QVERIFY2(row >= 0, qPrintable(title));
        QVERIFY(UiTestDriver::tapRow(more()->mTableView(), path(0, row)));
        UiTestDriver::settle();
    }

    // Returns null if the row opened something other than the user centre. Callers check this with
    // QVERIFY.
    UserCenterViewController *openUserCentre()
    {
        UiTestDriver::tapTab(tabs(), 3);
        UiTestDriver::settle();
        openMoreRow(QStringLiteral("个人中心"));
        return qobject_cast<UserCenterViewController *>(stack(3)->topViewController());
    }

    static QString valueShown(UserCenterViewController *centre, int section, int row)
    {
        TableViewCell *c = centre->uTableView()->cellForRowAtIndexPath(path(section, row));
        // Returns an empty string while the row's cell is not loaded. The first wait in
        // theUserCentre relies on this to detect when the profile has arrived.
        return c ? static_cast<Label *>(c->viewWithTag(1004))->text() : QString();
    }

    void theUserCentre()
    {
        NavigationController *nav = stack(3);
        UserCenterViewController *centre = openUserCentre();
        QVERIFY(centre);
        QVERIFY(centre->uTableView());
        QVERIFY(waitFor([&] { return !valueShown(centre, 0, 1).isEmpty(); }));
        // Reads the user record afresh on every call, returning it by value, so each wait sees the
        // latest saved profile.
        auto record = [] { return *DriverAPI::sharedInstance().getUserInfo(); };

        QVERIFY(UiTestDriver::tapRow(centre->uTableView(), path(0, 0)));
        UiTestDriver::settle();
        auto *name = qobject_cast<NameViewController *>(nav->topViewController());
        QVERIFY(name);
        UiTestDriver::typeText(name->nNameField(), QStringLiteral("李娜"));
        // Return saves the name. No save button is tapped.
        UiTestDriver::pressReturn(name->nNameField());
        UiTestDriver::settle();
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("saveNameInfo.do")));
        // Waits for the record, not only the request, so the reply has been applied before the sex
        // row is opened.
        QVERIFY(waitFor([&] { return record().uName() == QStringLiteral("李娜"); }));

        QVERIFY(UiTestDriver::tapRow(centre->uTableView(), path(0, 1)));
        UiTestDriver::settle();
        auto *sex = qobject_cast<SexViewController *>(nav->topViewController());
        QVERIFY(sex);
        // Row 1 of the sex list is the choice checked for below, both in the record and in the
        // centre's row.
        QVERIFY(UiTestDriver::tapRow(sex->sTableView(), path(0, 1)));
        UiTestDriver::settle();
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("saveSexInfo.do")));
        QVERIFY(waitFor([&] { return record().uSex() == QStringLiteral("女"); }));
        // The centre's own rows must show both new values, which means the centre has redrawn
        // after the pages it pushed were closed.
        QVERIFY(waitFor([&] {
            return valueShown(centre, 0, 0) == QStringLiteral("李娜")
                   && valueShown(centre, 0, 1) == QStringLiteral("女");
        }));
        snapshot(QStringLiteral("16-user-centre"));

        QVERIFY(UiTestDriver::tapRow(centre->uTableView(), path(0, 2)));
        UiTestDriver::settle();
        auto *password = qobject_cast<PasswordViewController *>(nav->topViewController());
        QVERIFY(password);
        // Both fields get the same six digits. signOutAndForget later checks that these digits
        // never appear in the log.
        UiTestDriver::typeText(password->pFirstField(), QStringLiteral("246810"));
        UiTestDriver::typeText(password->pSecondField(), QStringLiteral("246810"));
        QVERIFY(UiTestDriver::tap(password->saveButton()));
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("savePasswordInfo.do")));
        // Saving pops back to the centre on its own, so goBack is not used here.
        QVERIFY(waitFor([&] { return nav->topViewController() == centre; }));
        UiTestDriver::settle();
        QCOMPARE(m_standIn->state().paymentPassword(kTel), QStringLiteral("246810"));

        QVERIFY(UiTestDriver::tapRow(centre->uTableView(), path(1, 0)));
        UiTestDriver::settle();
        auto *code = qobject_cast<CodeViewController *>(nav->topViewController());
        QVERIFY(code);
        // The payment-code image arrives in the user record. The screen is captured only after it
        // exists.
        QVERIFY(waitFor([&] { return !record().uCodeImg().isNull(); }));
        UiTestDriver::settle();
        snapshot(QStringLiteral("17-payment-code"));
        // Scans the code as drawn on screen, so this checks the rendered image, not only the
        // record's data.
        const QString scanned = QRCodeScan::text(ScreenCapture::grab(code->codeImageView()));
        QVERIFY2(scanned.startsWith(QStringLiteral("VRLT") + kTel), qPrintable(scanned));
        goBack(nav);

        // Row (2, 2) opens the account history, which is filled from accountInfoDetail.do.
        QVERIFY(UiTestDriver::tapRow(centre->uTableView(), path(2, 2)));
        UiTestDriver::settle();
        auto *history = qobject_cast<AmountViewController *>(nav->topViewController());
        QVERIFY(history);
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("accountInfoDetail.do")));
        QVERIFY(waitFor([&] { return history->aTableView()->numberOfRowsInSection(0) > 0; }));
        snapshot(QStringLiteral("18-account-history"));
        goBack(nav);

        // A common address: searched and kept among the customer's places.
        QVERIFY(UiTestDriver::tapRow(centre->uTableView(), path(1, 1)));
        UiTestDriver::settle();
        auto *addresses = qobject_cast<AddressViewController *>(nav->topViewController());
        QVERIFY(addresses);
        // Opened from the centre, the address screen is not in start-address mode, so a picked
        // place is kept instead of being returned to a form.
        QVERIFY(!addresses->isStartAddress());
        searchPlaces(addresses, QStringLiteral("延安路"));
        const QString place = addresses->aTableView()->cellForRowAtIndexPath(path(0, 0))->textLabel()->text();
        QVERIFY(UiTestDriver::tapRow(addresses->aTableView(), path(0, 0)));
        UiTestDriver::settle();
        // After picking, the screen goes back to its history-or-contact mode instead of popping.
        QVERIFY(addresses->aHistoryOrContact());
        // Reads the kept addresses from their file. The picked place must be one of its keys.
        const std::optional<QVariantMap> kept = AddressViewController::getHistoryAddressByFile();
        QVERIFY(kept && kept->contains(place));
        snapshot(QStringLiteral("19-common-address"));
        // The first goBack leaves the address screen. The second leaves the centre, so
        // theMoreTabsPages starts on the More root.
        goBack(nav);
        QCOMPARE(nav->topViewController(), centre);
        goBack(nav);
    }

    void theMoreTabsPages()
    {
        NavigationController *nav = stack(3);
        QCOMPARE(nav->topViewController(), more());
        // Two settle passes let any message shown by the profile saves go away before the picture.
        UiTestDriver::settle(2); // the picture after any message has gone
        snapshot(QStringLiteral("more-tab"));

        openMoreRow(QStringLiteral("意见反馈"));
        auto *opinion = qobject_cast<OpinionViewController *>(nav->topViewController());
        QVERIFY(opinion);
        // The customer leaves the number to call back as people write it: in groups, and
        // in full-width digits. The request carries it percent-escaped, the log shows it.
        UiTestDriver::typeText(opinion->oPlaceholderText(),
                               QStringLiteral("司机很专业，请回电 138 1234 5678（１３８－１２３４－５６７８）"));
        // The submitted text is logged as adviceContent. signOutAndForget requires such a line, so
        // its phone-number scan covers the typed number in both spellings.
        QVERIFY(UiTestDriver::tap(opinion->submitButton()));
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("AdviceBack.do")));
        // Submitting pops the opinion page by itself.
        QVERIFY(waitFor([&] { return nav->topViewController() == more(); }));
        UiTestDriver::settle();

        // The invitation row exists only when the More screen has an invitation. Its absence fails
        // the test instead of skipping the check.
        if (more()->mInvitation()) {
            openMoreRow(QStringLiteral("邀请码"));
            auto *invitation = qobject_cast<InvitationViewController *>(nav->topViewController());
            QVERIFY(invitation);
            QCOMPARE(invitation->iCodeStr(), m_standIn->state().invitationCode(kTel));
            snapshot(QStringLiteral("20-invitation"));
            goBack(nav);
        } else {
            QFAIL("the stand-in grants every signed-in customer an invitation code");
        }

        openMoreRow(QStringLiteral("关于"));
        auto *about = qobject_cast<AboutViewController *>(nav->topViewController());
        QVERIFY(about);
        snapshot(QStringLiteral("21-about"));
        // Row 3 of the About list opens the help page.
        QVERIFY(UiTestDriver::tapRow(about->aTableView(), path(0, 3)));
        UiTestDriver::settle();
        auto *help = qobject_cast<AssistViewController *>(nav->topViewController());
        QVERIFY(help);
        // Tapping the section header expands the section. It then shows one row, where before it
        // showed none.
        auto *header = qobject_cast<AssistView *>(help->aTableView()->headerViewForSection(1));
        QVERIFY(header);
        QVERIFY(UiTestDriver::tap(header));
        UiTestDriver::settle();
        QCOMPARE(help->aTableView()->numberOfRowsInSection(1), 1);
        snapshot(QStringLiteral("22-help"));
        goBack(nav);
        goBack(nav);
        QCOMPARE(nav->topViewController(), more());
    }

    // Sign-out empties the session; nothing the app sends later carries the old token.
    void signOutAndForget()
    {
        // The token is read while the user is still signed in. The checks after sign-out search
        // for it in the requests and the log.
        const QString token = DriverAPI::sharedInstance().dProcotol();
        QVERIFY(!token.isEmpty());
        // Reaches the sign-out button through the More tab's user-centre row.
        UserCenterViewController *centre = openUserCentre();
        QVERIFY(centre);
        QVERIFY(UiTestDriver::tap(centre->exitButton()));
        UiTestDriver::settle();
        QVERIFY(!RunTimeShare::sharedInstance().isLoginIn());
        // Both the driver API's protocol and the user record's protocol must be cleared to an
        // empty string.
        QCOMPARE(DriverAPI::sharedInstance().dProcotol(), QStringLiteral(""));
        QCOMPARE(DriverAPI::sharedInstance().getUserInfo()->uProtocol(), QStringLiteral(""));
        // Only requests after this index are scanned below, so sign-in traffic from earlier in the
        // day is not counted against sign-out.
        const qsizetype before = m_standIn->requests().size();

        // A signed-out customer walks every tab again while the clock runs.
        for (int tab : {0, 1, 2, 3}) {
            QVERIFY(UiTestDriver::tapTab(tabs(), tab));
            UiTestDriver::settle();
        }
        openMoreRow(QStringLiteral("个人中心"));
        // Signed out, the user centre shows its login view instead of the profile.
        QVERIFY(qobject_cast<UserCenterViewController *>(stack(3)->topViewController())->uLoginView());
        snapshot(QStringLiteral("23-signed-out"));
        // Two virtual minutes in one step, unlike the per-second helper. The map's periodic
        // refresh must fire at least once in this time.
        m_clock->advanceSeconds(120);
        // The short real wait lets timers due after the advance fire before the main queue is
        // drained.
        QTest::qWait(50);
        UiTestDriver::waitForMainQueue();

        const QList<StandInRequest> all = m_standIn->requests();
        // The map's refresh carries a protocol key: it is heard, with the key emptied.
        bool mapAsked = false;
        for (qsizetype i = before; i < all.size(); ++i)
            mapAsked = mapAsked
                       || (all.at(i).operation == QStringLiteral("driverLocation.do")
                           && all.at(i).rawQuery.contains("&protocol="));
        QVERIFY(mapAsked);
        // The token is searched in both spellings, because a query may carry it raw or
        // percent-escaped.
        const QByteArray plain = token.toUtf8();
        const QByteArray escaped = QUrl::toPercentEncoding(token);
        for (qsizetype i = before; i < all.size(); ++i) {
            const QByteArray &q = all.at(i).rawQuery;
            QVERIFY2(!q.contains(plain) && !q.contains(escaped), qPrintable(all.at(i).operation + ": " + q));
        }
        // Nor did the day's log ever show the token or the payment password in clear.
        for (const QString &line : m_log->lines())
            QVERIFY2(!line.contains(token) && !line.contains(QStringLiteral("246810")), qPrintable(line));

        // Nor a phone number in full: the customer's (in every request's clientTel), the
        // contact's, the drivers' (in lists and when dialled). The operator's hotline is
        // no one's own number and may stand.
        // In any form: split by blanks, escaped blanks, plus signs, dots or dashes, in
        // full-width digits, raw or escaped.
        QVERIFY(logged(QStringLiteral("clientTel=")) > 0);
        QVERIFY(logged(QStringLiteral("adviceContent=")) > 0);
        const QStringList numbers{kTel, QStringLiteral("13800138000")};
        // Catches a mobile number written as 11 digits or as 3-4-4 groups split by a blank or a
        // dash, not touching other digits. Example: "138-1234-5678" and "13812345678" both match.
        static const QRegularExpression mobile(QStringLiteral("(?<!\\d)1[3-9]\\d(?:[ -]?\\d{4}){2}(?!\\d)"));
        // Log lines and printed messages are both scanned, since either could show a number.
        for (const QString &line : m_log->lines() + m_printed->lines()) {
            QVERIFY2(!mobile.match(line).hasMatch(), qPrintable(line));
            // The regex misses full-width, escaped or dot-split forms. digitsApart joins those
            // forms first, so an exact search for each number catches them.
            const QString digits = digitsApart(line);
            for (const QString &number : std::as_const(numbers))
                QVERIFY2(!line.contains(number) && !digits.contains(number), qPrintable(line));
        }
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        m_standIn = &m_world->standIn();
        m_clock = &m_world->clock;
        // Nothing else is set up if the world failed to start.
        QVERIFY(m_world->isReady());
        m_log = std::make_unique<LogCapture>();
        m_printed = std::make_unique<MessageCapture>();
        // Every location service made after this gets a fake source. The pointer lets mapWithPins
        // push fixes into it.
        LocationService::setDefaultSourceFactoryForTesting([this] {
            auto source = std::make_unique<FakePositionSource>();
            m_source = source.get();
            return source;
        });
        // Ending the process during the terms step would end the whole test run. This handler
        // fails the test with the exit status instead.
        ProtocolViewController::setExitHandlerForTesting(
            [](int status) { QFAIL(qPrintable(QStringLiteral("the process was ended with %1").arg(status))); });
    }

    void cleanup()
    {
        // The delegate is cleared before the app object is destroyed, so the application is not
        // left pointing at a deleted delegate.
        Application::sharedApplication().setDelegate(nullptr);
        m_app.reset();
        // Lets deferred deletions and queued work from the torn-down app run before the global
        // test hooks are reset.
        QTest::qWait(50);
        UiTestDriver::waitForMainQueue();
        Application::sharedApplication().setStatusBarHidden(false);
        // Each global hook installed for testing is reset so the next test starts from defaults.
        LocationService::setDefaultSourceFactoryForTesting(nullptr);
        ProtocolViewController::setExitHandlerForTesting(nullptr);
        MessagingSdk::resetForTesting();
        Appearance::resetForTesting();
        m_log.reset();
        m_printed.reset();
        m_world.reset();
        // The long-day benchmark reads what the process holds between two days from here.
        MemoryCensus::report(QStringLiteral("day-end"));
    }

    void aCustomersDay()
    {
        firstStartGuideAndTerms();
        // The void steps fail through QVERIFY, which returns only from the step itself, so the day
        // stops here rather than running on from a broken state.
        if (QTest::currentTestFailed())
            return;
        mapWithPins();
        if (QTest::currentTestFailed())
            return;
        // An empty id means the booking stopped somewhere. This step reports failure only through
        // the QVERIFY2 below.
        const QString first = signInAndBookOneKey();
        QVERIFY2(!first.isEmpty(), "the one-key booking did not reach its dispatch");
        followTheOrderToItsEnd(first);
        if (QTest::currentTestFailed())
            return;
        evaluateAndReadTheDetail(first);
        if (QTest::currentTestFailed())
            return;

        // Sets the contacts directory from the test data only around the form booking.
        qputenv("VEROLT_CONTACTS_DIR", QFINDTESTDATA("../../resources/contacts").toUtf8());
        const QString second = bookFromTheForm();
        // Because bookFromTheForm returns instead of failing through QVERIFY, the variable is
        // always unset before the check below.
        qunsetenv("VEROLT_CONTACTS_DIR");
        QVERIFY2(!second.isEmpty(), "the order form's booking was not sent as filled in");
        cancelTheFormsOrder(second);
        if (QTest::currentTestFailed())
            return;
        theUserCentre();
        if (QTest::currentTestFailed())
            return;
        theMoreTabsPages();
        if (QTest::currentTestFailed())
            return;
        signOutAndForget();
    }
};

// Expands to the test's entry point for this class. The moc include below supplies the Q_OBJECT
// code.
VEROLT_UI_TEST_MAIN(TestCustomerDay)
#include "tst_CustomerDay.moc"
