/*
 * Paints a tab root's placeholder: the palette background and a centred gray 17-point label with
 * the given text.
 */
#include "ui/TabPlaceholder.h"

#include "config/FlatUI.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

void TabPlaceholder::fill(View *view, const QString &text)
{
    view->setBackgroundColor(FlatUI::customBackgroundColor());
    const QRectF screen = Screen::mainScreen().bounds();
    // The 21-point label is centred on the main screen's height, not the view's: on a 568-point
    // screen its top is at 273.5.
    auto *label = new Label(QRectF(0, (screen.height() - 21) / 2, screen.width(), 21));
    label->setText(text);
    label->setTextColor(Qt::gray);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::systemFontOfSize(17));
    view->addSubview(label);
}
