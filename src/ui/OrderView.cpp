/*
 * Builds an order card in one of two layouts: a background picture with the stored customer's QR
 * code and a hint beside it, or the given picture alone over the whole card.
 */
#include "ui/OrderView.h"

#include "net/DriverAPI.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"

OrderView::OrderView(const QRectF &frame) : View(frame)
{
    // The background takes the card's own frame, so it covers the card only when the card sits at
    // (0, 0).
    auto *background = new ImageView(frame);
    background->setImage(Image::imageNamed(QStringLiteral("bg.png.png")));
    addSubview(background);

    auto *code = new ImageView(QRectF(20, 5, 120, 120));
    // The record is read only here: a QR code stored later does not reach this card, and with no
    // record the code view gets no image.
    if (const std::optional<UserInfo> record = DriverAPI::sharedInstance().getUserInfo())
        code->setImage(Image(record->uCodeImg()));
    addSubview(code);

    auto *hint = new Label(QRectF(160, 50, 100, 30));
    hint->setText(QStringLiteral("扫描二维码结算"));
    hint->setTextAlignment(TextAlignment::Center);
    hint->setFont(Font::boldSystemFontOfSize(12));
    addSubview(hint);
}

OrderView::OrderView(const QRectF &frame, const Image &image) : View(frame)
{
    auto *background = new ImageView(frame);
    background->setImage(image);
    addSubview(background);
}
