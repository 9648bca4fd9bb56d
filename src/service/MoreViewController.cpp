#include "service/MoreViewController.h"

#include "app/settings/FlatUI.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

MoreViewController::MoreViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("更多"));
    setTabBarItem(new TabBarItem(QStringLiteral("更多"), Image::imageNamed(QStringLiteral("tab_more.png")), 4));
}

MoreViewController::~MoreViewController() = default;

void MoreViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    const QRectF screen = Screen::mainScreen().bounds();
    auto *label = new Label(QRectF(0, (screen.height() - 21) / 2, screen.width(), 21));
    label->setText(QStringLiteral("更多"));
    label->setTextColor(Qt::gray);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::systemFontOfSize(17));
    view()->addSubview(label);
}
