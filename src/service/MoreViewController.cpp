#include "service/MoreViewController.h"

#include "platform/ui/Image.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "ui/TabPlaceholder.h"

MoreViewController::MoreViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("更多"));
    setTabBarItem(new TabBarItem(QStringLiteral("更多"), Image::imageNamed(QStringLiteral("tab_more.png")), 4));
}

MoreViewController::~MoreViewController() = default;

void MoreViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    TabPlaceholder::fill(view(), QStringLiteral("更多"));
}
