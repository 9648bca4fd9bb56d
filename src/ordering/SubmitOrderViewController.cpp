#include "ordering/SubmitOrderViewController.h"

#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "ui/TabPlaceholder.h"

SubmitOrderViewController::SubmitOrderViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("下单"));
    setTabBarItem(new TabBarItem(QStringLiteral("下单"), Image::imageNamed(QStringLiteral("tab_makeorder.png")), 2));
    isresetContaxtTel = false;
    _sContaxtTel = DriverAPI::sharedInstance().dClientTel();
    _sContaxtTelUserTel = _sContaxtTel;
    NotificationCenter::defaultCenter().addObserver(this, kUpdateUserLocationNotification,
                                                    [this](const Notification &n) { locationSuccessNotify(n); });
}

SubmitOrderViewController::~SubmitOrderViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void SubmitOrderViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    TabPlaceholder::fill(view(), QStringLiteral("下单"));
}

void SubmitOrderViewController::locationSuccessNotify(const Notification &notification)
{
    _sBeginAddr = notification.userInfo.value(QStringLiteral("address")).toString();
}
