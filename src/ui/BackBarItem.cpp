/*
 * Builds a custom 30 x 30 image button and sets it as the screen's left bar item, so a tap runs
 * the caller's action instead of the navigation bar's own back.
 */
#include "ui/BackBarItem.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/ViewController.h"

void BackBarItem::install(ViewController *screen, std::function<void()> action)
{
    auto *back = new Button(ButtonType::Custom, QRectF(0, 0, 30, 30));
    back->setImage_forState(Image::imageNamed(QStringLiteral("我要代驾_返回.png")), ControlState::Normal);
    back->titleLabel()->setFont(Font::systemFontOfSize(14));
    // The handler owns the moved action, so it outlives this call.
    back->addAction(ControlEvent::TouchUpInside, [action = std::move(action)] { action(); });
    screen->navigationItem()->setLeftBarButtonItem(new BarButtonItem(back));
}
