#include "orders/OrderViewController.h"

#include "config/Settings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/Image.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "ui/TabPlaceholder.h"

OrderViewController::OrderViewController(QObject *parent) : ViewController(parent)
{
    SystemLog::log(QStringLiteral("***OrderViewController init"));
    setTitle(QStringLiteral("订单"));
    setTabBarItem(new TabBarItem(QStringLiteral("订单"), Image::imageNamed(QStringLiteral("tab_order.png")), 3));
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, kLoginSuccessNotification, [this](const Notification &n) { handleLoginInNotify(n); });
    center.addObserver(this, kLoginOrNotNotification, [this](const Notification &n) { handleLoginOrNotNotify(n); });
}

OrderViewController::~OrderViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void OrderViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    TabPlaceholder::fill(view(), QStringLiteral("订单"));
}

// The count of current orders for the badge is fetched here once this tab has its lists.
void OrderViewController::handleLoginInNotify(const Notification &) {}

void OrderViewController::handleLoginOrNotNotify(const Notification &) {}
