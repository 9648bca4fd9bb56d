#include "orders/OrderViewController.h"

#include "app/settings/FlatUI.h"
#include "app/settings/Settings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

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
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    const QRectF screen = Screen::mainScreen().bounds();
    auto *label = new Label(QRectF(0, (screen.height() - 21) / 2, screen.width(), 21));
    label->setText(QStringLiteral("订单"));
    label->setTextColor(Qt::gray);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::systemFontOfSize(17));
    view()->addSubview(label);
}

// The count of current orders for the badge is fetched here once this tab has its lists.
void OrderViewController::handleLoginInNotify(const Notification &) {}

void OrderViewController::handleLoginOrNotNotify(const Notification &) {}
