/*
 * Lets the value-2 style lay out the row first, then stretches the title from TitleLeft to 10
 * points short of the content view's right edge and aligns it left.
 */
#include "service/MoreMenuCell.h"

#include "platform/ui/controls/Label.h"

MoreMenuCell::MoreMenuCell(const QString &reuseIdentifier) : TableViewCell(TableViewCellStyle::Value2, reuseIdentifier)
{
}

void MoreMenuCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    Label *title = textLabel();
    const QRectF placed = title->frame();
    const double right = contentView()->bounds().width() - 10;
    // A content view narrower than 68 points gives the title zero width, never a negative one.
    title->setFrame(QRectF(TitleLeft, placed.y(), qMax(0.0, right - TitleLeft), placed.height()));
    title->setTextAlignment(TextAlignment::Left);
}
