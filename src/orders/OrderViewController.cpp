/*
 * The orders tab. viewWillAppear checks the sign-in state each time. Signed out, it shows a login
 * gate and tears down the lists. Signed in, it removes the gate, builds once a segmented control
 * in the bar with a current-order view and a history view under it, then refreshes the current
 * list and the tab badge. Sign-in notifications and the gate's success callback lead to the same
 * refresh, and the list views call back to push a location, evaluation or detail screen for an
 * order.
 */
#include "orders/OrderViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/RunTimeShare.h"
#include "orders/CustomCurrentView.h"
#include "orders/CustomListView.h"
#include "orders/EvaluateViewController.h"
#include "orders/ListDetailViewController.h"
#include "orders/LocationViewController.h"
#include "orders/OrdersLog.h"
#include "orders/OrdersReplies.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "ui/ScreenPush.h"

#include <optional>

OrderViewController::OrderViewController(QObject *parent) : ViewController(parent)
{
    SystemLog::log(lcOrders(), QStringLiteral("***OrderViewController init"));
    setTitle(QStringLiteral("订单"));
    setTabBarItem(new TabBarItem(QStringLiteral("订单"), Image::imageNamed(QStringLiteral("tab_order.png")), 3));
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, kLoginSuccessNotification, [this](const Notification &n) { handleLoginInNotify(n); });
    // Both observers are removed in the destructor, so the center stops calling into this object.
    center.addObserver(this, kLoginOrNotNotification, [this](const Notification &n) { handleLoginOrNotNotify(n); });
}

OrderViewController::~OrderViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void OrderViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setEdgesForExtendedLayout(RectEdge::None);
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
}

void OrderViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (!RunTimeShare::sharedInstance().isLoginIn()) {
        navigationItem()->setTitle(QStringLiteral("未登录"));
        addLoginView();
        // While signed out, the lists and the badge are dropped too.
        deleteTableViewAndSegmentedControl();
        return;
    }
    delteLoginView();
    navigationItem()->setTitle(QStringLiteral("订单"));
    // Builds the lists only the first time after sign-in; the refresh runs on every appearance.
    addTableViewAndSegmentedControl();
}

void OrderViewController::addLoginView()
{
    m_loginGate.show(view(), this);
}

void OrderViewController::delteLoginView()
{
    // With no gate shown this only logs, so it can run on every appearance.
    if (!m_loginGate.isShown()) {
        SystemLog::log(lcOrders(), QStringLiteral("2---已经删除了"));
        return;
    }
    m_loginGate.remove();
    SystemLog::log(lcOrders(), QStringLiteral("1---delete login view"));
}

void OrderViewController::addTableViewAndSegmentedControl()
{
    // Everything is built only when the control is missing, so the control, the current view and
    // the history view come and go together.
    if (!m_oSegmentedControl) {
        auto *segments =
            new SegmentedControl({QStringLiteral("当前订单"), QStringLiteral("历史订单")}, QRectF(60, 100, 200, 30));
        segments->setTintColor(Qt::white);
        // Segment 0 starts selected, matching the current view placed on top below.
        segments->setSelectedSegmentIndex(0);
        segments->addAction(ControlEvent::ValueChanged, [this](Control *sender) {
            handleOrderSegmentedControl(static_cast<SegmentedControl *>(sender));
        });
        navigationItem()->setTitleView(segments);
        m_oSegmentedControl = segments;

        m_oCurrentOrderView = new CustomCurrentView(view()->bounds());
        m_oCurrentOrderView->setCDelegate(this);
        view()->addSubview(m_oCurrentOrderView);

        m_oListOrderView = new CustomListView(view()->bounds());
        m_oListOrderView->setCDelegate(this);
        // The history view goes beneath the current one, so current orders show first.
        view()->insertSubview_belowSubview(m_oListOrderView, m_oCurrentOrderView);
    }
    refreshLists();
}

void OrderViewController::refreshLists()
{
    downloadOrderCounter();
    // The history list is fetched only when its segment is picked.
    if (m_oCurrentOrderView)
        m_oCurrentOrderView->downloadCurrentOrderInfo();
}

void OrderViewController::deleteTableViewAndSegmentedControl()
{
    // Dropped even when the bar is not showing it: a control left behind would stop the
    // next sign-in from building the lists again.
    if (m_oSegmentedControl) {
        navigationItem()->setTitleView(nullptr);
        m_oSegmentedControl = nullptr;
    }
    // A list view is deleted only while it is still in the view tree; the pointers are cleared
    // either way.
    for (View *list : {static_cast<View *>(m_oCurrentOrderView.data()), static_cast<View *>(m_oListOrderView.data())}) {
        if (list && list->superview()) {
            list->removeFromSuperview();
            list->deleteLater();
        }
    }
    m_oCurrentOrderView = nullptr;
    m_oListOrderView = nullptr;
    tabBarItem()->setBadgeValue(QString());
}

void OrderViewController::handleOrderSegmentedControl(SegmentedControl *sender)
{
    // Guards a segment change after the lists were torn down.
    if (!m_oCurrentOrderView || !m_oListOrderView)
        return;
    switch (sender->selectedSegmentIndex()) {
    case 1:
        // History is fetched again each time its segment is picked, with "1" as argument; the
        // current list is only raised.
        m_oListOrderView->downloadCurrentOrderInfo(QStringLiteral("1"));
        view()->bringSubviewToFront(m_oListOrderView);
        break;
    case 0: view()->bringSubviewToFront(m_oCurrentOrderView); break;
    default: break;
    }
}

void OrderViewController::downloadOrderCounter()
{
    SystemLog::log(lcOrders(), QStringLiteral("***OrderViewController downloadOrderCounter"));
    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url =
        HtmlObject::newGenerateCurrentOrderCountWithVer_tel_protocol(ClientVersion, api.dClientTel(), api.dProcotol());
    SystemLog::log(lcOrders(), QStringLiteral("Current order counter URL = %1").arg(url));
    api.fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcOrders(), QStringLiteral("当前订单个数 dic = %1").arg(Json::describe(reply)));
        // A reply without a count keeps the previous count, which is shown again.
        if (const std::optional<qint64> count = OrdersReplies::orderCount(reply)) {
            SystemLog::log(lcOrders(), QStringLiteral("订单个数 = %1").arg(*count));
            m_oBadgeCount = *count;
        }
        showBadge();
    });
}

void OrderViewController::showBadge()
{
    // Zero hides the badge; a count of 3 shows "3".
    tabBarItem()->setBadgeValue(m_oBadgeCount == 0 ? QString() : QString::number(m_oBadgeCount));
}

void OrderViewController::handleLoginInNotify(const Notification &)
{
    // Works signed in or out: the counter is always asked for, and the current list only when it
    // exists.
    refreshLists();
}

void OrderViewController::handleLoginOrNotNotify(const Notification &)
{
    refreshLists();
}

// On the gate's success the gate goes and the lists are built and refreshed without waiting for
// viewWillAppear.
void OrderViewController::customLoginInSuccessDelegate()
{
    delteLoginView();
    addTableViewAndSegmentedControl();
}

void OrderViewController::customEnterMapViewForDriverLocation(const QJsonObject &order)
{
    auto *screen = new LocationViewController();
    // setGPSInfo already asks for the driver's position and starts its refresh before the screen
    // is pushed.
    screen->setGPSInfo(order);
    pushScreen(this, screen);
}

void OrderViewController::customEnterEvaluareVC(const QString &orderID)
{
    auto *screen = new EvaluateViewController();
    screen->setOrderID(orderID);
    pushScreen(this, screen);
}

void OrderViewController::customEnterOrderDetailVC(const QString &orderID)
{
    auto *screen = new ListDetailViewController();
    // Set before the push, since customAppear, run from viewDidLoad, builds its request URL from
    // the order ID.
    screen->setOrderID(orderID);
    pushScreen(this, screen);
}
