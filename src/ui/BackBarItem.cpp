#include "ui/BackBarItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

void BackBarItem::install(ViewController *screen, std::function<void()> action)
{
    auto *back = new Button(ButtonType::Custom, QRectF(0, 0, 30, 30));
    back->setImage_forState(Image::imageNamed(QStringLiteral("我要代驾_返回.png")), ControlState::Normal);
    back->titleLabel()->setFont(Font::systemFontOfSize(14));
    back->addAction(ControlEvent::TouchUpInside, [action = std::move(action)] { action(); });
    screen->navigationItem()->setLeftBarButtonItem(new BarButtonItem(back));
}
