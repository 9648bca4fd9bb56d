#include "ordering/SubmitOrderViewController.h"

#include "app/settings/FlatUI.h"
#include "app/settings/Settings.h"
#include "net/DriverAPI.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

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
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    const QRectF screen = Screen::mainScreen().bounds();
    auto *label = new Label(QRectF(0, (screen.height() - 21) / 2, screen.width(), 21));
    label->setText(QStringLiteral("下单"));
    label->setTextColor(Qt::gray);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::systemFontOfSize(17));
    view()->addSubview(label);
}

void SubmitOrderViewController::locationSuccessNotify(const Notification &notification)
{
    _sBeginAddr = notification.userInfo.value(QStringLiteral("address")).toString();
}
