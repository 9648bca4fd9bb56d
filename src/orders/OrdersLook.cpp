/*
 * Builds the shared table and styles rows and labels for both order lists, so each list only
 * positions its own labels and buttons. Cards come from OrderView and the picture "orderbg2.png".
 */
#include "orders/OrdersLook.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/OrderView.h"

TableView *OrdersLook::makeTable()
{
    // The table is 310 wide starting at x 5, and its height is the screen height less 113 points.
    auto *table =
        new TableView(QRectF(5, 0, 310, Screen::mainScreen().bounds().height() - 113), TableViewStyle::Grouped);
    table->setBackgroundColor(Qt::transparent);
    table->setBackgroundView(nullptr);
    table->setSeparatorColor(Qt::transparent);
    return table;
}

void OrdersLook::showCard(TableViewCell *cell)
{
    cell->setBackgroundColor(Qt::transparent);
    // A reused cell that already has an OrderView behind it keeps it, so each cell gets its card
    // only once.
    if (!qobject_cast<OrderView *>(cell->backgroundView()))
        cell->setBackgroundView(new OrderView(rowCardFrame, Image::imageNamed(QStringLiteral("orderbg2.png"))));
}

void OrdersLook::showText(Label *label, const QRectF &frame, const QString &text, const QColor &colour, double size)
{
    label->setFrame(frame);
    label->setText(text);
    label->setFont(Font::boldSystemFontOfSize(size));
    label->setTextColor(colour);
    // Unhidden every time, so a label hidden earlier shows again once it gets text.
    label->setHidden(false);
}

void OrdersLook::showEmpty(Label *label)
{
    showText(label, QRectF(120, 25, 60, 20), QStringLiteral("暂无订单"), valueColour, headlineSize);
}
